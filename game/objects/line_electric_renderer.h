#pragma once
// LineElectricRenderer ("line3d_electric"): one engine line per line record of the variant,
// rebuilt every frame with a random vertical jitter between its segment points and drawn twice:
// a wide, translucent glow, then the line itself (electric barriers).

#include "game/objects/object_renderer.h"

#include <memory>
#include <vector>

namespace renderengine::render {
class RenderLine3D;
} // namespace renderengine::render

namespace game::ingame::objects {

class LineElectricRenderer : public ObjectRenderer {
public:
    using ObjectRenderer::Rebuild;

    LineElectricRenderer();
    LineElectricRenderer(const LineElectricRenderer&) = delete;
    LineElectricRenderer& operator=(const LineElectricRenderer&) = delete;
    ~LineElectricRenderer() override;

    // Rebuild, then the glow pass and the line pass of every built line.
    void Draw(renderengine::render::RenderDevice* device, double dt) override;
    // One engine line per line record of this variant (the shape type is not used).
    void CreateVisual(renderengine::render::RenderDevice* device, std::int32_t variant,
                      std::int32_t shapeType) override;
    // New points: start, segment - 1 jittered points between, end.
    void Rebuild(double dt) override;
    std::unique_ptr<ObjectRenderer> Copy() const override;

    std::vector<std::unique_ptr<renderengine::render::RenderLine3D>> engineLines;
};

} // namespace game::ingame::objects
