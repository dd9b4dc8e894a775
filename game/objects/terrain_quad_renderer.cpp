/*
 * Builds a single ground quad from the renderer's first variant record and the level's terrain
 * heights, then draws it. Rebuild must run before Draw shows anything. It rebinds the texture when
 * the record exists and sets the size reported by GetSize even when no texture is bound. It
 * replaces the ground quad only when there is a texture. Draw ignores dt, since the quad is
 * static.
 */
#include "game/objects/terrain_quad_renderer.h"

#include "game/level.h"
#include "render/quad.h"
#include "render/texture.h"
#include "render/texture_cache.h"

namespace game::ingame::objects {

namespace {

constexpr std::int32_t kCell = 32;

} // namespace

TerrainQuadRenderer::TerrainQuadRenderer() {
    // By default the texture repeats once per 32-unit cell; see repeat in Rebuild.
    tilesPerTexture = 1;
}

TerrainQuadRenderer::~TerrainQuadRenderer() {
    if (texture != nullptr) {
        renderengine::render::DeleteTextureHandle(texture);
    }
}

void TerrainQuadRenderer::Draw(renderengine::render::RenderDevice* device, double) {
    if (groundQuad) {
        groundQuad->Render(device, texture);
    }
}

void TerrainQuadRenderer::GetSize(std::int32_t& outSizeX, std::int32_t& outSizeZ) const {
    outSizeX = sizeX;
    outSizeZ = sizeZ;
}

void TerrainQuadRenderer::Rebuild(renderengine::render::RenderDevice* device, std::int32_t tilesX,
                                  std::int32_t tilesZ, Level* level) {
    RendererShape record;
    if (GetShape(0, 0, record)) {
        if (texture != nullptr) {
            renderengine::render::DeleteTextureHandle(texture);
        }
        texture = renderengine::render::NewTextureHandle();
        renderengine::render::GetTextureByGuid(device, record.texture, texture);
    }
    // Example: tiles 3 x 0 give 96 x 32, because sizes below one cell are raised to 32; negative
    // counts also give 32.
    sizeX = kCell * tilesX;
    sizeZ = kCell * tilesZ;
    if (sizeX <= kCell) {
        sizeX = kCell;
    }
    if (sizeZ <= kCell) {
        sizeZ = kCell;
    }
    if (texture == nullptr) {
        return;
    }
    const std::int32_t hx = sizeX / 2;
    const std::int32_t hz = sizeZ / 2;
    const float px = position.x;
    const float pz = position.z;
    // Without a level, every corner gets height 0.
    auto heightAt = [level](float x, float z) { return level != nullptr ? level->GetHeightAt(x, z) : 0.0f; };
    const float corner[4][2] = {{-static_cast<float>(hx), -static_cast<float>(hz)},
                                {-static_cast<float>(hx), static_cast<float>(hz)},
                                {static_cast<float>(hx), static_cast<float>(hz)},
                                {static_cast<float>(hx), -static_cast<float>(hz)}};
    // With tilesPerTexture 1, repeat is 32, so a 96-unit quad spans u from -1.5 to 1.5, which is
    // three texture widths.
    const float repeat = static_cast<float>(tilesPerTexture) * 32.0f;
    groundQuad = std::make_unique<renderengine::render::RenderQuad3D>();
    renderengine::render::QuadVertex3D* v = groundQuad->Vertices();
    for (int i = 0; i < 4; ++i) {
        const float x = corner[i][0];
        const float z = corner[i][1];
        // The quad stands at the renderer position, which already carries the ground height at
        // its centre: the corners are placed relative to it so the quad lies on the ground.
        v[i] = {x, heightAt(px + x, pz + z) - position.y, z, 0xFFFFFFFFu, x / repeat, -z / repeat};
    }
    groundQuad->SetTextured(true);
    groundQuad->angleX = 0.0f;
    groundQuad->angleY = 0.0f;
    groundQuad->angleZ = 0.0f;
    groundQuad->position = position;
    groundQuad->depthWrite = 0;
    groundQuad->SetRotation(0.0f, 30.0f, 0.0f);
}

std::unique_ptr<ObjectRenderer> TerrainQuadRenderer::Copy() const {
    auto copy = std::make_unique<TerrainQuadRenderer>();
    // Only the base renderer data is copied, so the copy has no texture, no quad and size 0 until
    // its own Rebuild.
    static_cast<ObjectRenderer&>(*copy) = *this;
    return copy;
}

} // namespace game::ingame::objects
