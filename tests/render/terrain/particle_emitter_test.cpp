// The per-frame emitter simulation: emission, limits, particle life and motion.

#include "render/particle_emitter.h"

#include "platform/sys/crt_rand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using renderengine::render::ParticleEmitterDesc;
using renderengine::render::ParticleEmitterInstance;
using renderengine::render::ParticleParamPair;
using renderengine::render::SimulateEmitter;

// A param of kind 1 with slope 0 is the constant a. The second param of the pair is kind 0 and
// adds nothing.
ParticleParamPair Const(float value) {
    return {{1, value, 0.0f, 0.0f}, {0, 0.0f, 0.0f, 0.0f}};
}
// Kind 1 evaluates to a + b * tau.
ParticleParamPair Linear(float a, float b) {
    return {{1, a, b, 0.0f}, {0, 0.0f, 0.0f, 0.0f}};
}

// A long-lived, still emitter: particles appear at the instance position and stay there.
ParticleEmitterDesc BaseDesc(float rate) {
    // Zero-initialised, so there is no speed, offset, drift or gravity. A life of 100 s means no
    // particle dies during these short runs.
    ParticleEmitterDesc desc{};
    desc.lifetime = Const(100.0f);
    desc.rate = Const(rate);
    desc.maxLive = Const(1000.0f);
    desc.size = Const(1.0f);
    for (ParticleParamPair& channel : desc.colour) {
        channel = Const(1.0f);
    }
    return desc;
}

class Emitter : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes any random parameter repeat.
        platform::srand(1);
        instance.emitting = 1;
        // The instance starts out emitting and marked initialised.
        instance.initialised = true;
    }
    // Particle buffers are released here, including the ones tests fill by hand.
    void TearDown() override { renderengine::render::FreeEmitterParticles(instance); }

    // Live-count increase of each of `frames` updates.
    std::vector<int> Run(const ParticleEmitterDesc& desc, double dt, int frames) {
        std::vector<int> spawned;
        for (int i = 0; i < frames; ++i) {
            // The count comes from emittedTotal, so particles that die during the frame do not
            // lower it.
            const int before = instance.emittedTotal;
            SimulateEmitter(instance, desc, dt, 1.0f);
            spawned.push_back(instance.emittedTotal - before);
        }
        return spawned;
    }

    ParticleEmitterInstance instance;
};

TEST_F(Emitter, SpawnRemainderCarriesBetweenFrames) {
    // The count is worked out in double with the frame time as given: 0.6, 1.2, 0.8, 1.4, 1.0.
    EXPECT_EQ(Run(BaseDesc(30.0f), 0.02, 5), (std::vector<int>{0, 1, 0, 1, 1}));
    EXPECT_EQ(instance.count, 3);
}

TEST_F(Emitter, NothingIsEmittedWhileNotEmitting) {
    instance.emitting = 0;
    EXPECT_EQ(Run(BaseDesc(1000.0f), 0.1, 3), (std::vector<int>{0, 0, 0}));
    // While not emitting, no particle buffer is even allocated.
    EXPECT_EQ(instance.particles, nullptr);
}

TEST_F(Emitter, TotalLimitHoldsAfterParticlesDie) {
    ParticleEmitterDesc desc = BaseDesc(1000.0f);
    desc.lifetime = Const(0.05f);
    desc.totalLimit = 10;
    // At 1000 per second a 0.01 s frame asks for 10, so the limit is reached on the first frame. A
    // 0.05 s life then ends them all well before frame 200.
    for (int i = 0; i < 200; ++i) {
        SimulateEmitter(instance, desc, 0.01, 1.0f);
        ASSERT_LE(instance.emittedTotal, 10);
    }
    EXPECT_EQ(instance.emittedTotal, 10);
    EXPECT_EQ(instance.count, 0);
}

TEST_F(Emitter, LiveLimitRefillsAsParticlesDie) {
    ParticleEmitterDesc desc = BaseDesc(1000.0f);
    desc.maxLive = Const(5.9f); // truncated to 5
    // The 0.1 s life lasts ten frames. As particles die their slots are refilled, so the total
    // emitted passes 5 while the live count never exceeds it.
    desc.lifetime = Const(0.1f);
    int most = 0;
    for (int i = 0; i < 100; ++i) {
        SimulateEmitter(instance, desc, 0.01, 1.0f);
        most = std::max(most, instance.count);
    }
    EXPECT_EQ(most, 5);
    EXPECT_GT(instance.emittedTotal, 5);
}

TEST_F(Emitter, HugeRatesAreCappedPerEmitter) {
    ParticleEmitterDesc desc = BaseDesc(3.0e38f);
    desc.maxLive = Const(3.0e38f);
    // 3e38 per second over 1000 s is about 3e41, beyond the float range. The count still stops at
    // kMaxParticlesPerEmitter and the carried remainder stays finite.
    SimulateEmitter(instance, desc, 1000.0, 1.0f);
    EXPECT_EQ(instance.count, renderengine::render::kMaxParticlesPerEmitter);
    EXPECT_TRUE(std::isfinite(instance.spawnRemainder));
    SimulateEmitter(instance, desc, 1000.0, 1.0f);
    // A second frame at the cap adds nothing more.
    EXPECT_EQ(instance.count, renderengine::render::kMaxParticlesPerEmitter);
}

TEST_F(Emitter, DeadParticleIsReplacedByTheLast) {
    ParticleEmitterDesc desc = BaseDesc(0.0f);
    desc.lifetime = Const(1.0f);
    instance.emitting = 0;
    // Ages 2 (dead), 0.5, 0.2 (alive), marked by their x positions 0, 1, 2.
    instance.particles =
        static_cast<renderengine::render::Particle*>(std::calloc(3, sizeof(renderengine::render::Particle)));
    instance.capacity = 3;
    instance.count = 3;
    const float ages[] = {2.0f, 0.5f, 0.2f};
    for (int i = 0; i < 3; ++i) {
        instance.particles[i].age = ages[i];
        instance.particles[i].position[0] = static_cast<float>(i);
    }
    // A frame of 0 s leaves the ages as they are, so only the particle aged 2, past its 1 s life,
    // is removed.
    SimulateEmitter(instance, desc, 0.0, 1.0f);
    ASSERT_EQ(instance.count, 2);
    // The dead first slot is filled with the last particle (x = 2), and the middle one stays where
    // it was.
    EXPECT_EQ(instance.particles[0].position[0], 2.0f);
    EXPECT_EQ(instance.particles[1].position[0], 1.0f);
}

TEST_F(Emitter, SpawnUsesInstanceAxesAndScale) {
    ParticleEmitterDesc desc = BaseDesc(1.0f);
    desc.spawnOffset[0] = Const(2.0f);
    desc.speed[2] = Const(3.0f);
    instance.position[0] = 10.0f;
    instance.position[1] = 20.0f;
    instance.position[2] = 30.0f;
    // X axis along world Z, Z axis along world -X.
    const float axes[3][3] = {{0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}};
    std::memcpy(instance.axes, axes, sizeof axes);
    SimulateEmitter(instance, desc, 1.0, 2.0f);
    ASSERT_EQ(instance.count, 1);
    const renderengine::render::Particle& p = instance.particles[0];
    // Speed 3 along the instance Z axis, which is world -X, times the scale 2 gives -6 in X.
    EXPECT_FLOAT_EQ(p.velocity[0], -6.0f);
    EXPECT_FLOAT_EQ(p.velocity[2], 0.0f);
    // Spawned at (10, 20, 34), then moved by one second of velocity.
    EXPECT_FLOAT_EQ(p.position[0], 4.0f);
    EXPECT_FLOAT_EQ(p.position[1], 20.0f);
    // Offset 2 along the instance X axis, which is world Z, times 2 puts the particle at z = 30 +
    // 4. Then 1 s at -6 moves x from 10 to 4.
    EXPECT_FLOAT_EQ(p.position[2], 34.0f);
    EXPECT_FLOAT_EQ(p.age, 1.0f);
}

TEST_F(Emitter, VaryingColourIsWrittenPerParticle) {
    ParticleEmitterDesc desc = BaseDesc(100.0f);
    desc.colour[0] = Linear(1.5f, 0.001f);
    desc.colour[1] = Linear(-0.2f, 0.001f);
    desc.colour[2] = Linear(0.5f, 1e-9f);
    desc.colour[3] = Const(0.25f);
    SimulateEmitter(instance, desc, 0.01, 1.0f);
    ASSERT_EQ(instance.count, 1);
    // Bytes go in the order alpha, red, green, blue: 1.5 clamps to FF, -0.2 to 00, 0.5 rounds to
    // 80 and 0.25 to 40. The small slopes only make the channels vary, so each particle's colour
    // is written.
    EXPECT_EQ(instance.particles[0].colour, 0xFF008040u);

    // With every channel constant the draw takes the emitter's fixed colour; particles keep 0.
    renderengine::render::FreeEmitterParticles(instance);
    renderengine::render::ResetEmitterInstance(instance);
    SimulateEmitter(instance, BaseDesc(100.0f), 0.01, 1.0f);
    ASSERT_EQ(instance.count, 1);
    EXPECT_EQ(instance.particles[0].colour, 0u);
}

TEST_F(Emitter, TextureIndexIsClamped) {
    const struct {
        float value;
        int index;
    } cases[] = {{16.7f, 15}, {15.0f, 15}, {-3.0f, 0}, {7.9f, 7}, {0.5f, 0}};
    for (const auto& c : cases) {
        ParticleEmitterDesc desc = BaseDesc(100.0f);
        // A guid in slot 1 gives the list a second texture, which is what makes the index
        // evaluated.
        desc.textures1[1].w[0] = 1;
        desc.textureIndex = Const(c.value);
        renderengine::render::ResetEmitterInstance(instance);
        SimulateEmitter(instance, desc, 0.01, 1.0f);
        ASSERT_EQ(instance.count, 1);
        EXPECT_EQ(instance.particles[0].textureIndex, c.index) << c.value;
    }
    // With one texture in the list the index is not evaluated at all.
    ParticleEmitterDesc single = BaseDesc(100.0f);
    single.textureIndex = Const(9.0f);
    renderengine::render::ResetEmitterInstance(instance);
    SimulateEmitter(instance, single, 0.01, 1.0f);
    EXPECT_EQ(instance.particles[0].textureIndex, 0);
}

TEST_F(Emitter, GravityAndAccelerationChangeVelocity) {
    ParticleEmitterDesc desc = BaseDesc(1.0f);
    desc.speed[0] = Const(4.0f);
    desc.gravity = 1;
    SimulateEmitter(instance, desc, 1.0, 2.0f);
    ASSERT_EQ(instance.count, 1);
    // Gravity pulls at 9.81 per second, times the scale 2, for the one-second frame.
    EXPECT_FLOAT_EQ(instance.particles[0].velocity[1], static_cast<float>(-9.81 * 2.0));

    ParticleEmitterDesc pushed = BaseDesc(1.0f);
    pushed.speed[0] = Const(3.0f);
    pushed.speed[1] = Const(4.0f);
    pushed.acceleration = Const(5.0f); // per frame, along the motion, times the scale
    renderengine::render::ResetEmitterInstance(instance);
    SimulateEmitter(instance, pushed, 1.0, 1.0f);
    // The speed (3, 4) has length 5. Acceleration 5 along that direction, (0.6, 0.8), adds (3, 4),
    // giving (6, 8).
    EXPECT_FLOAT_EQ(instance.particles[0].velocity[0], 6.0f);
    EXPECT_FLOAT_EQ(instance.particles[0].velocity[1], 8.0f);
}

TEST_F(Emitter, DriftOffsetOscillatesAboutTheSpawnPoint) {
    ParticleEmitterDesc desc = BaseDesc(0.0f);
    desc.drift[0] = {{7, 10.0f, 0.0f, 10.0f}, {}}; // 10 sin(10 age)
    instance.emitting = 0;
    instance.particles =
        static_cast<renderengine::render::Particle*>(std::calloc(1, sizeof(renderengine::render::Particle)));
    instance.capacity = 1;
    instance.count = 1;

    // With the flag, the drift value is the particle's offset from its spawn point at its current
    // age, so x follows the sine itself.
    desc.flags = renderengine::render::kParticleDriftIsOffset;
    for (int i = 0; i < 300; ++i) {
        SimulateEmitter(instance, desc, 0.01, 1.0f);
        ASSERT_NEAR(instance.particles[0].position[0], 10.0f * std::sin(10.0f * instance.particles[0].age),
                    1e-4)
            << "frame " << i;
    }

    // Without the flag the same drift is a step each frame, and the particle wanders off.
    desc.flags = 0;
    // The particle goes back to the origin at age 0, so the second run starts where the first did.
    instance.particles[0] = {};
    float furthest = 0.0f;
    for (int i = 0; i < 300; ++i) {
        SimulateEmitter(instance, desc, 0.01, 1.0f);
        furthest = std::fmax(furthest, std::fabs(instance.particles[0].position[0]));
    }
    // Adding the sine as a step each frame sums it, and the particle drifts well past the sine's
    // amplitude of 10.
    EXPECT_GT(furthest, 20.0f);
}

} // namespace
