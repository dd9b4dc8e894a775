/*
 * Builds and draws the scrolling textured quads of one variant. CreateVisual must run first: it
 * binds the texture of the variant record and appends one engine quad per matching quad record.
 * Draw then shifts each quad's texture coordinates by its scroll rate times dt and renders it with
 * the shared texture, which the destructor releases.
 */
#include "game/objects/quad_tex_trans_renderer.h"

#include "render/quad.h"
#include "render/texture.h"
#include "render/texture_cache.h"

namespace game::ingame::objects {

QuadTexTransRenderer::QuadTexTransRenderer() = default;

QuadTexTransRenderer::~QuadTexTransRenderer() {
    if (texture != nullptr) {
        renderengine::render::DeleteTextureHandle(texture);
    }
}

void QuadTexTransRenderer::Draw(renderengine::render::RenderDevice* device, double dt) {
    const auto step = static_cast<float>(dt);
    for (ScrollingQuad& entry : engineQuads) {
        renderengine::render::QuadVertex3D* vertices = entry.quad->Vertices();
        for (int i = 0; i < 4; ++i) {
            // Example: texmoveU 0.5 at dt 0.02 adds 0.01 to u each frame, so after one second the
            // texture has moved by half its width.
            vertices[i].u += entry.texmoveU * step;
            vertices[i].v += entry.texmoveV * step;
        }
        entry.quad->Render(device, texture);
    }
}

void QuadTexTransRenderer::CreateVisual(renderengine::render::RenderDevice* device, std::int32_t variant,
                                        std::int32_t shapeType) {
    RendererShape record;
    // Without a record the earlier texture, or null, stays bound, and the quads are still made.
    if (GetShape(shapeType, variant, record)) {
        if (texture != nullptr) {
            renderengine::render::DeleteTextureHandle(texture);
        }
        texture = renderengine::render::NewTextureHandle();
        renderengine::render::GetTextureByGuid(device, record.texture, texture);
    }
    for (const RendererQuad& quad : quads) {
        if (quad.type != variant) {
            continue;
        }
        auto engineQuad = std::make_unique<renderengine::render::RenderQuad3D>();
        renderengine::render::QuadVertex3D* v = engineQuad->Vertices();
        // u runs from min to max across x and z, and v runs along y: corners 0 and 3 lie at min.y,
        // corners 1 and 2 at max.y.
        v[0] = {quad.min.x, quad.min.y, quad.min.z, 0xFFFFFFFFu, 0.0f, 0.0f};
        v[1] = {quad.min.x, quad.max.y, quad.min.z, 0xFFFFFFFFu, 0.0f, 1.0f};
        v[2] = {quad.max.x, quad.max.y, quad.max.z, 0xFFFFFFFFu, 1.0f, 1.0f};
        v[3] = {quad.max.x, quad.min.y, quad.max.z, 0xFFFFFFFFu, 1.0f, 0.0f};
        engineQuad->SetTextured(true);
        engineQuad->angleX = quad.rotation.x;
        engineQuad->angleY = quad.rotation.y;
        engineQuad->angleZ = quad.rotation.z;
        engineQuad->position = {position.x + quad.offset.x, position.y + quad.offset.y,
                                position.z + quad.offset.z};
        engineQuads.push_back({std::move(engineQuad), quad.texmoveU, quad.texmoveV});
    }
}

std::unique_ptr<ObjectRenderer> QuadTexTransRenderer::Copy() const {
    auto copy = std::make_unique<QuadTexTransRenderer>();
    // Only the base renderer data is copied, so the copy has no texture or quads until its own
    // CreateVisual.
    static_cast<ObjectRenderer&>(*copy) = *this;
    return copy;
}

} // namespace game::ingame::objects
