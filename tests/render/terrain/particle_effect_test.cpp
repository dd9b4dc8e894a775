// Effects built from compiled 'PART' entries: creation checks, the collapsed transform, local and
// world space, and the draw queue.

#include "render/particle_effect.h"

#include "fx_test_support.h"
#include "platform/sys/crt_rand.h"
#include "render/particle_system.h"
#include "tools/lib/ast_writer.h"
#include "tools/partc/part_compiler.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using renderengine::render::ParticleEffect;

// Two descriptions. The first is additive with a constant size of 2 and emits 100 per second with
// a life of 0.5 s. The second alpha-blends, lists two textures and picks a random size per
// particle. Several tests below depend on these numbers.
const char* kSteady = R"(
emitter
  mode additive
  rate 100
  max-live 1000
  lifetime 0.5
  size 2
end
emitter
  mode blend
  texture 0 00000001-0-0-0
  texture 1 00000002-0-0-0
  texture-index linear(0, 1)
  rate 10
  lifetime 10
  size random(1, 2)
end
)";

// Runs on the recording backend at 640 x 480. The `steady` asset is registered before each test.
class EffectTest : public fxtest::RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        // A fixed seed makes the random parameters of the second emitter repeat from run to run.
        platform::srand(5);
        assets.Add(steady, renderengine::render::kPartAssetType, fxtest::CompileEffect(kSteady));
    }

    // The effect is returned even when creation fails, so callers check `instances` for null.
    std::unique_ptr<ParticleEffect> MakeEffect(const core::Guid& guid, bool localSpace = false) {
        auto effect = std::make_unique<ParticleEffect>(device);
        effect->instances = renderengine::render::CreateParticleEffect(device->GetParticleSystem(), device,
                                                                       guid, localSpace, 1.0f);
        effect->assetGuid = guid;
        return effect;
    }

    // This member is initialised at construction, before SetUp uses it.
    const core::Guid steady = fxtest::MakeGuid(0x51);
};

TEST_F(EffectTest, CreationConfiguresOneEmitterPerDescription) {
    std::unique_ptr<ParticleEffect> effect = MakeEffect(steady);
    ASSERT_NE(effect->instances, nullptr);
    ASSERT_EQ(effect->instances->size(), 2u);
    renderengine::render::CRenderParticleSystem* system = device->GetParticleSystem();
    const renderengine::render::ParticleEmitter* first = system->Find((*effect->instances)[0].emitterId);
    const renderengine::render::ParticleEmitter* second = system->Find((*effect->instances)[1].emitterId);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->mode, renderengine::render::kParticleAdditive);
    EXPECT_FALSE(first->perParticleTextures);
    // A size that never varies is stored as the emitter's fixed scale, and a varying one is stored
    // as -1. The colour defaults to opaque white.
    EXPECT_FLOAT_EQ(first->scale, 2.0f);
    EXPECT_EQ(first->colour, 0xFFFFFFFFu);
    EXPECT_EQ(second->mode, renderengine::render::kParticleAlphaBlend);
    EXPECT_TRUE(second->perParticleTextures);
    EXPECT_FLOAT_EQ(second->scale, -1.0f); // sizes vary per particle
    // Index 1 of textures1 is the second texture, whose guid text 00000002-0-0-0 puts 2 in word 0.
    EXPECT_EQ(second->textures1[1].w[0], 2u);

    const std::size_t records = system->EmitterCount();
    effect.reset();
    // Destroying the effect removes exactly its two emitter records from the particle system.
    EXPECT_EQ(system->EmitterCount(), records - 2);
}

TEST_F(EffectTest, MissingOrDamagedAssetsMakeNoEffect) {
    EXPECT_EQ(MakeEffect(fxtest::MakeGuid(0x99))->instances, nullptr);

    std::vector<std::uint8_t> data = fxtest::CompileEffect(kSteady);
    // Dropping one byte leaves the entry too short for its stated count of descriptions, so
    // parsing fails and no emitter is made.
    data.resize(data.size() - 1); // the second description is cut short
    const core::Guid damaged = fxtest::MakeGuid(0x52);
    assets.Add(damaged, renderengine::render::kPartAssetType, data);
    EXPECT_EQ(MakeEffect(damaged)->instances, nullptr);
    EXPECT_EQ(
        renderengine::render::CreateEmitterFromDesc(device->GetParticleSystem(), device, damaged, 0, 1.0f),
        0);
    // Index 2 lies past the two descriptions of `steady`, so 0 is returned just as for a damaged
    // entry.
    EXPECT_EQ(
        renderengine::render::CreateEmitterFromDesc(device->GetParticleSystem(), device, steady, 2, 1.0f), 0);
}

TEST_F(EffectTest, CollapsedTransformStopsEmissionUntilValidAgain) {
    std::unique_ptr<ParticleEffect> effect = MakeEffect(steady);
    for (int i = 0; i < 10; ++i) {
        effect->Update(0.02);
    }
    auto& instance = (*effect->instances)[0];
    // At 100 per second a 0.02 s frame emits 2, so ten frames give 20. None has died yet, because
    // a life of 0.5 s lasts 25 frames.
    EXPECT_EQ(instance.count, 20);

    // With row 1 zeroed the transform has no Y axis, and the instance stops emitting.
    effect->transform.m[1][0] = effect->transform.m[1][1] = effect->transform.m[1][2] = 0.0f; // no Y axis
    effect->Update(0.02);
    EXPECT_EQ(instance.emitting, 0);
    const int emitted = instance.emittedTotal;
    for (int i = 0; i < 30; ++i) {
        // Thirty frames are 0.6 s, longer than the 0.5 s life, so every living particle is gone by
        // the end.
        effect->Update(0.02); // the living particles finish
    }
    EXPECT_EQ(instance.emittedTotal, emitted);
    EXPECT_EQ(instance.count, 0);

    effect->transform = renderengine::render::Matrix4x4::Identity();
    effect->Update(0.02);
    EXPECT_EQ(instance.emitting, 1);
    // Once the transform is valid again the instance restarts. One 0.02 s frame at 100 per second
    // gives a total of 2, and the clock is back to a single frame.
    EXPECT_EQ(instance.emittedTotal, 2); // started afresh
    EXPECT_FLOAT_EQ(instance.t, 0.02f);
}

TEST_F(EffectTest, WorldSpaceInstancesFollowTheNormalisedTransform) {
    std::unique_ptr<ParticleEffect> effect = MakeEffect(steady);
    effect->transform = renderengine::render::Matrix4x4::Identity();
    // The X axis is stretched fourfold and is expected back at unit length in the instance axes.
    effect->transform.m[0][0] = 4.0f; // a stretched X axis is normalised
    effect->transform.m[3][0] = 100.0f;
    effect->offset = {0.0f, 5.0f, 0.0f};
    effect->Update(0.02);
    const auto& instance = (*effect->instances)[0];
    EXPECT_FLOAT_EQ(instance.axes[0][0], 1.0f);
    // A world-space instance takes row 3 of the transform (100 in X) plus the offset (5 in Y) as
    // its position.
    EXPECT_FLOAT_EQ(instance.position[0], 100.0f);
    EXPECT_FLOAT_EQ(instance.position[1], 5.0f);

    std::unique_ptr<ParticleEffect> local = MakeEffect(steady, true);
    local->transform = effect->transform;
    local->Update(0.02);
    // A local-space instance keeps its position at the origin.
    EXPECT_FLOAT_EQ((*local->instances)[0].position[0], 0.0f); // drawn through the world transform instead
}

TEST_F(EffectTest, RenderSetsTheWorldPerSpaceAndRestoresIt) {
    std::unique_ptr<ParticleEffect> local = MakeEffect(steady, true);
    local->transform.m[3][0] = 50.0f;
    for (int i = 0; i < 5; ++i) {
        local->Update(0.02);
    }
    renderengine::render::Matrix4x4 before = renderengine::render::Matrix4x4::Identity();
    before.m[3][1] = 7.0f;
    device->SetWorld(before);
    recording->ClearLog();
    local->Render();
    const auto draws = fxtest::IndexedDraws(*recording);
    ASSERT_EQ(draws.size(), 2u);
    // In local space the effect's 50 in X reaches the draw through the world matrix. The world set
    // before Render is back in place afterwards.
    EXPECT_EQ(draws[0]->world._41, 50.0f);
    EXPECT_TRUE(device->world == before);
}

TEST_F(EffectTest, QueueDrawsByGuidAndEmpties) {
    const core::Guid later = fxtest::MakeGuid(0x60);
    const core::Guid earlier = fxtest::MakeGuid(0x40);
    assets.Add(later, renderengine::render::kPartAssetType,
               fxtest::CompileEffect("emitter\n rate 50\nend\n"));
    assets.Add(earlier, renderengine::render::kPartAssetType,
               fxtest::CompileEffect("emitter\n rate 50\n mode blend\nend\n"));
    std::unique_ptr<ParticleEffect> a = MakeEffect(later);
    std::unique_ptr<ParticleEffect> b = MakeEffect(earlier);
    std::unique_ptr<ParticleEffect> c = MakeEffect(earlier);
    for (ParticleEffect* effect : {a.get(), b.get(), c.get()}) {
        // At 50 per second a 0.1 s update emits 5 particles, so each effect has something to draw.
        effect->Update(0.1);
        renderengine::render::QueueParticleEffect(effect);
    }
    // Only c is removed, found by its own guid, which leaves a and b queued.
    renderengine::render::UnqueueParticleEffect(c.get(), earlier);
    EXPECT_EQ(renderengine::render::QueuedParticleEffectCount(), 2u);

    recording->ClearLog();
    // Rendering draws the queued effects in guid order and then empties the queue.
    renderengine::render::RenderQueuedParticleEffects(device);
    const auto draws = fxtest::IndexedDraws(*recording);
    ASSERT_EQ(draws.size(), 2u);
    // Guids are ordered by their last word first; these differ only in word 0.
    EXPECT_EQ(draws[0]->renderStates[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(draws[1]->renderStates[D3DRS_ALPHATESTENABLE], static_cast<DWORD>(TRUE));
    EXPECT_EQ(renderengine::render::QueuedParticleEffectCount(), 0u);
}

TEST_F(EffectTest, FinishedWhenNoInstanceHasParticles) {
    ParticleEffect empty(device);
    // An effect with no instances counts as finished, and so does a new one before its first
    // update.
    EXPECT_TRUE(empty.IsFinished());
    std::unique_ptr<ParticleEffect> effect = MakeEffect(steady);
    EXPECT_TRUE(effect->IsFinished());
    effect->Update(0.1);
    EXPECT_FALSE(effect->IsFinished());
    // Reset leaves no living particles, so the effect is finished again.
    effect->Reset();
    EXPECT_TRUE(effect->IsFinished());
}

// The effect compiler's examples compile, and each behaves as its name says.
std::string ReadExample(const char* name) {
    // KB_PARTC_EXAMPLES names the compiler's example folder. A missing file yields empty text,
    // which the check below reports.
    std::ifstream in(std::string(KB_PARTC_EXAMPLES) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

TEST_F(EffectTest, CompilerExamples) {
    const struct {
        const char* file;
        std::int32_t mode;
        int maxLive;
        int totalLimit; // 0: none
    } cases[] = {{"burst.ptxt", 1, 24, 24}, {"trail.ptxt", 2, 60, 0},  {"glow.ptxt", 1, 4, 0},
                 {"hit.ptxt", 1, 10, 10},   {"sparkle.ptxt", 1, 7, 7}, {"teleport.ptxt", 1, 30, 30}};
    // Pre-increment gives each case its own guid, from 0x901 upward, distinct from the fixture's
    // guids.
    std::uint32_t word = 0x900;
    for (const auto& c : cases) {
        const core::Guid guid = fxtest::MakeGuid(++word);
        assets.Add(guid, renderengine::render::kPartAssetType, fxtest::CompileEffect(ReadExample(c.file)));
        std::unique_ptr<ParticleEffect> effect = MakeEffect(guid);
        ASSERT_NE(effect->instances, nullptr) << c.file;
        const auto& instance = (*effect->instances)[0];
        EXPECT_EQ(device->GetParticleSystem()->Find(instance.emitterId)->mode, c.mode) << c.file;
        // One hundred frames of 0.02 s give each example 2 s to run.
        for (int i = 0; i < 100; ++i) {
            effect->Update(0.02);
            ASSERT_LE(instance.count, c.maxLive) << c.file;
        }
        EXPECT_GT(instance.emittedTotal, 0) << c.file;
        if (c.totalLimit != 0) {
            EXPECT_EQ(instance.emittedTotal, c.totalLimit) << c.file;
            EXPECT_TRUE(effect->IsFinished()) << c.file; // a burst dies out
        }
    }
}

TEST(EffectCompiler, ReportsTheLineOfAnError) {
    std::vector<std::uint8_t> data;
    std::string error;
    EXPECT_FALSE(tools::partc::CompilePartText("emitter\n  rate 3\n  size linear(1)\nend\n", data, error));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    EXPECT_FALSE(tools::partc::CompilePartText("emitter\n  colour 1\nend\n", data, error));
    EXPECT_NE(error.find("unknown property"), std::string::npos) << error;
    // An emitter block without its closing end is refused.
    EXPECT_FALSE(tools::partc::CompilePartText("emitter\n", data, error));
    // Numbers the game could not compute with are refused by name.
    const char* const nonFinite[][2] = {
        {"emitter\n  rate inf\nend\n", "line 2: 'inf' is not a finite number"},
        {"emitter\n  size linear(1, -NaN)\nend\n", "line 2: '-NaN' is not a finite number"}};
    for (const auto& c : nonFinite) {
        EXPECT_FALSE(tools::partc::CompilePartText(c[0], data, error)) << c[0];
        // The whole message is compared, so its wording and its line prefix are fixed by this
        // test.
        EXPECT_EQ(error, c[1]);
    }
}

TEST(EffectCompiler, TexturesByEntryName) {
    std::vector<std::uint8_t> data;
    std::string error;
    // A `#` directly after the name belongs to the name, while a `#` after whitespace starts a
    // comment. The test shows both uses on one line.
    ASSERT_TRUE(tools::partc::CompilePartText(
        "emitter # the spark\n  texture 0 name:fx/spark#   # by name\n  texture 1 0000000a-b-c-d\nend\n",
        data, error))
        << error;
    renderengine::render::PartEntryView view;
    ASSERT_TRUE(renderengine::render::ParsePartEntry(data.data(), data.size(), view));
    ASSERT_EQ(view.count, 1);
    // A texture given as name:... is stored as the guid that GuidFromName gives for that name.
    EXPECT_TRUE(view.descs[0].textures1[0] == tools::GuidFromName("fx/spark#"));
    EXPECT_EQ(view.descs[0].textures1[1].w[0], 0xAu);
    // Each part of the dashed guid text is read as hex into one word, from word 0 to word 3.
    EXPECT_EQ(view.descs[0].textures1[1].w[3], 0xDu);
}

} // namespace
