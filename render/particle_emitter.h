#pragma once
// One running emitter of a particle effect: its live particles and the clocks and counters that
// drive their emission. UpdateEmitter advances it by one frame from its 'PART' description.

#include "core/guid.h"
#include "render/particle_asset.h"

#include <cstdint>

namespace renderengine::render {

// One live particle; the particle system reads the array with a stride of 16 four-byte words.
struct Particle {
    float position[3];
    std::int32_t textureIndex;
    std::uint32_t colour; // 0xAARRGGBB
    float size;
    float velocity[3];
    float age;
    float driftOffset[3];
    std::uint32_t unused[3];
};
static_assert(sizeof(Particle) == 64);
constexpr int kParticleStrideWords = 16;

// The most particles one emitter keeps alive at once, whatever its description asks for.
constexpr std::int32_t kMaxParticlesPerEmitter = 65536;

struct ParticleEmitterInstance {
    std::int32_t count = 0;
    std::int32_t unused = 0;
    Particle* particles = nullptr; // grown with realloc, never shrunk, released with free
    std::int32_t capacity = 0;
    core::Guid guid;
    std::int32_t descIndex = 0;
    float t = 0.0f;  // the instance clock, seconds
    float t2 = 0.0f; // the second clock; nothing advances it
    std::int32_t emittedTotal = 0;
    std::int32_t emitting = 0;
    float spawnRemainder = 0.0f;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float axes[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    std::int32_t emitterId = 0;
    bool initialised = false;
    bool worldSpace = false;
};

// Back to the state of a fresh instance: no particles, clocks and counters 0, position 0, identity
// axes, initialised. The particle array is kept for reuse; emitting is left as it is.
void ResetEmitterInstance(ParticleEmitterInstance& instance);

// Frees the particle array.
void FreeEmitterParticles(ParticleEmitterInstance& instance);

// One frame of the instance: loads its description from the 'PART' asset; a missing or damaged
// asset makes this a no-op. scale multiplies spawn offsets, speeds, gravity and acceleration.
void UpdateEmitter(ParticleEmitterInstance& instance, double dt, float scale);

// The same frame with the description already at hand.
void SimulateEmitter(ParticleEmitterInstance& instance, const ParticleEmitterDesc& desc, double dt,
                     float scale);

} // namespace renderengine::render
