#pragma once
// QuadTexTransRenderer ("quad3d_textrans"): textured world quads of the variant's quad records,
// each placed at the renderer position plus its offset and turned by its rotation, with a
// texture that scrolls by (texmoveU, texmoveV) per second (boost and one-way floors).

#include "game/objects/object_renderer.h"

#include <memory>
#include <vector>

namespace renderengine::render {
class RenderQuad3D;
class TextureHandle;
} // namespace renderengine::render

namespace game::ingame::objects {

class QuadTexTransRenderer : public ObjectRenderer {
public:
    struct ScrollingQuad {
        std::unique_ptr<renderengine::render::RenderQuad3D> quad;
        float texmoveU = 0.0f;
        float texmoveV = 0.0f;
    };

    QuadTexTransRenderer();
    QuadTexTransRenderer(const QuadTexTransRenderer&) = delete;
    QuadTexTransRenderer& operator=(const QuadTexTransRenderer&) = delete;
    ~QuadTexTransRenderer() override;

    // Scrolls every quad's texture coordinates by dt (never wrapped), then draws it.
    void Draw(renderengine::render::RenderDevice* device, double dt) override;
    // The record (shape type, variant) rebinds the texture when it exists; then one quad per quad
    // record of this variant, appended to those made before.
    void CreateVisual(renderengine::render::RenderDevice* device, std::int32_t variant,
                      std::int32_t shapeType) override;
    std::unique_ptr<ObjectRenderer> Copy() const override;

    // Owned; null until a record binds one.
    renderengine::render::TextureHandle* texture = nullptr;
    std::vector<ScrollingQuad> engineQuads;
};

} // namespace game::ingame::objects
