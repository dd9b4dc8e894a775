/*
 * Runs the player craft frame by frame. Update steps the shots, plays death and revival, counts
 * down a special, moves the craft, keeps it on the terrain, turns it to its velocity and then
 * advances the current state. Every state change goes through SetState, which sets
 * controllability, the state's animation and its timers. A teleport is tracked in teleportPhase: 1
 * while driving to the entry, 2 while driving to the exit after the fade-out, and 0 again after
 * the fade-in. The craft deletes its own shots, figure icon and special icon.
 */
#include "game/objects/player.h"

#include "game/level.h"
#include "game/objects/object_logic_shape.h"
#include "game/objects/player_hud.h"
#include "game/objects/shot_base.h"
#include "game/objects/vec3_math.h"
#include "game/saturating.h"
#include "render/particle_effect.h"
#include "render/particle_system.h"
#include "render/render_device.h"
#include "render/sprite.h"
#include "sound/ui_sound.h"

#include <algorithm>
#include <cmath>

namespace game::ingame::objects {

namespace {

using renderengine::render::ParticleEffect;
using renderengine::render::Sprite;

constexpr float kFigureSwitchEffectScale = 32.0f;

// The number of whole multiples of `step` from 0 up to `score` (0 for a negative score).
std::int64_t LifeSteps(std::int32_t score, std::int32_t step) {
    if (score < 0) {
        return 0;
    }
    // Counts 0 as the first step: with step 1000, scores 0 to 999 give 1 and 1000 gives 2.
    // AddScore only compares two counts and calls this only with a positive step.
    return static_cast<std::int64_t>(score) / step + 1;
}

// The move of a frame is tested in sub-steps of at most this length (and at most kMostSubSteps).
constexpr float kSubStepLength = 8.0f;
// A velocity component at most this small moves nothing along its axis.
constexpr float kStillAxis = 0.04f;
// The slope pull: the ground normal's x and z times this.
constexpr float kSlopeForce = 8096.0f;
// The slope pull rests every other frame while the craft is slower than this (squared).
constexpr float kSlopeRestSpeedSquared = 10000.0f;
// Facing: frame = trunc((247.5 - heading in degrees) / 22.5).
constexpr float kFacingOffset = 247.5f;
constexpr float kFacingStep = 22.5f;
constexpr float kRadiansToDegrees = 57.29578f;
// Shots leave at (frame + 10) x 22.5 degrees, measured from +z towards +x.
constexpr float kShotDegreesToRadians = 0.0174533f;
constexpr std::int32_t kShotFrameTurn = 10;
// States 2 and 5 last this long; the drive animation steps its sprites at this pace.
constexpr float kStateTime = 0.25f;
constexpr float kDriveAnimationSpeedSquared = 10.0f;
// The death animation: a clock of 500 per second over 16 frames of 60 ms.
constexpr float kDeathClockRate = 1000.0f * 0.5f;
constexpr float kDeathClockCycle = 480.0f;
constexpr float kDeathClockToFrame = 0.033333f;
// The craft has arrived at a target within 10 units (squared).
constexpr float kArriveDistanceSquared = 100.0f;
// A teleport drives to the entry at a quarter of the top speed.
constexpr float kTeleportDriveFactor = 0.25f;
constexpr float kReviveDelay = 2.0f;

// MoveControlled uses this direction when the velocity is zero: (1, 0, 1) scaled to length 1, so
// the probe still sits half a length ahead of the craft.
Vec3 UnitDiagonal() {
    return Unit({1.0f, 0.0f, 1.0f});
}

} // namespace

Player::Player(Level* level, float x, float z, std::int32_t startFigure, const PlayerData* playerData)
    : BaseObject(level, x, z, -1, playerData, 0) {
    batched = false;
    friction = kFriction;
    if (playerData != nullptr) {
        // Sizes are halved in integer arithmetic. For example, sizeX 5 and sizeY 3 give halves 2
        // and 1, a footprint of -2..2 by -1..1 and a radius of 0.5 x sqrt(4 x 4 + 2 x 2) = 2.24.
        // The collision box below takes the unrounded halves 2.5 and 1.5.
        const auto sizeX = static_cast<std::uint32_t>(playerData->sizeX);
        const auto sizeY = static_cast<std::uint32_t>(playerData->sizeY);
        const auto halfX = static_cast<float>(sizeX / 2u);
        const auto halfY = static_cast<float>(sizeY / 2u);
        footprint[0] = -halfX;
        footprint[1] = -halfY;
        footprint[2] = halfX;
        footprint[3] = halfY;
        const float w = 2.0f * halfX;
        const float h = 2.0f * halfY;
        radius = 0.5f * renderengine::render::SqrtF(w * w + h * h);
        box = std::make_unique<ObjectCollisionBox>(
            position, rotation,
            Vec3{static_cast<float>(sizeX) * 0.5f, 0.0f, static_cast<float>(sizeY) * 0.5f});
        health = playerData->maxHealth;
        lives = playerData->initLifes;
    }
    // DrawWithShots draws the outline at stepStart, so it is set before the first frame.
    stepStart = position;
    // showEffect is false here, so there is no figure-switch effect at spawn.
    SetFigure(startFigure, false);
    control = 1.0f;
    friction = kFriction;
}

Player::~Player() {
    delete hudSprite;
    hudSprite = nullptr;
    for (CShotBase* shot : shots) {
        delete shot;
    }
    shots.clear();
    delete specialIcon;
    specialIcon = nullptr;
}

ObjectKind Player::GetKind() const {
    return kKindPlayer;
}

void Player::Update(double dt) {
    const auto step = static_cast<float>(dt);
    if (specialIcon != nullptr) {
        specialIcon->Animate(dt);
    }
    // While a teleport runs (phase 1 or 2) the base update is skipped; the shots below still fly.
    if (teleportPhase == 0) {
        BaseObject::Update(dt);
    }
    StepShots(dt);
    // An animation without sprites skips only the sprite frames below: the craft still revives,
    // arrives, runs its special and moves.
    if (state == kPlayerDeadFinal || state == kPlayerDeadLifeLost) {
        // The dead states end the frame here. No move, facing, state timers or special countdown
        // runs until the revival sets kPlayerStart.
        UpdateDeath(step);
        return;
    }
    if (specialActive) {
        specialTime -= step;
        // The special runs on frame time; once the time is used up, EndSpecial drops its effects
        // and icon.
        if (specialTime <= 0.0f) {
            EndSpecial();
        }
    }
    if (controllable) {
        MoveControlled(step);
    } else {
        // When not controllable (teleport fades, driving to a target), the craft moves straight by
        // its velocity, with no damping, speed cap or touch tests.
        position.x += velocity.x * step;
        position.z += velocity.z * step;
    }
    position.y = TerrainHeightAt(position.x, position.z);
    // Recorded after the move and the ground snap; this is where the outline is drawn.
    stepStart = position;
    UpdateFacing();
    UpdateStateTimers(step);
    switch (state) {
    case kPlayerMoveToTarget:
        UpdateMoveToTarget();
        break;
    case kPlayerTeleportOut:
        stateTimer -= step;
        if (stateTimer >= 0.0f) {
            // stateTimer starts at 0.5 (set by SetState), so alpha falls from 1 to 0 over half a
            // second.
            SetAlpha(stateTimer * 2.0f);
        } else {
            SetAlpha(0.0f);
            moveTarget = teleportExit;
            // The velocity is the whole offset to the exit, so the drive takes about one second:
            // an exit 200 units away gives a speed of 200.
            velocity = Sub(teleportExit, position);
            lastTargetDist2 = LengthSquared(velocity);
            SetState(kPlayerMoveToTarget);
            teleportPhase = 2;
        }
        break;
    case kPlayerTeleportIn:
        stateTimer -= step;
        if (stateTimer >= 0.0f) {
            // Alpha rises from 0 to 1 over the half second set by SetState.
            SetAlpha(1.0f - stateTimer * 2.0f);
        } else {
            SetAlpha(1.0f);
            SetState(kPlayerDrive);
            // Clearing the phase lets BaseObject::Update run again next frame and makes the craft
            // damageable.
            teleportPhase = 0;
            if (teleportTarget != nullptr) {
                teleportTarget->SetAnimation("idle", true);
            }
            teleportTarget = nullptr;
        }
        break;
    case kPlayerStart:
        // deathDelay holds the 3 seconds of start protection set by SetState.
        deathDelay -= step;
        if (deathDelay >= 0.0f) {
            // The timer runs down at 4 per second from 0.5 to -0.5 and then jumps back. So alpha =
            // |timer| + 0.5 blinks 1, 0.5, 1 every quarter second: after 0.125 s the timer is 0
            // and alpha is 0.5.
            stateTimer -= step * 4.0f;
            if (stateTimer <= -0.5f) {
                stateTimer = 0.5f;
            }
            SetAlpha(std::fabs(stateTimer) + 0.5f);
        } else {
            SetAlpha(1.0f);
            SetState(kPlayerDrive);
            deathDelay = 0.0f;
            // Only from now on may Fire enter the action state.
            actionLocked = false;
        }
        break;
    default:
        break;
    }
}

void Player::StepShots(double dt) {
    for (std::size_t i = 0; i < shots.size();) {
        // Step returns false for a shot that has ended. That shot is deleted here and the last
        // shot moves into its slot. i is not advanced, so the moved shot is stepped too, and shot
        // order is not kept.
        if (CShotBase::Step(shots[i], dt)) {
            ++i;
            continue;
        }
        delete shots[i];
        shots[i] = shots.back();
        shots.pop_back();
    }
}

void Player::UpdateDeath(float step) {
    // The clock wraps at 480, so one cycle lasts 0.96 s. The frame is clock / 30, giving 0 to 15:
    // after 0.5 s the clock is 250 and the frame is 8.
    animationClock += step * kDeathClockRate;
    if (animationClock >= kDeathClockCycle) {
        animationClock = 0.0f;
    }
    if (currentSprite != nullptr) {
        currentSprite->SetFrame(static_cast<std::int32_t>(animationClock * kDeathClockToFrame));
    }
    // A final death never revives. A lost life revives once deathDelay (2 s from TakeDamage) runs
    // out. The negated test also stops a delay that is not a number.
    if (state == kPlayerDeadFinal || !(deathDelay > 0.0f)) {
        return;
    }
    deathDelay -= step;
    if (deathDelay <= 0.0f) {
        deathDelay = 0.0f;
        active = true;
        dying = false;
        dead = false;
        // Revival restores full health and starts the protected, blinking start state.
        health = data != nullptr ? data->maxHealth : health;
        SetState(kPlayerStart);
    }
}

void Player::EndSpecial() {
    DeleteEffects();
    specialTime = 0.0f;
    specialActive = false;
    delete specialIcon;
    specialIcon = nullptr;
}

void Player::MoveControlled(float step) {
    // Damping: with friction 0.6 and a 1/60 s frame, k is 0.01 and the velocity keeps 99 percent.
    // A frame of about 1.67 s or more clamps k to 1 and stops the craft.
    const float k = std::clamp(friction * step, 0.0f, 1.0f);
    velocity = Scale(velocity, 1.0f - k);
    const Vec3 normal =
        owner != nullptr ? owner->GetNormalAt(position.x, position.z) : Vec3{0.0f, 1.0f, 0.0f};
    // Standing on a slope, the pull rests on every other frame.
    const bool resting = LengthSquared(slopeForce) > 1.0f && LengthSquared(velocity) < kSlopeRestSpeedSquared;
    // slopeForce remembers last frame's pull. A pull applied last frame while slower than 100
    // units per second gives zero now, and that zero lets the pull apply again next frame. On flat
    // ground the normal's x and z are 0, and so is the pull.
    slopeForce = resting ? Vec3{} : Vec3{normal.x * kSlopeForce, 0.0f, normal.z * kSlopeForce};
    velocity.x += slopeForce.x * step;
    velocity.z += slopeForce.z * step;
    const float speedNow = Length(velocity);
    // A still craft is neither capped nor moved; only the probe direction falls back to the
    // diagonal.
    const Vec3 direction = speedNow > 0.0f ? Scale(velocity, 1.0f / speedNow) : UnitDiagonal();
    if (speedNow > GetMaxSpeed()) {
        velocity = Scale(direction, GetMaxSpeed());
    }
    // An axis whose velocity is at most 0.04 moves nothing this frame, though the velocity itself
    // is kept.
    const Vec3 move{std::fabs(velocity.x) > kStillAxis ? velocity.x * step : 0.0f, 0.0f,
                    std::fabs(velocity.z) > kStillAxis ? velocity.z * step : 0.0f};
    // The floors touched in this frame's sub-steps set these for the next frame.
    control = 1.0f;
    friction = kFriction;
    // A velocity made of data numbers may be beyond reason (or not a number): the steps are then
    // held to what crosses the largest level.
    const std::int32_t count =
        1 + std::min(core::TruncateToInt(Length(move) / kSubStepLength), kMostSubSteps);
    Vec3 subStep = Scale(move, 1.0f / static_cast<float>(count));
    const float halfX =
        data != nullptr ? static_cast<float>(static_cast<std::uint32_t>(data->sizeX) / 2u) : 0.0f;
    const float halfY =
        data != nullptr ? static_cast<float>(static_cast<std::uint32_t>(data->sizeY) / 2u) : 0.0f;
    // The probe runs ahead of the craft by half its length, one sub-step at a time (a one-way
    // floor may shorten the steps that follow).
    Vec3 probe = Add(position, Scale(direction, halfX));
    for (std::int32_t i = 0; i < count; ++i) {
        probe = Add(probe, subStep);
        Vec3 contact;
        // On a true return the craft stops before this sub-step and keeps the position of the last
        // one. TouchObjects may also change velocity and subStep for the steps that follow.
        if (owner != nullptr && owner->TouchObjects(probe, halfY, this, velocity, contact, subStep)) {
            break;
        }
        // Only x and z move here; Update sets y from the terrain afterwards.
        position.x += subStep.x;
        position.z += subStep.z;
    }
}

void Player::UpdateFacing() {
    // A still craft, or one whose velocity is not a number, keeps its last facing.
    if (!(LengthSquared(velocity) > 0.0f)) {
        return;
    }
    const float heading = std::atan2(velocity.z, velocity.x);
    float degrees = kFacingOffset - heading * kRadiansToDegrees;
    while (degrees < 0.0f) {
        degrees += 360.0f;
    }
    while (degrees > 360.0f) {
        degrees -= 360.0f;
    }
    // Velocity along +x gives heading 0, 247.5 degrees and frame 11. Along +z it gives heading 90,
    // 157.5 degrees and frame 7. Along -x it gives heading 180, 67.5 degrees and frame 3.
    facingFrame = core::TruncateToInt(degrees / kFacingStep);
    ShowFacing();
    if (mainSprite != nullptr) {
        mainSprite->SetFrame(facingFrame);
    }
    // The yaw takes the heading in radians.
    rotation = {0.0f, heading, 0.0f};
    GetCollisionBox();
}

void Player::UpdateStateTimers(float step) {
    // Hit and action each last 0.25 s and then fall back to drive. animationClock is shared with
    // the drive animation and the death clock.
    if (state == kPlayerHit || state == kPlayerAction) {
        animationClock += step;
        if (animationClock > kStateTime) {
            animationClock = 0.0f;
            SetState(kPlayerDrive);
        }
    } else if (state == kPlayerDrive && LengthSquared(velocity) > kDriveAnimationSpeedSquared) {
        animationClock += step;
        if (animationClock > kStateTime) {
            animationClock = 0.0f;
            if (!sprites.empty()) {
                animationIndex = (animationIndex + 1) % sprites.size();
                currentSprite = sprites[animationIndex];
                currentSprite->SetFrame(facingFrame);
            }
        }
    }
}

void Player::UpdateMoveToTarget() {
    const float d2 = LengthSquared(Sub(moveTarget, position));
    // Arrival means within 10 units, or an overshoot shown by the distance growing against last
    // frame's; either way the craft snaps onto the target. A craft 12 units away that moves 20
    // ends 8 past: 64 is within 100, so it arrives. One moving 30 ends 18 past: 324 exceeds last
    // frame's 144, so it also arrives.
    if (d2 > kArriveDistanceSquared && !(d2 > lastTargetDist2)) {
        lastTargetDist2 = d2;
        return;
    }
    SetPosition(moveTarget);
    velocity = Vec3{};
    if (teleportPhase == 1) {
        SetState(kPlayerTeleportOut);
        if (teleportSource != nullptr) {
            teleportSource->SetAnimation("activate", true);
        }
    } else if (teleportPhase == 2) {
        SetState(kPlayerTeleportIn);
        for (ParticleEffect* effect : effects) {
            effect->Reset();
        }
        if (teleportTarget != nullptr) {
            teleportTarget->SetAnimation("activate", true);
        }
        if (teleportSource != nullptr) {
            teleportSource->SetAnimation("idle", true);
        }
        teleportSource = nullptr;
    } else if (levelEndPending) {
        if (owner != nullptr) {
            owner->endFlag = true;
        }
    } else {
        SetState(kPlayerDrive);
    }
    // Kept as the reference for next frame's overshoot test.
    lastTargetDist2 = d2;
}

void Player::MoveTo(BaseObject* target) {
    if (target == nullptr) {
        return;
    }
    // State 8 is not controllable, so Update moves the craft by this velocity each frame. The
    // velocity is the whole offset, reaching the target in about one second.
    SetState(kPlayerMoveToTarget);
    moveTarget = target->position;
    velocity = {moveTarget.x - position.x, moveTarget.y - position.y, moveTarget.z - position.z};
    // Marks the drive as the level end, so arrival sets the level's end flag instead of returning
    // to drive.
    levelEndPending = true;
    lastTargetDist2 = velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z;
}

float Player::GetMaxSpeed() const {
    return maxSpeed;
}

void Player::TakeDamage(float amount) {
    // A craft driven to a target (a teleport or the level end) takes no damage: a hit state would
    // break off the drive, leaving it faded out or unable to teleport again.
    if (dead || dying || state == kPlayerStart || teleportPhase != 0 || state == kPlayerMoveToTarget) {
        return;
    }
    health -= amount;
    // Health still above 0 gives the 0.25 s hit state. At 0 or below a life is lost: with lives 1
    // the count falls to 0 and the death is final, while with lives 3 it falls to 2 and the craft
    // revives after 2 seconds.
    if (health > 0.0f) {
        SetState(kPlayerHit);
        return;
    }
    lives = SaturatingAdd(lives, -1);
    dead = true;
    if (lives > 0) {
        KillAfter(kReviveDelay);
    } else {
        SetState(kPlayerDeadFinal);
    }
}

void Player::KillAfter(float delay) {
    // UpdateDeath counts deathDelay down. dying and dead block further damage and firing until the
    // revival clears them.
    deathDelay = delay;
    dying = true;
    PlaySound(kSoundOnDead);
    SetState(kPlayerDeadLifeLost);
}

void Player::DrawWithShots(double dt) {
    // SetState clears drawnShadow on losing a life, which stops the outline here.
    if (drawnShadow != nullptr) {
        drawnShadow->Draw(stepStart);
    }
    if (currentSprite != nullptr) {
        currentSprite->Draw(position);
    }
    for (CShotBase* shot : shots) {
        shot->Draw(device, dt);
    }
    if (teleportPhase != 0) {
        return;
    }
    for (ParticleEffect* effect : effects) {
        // Effects without instances (built with no device or with a null asset) are skipped.
        if (effect->instances == nullptr || effect->device == nullptr) {
            continue;
        }
        // The effect takes this frame's time, then is either queued with the particle effects or
        // rendered at once.
        effect->frameTime = static_cast<float>(dt);
        if (effect->queued) {
            renderengine::render::QueueParticleEffect(effect);
        } else {
            effect->Render();
        }
    }
}

void Player::DrawHudIcons() {
    if (hudSprite != nullptr) {
        hudSprite->Draw({0.0f, 0.0f, 0.0f});
    }
    if (specialIcon != nullptr) {
        specialIcon->Draw({0.0f, 0.0f, 0.0f});
    }
}

void Player::Accelerate(const Vec3& direction) {
    if (!controllable) {
        return;
    }
    // MoveControlled resets control to 1 each frame, and floors touched may change it, scaling the
    // steering.
    velocity.x += direction.x * control * kSteering;
    velocity.y += direction.y * control * kSteering;
    velocity.z += direction.z * control * kSteering;
}

void Player::SetFigure(std::int32_t figure, bool showEffect) {
    // Choosing the current figure again changes nothing, including a running special.
    if (figure == shapeType) {
        return;
    }
    specialTime = 0.0f;
    shapeType = figure;
    specialActive = false;
    delete specialIcon;
    specialIcon = nullptr;
    DeleteEffects();
    SetAnimation("move", true);
    currentSprite = mainSprite;
    animationIndex = 0;
    ShowFacing();
    BuildHudSprite();
    const PlayerData* playerData = GetPlayerData();
    if (showEffect && playerData != nullptr && !playerData->charSwitchPart.IsNull()) {
        auto* effect = new ParticleEffect(device);
        // Built without a device, the effect keeps no instances, and DrawWithShots skips it.
        if (device != nullptr) {
            effect->instances = renderengine::render::CreateParticleEffect(device->GetParticleSystem(),
                                                                           device, playerData->charSwitchPart,
                                                                           false, kFigureSwitchEffectScale);
        }
        effect->assetGuid = playerData->charSwitchPart;
        effect->scale = kFigureSwitchEffectScale;
        effects.push_back(effect);
    }
}

void Player::BuildHudSprite() {
    delete hudSprite;
    hudSprite = nullptr;
    // Without data or a `hud` renderer, no figure icon is shown.
    const ObjectRenderer* hud = data != nullptr ? data->FindRendererData("hud") : nullptr;
    if (hud == nullptr) {
        return;
    }
    auto* sprite = new Sprite(device);
    RendererShape record;
    // The texture is the first one of the first animation of the figure's shape, variant 0;
    // without one the sprite is left untextured.
    if (hud->GetShape(shapeType, 0, record) && !record.animations.empty() &&
        !record.animations.front().textures.empty()) {
        sprite->SetTexture(record.animations.front().textures.front());
    }
    sprite->SetFrameGrid(hud->columns, hud->rows);
    sprite->SetFrame(kHudIconFrame);
    sprite->depthBatch = 0;
    sprite->ownTransform = 1;
    // The icon is centred on the screen point: screenX 100 with a 32-wide frame puts its corner at
    // 84.
    sprite->ownTransformMatrix =
        // In 64 bits: the screen point comes from objects.xml and may be anywhere in int32.
        renderengine::render::Translation(
            {static_cast<float>(static_cast<std::int64_t>(hud->screenX) - sprite->frameWidth / 2),
             static_cast<float>(static_cast<std::int64_t>(hud->screenY) - sprite->frameHeight / 2), 0.0f});
    hudSprite = sprite;
}

void Player::SetStateAnimation(const char* name, bool forceEffects) {
    SetAnimation(name, forceEffects || !specialActive);
    animationIndex = 0;
    currentSprite = mainSprite;
    ShowFacing();
}

void Player::ShowFacing() {
    if (currentSprite != nullptr) {
        currentSprite->SetFrame(facingFrame);
    }
    if (shadowSprite != nullptr) {
        shadowSprite->depthTest = 0;
        shadowSprite->SetFrame(facingFrame);
    }
}

void Player::SetState(std::int32_t newState) {
    state = newState;
    // Only start, drive, hit and action let the craft be steered and damped. The dead, teleport
    // and move-to-target states move it straight by its velocity.
    controllable = newState == kPlayerStart || newState == kPlayerDrive || newState == kPlayerHit ||
                   newState == kPlayerAction;
    switch (newState) {
    case kPlayerStart:
        SetStateAnimation("move", false);
        // Three seconds of start protection: TakeDamage ignores state 0, and the blink in Update
        // runs until the delay ends.
        deathDelay = 3.0f;
        // actionLocked keeps Fire from switching into the action state during protection.
        actionLocked = true;
        stateTimer = 0.5f;
        break;
    case kPlayerDrive:
        SetStateAnimation("move", false);
        break;
    case kPlayerHit:
        SetStateAnimation("hit", false);
        break;
    case kPlayerDeadFinal:
        spriteStartFrame = 0;
        SetStateAnimation("dead", true);
        break;
    case kPlayerDeadLifeLost:
        spriteStartFrame = 0;
        SetStateAnimation("dead", true);
        specialTime = 0.0f;
        specialActive = false;
        // The outline is no longer drawn from here.
        drawnShadow = nullptr;
        delete specialIcon;
        specialIcon = nullptr;
        break;
    case kPlayerAction:
        spriteStartFrame = 0;
        SetStateAnimation("action", false);
        break;
    case kPlayerTeleportOut:
    case kPlayerTeleportIn:
        // Both fades run over this half second in Update.
        stateTimer = 0.5f;
        break;
    default:
        break;
    }
}

void Player::AddHealth(std::int32_t amount) {
    // A negative amount lowers health with no floor and none of TakeDamage's hit or death
    // handling. Without data there is no cap.
    health += static_cast<float>(amount);
    if (data != nullptr && health > data->maxHealth) {
        health = data->maxHealth;
    }
}

void Player::AddLife() {
    lives = SaturatingAdd(lives, 1);
    ShowExtraLifeOnHud();
}

void Player::AddScore(std::int32_t points) {
    // Without data the step is 0 and no lives are given.
    const std::int32_t step = data != nullptr ? data->lifePoints : 0;
    const std::int32_t before = score;
    // Held within int32: data with huge points must not overflow the score.
    score = SaturatingAdd(score, points);
    if (step <= 0) {
        return;
    }
    // Example with lifePoints 1000: 1900 + 300 = 2200 moves the count from 2 to 3 and gives one
    // life. A fall in score takes none back, so 1100 - 200 and then + 200 passes 1000 again and
    // gives a second life.
    if (LifeSteps(score, step) > LifeSteps(before, step)) {
        AddLife();
        if (data != nullptr && !data->exlifeSnd.IsNull()) {
            sound::PlayUiSample(data->exlifeSnd);
        }
    }
}

const PlayerLogicShape* Player::FigureLogic() const {
    if (data == nullptr) {
        return nullptr;
    }
    for (const auto& logic : data->logicData) {
        // The first logic block with a shape for this figure (variant 0) decides. If that shape is
        // not a player shape the result is null, even when a later block has one.
        if (const ObjectLogicShape* shape = GetLogicShape(shapeType, 0, *logic)) {
            return shape->kind == kLogicShapePlayer ? static_cast<const PlayerLogicShape*>(shape) : nullptr;
        }
    }
    return nullptr;
}

bool Player::IsNeutralTo(const std::string& floorKind) const {
    if (!specialActive) {
        return false;
    }
    const PlayerLogicShape* logic = FigureLogic();
    // The floor kind must match exactly as a string.
    return logic != nullptr && logic->neutral == floorKind;
}

bool Player::StartSpecial(float duration) {
    // A duration of 0, below 0, or not a number starts nothing. A valid one restarts the timer and
    // replaces any running effects.
    if (!(duration > 0.0f)) {
        return false;
    }
    specialTime = duration;
    specialActive = true;
    DeleteEffects();
    if (const PlayerLogicShape* logic = FigureLogic()) {
        for (const ParticleAttachment& attachment : logic->particles) {
            auto* effect = new ParticleEffect(device);
            // An attachment with a null asset, or no device, leaves an effect without instances,
            // which drawing skips.
            if (device != nullptr && !attachment.asset.IsNull()) {
                effect->instances = renderengine::render::CreateParticleEffect(
                    device->GetParticleSystem(), device, attachment.asset, attachment.fixpos != 0,
                    attachment.scale);
            }
            effect->assetGuid = attachment.asset;
            effect->scale = attachment.scale;
            effect->offset = attachment.offset;
            effects.push_back(effect);
        }
    }
    return true;
}

void Player::SetSpecialIcon(renderengine::render::Sprite* sprite) {
    delete specialIcon;
    specialIcon = sprite;
    if (sprite == nullptr) {
        return;
    }
    sprite->depthBatch = 0;
    sprite->ownTransform = 1;
    // GetSpecialIconHudPlace may replace these defaults; the icon is then centred on the resulting
    // point.
    std::int32_t x = kSpecialIconDefaultX;
    std::int32_t y = kSpecialIconDefaultY;
    GetSpecialIconHudPlace(x, y);
    sprite->ownTransformMatrix =
        renderengine::render::Translation({static_cast<float>(x - sprite->frameWidth / 2),
                                           static_cast<float>(y - sprite->frameHeight / 2), 0.0f});
}

void Player::StartTeleport(BaseObject* entry, BaseObject* exit) {
    if (entry == nullptr || exit == nullptr) {
        return;
    }
    // Phase 1 drives the craft, uncontrolled, to the entry. Arrival there starts the fade-out,
    // which then drives to the exit.
    SetState(kPlayerMoveToTarget);
    teleportSource = entry;
    entry->SetAnimation("activate", true);
    moveTarget = entry->position;
    teleportExit = exit->position;
    teleportTarget = exit;
    teleportPhase = 1;
    const Vec3 toEntry = Sub(moveTarget, position);
    // A quarter of the top speed: with maxSpeed 1000 the craft drives at 250 units per second.
    velocity = Scale(Unit(toEntry), GetMaxSpeed() * kTeleportDriveFactor);
    lastTargetDist2 = LengthSquared(toEntry);
}

void Player::Fire() {
    // Shots are allowed while hit, in the action state and during start protection. Dead, dying,
    // teleporting or target-driven craft cannot fire.
    if (dead || dying || state == kPlayerTeleportOut || state == kPlayerTeleportIn ||
        state == kPlayerMoveToTarget) {
        return;
    }
    PlaySound(kSoundOnShoot);
    CreateShot();
    // During start protection the shot flies but the state stays 0.
    if (!actionLocked) {
        SetState(kPlayerAction);
    }
}

void Player::CreateShot() {
    const ObjectRenderer* shotData = data != nullptr ? data->FindRendererData("shot") : nullptr;
    // Only an `animatedSprite` shot renderer makes shots, and each shot gets its own copy of it.
    if (shotData == nullptr || shotData->name != "animatedSprite") {
        return;
    }
    std::unique_ptr<ObjectRenderer> renderer = shotData->Copy();
    renderer->CreateVisual(device, variant, shapeType);
    RendererShape record;
    const bool hasRecord = shotData->GetShape(shapeType, 0, record);
    // Frame 6 gives (6 + 10) x 22.5 = 360 degrees, direction (0, 0, 1) and the offset unrotated.
    // Frame 0 gives 225 degrees and direction (-0.71, 0, -0.71).
    const float a = static_cast<float>(facingFrame + kShotFrameTurn) * kFacingStep * kShotDegreesToRadians;
    const float sinA = std::sin(a);
    const float cosA = std::cos(a);
    const Vec3& o = record.shotOffset;
    // The record's shotOffset is turned about the vertical axis by the shot angle, with its y kept
    // as height.
    const Vec3 spawn{position.x + o.x * cosA + o.z * sinA, position.y + o.y,
                     position.z + o.z * cosA - o.x * sinA};
    auto* shot = new CShotBase(owner, spawn.x, spawn.z, spawn.y, this);
    renderer->position = shot->position;
    shot->renderers.push_back(std::move(renderer));
    CShotBase::BuildEffects(shot, *shotData, shapeType);
    // A figure without a shot record (or without a speed) keeps the default speed: a shot that
    // never moves would never end.
    if (hasRecord && record.shotSpeed > 0.0f) {
        shot->SetSpeed(record.shotSpeed);
    }
    shot->direction = {sinA, 0.0f, cosA};
    // The craft owns the shot from here; StepShots or the destructor deletes it.
    shots.push_back(shot);
}

} // namespace game::ingame::objects
