// 'PART' entry checks and the parameter formulas of the particle effects.

#include "render/particle_asset.h"

#include "platform/sys/crt_rand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using renderengine::render::ParticleEmitterDesc;
using renderengine::render::ParticleParam;
using renderengine::render::ParticleParamPair;

// One row of the kinds table: a param, the tau to evaluate it at, and the value expected.
struct KindCase {
    const char* name;
    ParticleParam param;
    float tau;
    float expected;
};

TEST(ParticleParam, KindsTable) {
    const KindCase cases[] = {
        {"kind 0 is zero", {0, 5.0f, 6.0f, 7.0f}, 2.0f, 0.0f},
        {"kind 1 is linear in tau", {1, 1.0f, 2.0f, 0.0f}, 3.0f, 7.0f},
        {"kind 2 uses the second clock, which stays 0", {2, 1.0f, 2.0f, 0.0f}, 3.0f, 1.0f},
        {"kind 3 caps at c", {3, 1.0f, 2.0f, 4.0f}, 3.0f, 4.0f},
        {"kind 3 caps at c when reaching it exactly", {3, 1.0f, 2.0f, 7.0f}, 3.0f, 7.0f},
        {"kind 3 below c", {3, 1.0f, 2.0f, 10.0f}, 3.0f, 7.0f},
        {"kind 4 raises to c", {4, 1.0f, 2.0f, 10.0f}, 3.0f, 10.0f},
        {"kind 4 above c", {4, 1.0f, 2.0f, 4.0f}, 3.0f, 7.0f},
        {"kind 7 is a sine of tau", {7, 2.0f, 0.25f, 0.5f}, 1.0f, 2.0f * std::sin(0.75f)},
        {"kind 8 is zero", {8, 1.0f, 1.0f, 1.0f}, 1.0f, 0.0f},
        {"negative kind is zero", {-1, 1.0f, 1.0f, 1.0f}, 1.0f, 0.0f},
    };
    for (const KindCase& c : cases) {
        // The third argument is the second clock, kept at 0 throughout.
        EXPECT_FLOAT_EQ(renderengine::render::EvaluateParam(c.param, c.tau, 0.0f), c.expected) << c.name;
    }
}

TEST(ParticleParam, RandomKindsFollowTheSeededSequence) {
    // Seed 1 gives 41, 18467, ... from platform::rand.
    platform::srand(1);
    // Kind 5 is uniform between a and b: 1 + (3 - 1) * 41 / 32767.
    EXPECT_NEAR(renderengine::render::EvaluateParam({5, 1.0f, 3.0f, 0.0f}, 0.0f, 0.0f),
                1.0 + 2.0 * 41 / 32767.0, 1e-6);
    platform::srand(1);
    // u = 41 / 32767, and 18467 is odd, so the sign is negative.
    EXPECT_NEAR(renderengine::render::EvaluateParam({6, 2.0f, 0.5f, 0.0f}, 0.0f, 0.0f),
                -2.0 * std::sqrt(41 / 32767.0), 1e-6);

    // Twenty thousand draws must stay within [1, 3] and still come within 0.01 of both ends.
    platform::srand(777);
    float low = 10.0f;
    float high = -10.0f;
    for (int i = 0; i < 20000; ++i) {
        const float v = renderengine::render::EvaluateParam({5, 1.0f, 3.0f, 0.0f}, 0.0f, 0.0f);
        low = std::fmin(low, v);
        high = std::fmax(high, v);
    }
    EXPECT_GE(low, 1.0f);
    EXPECT_LE(high, 3.0f);
    EXPECT_LT(low, 1.01f);
    EXPECT_GT(high, 2.99f);
}

TEST(ParticleParam, ConstantDetection) {
    using renderengine::render::IsParamConstant;
    // A param is constant when its kind is 0, or when it is kind 1 or 2 with a slope b of 0.
    EXPECT_TRUE(IsParamConstant({0, 3.0f, 4.0f, 0.0f}));
    EXPECT_TRUE(IsParamConstant({1, 3.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(IsParamConstant({2, 3.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(IsParamConstant({1, 3.0f, 1.0f, 0.0f}));
    EXPECT_FALSE(IsParamConstant({2, 3.0f, 1.0f, 0.0f}));
    // Kinds 3 to 7 never count as constant, even with all-zero coefficients.
    for (int kind = 3; kind <= 7; ++kind) {
        EXPECT_FALSE(IsParamConstant({kind, 0.0f, 0.0f, 0.0f})) << kind;
    }
}

TEST(ParticleParam, ColourChannelBytes) {
    const struct {
        float value;
        int byte;
    } cases[] = {{1.5f, 255}, {1.0f, 255}, {-0.2f, 0}, {0.0f, 0}, {0.5f, 128}, {0.25f, 64}, {NAN, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(renderengine::render::ColourChannelByte(c.value), c.byte) << c.value;
    }
}

TEST(ParticleParam, FixedSizeAndColour) {
    ParticleEmitterDesc desc{};
    desc.size = {{1, 2.0f, 0.0f, 0.0f}, {0, 0.0f, 0.0f, 0.0f}};
    // The two params of a pair are added: 1.0 + 0.5 gives 1.5 for alpha.
    desc.colour[0] = {{1, 1.0f, 0.0f, 0.0f}, {1, 0.5f, 0.0f, 0.0f}}; // alpha 1.5 -> 255
    desc.colour[1] = {{1, 0.5f, 0.0f, 0.0f}, {}};                    // red 128
    desc.colour[2] = {{1, -0.2f, 0.0f, 0.0f}, {}};                   // green 0
    desc.colour[3] = {{1, 0.25f, 0.0f, 0.0f}, {}};                   // blue 64
    EXPECT_FLOAT_EQ(renderengine::render::GetFixedSize(desc), 2.0f);
    // The channels are packed as alpha, red, green, blue.
    EXPECT_EQ(renderengine::render::GetFixedColour(desc), 0xFF800040u);

    desc.size.second = {1, 0.0f, 1.0f, 0.0f};
    desc.colour[3].second = {5, 0.0f, 1.0f, 0.0f};
    // Once a second param varies with tau, the size reports -1 and the colour 0, meaning neither
    // is fixed.
    EXPECT_FLOAT_EQ(renderengine::render::GetFixedSize(desc), -1.0f);
    EXPECT_EQ(renderengine::render::GetFixedColour(desc), 0u);
}

// Entry data: u32 unused, i32 count, i32 distance from offset 4, descriptions.
std::vector<std::uint8_t> MakeEntry(std::int32_t count, std::int32_t distance, std::size_t size) {
    // Nothing is written into a buffer shorter than 12 bytes, so the short-header case stays all
    // zero.
    std::vector<std::uint8_t> data(size, 0);
    if (size >= 12) {
        std::memcpy(data.data() + 4, &count, 4);
        std::memcpy(data.data() + 8, &distance, 4);
    }
    return data;
}

TEST(PartEntry, SizeChecks) {
    // Descriptions begin at offset 4 + distance, so a distance of 8 puts them straight after the
    // 12-byte header.
    constexpr std::size_t kDesc = sizeof(ParticleEmitterDesc);
    const struct {
        const char* name;
        std::int32_t count;
        std::int32_t distance;
        std::size_t size;
        bool ok;
    } cases[] = {
        {"no descriptions", 0, 8, 12, true},
        {"two descriptions fit exactly", 2, 8, 12 + 2 * kDesc, true},
        {"a padded header", 1, 12, 16 + kDesc, true},
        {"one byte short", 2, 8, 11 + 2 * kDesc, false},
        {"header cut short", 0, 8, 11, false},
        {"negative count", -1, 8, 12 + kDesc, false},
        {"negative distance", 1, -4, 12 + kDesc, false},
        {"distance past the end", 1, 0x7FFFFFF0, 12 + kDesc, false},
        {"count that would overflow a 32-bit size", 0x7FFFFFFF, 8, 12 + kDesc, false},
        {"descriptions out of alignment", 1, 9, 13 + kDesc, false},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> data = MakeEntry(c.count, c.distance, c.size);
        renderengine::render::PartEntryView view;
        EXPECT_EQ(renderengine::render::ParsePartEntry(data.data(), data.size(), view), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(view.count, c.count) << c.name;
            // On success, descs points into the caller's buffer at 4 + distance; nothing is
            // copied.
            EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(view.descs), data.data() + 4 + c.distance)
                << c.name;
        } else {
            // A rejected entry leaves descs null.
            EXPECT_EQ(view.descs, nullptr) << c.name;
        }
    }
}

} // namespace
