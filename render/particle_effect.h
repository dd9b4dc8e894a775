#pragma once
// A placed particle effect: one running emitter per description of its 'PART' asset, a transform
// and a scale. Its owner moves it, updates it and draws it at once or through the per-frame
// queue, which draws the effects of one asset together at the end of the level's pass. Every
// effect is linked into one global list while it exists, and leaves the draw queue when it is
// destroyed, so an effect deleted after it was queued is never drawn.

#include "core/guid.h"
#include "render/matrix4x4.h"
#include "render/particle_emitter.h"
#include "render/render_types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace renderengine::render {

class RenderDevice;
class CRenderParticleSystem;

using ParticleInstanceList = std::vector<ParticleEmitterInstance>;

class ParticleEffect {
public:
    // Links the effect at the head of the global list.
    explicit ParticleEffect(RenderDevice* device);
    // Leaves the draw queue and the global list, removes the emitter records from the device's
    // particle system and frees the particles.
    ~ParticleEffect();
    ParticleEffect(const ParticleEffect&) = delete;
    ParticleEffect& operator=(const ParticleEffect&) = delete;

    // Follows the transform and advances every instance. A transform with an axis of (near) zero
    // length stops the emission; the living particles finish, and the next valid transform starts
    // the instances afresh.
    void Update(double dt);
    // Draws every instance that has live particles; the device's world matrix is restored after.
    void Render();
    // Every instance back to its fresh state (emitting left as it is).
    void Reset();
    // True when no instance has live particles, or there are no instances.
    bool IsFinished() const;

    RenderDevice* device = nullptr;
    ParticleInstanceList* instances = nullptr;   // owned; from CreateParticleEffect
    Matrix4x4 transform = Matrix4x4::Identity(); // rows: X axis, Y axis, Z axis, translation
    Vec3 offset;                                 // added to the translation
    bool queued = false;                         // drawn through the queue
    core::Guid assetGuid;                        // the queue key
    float scale = 1.0f;
    std::uint32_t nameId = 0; // Crc32String of the name its owner gave it ("hit"), 0 for none
    float frameTime = 0.0f;   // seconds of the frame it was last drawn in, set by its owner
    ParticleEffect* next = nullptr;
    ParticleEffect* prev = nullptr;

    static ParticleEffect* First(); // head of the global list
};

// Number of effects that exist.
std::size_t ParticleEffectCount();

// Adds an emitter record configured from description `index` of the 'PART' asset: textures, fixed
// size and colour, size factor, mode and flags. 0 when the asset is missing, fails its size check,
// or has no such description.
std::int32_t CreateEmitterFromDesc(CRenderParticleSystem* system, RenderDevice* device,
                                   const core::Guid& guid, int index, float sizeFactor);

// One instance per description of the 'PART' asset, each with its emitter record; null when the
// asset is missing or fails its size check. The owner stores the list in its ParticleEffect.
ParticleInstanceList* CreateParticleEffect(CRenderParticleSystem* system, RenderDevice* device,
                                           const core::Guid& guid, bool localSpace, float sizeFactor);

// The per-frame draw queue, keyed by the effects' asset Guid.
void QueueParticleEffect(ParticleEffect* effect);
void UnqueueParticleEffect(ParticleEffect* effect, const core::Guid& guid);
// Draws every queued effect with an identity world transform, grouped by Guid, and empties the queue.
void RenderQueuedParticleEffects(RenderDevice* device);
// Empties the queue without drawing (the level does this when it is cleared).
void ClearParticleQueue();
// Number of effects waiting in the queue.
std::size_t QueuedParticleEffectCount();

} // namespace renderengine::render
