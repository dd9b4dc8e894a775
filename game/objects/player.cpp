#include "game/objects/player.h"

#include "game/objects/object_logic_shape.h"
#include "game/objects/shot_base.h"
#include "render/particle_effect.h"
#include "render/particle_system.h"
#include "render/render_device.h"
#include "render/sprite.h"
#include "sound/ui_sound.h"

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
    return static_cast<std::int64_t>(score) / step + 1;
}

} // namespace

Player::Player(Level* level, float x, float z, std::int32_t startFigure, const PlayerData* playerData)
    : BaseObject(level, x, z, -1, playerData, 0) {
    batched = false;
    friction = kFriction;
    if (playerData != nullptr) {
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
    stepStart = position;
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
    if (specialIcon != nullptr) {
        specialIcon->Animate(dt);
    }
    if (teleportPhase == 0) {
        BaseObject::Update(dt);
    }
    // Steering, the sub-stepped move with its touches, shots, the state timers, specials and
    // teleports follow with the play code; the craft keeps to the ground meanwhile.
    position.y = TerrainHeightAt(position.x, position.z);
    stepStart = position;
}

void Player::MoveTo(BaseObject* target) {
    if (target == nullptr) {
        return;
    }
    SetState(kPlayerMoveToTarget);
    moveTarget = target->position;
    velocity = {moveTarget.x - position.x, moveTarget.y - position.y, moveTarget.z - position.z};
    levelEndPending = true;
    lastTargetDist2 = velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z;
}

float Player::GetMaxSpeed() const {
    return maxSpeed;
}

void Player::TakeDamage(float amount) {
    if (dead || dying || state == kPlayerStart) {
        return;
    }
    health -= amount;
    if (health > 0.0f) {
        SetState(kPlayerHit);
        return;
    }
    lives -= 1;
    dead = true;
    if (lives > 0) {
        KillAfter(2.0f);
    } else {
        SetState(kPlayerDeadFinal);
    }
}

void Player::KillAfter(float delay) {
    deathDelay = delay;
    dying = true;
    PlaySound(kSoundOnDead);
    SetState(kPlayerDeadLifeLost);
}

void Player::DrawWithShots(double dt) {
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
        if (effect->instances == nullptr || effect->device == nullptr) {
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
    velocity.x += direction.x * control * kSteering;
    velocity.y += direction.y * control * kSteering;
    velocity.z += direction.z * control * kSteering;
}

void Player::SetFigure(std::int32_t figure, bool showEffect) {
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
    if (currentSprite != nullptr) {
        currentSprite->SetFrame(facingFrame);
    }
    BuildHudSprite();
    const PlayerData* playerData = GetPlayerData();
    if (showEffect && playerData != nullptr && !playerData->charSwitchPart.IsNull()) {
        auto* effect = new ParticleEffect(device);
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
    const ObjectRenderer* hud = data != nullptr ? data->FindRendererData("hud") : nullptr;
    if (hud == nullptr) {
        return;
    }
    auto* sprite = new Sprite(device);
    RendererShape record;
    if (hud->GetShape(shapeType, 0, record) && !record.animations.empty() &&
        !record.animations.front().textures.empty()) {
        sprite->SetTexture(record.animations.front().textures.front());
    }
    sprite->SetFrameGrid(hud->columns, hud->rows);
    sprite->SetFrame(kHudIconFrame);
    sprite->depthBatch = 0;
    sprite->ownTransform = 1;
    sprite->ownTransformMatrix =
        renderengine::render::Translation({static_cast<float>(hud->screenX - sprite->frameWidth / 2),
                                           static_cast<float>(hud->screenY - sprite->frameHeight / 2), 0.0f});
    hudSprite = sprite;
}

void Player::SetStateAnimation(const char* name, bool forceEffects) {
    SetAnimation(name, forceEffects || !specialActive);
    animationIndex = 0;
    currentSprite = mainSprite;
    if (currentSprite != nullptr) {
        currentSprite->SetFrame(facingFrame);
    }
}

void Player::SetState(std::int32_t newState) {
    state = newState;
    switch (newState) {
    case kPlayerStart:
        SetStateAnimation("move", false);
        deathDelay = 3.0f;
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
        stateTimer = 0.5f;
        break;
    default:
        break;
    }
}

void Player::AddHealth(std::int32_t amount) {
    health += static_cast<float>(amount);
    if (data != nullptr && health > data->maxHealth) {
        health = data->maxHealth;
    }
}

void Player::AddLife() {
    lives += 1;
}

void Player::AddScore(std::int32_t points) {
    const std::int32_t step = data != nullptr ? data->lifePoints : 0;
    const std::int32_t before = score;
    score += points;
    if (step <= 0) {
        return;
    }
    if (LifeSteps(score, step) > LifeSteps(before, step)) {
        AddLife();
        if (data != nullptr && !data->exlifeSnd.IsNull()) {
            sound::PlayUiSample(data->exlifeSnd);
        }
    }
}

bool Player::IsNeutralTo(const std::string& floorKind) const {
    if (!specialActive || data == nullptr) {
        return false;
    }
    for (const auto& logic : data->logicData) {
        if (const ObjectLogicShape* shape = GetLogicShape(shapeType, 0, *logic)) {
            return shape->kind == kLogicShapePlayer &&
                   static_cast<const PlayerLogicShape*>(shape)->neutral == floorKind;
        }
    }
    return false;
}

} // namespace game::ingame::objects
