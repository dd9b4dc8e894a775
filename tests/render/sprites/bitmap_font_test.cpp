// The bitmap-font renderer on the recording device: batches of 99 glyphs, page changes, skipped
// characters, the alignment of the first line, and the states it leaves behind.

#include "render/bitmap_font.h"
#include "render/bitmap_font_data.h"

#include "render_2d_fixture.h"

#include <cstring>
#include <iterator>

namespace {

using renderengine::render::BitmapFontData;
using renderengine::render::BitmapTextAlignment;
using renderengine::render::RenderBitmapFontText;

const core::Guid kFont = kbtest::MakeGuid(0x50, 0, 0, 5);
const core::Guid kPage0 = kbtest::MakeGuid(0x51, 0, 0, 5);
const core::Guid kPage1 = kbtest::MakeGuid(0x52, 0, 0, 5);

// Glyphs 'A' (advance 10) and '0'..'9' (advance 6) on page 0, 'B' (advance 12) on page 1;
// line height 16.
std::vector<std::uint8_t> TestFontData() {
    struct G {
        std::uint16_t code, u, v, advance, page;
    };
    std::vector<G> glyphs;
    for (std::uint16_t d = 0; d < 10; ++d) {
        glyphs.push_back({static_cast<std::uint16_t>('0' + d), static_cast<std::uint16_t>(d * 6), 16, 6, 0});
    }
    glyphs.push_back({'A', 0, 0, 10, 0});
    glyphs.push_back({'B', 0, 0, 12, 1});
    // The 36 fixed bytes are followed by two 16-byte page Guids; the glyph records are appended
    // after them.
    std::vector<std::uint8_t> data(36 + 32);
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(data.data() + at, &v, 4); };
    put32(4, 16);
    // The page count, at offset 12.
    put32(12, 2);
    // Counted from byte 12, so the page list starts at byte 36.
    put32(16, 24);
    put32(24, static_cast<std::uint32_t>(glyphs.size()));
    // Counted from byte 24, so the records start at byte 68, where they are appended.
    put32(28, 36 + 32 - 24);
    // A stride of 10 means the records have no padding.
    put32(32, 10);
    std::memcpy(data.data() + 36, kPage0.w, 16);
    std::memcpy(data.data() + 52, kPage1.w, 16);
    for (const G& g : glyphs) {
        const std::uint16_t f[5] = {g.code, g.u, g.v, g.advance, g.page};
        data.insert(data.end(), reinterpret_cast<const std::uint8_t*>(f),
                    reinterpret_cast<const std::uint8_t*>(f) + 10);
    }
    return data;
}

class BitmapFontTest : public kbtest::RecordingFixture {
protected:
    void SetUp() override {
        RecordingFixture::SetUp();
        assets.Add(kFont, core::FourCC("FONT"), TestFontData());
        // The page sizes, 64 x 32 and 32 x 32, set the texture-coordinate divisors checked in
        // GlyphQuadsAndTexelCentredCoordinates.
        assets.AddTexture(kPage0, 64, 32, std::vector<std::uint32_t>(64 * 32, 0xFFFFFFFF));
        assets.AddTexture(kPage1, 32, 32, std::vector<std::uint32_t>(32 * 32, 0xFFFFFFFF));
    }
    // (vertex count, triangle count) of each indexed draw.
    std::vector<std::pair<UINT, UINT>> Batches() const {
        std::vector<std::pair<UINT, UINT>> out;
        for (const auto& draw : recording->Draws()) {
            EXPECT_EQ(draw.kind, platform::d3d::DrawRecord::IndexedPrimitive);
            // 0x144 is D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, the layout that GlyphVertex
            // mirrors.
            EXPECT_EQ(draw.fvf, 0x144u);
            out.emplace_back(draw.numVertices, draw.primitiveCount);
        }
        return out;
    }
    void Draw(const std::u16string& text, DWORD format = 0) {
        // The rectangle's left and top, (10, 20), are where the pen starts.
        RECT rect{10, 20, 310, 60};
        RenderBitmapFontText(device.get(), kFont, text.c_str(), &rect, 0xFF00FF00, format);
    }
};

TEST_F(BitmapFontTest, BatchesOf99GlyphsBrokenByPageChanges) {
    struct Case {
        std::u16string text;
        std::vector<std::pair<UINT, UINT>> batches;
    };
    // Each glyph takes 4 vertices and 2 triangles. 150 'A's make 99 glyphs (396, 198) followed by
    // 51 (204, 102). In "AABBA" each change of page closes the batch, giving 2, 2 and 1 glyphs. An
    // empty string draws nothing.
    const std::vector<Case> cases = {
        {std::u16string(150, u'A'), {{396, 198}, {204, 102}}},
        {std::u16string(99, u'A'), {{396, 198}}},
        {std::u16string(100, u'A'), {{396, 198}, {4, 2}}},
        {u"AABBA", {{8, 4}, {8, 4}, {4, 2}}},
        {u"A?A\u00e9", {{8, 4}}}, // characters without glyphs are skipped
        {u"AA\nAA", {{16, 8}}},   // the line feed too: one line
        {u"\u0141", {{4, 2}}},    // looked up by the low 8 bits ('A')
        {u"", {}},
    };
    for (const Case& c : cases) {
        // The log is cleared so each case's batches are counted on their own.
        recording->ClearLog();
        Draw(c.text);
        EXPECT_EQ(Batches(), c.batches) << c.text.size() << " units";
    }
}

TEST_F(BitmapFontTest, GlyphQuadsAndTexelCentredCoordinates) {
    struct GlyphVertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
        float u, v;
    };
    // "1A" from the pen at (10, 20), line height 16, page 0 is 64 x 32: '1' is 6 wide at texel
    // (6, 16), 'A' 10 wide at (0, 0). Texture coordinates sit half a texel in.
    const GlyphVertex expected[8] = {
        {10, 20, 0.5f, 1, 0xFF00FF00, 6.5f / 64, 16.5f / 32},
        {16, 20, 0.5f, 1, 0xFF00FF00, 12.5f / 64, 16.5f / 32},
        {16, 36, 0.5f, 1, 0xFF00FF00, 12.5f / 64, 32.5f / 32},
        {10, 36, 0.5f, 1, 0xFF00FF00, 6.5f / 64, 32.5f / 32},
        {16, 20, 0.5f, 1, 0xFF00FF00, 0.5f / 64, 0.5f / 32},
        {26, 20, 0.5f, 1, 0xFF00FF00, 10.5f / 64, 0.5f / 32},
        {26, 36, 0.5f, 1, 0xFF00FF00, 10.5f / 64, 16.5f / 32},
        {16, 36, 0.5f, 1, 0xFF00FF00, 0.5f / 64, 16.5f / 32},
    };
    Draw(u"1A");
    ASSERT_EQ(recording->Draws().size(), 1u);
    const auto vertices = kbtest::RecordedVertices<GlyphVertex>(recording->Draws()[0]);
    // Only the first eight recorded vertices are compared.
    ASSERT_GE(vertices.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_FLOAT_EQ(vertices[i].x, expected[i].x) << "vertex " << i;
        EXPECT_FLOAT_EQ(vertices[i].y, expected[i].y) << "vertex " << i;
        EXPECT_FLOAT_EQ(vertices[i].z, expected[i].z) << "vertex " << i;
        EXPECT_FLOAT_EQ(vertices[i].rhw, expected[i].rhw) << "vertex " << i;
        EXPECT_EQ(vertices[i].colour, expected[i].colour) << "vertex " << i;
        EXPECT_FLOAT_EQ(vertices[i].u, expected[i].u) << "vertex " << i;
        EXPECT_FLOAT_EQ(vertices[i].v, expected[i].v) << "vertex " << i;
    }
}

TEST_F(BitmapFontTest, PagesAreBoundAsTheyChange) {
    Draw(u"AB");
    ASSERT_EQ(recording->Draws().size(), 2u);
    // 'A' is on page 0 and 'B' on page 1, so the two draws bind different textures.
    EXPECT_NE(recording->Draws()[0].textures[0], nullptr);
    EXPECT_NE(recording->Draws()[0].textures[0], recording->Draws()[1].textures[0]);
    const auto& states = recording->Draws()[0].renderStates;
    // Glyphs are cut out by alpha testing against 0x60, with blending and depth off.
    EXPECT_EQ(states[D3DRS_ALPHATESTENABLE], 1u);
    EXPECT_EQ(states[D3DRS_ALPHAREF], 0x60u);
    EXPECT_EQ(states[D3DRS_ALPHABLENDENABLE], 0u);
    EXPECT_EQ(states[D3DRS_ZENABLE], 0u);
    EXPECT_EQ(recording->Draws()[0].samplerStates[0][D3DSAMP_ADDRESSU], D3DTADDRESS_BORDER);
}

TEST_F(BitmapFontTest, DeviceStateIsRestored) {
    // Both states are ones the draw changes (to 0 and 0x60 in PagesAreBoundAsTheyChange), so
    // reading back 1 and 7 shows they were restored.
    d3d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d3d->SetRenderState(D3DRS_ALPHAREF, 7);
    Draw(u"AB");
    DWORD z = 0, ref = 0;
    d3d->GetRenderState(D3DRS_ZENABLE, &z);
    d3d->GetRenderState(D3DRS_ALPHAREF, &ref);
    EXPECT_EQ(z, 1u);
    EXPECT_EQ(ref, 7u);
}

TEST_F(BitmapFontTest, NothingForMissingFontsOrText) {
    RECT rect{0, 0, 100, 100};
    // Each call lacks one thing: an unknown font Guid, a null rectangle, or null text. None of
    // them may draw.
    RenderBitmapFontText(device.get(), kbtest::MakeGuid(0x99), u"AAA", &rect, 0xFFFFFFFF, 0);
    RenderBitmapFontText(device.get(), kFont, u"AAA", nullptr, 0xFFFFFFFF, 0);
    RenderBitmapFontText(device.get(), kFont, nullptr, &rect, 0xFFFFFFFF, 0);
    EXPECT_TRUE(recording->Draws().empty());
}

TEST_F(BitmapFontTest, AlignmentMeasuresTheFirstLine) {
    const auto data = TestFontData();
    BitmapFontData font;
    ASSERT_TRUE(font.Parse(data.data(), data.size()));
    const RECT rect{50, 0, 350, 20}; // 300 wide
    struct Case {
        std::u16string text;
        DWORD format;
        int offset;
    };
    const std::vector<Case> cases = {
        {u"AAAAAAAAAA", DT_CENTER, 100}, // 100 wide in 300: starts at left + 100
        {u"AAAAAAAAAA", DT_RIGHT, 200},
        {u"AAAAAAAAAA", DT_LEFT, 0},
        {u"AAAAA\nAAAAAAAAAAAAAAA", DT_CENTER, 125}, // only up to the line feed
        {u"A?A", DT_RIGHT, 280},                     // no glyph, no width
        {std::u16string(40, u'A'), DT_RIGHT, 0},     // stops once nothing remains
        {u"AAA", DT_CENTER | DT_RIGHT, 270},         // right wins
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitmapTextAlignment(font, c.text.c_str(), rect, c.format), c.offset)
            << c.text.size() << " units, format " << c.format;
    }
    // A rectangle across the whole 32-bit plane: 2^32 - 1 wide.
    const RECT plane{-2147483647 - 1, 0, 2147483647, 20};
    // "AAA" is 30 wide, so right alignment gives 4294967295 - 30 = 4294967265, and centring gives
    // half of that, 2147483632 after integer division. Both exceed 2^31, so the offset has to be
    // computed wider than 32-bit signed.
    EXPECT_EQ(BitmapTextAlignment(font, u"AAA", plane, DT_RIGHT), 4294967295LL - 30);
    EXPECT_EQ(BitmapTextAlignment(font, u"AAA", plane, DT_CENTER), (4294967295LL - 30) / 2);
}

} // namespace
