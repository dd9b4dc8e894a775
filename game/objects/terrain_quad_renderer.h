#pragma once
// TerrainQuadRenderer ("terrainQuad"): one textured quad laid on the ground over tilesX x tilesZ
// cells round the renderer position, its corners at the terrain heights there (slippery and
// sticky floors). Its extent is its own: GetSize reports it, and the object that owns it takes
// its footprint from it.

#include "game/objects/object_renderer.h"

#include <memory>

namespace renderengine::render {
class RenderQuad3D;
class TextureHandle;
} // namespace renderengine::render

namespace game::ingame::objects {

class TerrainQuadRenderer : public ObjectRenderer {
public:
    using ObjectRenderer::Rebuild;

    TerrainQuadRenderer();
    TerrainQuadRenderer(const TerrainQuadRenderer&) = delete;
    TerrainQuadRenderer& operator=(const TerrainQuadRenderer&) = delete;
    ~TerrainQuadRenderer() override;

    void Draw(renderengine::render::RenderDevice* device, double dt) override;
    // Size x and size z in world units.
    void GetSize(std::int32_t& outSizeX, std::int32_t& outSizeZ) const override;
    // The texture of record (0, 0); sizes 32 x tiles (at least 32); the ground quad when there
    // is a texture.
    void Rebuild(renderengine::render::RenderDevice* device, std::int32_t tilesX, std::int32_t tilesZ,
                 Level* level) override;
    std::unique_ptr<ObjectRenderer> Copy() const override;

    renderengine::render::TextureHandle* texture = nullptr;
    std::unique_ptr<renderengine::render::RenderQuad3D> groundQuad;
    std::int32_t sizeX = 0;
    std::int32_t sizeZ = 0;
};

} // namespace game::ingame::objects
