/*
 * Moves and draws a projectile with its particle effects. Step advances it along direction at
 * speed until the owner's CollideShot reports a hit. From then on it switches from the flight
 * effects to the effects named "hit", and it keeps returning true until those have finished. Draw
 * uses the same split, so each call touches only one group of effects.
 */
#include "game/objects/shot_base.h"

#include "core/crc32.h"
#include "game/level.h"
#include "game/objects/vec3_math.h"
#include "render/particle_effect.h"

namespace game::ingame::objects {

namespace {

// Computed once; effects are matched to the impact by comparing their nameId with it.
const std::uint32_t kHitName = core::Crc32String("hit");

} // namespace

CShotBase::CShotBase(Level* level, float x, float z, float y, BaseObject* shooter)
    : BaseObject(level, x, z, 0, nullptr, 0), firer(shooter) {
    position.y = y;
    speed = kDefaultSpeed;
    SetFootprint(kFootprint, kFootprint);
}

// The effects leave the particle draw queue as the base destructor deletes them.
CShotBase::~CShotBase() = default;

void CShotBase::Draw(renderengine::render::RenderDevice* target, double dt) {
    if (!active) {
        return;
    }
    if (!dead) {
        for (auto& renderer : renderers) {
            renderer->Draw(target, dt);
        }
    }
    if (effects.empty()) {
        return;
    }
    const auto placed = renderengine::render::Translation(position);
    for (renderengine::render::ParticleEffect* effect : effects) {
        // An effect without particle instances is skipped. A queued effect is handed to the
        // particle queue, and any other is rendered here.
        if ((effect->nameId == kHitName) != dead || effect->instances == nullptr) {
            continue;
        }
        effect->transform = placed;
        effect->frameTime = static_cast<float>(dt);
        if (effect->queued) {
            renderengine::render::QueueParticleEffect(effect);
        } else {
            effect->Render();
        }
    }
}

bool CShotBase::Step(CShotBase* shot, double dt) {
    if (shot == nullptr) {
        return false;
    }
    // The hit is recorded in one step and finished is set only in the next, so the hit effects get
    // at least one update before the shot can end. Any hit effect still running sets finished back
    // to false.
    const bool deadOnEntry = shot->dead;
    if (!shot->dead) {
        shot->velocity = Scale(shot->direction, shot->speed);
        const Vec3 move = Scale(shot->velocity, static_cast<float>(dt));
        Vec3 hit;
        // On a hit the shot stays where it was before this move. Without an owner it never hits.
        if (shot->owner != nullptr && shot->owner->CollideShot(shot->position, move, shot, hit)) {
            shot->dead = true;
        } else {
            shot->position = Add(shot->position, move);
            for (auto& renderer : shot->renderers) {
                renderer->position = shot->position;
            }
        }
    }
    if (deadOnEntry) {
        shot->finished = true;
    }
    // Flight effects while it flies; after the impact only the "hit" effects run, and the shot
    // lasts while they have live particles.
    const auto placed = renderengine::render::Translation(shot->position);
    for (renderengine::render::ParticleEffect* effect : shot->effects) {
        if ((effect->nameId == kHitName) != shot->dead) {
            continue;
        }
        effect->transform = placed;
        effect->Update(dt);
        if (shot->dead && !effect->IsFinished()) {
            shot->finished = false;
        }
    }
    return !shot->dead || !shot->finished;
}

void CShotBase::BuildEffects(CShotBase* shot, const ObjectRenderer& rendererData, std::int32_t shapeType) {
    RendererShape record;
    if (shot != nullptr && rendererData.GetShape(shapeType, 0, record)) {
        shot->AddAttachmentEffects(record.attachments);
    }
}

} // namespace game::ingame::objects
