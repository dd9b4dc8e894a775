/*
 * Shared behaviour of every level object. Behaviour answers (solidity, bounce, points, sounds)
 * come from FindShape and FindSoundSet, which read the first table of the object's data at (shape
 * type, variant) and then (0, 0). SetAnimation rebuilds the owned sprites from every "normal"
 * renderer entry, and the shadow sprite from the "shadow" entry. `sprites`, `shadowSprite` and
 * `effects` hold owned raw pointers, freed by DeleteSprites, DeleteEffects and the destructor.
 * `mainSprite` and `drawnShadow` only borrow them, so each is cleared whenever what it points at
 * is deleted.
 */
#include "game/objects/base_object.h"

#include "game/level.h"
#include "game/objects/vec3_math.h"
#include "game/saturating.h"
#include "render/particle_effect.h"
#include "render/particle_system.h"
#include "render/render_device.h"
#include "render/sprite.h"
#include "render/terrain_grid.h"
#include "sound/ui_sound.h"

#include <cmath>

namespace game::ingame::objects {

namespace {

using renderengine::render::ParticleEffect;
using renderengine::render::Sprite;

// D3DXSPRITE_BILLBOARD of the sprite flags.
constexpr std::uint32_t kBillboardFlag = 0x08;

// Action 0, which objects without a shape report, is not solid.
bool IsSolidAction(std::int32_t action) {
    switch (action) {
    case kCollBounce:
    case kCollBreakable:
    case kCollViolence:
    case kCollBumper:
    case kCollStopper:
    case kCollMemory:
    case kCollMove:
        return true;
    default:
        return false;
    }
}

// A sprite lying in object space, turned and stretched as every object sprite.
void PlaceObjectSprite(Sprite& sprite, const Vec3& scale) {
    // Clearing the billboard flag keeps the sprite at the object's own angles instead of facing
    // the camera.
    sprite.spriteFlags &= ~kBillboardFlag;
    sprite.SetRotation({0.0f, BaseObject::kSpriteTurn, 0.0f});
    sprite.scale = scale;
    sprite.SetRotation({0.0f, BaseObject::kSpriteTurn, 0.0f});
}

// The sheet and centre of a renderer entry for a variant record and an animation: the record's
// columns, rows and centre replace the entry's where set, the animation's where not 0.
struct SheetSetup {
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    Vec3 centre;
};

// Without a record the entry's sheet stands. Example: entry 8 x 1 and record columns 4, rows 0
// give 4 x 1.
SheetSetup SheetOf(const ObjectRenderer& entry, const RendererShape* record) {
    SheetSetup sheet{entry.columns, entry.rows, entry.centre};
    if (record != nullptr) {
        if (record->columns != 0) {
            sheet.columns = record->columns;
        }
        if (record->rows != 0) {
            sheet.rows = record->rows;
        }
        if (record->hasCentre != 0) {
            sheet.centre = record->centre;
        }
    }
    return sheet;
}

// Zero means "not set", so an animation cannot move a centre coordinate back to exactly 0.
void ApplyAnim(SheetSetup& sheet, const RendererAnim& anim) {
    if (anim.columns != 0) {
        sheet.columns = anim.columns;
    }
    if (anim.rows != 0) {
        sheet.rows = anim.rows;
    }
    if (anim.centreX != 0.0f) {
        sheet.centre.x = anim.centreX;
    }
    if (anim.centreY != 0.0f) {
        sheet.centre.y = anim.centreY;
    }
}

// The pointer goes into record.animations and is valid only while that record lives.
const RendererAnim* FindAnim(const RendererShape& record, const std::string& name) {
    for (const RendererAnim& anim : record.animations) {
        if (anim.name == name) {
            return &anim;
        }
    }
    return nullptr;
}

// The caller owns the returned sprite.
Sprite* MakeSheetSprite(renderengine::render::RenderDevice* device, const core::Guid& texture,
                        const SheetSetup& sheet, std::int32_t startFrame) {
    auto* sprite = new Sprite(device);
    sprite->SetTexture(texture);
    sprite->SetFrameGrid(sheet.columns, sheet.rows);
    sprite->centre = sheet.centre;
    sprite->SetFrame(startFrame);
    return sprite;
}

} // namespace

// data->sizeY becomes the depth along z. Example: sizes 64 and 32 give footprint (-32, -16, 32,
// 16), box half extents (32, 0, 16) and radius 0.5 * sqrt(4096 + 1024) ≈ 35.78.
BaseObject::BaseObject(Level* level, float x, float z, std::int32_t shape, const ObjectData* objectData,
                       std::int32_t variantIndex)
    : owner(level), data(objectData), position{x, 0.0f, z}, variant(variantIndex), shapeType(shape) {
    if (owner != nullptr) {
        device = owner->GetDevice();
    }
    if (data != nullptr) {
        const auto sizeX = static_cast<float>(static_cast<std::uint32_t>(data->sizeX));
        const auto sizeY = static_cast<float>(static_cast<std::uint32_t>(data->sizeY));
        SetFootprint(sizeX, sizeY);
        box =
            std::make_unique<ObjectCollisionBox>(position, rotation, Vec3{sizeX / 2.0f, 0.0f, sizeY / 2.0f});
        health = data->maxHealth;
    }
}

// drawnShadow is cleared after the shadow sprite is deleted because it aliases that sprite.
BaseObject::~BaseObject() {
    DeleteSprites();
    delete shadowSprite;
    shadowSprite = nullptr;
    drawnShadow = nullptr;
    renderers.clear();
    box.reset();
    DeleteEffects();
}

ObjectKind BaseObject::GetKind() const {
    return kKindObject;
}

// Renderers draw at their own position field, so each must be moved along with the object.
void BaseObject::SetPosition(const Vec3& newPosition) {
    for (auto& renderer : renderers) {
        renderer->position = newPosition;
    }
    position = newPosition;
}

// Each update re-centres the effects on the object; Draw sets the same translation again before
// rendering.
void BaseObject::Update(double dt) {
    for (ParticleEffect* effect : effects) {
        effect->transform = renderengine::render::Translation(position);
        effect->Update(dt);
    }
}

bool BaseObject::IsBlocking4() const {
    return IsSolid();
}

bool BaseObject::IsBlocking5() const {
    return IsSolid();
}

bool BaseObject::IsBlocking6() const {
    return IsSolid();
}

bool BaseObject::IsBlockingGrid() const {
    return IsSolid();
}

// The shape is looked up again on every call.
bool BaseObject::IsSolid() const {
    return IsSolidAction(GetCollAction());
}

void BaseObject::OnBoost(Vec3*) {}

void BaseObject::OnMove(Vec3*) {}

void BaseObject::MoveTo(BaseObject*) {}

void BaseObject::GetFloorChange(float*, float*) {}

void BaseObject::OnOneway(Vec3*) {}

bool BaseObject::TriggerSwitch() {
    return false;
}

std::int32_t BaseObject::GetSpecial(float*, float*) {
    return -1;
}

float BaseObject::GetMaxSpeed() const {
    return 0.0f;
}

void BaseObject::SetSpeed(float value) {
    speed = value;
}

float BaseObject::GetBounceFactor() const {
    ObjectShape shape;
    return FindShape(shape) ? shape.bounceFc : 1.0f;
}

// Only a strictly negative result kills. Example: health 10 and damage 10 leave 0 and the object
// alive; the next hit kills it.
void BaseObject::TakeDamage(float amount) {
    health -= amount;
    if (health < 0.0f) {
        Kill();
    }
}

float BaseObject::GetDamage() {
    return data != nullptr ? data->damage : 0.0f;
}

void BaseObject::Kill() {
    dead = true;
    finished = true;
    PlaySound(kSoundOnDead);
}

// Neither dead nor finished is set here; the subclass counts deathDelay down and decides when to
// Kill.
void BaseObject::KillAfter(float delay) {
    deathDelay = delay;
    dying = true;
    PlaySound(kSoundOnDead);
}

bool BaseObject::IsFinished() const {
    return finished;
}

bool BaseObject::IsMoving() const {
    return false;
}

void BaseObject::Complete() {}

bool BaseObject::IsCompleted() const {
    return false;
}

// An inactive object draws neither renderers nor effects.
void BaseObject::Draw(renderengine::render::RenderDevice* target, double dt) {
    if (!active) {
        return;
    }
    for (auto& renderer : renderers) {
        renderer->Draw(target, dt);
    }
    if (effects.empty()) {
        return;
    }
    // Identity times the translation leaves just the translation, so effects sit at the position
    // with no rotation.
    const renderengine::render::Matrix4x4 placed = renderengine::render::MultiplyMatrix(
        renderengine::render::Matrix4x4::Identity(), renderengine::render::Translation(position));
    for (ParticleEffect* effect : effects) {
        effect->transform = placed;
        // Effects without a device are skipped for drawing but stay in the list.
        if (effect->device == nullptr) {
            continue;
        }
        effect->frameTime = static_cast<float>(dt);
        if (effect->queued) {
            renderengine::render::QueueParticleEffect(effect);
        } else {
            effect->Render();
        }
    }
}

void BaseObject::Hook28() {}

bool BaseObject::FindShape(ObjectShape& shape) const {
    if (data == nullptr || data->shapeTables.empty()) {
        return false;
    }
    const ObjectShapeTable& table = *data->shapeTables.front();
    // Only the first table is consulted; the (0, 0) entry is the fallback for variants without
    // their own shape.
    return GetObjectShape(table, shapeType, variant, shape) || GetObjectShape(table, 0, 0, shape);
}

bool BaseObject::FindSoundSet(ObjectSoundSet& set) const {
    if (data == nullptr || data->soundTables.empty()) {
        return false;
    }
    const ObjectSoundTable& table = *data->soundTables.front();
    return GetObjectSoundSet(table, shapeType, variant, set) || GetObjectSoundSet(table, 0, 0, set);
}

std::int32_t BaseObject::GetCollAction() const {
    ObjectShape shape;
    return FindShape(shape) ? shape.collAction : 0;
}

std::int32_t BaseObject::GetCollActionShot() const {
    ObjectShape shape;
    return FindShape(shape) ? shape.collActionShot : 0;
}

std::int32_t BaseObject::GetCollSubAction() const {
    ObjectShape shape;
    return FindShape(shape) ? shape.collSubAction : 0;
}

std::int32_t BaseObject::GetPoints() const {
    ObjectShape shape;
    return FindShape(shape) ? shape.points : 0;
}

std::int32_t BaseObject::GetShapeHealth() const {
    ObjectShape shape;
    return FindShape(shape) ? shape.health : 0;
}

void BaseObject::PlaySound(ObjectSoundEvent event) const {
    ObjectSoundSet set;
    // The event is range-checked before it indexes set.sounds, so out-of-range events are silently
    // ignored.
    if (event < 0 || event >= kObjectSoundEventCount || !FindSoundSet(set) || set.sounds[event].IsNull()) {
        return;
    }
    sound::PlayUiSample(set.sounds[event]);
}

std::string BaseObject::GetTypeName() const {
    return data != nullptr ? data->name : std::string();
}

std::uint32_t BaseObject::GetTypeNameHash() const {
    return data != nullptr ? data->nameHash : 0u;
}

ObjectCollisionBox* BaseObject::GetCollisionBox() {
    // The box keeps the transform of its last refresh, so callers get current bounds only through
    // this accessor.
    if (box) {
        box->SetTransform(position, rotation);
    }
    return box.get();
}

void BaseObject::SetFootprint(float width, float depth) {
    footprint[0] = -width / 2.0f;
    footprint[1] = -depth / 2.0f;
    footprint[2] = width / 2.0f;
    footprint[3] = depth / 2.0f;
    radius = 0.5f * renderengine::render::SqrtF(width * width + depth * depth);
}

std::int32_t BaseObject::GetTileMinX() const {
    // The 2-unit inset keeps an edge lying on a cell line out of the next cell. Example: x 48 with
    // footprint ±16 has its max edge at 64, and trunc((64 - 2) / 32) = 1, not 2.
    return core::TruncateToInt((position.x + footprint[0] + 2.0f) / 32.0f);
}

std::int32_t BaseObject::GetTileMaxX() const {
    return core::TruncateToInt((position.x + footprint[2] - 2.0f) / 32.0f);
}

std::int32_t BaseObject::GetTileMinZ() const {
    return core::TruncateToInt((position.z + footprint[1] + 2.0f) / 32.0f);
}

std::int32_t BaseObject::GetTileMaxZ() const {
    return core::TruncateToInt((position.z + footprint[3] - 2.0f) / 32.0f);
}

bool BaseObject::IsOutsideFrustum(const renderengine::render::Plane planes[6]) const {
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // Bit 0 of i picks the x extent, bit 1 the height (0 or kCullHeight) and bit 2 the z
        // extent, giving all eight box corners.
        corners[i] = {position.x + ((i & 1) != 0 ? footprint[2] : footprint[0]),
                      (i & 2) != 0 ? kCullHeight : 0.0f,
                      position.z + ((i & 4) != 0 ? footprint[3] : footprint[1])};
    }
    return renderengine::render::BoxOutsideFrustum(planes, corners);
}

void BaseObject::DeleteSprites() {
    for (Sprite* sprite : sprites) {
        delete sprite;
    }
    sprites.clear();
    // mainSprite pointed into `sprites`, so it must not survive their deletion.
    mainSprite = nullptr;
}

void BaseObject::DeleteEffects() {
    for (ParticleEffect* effect : effects) {
        delete effect;
    }
    effects.clear();
}

void BaseObject::AddAttachmentEffects(const std::vector<ParticleAttachment>& attachments) {
    for (const ParticleAttachment& attachment : attachments) {
        if (attachment.asset.IsNull()) {
            continue;
        }
        auto* effect = new ParticleEffect(device);
        // Without a device the effect is still created and kept, but it gets no instances.
        if (device != nullptr) {
            effect->instances = renderengine::render::CreateParticleEffect(
                device->GetParticleSystem(), device, attachment.asset, attachment.fixpos != 0,
                attachment.scale);
        }
        effect->assetGuid = attachment.asset;
        effect->offset = attachment.offset;
        effect->nameId = attachment.nameId;
        effect->queued = true;
        effects.push_back(effect);
    }
}

bool BaseObject::SetAnimation(const std::string& name, bool renewEffects) {
    // A repeated name returns true at once without rebuilding sprites or effects.
    if (name == animationName) {
        return true;
    }
    // mainSprite is dropped before the sprites it points at are deleted. The shadow is rebuilt
    // first, from the same name.
    mainSprite = nullptr;
    BuildShadowSprite(name);
    DeleteSprites();
    if (renewEffects) {
        DeleteEffects();
    }
    if (data != nullptr) {
        for (const auto& entry : data->rendererData) {
            if (entry->type != "normal") {
                continue;
            }
            RendererShape record;
            if (!entry->GetShape(shapeType, variant, record)) {
                continue;
            }
            const RendererAnim* anim = FindAnim(record, name);
            if (anim == nullptr) {
                continue;
            }
            SheetSetup sheet = SheetOf(*entry, &record);
            ApplyAnim(sheet, *anim);
            // Each non-null texture of the animation yields one sprite, and several "normal"
            // entries may each add theirs.
            for (const core::Guid& texture : anim->textures) {
                if (texture.IsNull()) {
                    continue;
                }
                Sprite* sprite = MakeSheetSprite(device, texture, sheet, spriteStartFrame);
                sprite->depthBatch = batched ? 1 : 0;
                PlaceObjectSprite(*sprite, {1.0f, kSpriteStretchY, 1.0f});
                sprite->depthWrite = entry->zEnable;
                sprites.push_back(sprite);
            }
            // Without renewEffects the old effects stay, and these attachments are appended after
            // them.
            AddAttachmentEffects(anim->attachments);
        }
    }
    mainSprite = sprites.empty() ? nullptr : sprites.front();
    animationClock = 0.0f;
    // True when either a sprite or an effect exists, so an effects-only animation still succeeds.
    return !(effects.empty() && sprites.empty());
}

void BaseObject::BuildShadowSprite(const std::string& name) {
    delete shadowSprite;
    shadowSprite = nullptr;
    drawnShadow = nullptr;
    const ObjectRenderer* entry = data != nullptr ? data->FindRendererData("shadow") : nullptr;
    if (entry != nullptr) {
        RendererShape record;
        const bool hasRecord = entry->GetShape(shapeType, variant, record);
        SheetSetup sheet = SheetOf(*entry, hasRecord ? &record : nullptr);
        core::Guid texture;
        Vec3 scale{1.0f, kSpriteStretchY, 1.0f};
        if (hasRecord) {
            if (const RendererAnim* anim = FindAnim(record, name)) {
                ApplyAnim(sheet, *anim);
                // The first non-null animation texture wins; otherwise the record's own texture is
                // used, and only then with the record's x and z scale.
                for (const core::Guid& guid : anim->textures) {
                    if (!guid.IsNull()) {
                        texture = guid;
                        break;
                    }
                }
            }
            if (texture.IsNull() && !record.texture.IsNull()) {
                texture = record.texture;
                scale = {record.scale.x, kSpriteStretchY, record.scale.z};
            }
        }
        if (!texture.IsNull()) {
            shadowSprite = MakeSheetSprite(device, texture, sheet, spriteStartFrame);
            // A shadow never writes depth, and goes to the no-depth batch when the object is
            // batched.
            shadowSprite->depthBatch = 0;
            shadowSprite->noDepthBatch = batched ? 1 : 0;
            PlaceObjectSprite(*shadowSprite, scale);
            shadowSprite->depthWrite = 0;
        }
    }
    // Without a "shadow" entry or a texture, drawnShadow ends null.
    drawnShadow = shadowSprite;
}

bool BaseObject::SetAlpha(float t) {
    if (mainSprite != nullptr) {
        // t comes from timers that data numbers set; beyond int32 it is held at the end.
        const auto alpha = static_cast<std::uint32_t>(core::TruncateToInt(t * 255.0f)) & 0xFFu;
        mainSprite->colour = (mainSprite->colour & 0x00FFFFFFu) | (alpha << 24);
        // The shadow only fades together with a main sprite; without one, nothing changes.
        if (shadowSprite != nullptr) {
            shadowSprite->colour = (shadowSprite->colour & 0x00FFFFFFu) | (alpha << 24);
        }
    }
    return false;
}

int CompareObjectDepth(const BaseObject* a, const BaseObject* b) {
    // Sorting by this draws the farthest z first. Example: a.z 100 and b.z 40 give -1, so a comes
    // before b.
    if (a->position.z > b->position.z) {
        return -1;
    }
    if (a->position.z < b->position.z) {
        return 1;
    }
    return 0;
}

float TerrainHeightAt(float x, float z) {
    const renderengine::render::TerrainGrid* terrain = renderengine::render::GetCurrentTerrain();
    return terrain != nullptr ? terrain->HeightAt(x, z) : 0.0f;
}

} // namespace game::ingame::objects
