/*
 * Implements the shared behavior of deko objects. Construction registers each object in DekoList
 * and builds its renderers, box and footprint from the ObjectData renderer entries. Each frame the
 * level calls UpdateAndDrawDekoObjects, which advances timers, moves pushed or guided objects
 * through the level grid and draws them. The collision handlers read the first logic data and,
 * depending on the handler, either the shape picked by shape type and variant or the fixed shape
 * (0, 0). Kill, KillAfter, SetState and SetCompleted set the animation, the renderer visibility
 * and the player's reward.
 */
#include "game/objects/deko_object.h"

#include "game/level.h"
#include "game/level_grid.h"
#include "game/objects/object_logic_data.h"
#include "game/objects/player.h"
#include "game/objects/vec3_math.h"
#include "game/saturating.h"
#include "render/particle_effect.h"
#include "render/render_device.h"
#include "render/sprite.h"

#include <algorithm>
#include <cmath>

namespace game::ingame::objects {

namespace {

using renderengine::render::Sprite;

// Degrees of the boost and one-way angles, as the game converts angles.
float DegreesToRadians(float degrees) {
    return static_cast<float>(renderengine::render::DegreesToRadians(degrees));
}

// A one-way floor's direction component below this counts as 0.
constexpr float kOnewayAxisEpsilon = 1e-3f;

// A mover standing still is pushed along (1, 0, 1) by bumpers and stoppers.
Vec3 PushDirection(const Vec3& velocity) {
    const Vec3 direction = LengthSquared(velocity) == 0.0f ? Vec3{1.0f, 0.0f, 1.0f} : velocity;
    return Unit(direction);
}

// Null unless the shape is a boost shape, so the handlers below return early for other shape
// kinds.
const BoostLogicShape* AsBoost(const ObjectLogicShape* shape) {
    return shape != nullptr && shape->kind == kLogicShapeBoost ? static_cast<const BoostLogicShape*>(shape)
                                                               : nullptr;
}

} // namespace

std::vector<DekoObject*>& DekoList() {
    // A function-local static, so constructors can register whatever the order of static
    // initialization.
    static std::vector<DekoObject*> list;
    return list;
}

DekoObject::DekoObject(Level* level, float x, float z, std::int32_t variantIndex, std::int32_t shape,
                       const ObjectData* objectData)
    : BaseObject(level, x, z, shape, objectData, variantIndex) {
    batched = true;
    DekoList().push_back(this);
    // Set before the renderers are built, since each copied renderer takes this position.
    position.y = TerrainHeightAt(x, z);
    if (data == nullptr) {
        return;
    }
    for (const auto& entry : data->rendererData) {
        BuildRenderer(*entry);
    }
}

DekoObject::~DekoObject() {
    auto& list = DekoList();
    auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end()) {
        list.erase(found);
    }
}

void DekoObject::BuildRenderer(const ObjectRenderer& entry) {
    const std::string& word = entry.name;
    if (word == "animatedSprite") {
        state = kDekoIdle;
        spriteStartFrame = 0;
        // The entry is kept as a plain renderer copy only when no "idle" animation could be set.
        if (!SetAnimation("idle", true)) {
            std::unique_ptr<ObjectRenderer> renderer = entry.Copy();
            renderer->position = position;
            renderer->CreateVisual(device, variant, shapeType);
            renderers.push_back(std::move(renderer));
        }
    } else if (word == "quad3d_textrans" || word == "line3d_electric" || word == "terrainQuad") {
        std::unique_ptr<ObjectRenderer> renderer = entry.Copy();
        renderer->position = position;
        // The current footprint is the default; terrain quads take their grid size and textured
        // quads their measured bounds instead.
        float width = FootprintWidth();
        float depth = FootprintDepth();
        if (word == "terrainQuad") {
            renderer->Rebuild(device, variant, shapeType, owner);
            std::int32_t sizeX = 0;
            std::int32_t sizeZ = 0;
            renderer->GetSize(sizeX, sizeZ);
            width = static_cast<float>(sizeX);
            depth = static_cast<float>(sizeZ);
        } else {
            renderer->CreateVisual(device, variant, shapeType);
            if (word == "quad3d_textrans") {
                // min starts above max, so if GetQuadBounds fills nothing, max.x stays below min.x
                // and the default footprint remains.
                Vec3 min{1.0f, 1.0f, 1.0f};
                Vec3 max{};
                renderer->GetQuadBounds(variant, min, max);
                if (max.x >= min.x) {
                    // A quad is drawn upright in x-y and laid flat by its rotation, or drawn
                    // in x-z: its depth is whichever of the two it spans.
                    width = max.x - min.x;
                    // A quad from (-16, 0, 0) to (16, 24, 0) has no z extent, so its depth is 24;
                    // one from (-16, 0, -8) to (16, 0, 8) gets depth 16.
                    depth = max.z != min.z ? std::fabs(max.z - min.z) : std::fabs(max.y - min.y);
                }
            }
        }
        SetFootprint(width, depth);
        // Odd variants of textured quads swap width and depth in the box: width 64 and depth 32
        // with variant 3 give half extents (16, 0, 32).
        const bool turned = word == "quad3d_textrans" && (variant % 2) != 0;
        const Vec3 half =
            turned ? Vec3{depth / 2.0f, 0.0f, width / 2.0f} : Vec3{width / 2.0f, 0.0f, depth / 2.0f};
        // A later entry resizes the existing box instead of making another, so the last such entry
        // sets the box.
        if (box) {
            box->half = half;
        } else {
            box = std::make_unique<ObjectCollisionBox>(position, rotation, half);
        }
        renderers.push_back(std::move(renderer));
        if (word == "terrainQuad") {
            // Reset after building, so the effect lookup below and every later shape or logic
            // lookup use record (0, 0).
            shapeType = 0;
            variant = 0;
        }
    } else {
        // Any other renderer name builds nothing and adds no effects.
        return;
    }
    // Effects come from the data entry, not the copy, and only for entries enabled in the data.
    if (entry.enabled != 0) {
        AddRendererEffects(entry);
    }
}

void DekoObject::AddRendererEffects(const ObjectRenderer& entry) {
    RendererShape record;
    // A renderer with no record for this shape type and variant adds no effects.
    if (entry.GetShape(shapeType, variant, record)) {
        AddAttachmentEffects(record.attachments);
    }
}

ObjectKind DekoObject::GetKind() const {
    return kKindDeko;
}

const ObjectLogicData* DekoObject::GetLogicData() const {
    // Only the first logic data entry counts; further entries are never read here.
    return data != nullptr && !data->logicData.empty() ? data->logicData.front().get() : nullptr;
}

const ObjectLogicShape* DekoObject::GetLogicShape() const {
    const ObjectLogicData* logic = GetLogicData();
    // GetLogicShape refuses shape types outside 0..9: a level file's byte may hold up to 255.
    return logic != nullptr ? objects::GetLogicShape(shapeType, variant, *logic) : nullptr;
}

void DekoObject::Update(double dt) {
    if (!active) {
        return;
    }
    BaseObject::Update(dt);
    // Completed objects keep the base update but no longer count down, move or re-aim.
    if (completed) {
        return;
    }
    const auto step = static_cast<float>(dt);
    // A dead object finishes only after its timer runs out and every particle effect has finished;
    // with no effects, all_of is true at once.
    if (state == kDekoDead) {
        if (deadTimer > 0.0f) {
            deadTimer -= step;
        }
        if (deadTimer <= 0.0f) {
            const bool effectsDone = std::all_of(
                effects.begin(), effects.end(),
                [](const renderengine::render::ParticleEffect* effect) { return effect->IsFinished(); });
            if (effectsDone) {
                finished = true;
            }
        }
    }
    // A dying object comes back idle once its delay runs out, with the dead and dying flags
    // cleared.
    if (state == kDekoDying && deathDelay > 0.0f) {
        deathDelay -= step;
        if (deathDelay <= 0.0f) {
            deathDelay = 0.0f;
            active = true;
            dying = false;
            dead = false;
            SetState(kDekoIdle);
        }
    }
    // At or below rest speed nothing moves: speed 2 gives a square of 4, which is not above 4.
    if (!(LengthSquared(velocity) > kRestSpeedSquared)) {
        return;
    }
    // Dead zone per axis: a component of magnitude 0.04 or less moves nothing this frame, though
    // it still counts toward the rest check.
    Vec3 move{std::fabs(velocity.x) > 0.04f ? velocity.x * step : 0.0f, 0.0f,
              std::fabs(velocity.z) > 0.04f ? velocity.z * step : 0.0f};
    LevelGrid* grid = owner != nullptr ? owner->grid.get() : nullptr;
    if (grid != nullptr) {
        // Taken out of the grid before moving; it is put back at the new position afterwards, and
        // only when IsBlockingGrid.
        grid->RemoveObject(this);
    }
    if (!guided) {
        // Held to what crosses the largest level: the velocity may come from data numbers.
        const std::int32_t count = 1 + std::min(core::TruncateToInt(Length(move) / 8.0f), kMostSubSteps);
        const Vec3 sub = Scale(move, 1.0f / static_cast<float>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            const Vec3 probe = Add(position, sub);
            Vec3 contact;
            // The first sub-step that would collide ends the move, so the object stays short of
            // the contact.
            if (owner != nullptr &&
                owner->CollideObject(probe, FootprintDepth() / 2.0f, this, velocity, contact)) {
                break;
            }
            position.x += sub.x;
            position.z += sub.z;
        }
        // Friction decays speed each frame: friction 2 at dt 0.016 keeps 96.8 percent, and a
        // product of 1 or more stops it.
        velocity = Scale(velocity, 1.0f - std::clamp(friction * step, 0.0f, 1.0f));
    } else {
        // Guided movement ignores collisions and friction.
        position = Add(position, move);
    }
    position.y = TerrainHeightAt(position.x, position.z);
    SetPosition(position);
    if (grid != nullptr && IsBlockingGrid()) {
        grid->InsertObject(this);
    }
    GetCollisionBox();
    // Re-aims at the target at kGuidedSpeed every frame until within 5 units (25 squared), then
    // snaps on with Arrive.
    if (guided && target != nullptr) {
        const Vec3 d = Sub(target->position, position);
        if (LengthSquared(d) >= kArriveDistanceSquared) {
            velocity = Scale(Unit(d), kGuidedSpeed);
            return;
        }
        Arrive();
        return;
    }
    // An unguided object that slowed to rest speed is zeroed outright.
    if (!guided && LengthSquared(velocity) <= kRestSpeedSquared) {
        velocity = Vec3{};
    }
}

void DekoObject::Arrive() {
    velocity = Vec3{};
    // Placed 0.1 below the target in z; Arrive needs target set, which MoveTo does before calling
    // it.
    SetPosition({target->position.x, target->position.y, target->position.z - 0.1f});
    GetCollisionBox();
    // The target completes first, then this object, which plays its sound and rewards the player.
    target->Complete();
    guided = false;
    SetCompleted(true);
}

void DekoObject::OnBoost(Vec3* vector) {
    const ObjectLogicData* logic = GetLogicData();
    const BoostLogicShape* boost = AsBoost(GetLogicShape());
    if (vector == nullptr || logic == nullptr || boost == nullptr) {
        return;
    }
    // The logic name picks the effect. Boost adds speedAdd along the angle, so 90 degrees adds
    // about speedAdd to x. Bumper adds speedAdd along the current direction. Stopper sets the
    // speed to speedSet along it.
    if (logic->name == "boost") {
        const float a = DegreesToRadians(boost->speedAngle);
        vector->x += renderengine::render::SinF(a) * boost->speedAdd;
        vector->z += renderengine::render::CosF(a) * boost->speedAdd;
        PlaySound(kSoundOnBounce);
    } else if (logic->name == "bumper") {
        *vector = Add(*vector, Scale(PushDirection(*vector), boost->speedAdd));
    } else if (logic->name == "stopper") {
        *vector = Scale(PushDirection(*vector), boost->speedSet);
    }
}

void DekoObject::OnMove(Vec3* vector) {
    if (vector == nullptr || guided || completed) {
        return;
    }
    // A push with no x or z part leaves the current velocity alone rather than stopping the
    // object.
    if (vector->x != 0.0f || vector->z != 0.0f) {
        velocity = *vector;
    }
}

void DekoObject::MoveTo(BaseObject* destination) {
    // A second MoveTo while one is under way is ignored.
    if (guided || destination == nullptr) {
        return;
    }
    target = destination;
    guided = true;
    const Vec3 d = Sub(destination->position, position);
    if (LengthSquared(d) == 0.0f) {
        // Already there: no direction to drive in.
        Arrive();
        return;
    }
    velocity = Scale(Unit(d), kGuidedSpeed);
}

void DekoObject::GetFloorChange(float* outFriction, float* outControl) {
    const ObjectLogicData* logic = GetLogicData();
    if (logic == nullptr || logic->name != "floorchange") {
        return;
    }
    // Floor changes always read shape (0, 0), whatever this object's shape type and variant; the
    // outputs stay untouched when there is none.
    const ObjectLogicShape* shape = objects::GetLogicShape(0, 0, *logic);
    if (shape == nullptr || shape->kind != kLogicShapeFloor) {
        return;
    }
    const auto* floor = static_cast<const FloorLogicShape*>(shape);
    if (outFriction != nullptr) {
        *outFriction = floor->friction;
    }
    if (outControl != nullptr) {
        *outControl = floor->control;
    }
}

void DekoObject::OnOneway(Vec3* vector) {
    const ObjectLogicData* logic = GetLogicData();
    const BoostLogicShape* boost = AsBoost(GetLogicShape());
    if (vector == nullptr || logic == nullptr || boost == nullptr || logic->name != "oneway") {
        return;
    }
    // The angle converts with 3.141 / 180, so 90, 180 and 270 degrees leave a sliver (3e-4 to
    // 9e-4) on the axis across the floor; taken as 0, every floor blocks its cross axis both ways,
    // as the floor at 0 degrees does.
    const float a = DegreesToRadians(boost->speedAngle);
    const float dx = renderengine::render::SinF(a);
    const float dz = renderengine::render::CosF(a);
    // A component is kept only when it has the sign of the floor direction: a floor at 90 degrees
    // lets positive x through, zeroes negative x and zeroes z entirely.
    if (std::fabs(dx) < kOnewayAxisEpsilon || (dx > 0.0f) != (vector->x > 0.0f)) {
        vector->x = 0.0f;
    }
    if (std::fabs(dz) < kOnewayAxisEpsilon || (dz > 0.0f) != (vector->z > 0.0f)) {
        vector->z = 0.0f;
    }
}

bool DekoObject::TriggerSwitch() {
    if (completed) {
        return false;
    }
    const ObjectLogicData* logic = GetLogicData();
    // Switches also read shape (0, 0); the object's own shape type goes to SwitchObjects as an
    // argument.
    const ObjectLogicShape* shape = logic != nullptr ? objects::GetLogicShape(0, 0, *logic) : nullptr;
    if (shape == nullptr || shape->kind != kLogicShapeSwitch) {
        return false;
    }
    const auto* sw = static_cast<const SwitchLogicShape*>(shape);
    if (owner != nullptr) {
        owner->SwitchObjects(sw->swobj, sw->what, shapeType);
    }
    // Completing makes a second trigger return false.
    SetCompleted(true);
    return true;
}

std::int32_t DekoObject::GetSpecial(float* duration, float* feignDead) {
    const ObjectLogicShape* shape = GetLogicShape();
    if (shape == nullptr || shape->kind != kLogicShapeSpecial) {
        // -1 means no special, and the out-parameters are then left untouched.
        return -1;
    }
    const auto* special = static_cast<const SpecialLogicShape*>(shape);
    if (duration != nullptr) {
        *duration = special->duration;
    }
    if (feignDead != nullptr) {
        *feignDead = special->feigndead;
    }
    return special->specialfor;
}

void DekoObject::Kill() {
    PlaySound(kSoundOnDead);
    dead = true;
    state = kDekoDead;
    spriteStartFrame = 0;
    // Without a "dead" animation the object finishes at once; with one, Update waits a second and
    // for its effects.
    if (SetAnimation("dead", true)) {
        deadTimer = 1.0f;
    } else {
        finished = true;
    }
}

void DekoObject::KillAfter(float delay) {
    // Unlike Kill, this does not set dead, and Update revives the object after the delay.
    deathDelay = delay;
    dying = true;
    PlaySound(kSoundOnDead);
    state = kDekoDying;
    spriteStartFrame = 0;
    SetAnimation("dead", true);
}

bool DekoObject::IsMoving() const {
    return LengthSquared(velocity) > kRestSpeedSquared;
}

void DekoObject::Complete() {
    SetCompleted(true);
}

bool DekoObject::IsCompleted() const {
    return completed;
}

void DekoObject::Draw(renderengine::render::RenderDevice* target, double dt) {
    if (!active) {
        return;
    }
    if (mainSprite != nullptr) {
        const int frame = mainSprite->Animate(dt);
        if (drawnShadow != nullptr) {
            drawnShadow->SetFrame(frame);
            drawnShadow->Draw(position);
        }
        mainSprite->Draw(position);
    }
    BaseObject::Draw(target, dt);
}

bool DekoObject::SetState(std::int32_t newState) {
    // The result reports the animation only for idle; the other states return false even when
    // their animation was set.
    state = newState;
    spriteStartFrame = 0;
    switch (newState) {
    case kDekoIdle:
        return SetAnimation("idle", true);
    case kDekoDead:
        if (SetAnimation("dead", true)) {
            deadTimer = 1.0f;
        } else {
            finished = true;
        }
        return false;
    case kDekoDying:
        SetAnimation("dead", true);
        return false;
    case kDekoCompleted:
        PlaySound(kSoundOnComplete);
        SetAnimation("inactive", true);
        return false;
    default:
        return false;
    }
}

void DekoObject::SetCompleted(bool flag) {
    completed = flag;
    spriteStartFrame = 0;
    // Setting false returns to idle without sound or reward.
    if (!flag) {
        state = kDekoIdle;
        SetAnimation("idle", true);
    } else {
        state = kDekoCompleted;
        PlaySound(kSoundOnComplete);
        SetAnimation("inactive", true);
    }
    // Other roles keep their visibility: "inactive" and "complete" show only while completed, and
    // the normal and layer roles only while not.
    for (auto& renderer : renderers) {
        const std::string& role = renderer->type;
        if (role == "inactive") {
            renderer->enabled = flag ? 1 : 0;
        } else if (role == "complete") {
            renderer->enabled = flag ? 1 : 0;
            if (flag) {
                AddRendererEffects(*renderer);
            }
        } else if (role == "normal" || role == "normalflat" || role == "layer") {
            renderer->enabled = flag ? 0 : 1;
        }
    }
    if (flag) {
        RewardPlayer();
    }
}

void DekoObject::RewardPlayer() {
    // No player, no reward.
    Player* player = owner != nullptr ? owner->player.get() : nullptr;
    if (player == nullptr) {
        return;
    }
    player->AddScore(GetPoints());
    player->health += static_cast<float>(GetShapeHealth());
    // Health is capped at maxHealth only when the player has data.
    if (player->data != nullptr && player->health > player->data->maxHealth) {
        player->health = player->data->maxHealth;
    }
}

Sprite* DekoObject::CloneIconSprite() const {
    for (const auto& renderer : renderers) {
        // The first normal renderer whose clone is not null wins; the main sprite is the fallback.
        if (renderer->type == "normal") {
            if (Sprite* clone = renderer->CloneSprite()) {
                return clone;
            }
        }
    }
    return mainSprite != nullptr ? mainSprite->Clone() : nullptr;
}

void UpdateAndDrawDekoObjects(renderengine::render::RenderDevice* device, double dt) {
    // Objects are neither made nor deleted while the pass runs; the index walk stays valid if a
    // later change does either.
    auto& list = DekoList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        DekoObject* object = list[i];
        object->Update(dt);
        // With a null device nothing is culled and every object draws with the null device.
        if (device == nullptr || !object->IsOutsideFrustum(device->GetFrustum().planes)) {
            object->Draw(device, dt);
        }
    }
}

} // namespace game::ingame::objects
