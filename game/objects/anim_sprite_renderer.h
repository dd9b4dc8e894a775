#pragma once
// AnimSpriteRenderer ("animatedSprite"): one engine sprite cut from the sheet of the variant
// record (shape type, variant index), lying in object space at the object's sprite angles. It
// animates and draws only while `enabled` is set; objects switch it to show or hide the renderer.

#include "game/objects/object_renderer.h"

namespace game::ingame::objects {

class AnimSpriteRenderer : public ObjectRenderer {
public:
    AnimSpriteRenderer() = default;
    AnimSpriteRenderer(const AnimSpriteRenderer&) = delete;
    AnimSpriteRenderer& operator=(const AnimSpriteRenderer&) = delete;
    ~AnimSpriteRenderer() override;

    // Animates by dt and draws at the renderer position; nothing while disabled or before the
    // visual exists.
    void Draw(renderengine::render::RenderDevice* device, double dt) override;
    // A new sprite: the record's texture and centre (when it has one), the record's columns and
    // rows where set, else the renderer's; angles (rotateX, 45, 0) unless the record turns it;
    // "normalflat" and "shadow" go to the no-depth batch, "shot" draws at once.
    void CreateVisual(renderengine::render::RenderDevice* device, std::int32_t variant,
                      std::int32_t shapeType) override;
    renderengine::render::Sprite* CloneSprite() const override;
    std::unique_ptr<ObjectRenderer> Copy() const override;

    // Owned; null until CreateVisual.
    renderengine::render::Sprite* sprite = nullptr;
};

} // namespace game::ingame::objects
