/*
 * Builds, animates and draws one engine sprite for a renderer entry. CreateVisual makes the sprite
 * from the variant record found by GetShape, falling back to the renderer's own columns, rows and
 * angles. Draw only runs after that and while `enabled` is non-zero. The renderer owns the sprite
 * and deletes it on rebuild and on destruction. Copy duplicates only the base renderer fields.
 */
#include "game/objects/anim_sprite_renderer.h"

#include "game/objects/base_object.h"
#include "render/sprite.h"

namespace game::ingame::objects {

namespace {

// D3DXSPRITE_BILLBOARD of the sprite flags.
constexpr std::uint32_t kBillboardFlag = 0x08;

} // namespace

AnimSpriteRenderer::~AnimSpriteRenderer() {
    delete sprite;
}

// The device argument goes unused; the sprite draws through the device it was created with in
// CreateVisual.
void AnimSpriteRenderer::Draw(renderengine::render::RenderDevice*, double dt) {
    if (enabled == 0 || sprite == nullptr) {
        return;
    }
    sprite->Animate(dt);
    sprite->Draw(position);
}

void AnimSpriteRenderer::CreateVisual(renderengine::render::RenderDevice* device, std::int32_t variant,
                                      std::int32_t shapeType) {
    // A second CreateVisual replaces the old sprite instead of leaking it, so `sprite` never holds
    // more than one.
    delete sprite;
    sprite = new renderengine::render::Sprite(device);
    RendererShape record;
    record.columns = 0;
    record.rows = 0;
    const bool found = GetShape(shapeType, variant, record);
    if (found) {
        sprite->SetTexture(record.texture);
        if (record.hasCentre != 0) {
            centre = record.centre;
        }
    }
    // A record value of 0 means unset. Example: a record with columns 4 and rows 0 on a renderer
    // with rows 2 gives a 4 x 2 grid.
    const std::int32_t sheetColumns = found && record.columns != 0 ? record.columns : columns;
    const std::int32_t sheetRows = found && record.rows != 0 ? record.rows : rows;
    sprite->SetFrameGrid(sheetColumns, sheetRows);
    sprite->centre = centre;
    sprite->SetFrame(0);
    const Vec3 turn = found ? record.rotation : Vec3{};
    // Only a record rotation with non-zero length counts as a turn; (0, 0, 0) falls back to
    // (rotateX, 45, 0).
    const bool turned = turn.x * turn.x + turn.y * turn.y + turn.z * turn.z != 0.0f;
    const Vec3 angles = turned ? turn : Vec3{rotateX, BaseObject::kSpriteTurn, 0.0f};
    sprite->SetRotation(angles);
    sprite->spriteFlags &= ~kBillboardFlag;
    sprite->depthWrite = zEnable;
    sprite->scale = {1.0f, BaseObject::kSpriteStretchY, 1.0f};
    sprite->SetRotation(angles);
    if (type == "normalflat" || type == "shadow") {
        sprite->depthWrite = 0;
        sprite->depthBatch = 0;
        sprite->noDepthBatch = 1;
    } else if (type == "shot") {
        sprite->depthBatch = 0;
    }
}

renderengine::render::Sprite* AnimSpriteRenderer::CloneSprite() const {
    return sprite != nullptr ? sprite->Clone() : nullptr;
}

// Only the ObjectRenderer part is assigned, so the copy's sprite stays null until its own
// CreateVisual.
std::unique_ptr<ObjectRenderer> AnimSpriteRenderer::Copy() const {
    auto copy = std::make_unique<AnimSpriteRenderer>();
    static_cast<ObjectRenderer&>(*copy) = *this;
    return copy;
}

} // namespace game::ingame::objects
