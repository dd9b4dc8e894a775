/*
 * Simulates one emitter instance per frame from its 'PART' description. SimulateEmitter advances
 * the instance clock, retires particles that have reached the lifetime, spawns new ones while
 * emission is on, and then ages, recolours, accelerates and moves every live particle. The
 * particle array is a buffer grown with ReallocTagged and held by the instance.
 * ResetEmitterInstance empties it without releasing it, and FreeEmitterParticles releases it.
 * UpdateEmitter looks the description up again on every call, so an instance whose asset cannot be
 * found stops changing.
 */
#include "render/particle_emitter.h"

#include "core/alloc_tagged.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace renderengine::render {

namespace {

constexpr std::uint32_t kTagPart = core::FourCC("PART");
constexpr std::uint32_t kTagEmit = core::FourCC("EMIT");
constexpr std::uint32_t kTagArray = core::FourCC("ARR");

// How many particles to emit this frame. The remainder of the spawn count carries to the next
// frame; the result respects the live limit, the total limit and the per-emitter cap, and is
// worked out in double so that no limit overflows.
int SpawnCount(ParticleEmitterInstance& instance, const ParticleEmitterDesc& desc, double dt) {
    // The rate is taken at the instance clock. For example, 10 per second over dt = 0.25 with a
    // remainder of 0.6 wants 3.1: 3 particles now and 0.1 carried to the next frame.
    const double wanted = static_cast<double>(EvaluatePair(desc.rate, instance.t, instance.t2)) * dt +
                          static_cast<double>(instance.spawnRemainder);
    double n = std::floor(wanted);
    const float remainder = static_cast<float>(wanted - n);
    // A non-finite remainder, from an infinite or NaN rate, is dropped so it cannot affect later
    // frames.
    instance.spawnRemainder = std::isfinite(remainder) ? remainder : 0.0f;

    const double maxLive =
        std::trunc(static_cast<double>(EvaluatePair(desc.maxLive, instance.t, instance.t2)));
    // maxLive is truncated toward zero. A limit at or below the live count pushes n below 1, and
    // nothing spawns.
    n = std::fmin(n, maxLive - instance.count);
    if (desc.totalLimit != 0) {
        n = std::fmin(n, static_cast<double>(desc.totalLimit) - instance.emittedTotal);
    }
    n = std::fmin(n, static_cast<double>(kMaxParticlesPerEmitter) - instance.count);
    // The negated test also returns 0 when n is NaN.
    if (!(n >= 1.0)) {
        return 0;
    }
    return static_cast<int>(n);
}

bool Reserve(ParticleEmitterInstance& instance, int wanted) {
    if (instance.capacity >= wanted) {
        return true;
    }
    // Grows to exactly the needed count, so every frame that spawns past the capacity reallocates.
    void* grown = core::ReallocTagged(instance.particles, static_cast<std::size_t>(wanted) * sizeof(Particle),
                                      kTagPart, kTagEmit, kTagArray);
    if (grown == nullptr) {
        return false; // the old array stays as it was
    }
    instance.particles = static_cast<Particle*>(grown);
    instance.capacity = wanted;
    return true;
}

void Emit(ParticleEmitterInstance& instance, const ParticleEmitterDesc& desc, int n, float scale) {
    for (int k = 0; k < n; ++k) {
        // Reserve has made room for count + n particles. The memset clears size, colour,
        // textureIndex and driftOffset, which constant descriptions never write later.
        Particle& p = instance.particles[instance.count];
        std::memset(&p, 0, sizeof p);
        ++instance.emittedTotal;
        float offset[3];
        for (int i = 0; i < 3; ++i) {
            offset[i] = EvaluatePair(desc.spawnOffset[i], instance.t, instance.t2);
        }
        float speed[3];
        for (int i = 0; i < 3; ++i) {
            speed[i] = EvaluatePair(desc.speed[i], instance.t, instance.t2);
        }
        // Offset and speed are given along the instance's axes and are turned into world vectors
        // by weighting each axis row, then scaled. For example, offset (1,0,0) with X axis (0,0,1)
        // and scale 2 spawns the particle 2 units along world Z.
        for (int j = 0; j < 3; ++j) {
            const float along = offset[0] * instance.axes[0][j] + offset[1] * instance.axes[1][j] +
                                offset[2] * instance.axes[2][j];
            p.position[j] = instance.position[j] + scale * along;
            const float moving = speed[0] * instance.axes[0][j] + speed[1] * instance.axes[1][j] +
                                 speed[2] * instance.axes[2][j];
            p.velocity[j] = scale * moving;
        }
        // A nonzero initial age starts the particle part-way through its lifetime.
        p.age = EvaluatePair(desc.initialAge, instance.t, instance.t2);
        ++instance.count;
    }
}

} // namespace

void ResetEmitterInstance(ParticleEmitterInstance& instance) {
    instance.count = 0;
    instance.t = 0.0f;
    instance.spawnRemainder = 0.0f;
    instance.emittedTotal = 0;
    for (int i = 0; i < 3; ++i) {
        instance.position[i] = 0.0f;
        for (int j = 0; j < 3; ++j) {
            instance.axes[i][j] = i == j ? 1.0f : 0.0f;
        }
    }
    // Marks the instance as started, so ParticleEffect::Update does not reset it again on the next
    // frame.
    instance.initialised = true;
}

void FreeEmitterParticles(ParticleEmitterInstance& instance) {
    std::free(instance.particles);
    // With the pointer and capacity cleared, a later Reserve grows the array from nothing.
    instance.particles = nullptr;
    instance.capacity = 0;
    instance.count = 0;
}

void UpdateEmitter(ParticleEmitterInstance& instance, double dt, float scale) {
    const ParticleEmitterDesc* desc = FindPartDesc(instance.guid, instance.descIndex);
    if (desc == nullptr) {
        return;
    }
    SimulateEmitter(instance, *desc, dt, scale);
}

void SimulateEmitter(ParticleEmitterInstance& instance, const ParticleEmitterDesc& desc, double dt,
                     float scale) {
    // The clock advances before anything is evaluated, so the first frame uses t = dt. t2 is never
    // advanced here.
    instance.t = static_cast<float>(instance.t + dt);

    // Retire particles that have reached the lifetime: the last one takes the freed slot and is
    // examined next.
    const float lifetime = EvaluatePair(desc.lifetime, instance.t, instance.t2);
    // Removal swaps in the last particle, so order is not kept, and i is not advanced so the moved
    // particle is checked too.
    for (int i = 0; i < instance.count;) {
        // Every particle is compared with the one lifetime taken at the instance clock.
        if (instance.particles[i].age >= lifetime) {
            instance.particles[i] = instance.particles[instance.count - 1];
            --instance.count;
        } else {
            ++i;
        }
    }

    if (instance.emitting != 0) {
        const int n = SpawnCount(instance, desc, dt);
        // If the array cannot grow, this frame's whole-number spawn is lost; only the fraction
        // kept by SpawnCount carries over.
        if (n >= 1 && Reserve(instance, instance.count + n)) {
            Emit(instance, desc, n, scale);
        }
    }

    const bool sizeVaries = !IsPairConstant(desc.size);
    const bool coloursVary = !AreColoursConstant(desc);
    const bool texturePerParticle = !desc.textures1[1].IsNull();
    const bool driftsConstant = AreDriftsConstant(desc);
    const bool driftIsOffset = (desc.flags & kParticleDriftIsOffset) != 0;
    float constantDrift[3] = {0.0f, 0.0f, 0.0f};
    // Constant drifts are evaluated once per frame instead of once per particle.
    if (driftsConstant) {
        for (int i = 0; i < 3; ++i) {
            constantDrift[i] = EvaluatePair(desc.drift[i], 0.0f, instance.t2);
        }
    }

    for (int k = 0; k < instance.count; ++k) {
        Particle& p = instance.particles[k];
        // Per-particle properties are evaluated at the particle's own age, while spawn values use
        // the instance clock.
        p.age = static_cast<float>(p.age + dt);
        if (sizeVaries) {
            p.size = EvaluatePair(desc.size, p.age, instance.t2);
        }
        if (coloursVary) {
            std::uint32_t colour = p.colour;
            for (const ParticleParamPair& channel : desc.colour) {
                // Four shifts of 8 push every old bit out, so nothing of the previous colour is
                // left in the result.
                colour = (colour << 8) | ColourChannelByte(EvaluatePair(channel, p.age, instance.t2));
            }
            p.colour = colour;
        }
        if (desc.gravity != 0) {
            // Gravity lowers the Y velocity by 9.81 x scale per second.
            p.velocity[1] = static_cast<float>(p.velocity[1] - dt * 9.81 * scale);
        }
        const float g = EvaluatePair(desc.acceleration, p.age, instance.t2) * scale;
        const float speed2 =
            p.velocity[0] * p.velocity[0] + p.velocity[1] * p.velocity[1] + p.velocity[2] * p.velocity[2];
        if (g != 0.0f && speed2 > 1e-10f) {
            const float speed = std::sqrt(speed2);
            for (float& v : p.velocity) {
                // Adds g along the unit direction of motion on every frame, without dt. Speed 4
                // with g = 1 becomes speed 5.
                v += g * v / speed;
            }
        }
        if (texturePerParticle) {
            const float v = EvaluatePair(desc.textureIndex, p.age, instance.t2);
            // Truncated and clamped to 0..15. NaN and negative values give 0, 3.7 gives 3, and 20
            // gives 15.
            p.textureIndex = !(v >= 0.0f) ? 0 : (v > 15.0f ? 15 : static_cast<std::int32_t>(v));
        }
        float drift[3];
        for (int i = 0; i < 3; ++i) {
            drift[i] = driftsConstant ? constantDrift[i] : EvaluatePair(desc.drift[i], p.age, instance.t2);
        }
        // In offset mode the previous frame's drift is taken off before the new one is stored, so
        // drift moves the particle without building up.
        if (driftIsOffset) {
            for (int i = 0; i < 3; ++i) {
                p.position[i] -= p.driftOffset[i];
                p.driftOffset[i] = drift[i];
            }
        }
        for (int i = 0; i < 3; ++i) {
            // Velocity is multiplied by dt but drift is not: in step mode, the whole drift is
            // added once per frame.
            p.position[i] = static_cast<float>(p.position[i] + (p.velocity[i] * dt + drift[i]));
        }
    }
}

} // namespace renderengine::render
