// Decoding every texture format the data may hold into ARGB, and encoding the stored ones.
#include "platform/d3d/pixel_format.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace platform::d3d;

struct DecodeCase {
    const char* name;
    D3DFORMAT format;
    std::vector<std::uint8_t> bytes;
    std::uint32_t argb;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, OnePixel) {
    const DecodeCase& c = GetParam();
    std::vector<std::uint32_t> out;
    ASSERT_TRUE(
        DecodePixels(c.format, c.bytes.data(), static_cast<UINT>(c.bytes.size()), 0, 0, 1, 1, nullptr, out));
    EXPECT_EQ(out[0], c.argb) << std::hex << out[0];
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DecodeTest,
    ::testing::Values(DecodeCase{"A8R8G8B8", D3DFMT_A8R8G8B8, {0x30, 0x20, 0x10, 0x80}, 0x80102030u},
                      DecodeCase{"X8R8G8B8", D3DFMT_X8R8G8B8, {0x30, 0x20, 0x10, 0x00}, 0xFF102030u},
                      DecodeCase{"R8G8B8", D3DFMT_R8G8B8, {0x30, 0x20, 0x10}, 0xFF102030u},
                      DecodeCase{"R5G6B5", D3DFMT_R5G6B5, {0x1F, 0xF8}, 0xFFFF00FFu},
                      DecodeCase{"X1R5G5B5", D3DFMT_X1R5G5B5, {0x00, 0x7C}, 0xFFFF0000u},
                      DecodeCase{"A1R5G5B5Clear", D3DFMT_A1R5G5B5, {0x1F, 0x00}, 0x000000FFu},
                      DecodeCase{"A4R4G4B4", D3DFMT_A4R4G4B4, {0x21, 0x83}, 0x88332211u},
                      DecodeCase{"A8", D3DFMT_A8, {0x7F}, 0x7F000000u},
                      DecodeCase{"L8", D3DFMT_L8, {0x40}, 0xFF404040u},
                      DecodeCase{"A8L8", D3DFMT_A8L8, {0x40, 0x90}, 0x90404040u},
                      DecodeCase{"P8WithoutPalette", D3DFMT_P8, {0x05}, 0xFF000000u}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PixelFormat, PaletteIndicesExpandThroughThePalette) {
    PALETTEENTRY palette[256] = {};
    palette[3] = {0x11, 0x22, 0x33, 0x44};
    const std::uint8_t index = 3;
    std::vector<std::uint32_t> out;
    ASSERT_TRUE(DecodePixels(D3DFMT_P8, &index, 1, 0, 0, 1, 1, palette, out));
    EXPECT_EQ(out[0], 0x44112233u);
}

TEST(PixelFormat, Dxt1BlockWithTransparentIndex) {
    // c0 = black (0), c1 = white: c0 <= c1 selects the three-colour mode; index 3 is transparent.
    std::uint8_t block[8] = {0x00, 0x00, 0xFF, 0xFF, 0, 0, 0, 0};
    block[4] = 0x01 | (0x03 << 2) | (0x02 << 4); // pixels 0..2: white, transparent, grey
    std::vector<std::uint32_t> out;
    ASSERT_TRUE(DecodePixels(D3DFMT_DXT1, block, 8, 0, 0, 4, 4, nullptr, out));
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
    EXPECT_EQ(out[1], 0x00000000u);
    EXPECT_EQ(out[2], 0xFF808080u); // the mean, rounded half up
    EXPECT_EQ(out[3], 0xFF000000u);
}

// Colours and alphas between the end points: k/n of the step, the step scaled by floor(k * 255 / n)
// / 256 and rounded down (which is how the driver decodes blocks it samples compressed).
TEST(PixelFormat, DxtInterpolationRounding) {
    struct Case {
        D3DFORMAT format;
        std::uint8_t block[16];
        std::uint32_t expected; // texel 0
    };
    // Colour blocks: c0 = 0x6379 (99, 109, 206), c1 = 0x14E0 (16, 158, 0); texel 0 takes index 2 or 3.
    const Case cases[] = {
        {D3DFMT_DXT1, {0x79, 0x63, 0xE0, 0x14, 0x02}, 0xFF477D89u}, // a third: 71, 125, 137
        {D3DFMT_DXT1, {0x79, 0x63, 0xE0, 0x14, 0x03}, 0xFF2B8D45u}, // two thirds: 43, 141, 69
        {D3DFMT_DXT3, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x79, 0x63, 0xE0, 0x14, 0x03}, 0xFF2B8D45u},
        // Alpha: a0 = 200, a1 = 10; index 3 is 2/7 of the way (weight 72): 200 - 53.4 -> 146.
        {D3DFMT_DXT5, {200, 10, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x92000000u},
        // a0 = 10 <= a1 = 200: six steps; index 2 is 1/5 (weight 51): 10 + 37.8 -> 47.
        {D3DFMT_DXT5, {10, 200, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x2F000000u},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> out;
        ASSERT_TRUE(DecodePixels(c.format, c.block, 16, 0, 0, 1, 1, nullptr, out));
        EXPECT_EQ(out[0], c.expected) << c.format << " " << std::hex << out[0];
    }
}

TEST(PixelFormat, Dxt5AlphaRamp) {
    std::uint8_t block[16] = {255, 0}; // a0 > a1: eight-step ramp
    block[2] = 0x01;                   // pixel 0 index 1 (alpha 0), others index 0 (alpha 255)
    std::vector<std::uint32_t> out;
    ASSERT_TRUE(DecodePixels(D3DFMT_DXT5, block, 16, 0, 0, 4, 4, nullptr, out));
    EXPECT_EQ(out[0] >> 24, 0u);
    EXPECT_EQ(out[1] >> 24, 255u);
}

TEST(PixelFormat, EncodeThenDecodeKeepsStoredFormats) {
    const std::uint32_t argb = 0xFF808080u;
    for (D3DFORMAT f : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_L8, D3DFMT_A8L8}) {
        std::uint8_t bytes[4] = {};
        EncodePixels(f, &argb, 1, bytes);
        std::vector<std::uint32_t> out;
        ASSERT_TRUE(DecodePixels(f, bytes, 4, 0, 0, 1, 1, nullptr, out));
        EXPECT_EQ(out[0], argb) << f;
    }
    // DXT textures keep their blocks; a level of blocks is whole blocks, at least one.
    EXPECT_EQ(StorageFormat(D3DFMT_DXT3), D3DFMT_DXT3);
    EXPECT_EQ(StorageFormat(D3DFMT_P8), D3DFMT_A8R8G8B8);
    EXPECT_EQ(StorageFormat(D3DFMT_R5G6B5), D3DFMT_R5G6B5);
    struct Level {
        D3DFORMAT format;
        UINT width, height, pitch, rows;
    };
    for (const Level& l :
         {Level{D3DFMT_DXT1, 8, 8, 16, 2}, Level{D3DFMT_DXT5, 8, 6, 32, 2}, Level{D3DFMT_DXT1, 2, 1, 8, 1},
          Level{D3DFMT_DXT3, 1, 1, 16, 1}, Level{D3DFMT_R5G6B5, 3, 5, 6, 5}}) {
        EXPECT_EQ(LevelPitch(l.format, l.width), l.pitch) << l.format << " " << l.width;
        EXPECT_EQ(LevelRows(l.format, l.height), l.rows) << l.format << " " << l.height;
    }
}

} // namespace
