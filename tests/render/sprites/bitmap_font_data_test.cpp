// Reading the glyph table of 'FONT' asset data, with its size checks.

#include "render/bitmap_font_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using renderengine::render::BitmapFontData;

// The five 16-bit fields, in the order they are written at the start of each glyph record.
struct GlyphSpec {
    std::uint16_t code, u, v, advance, page;
};

// Fixed fields, a page list of pageCount Guids right after them, then the glyph records.
std::vector<std::uint8_t> MakeFont(std::uint32_t lineHeight, int pageCount,
                                   const std::vector<GlyphSpec>& glyphs, std::uint32_t stride = 10) {
    // The fixed fields hold the line height at 4, the page-list offset at 16 (counted from byte
    // 12), the glyph count at 24, the glyph offset at 28 (counted from byte 24) and the record
    // stride at 32.
    std::vector<std::uint8_t> data(36);
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(data.data() + at, &v, 4); };
    put32(4, lineHeight);
    put32(16, 36 - 12); // page list right after the fixed fields
    for (int p = 0; p < pageCount; ++p) {
        const std::uint32_t guid[4] = {0x100u + static_cast<std::uint32_t>(p), 0, 0, 0};
        data.insert(data.end(), reinterpret_cast<const std::uint8_t*>(guid),
                    reinterpret_cast<const std::uint8_t*>(guid) + 16);
    }
    put32(24, static_cast<std::uint32_t>(glyphs.size()));
    // With two pages the data is 68 bytes long at this point, so 44 is stored and the records
    // start at byte 68.
    put32(28, static_cast<std::uint32_t>(data.size() - 24));
    put32(32, stride);
    for (const GlyphSpec& g : glyphs) {
        // Bytes past the 10 field bytes of each stride are filled with 0xEE, which the reader has
        // to skip.
        std::vector<std::uint8_t> record(stride, 0xEE);
        const std::uint16_t fields[5] = {g.code, g.u, g.v, g.advance, g.page};
        std::memcpy(record.data(), fields, 10);
        data.insert(data.end(), record.begin(), record.end());
    }
    return data;
}

TEST(BitmapFontData, ReadsGlyphsAndPages) {
    // A stride of 12 leaves 2 padding bytes per record. 'B' uses page 1, the second Guid, whose
    // word 0 is 0x101.
    const auto data = MakeFont(18, 2, {{'A', 1, 2, 9, 0}, {'B', 11, 2, 8, 1}, {'z', 20, 40, 7, 0}}, 12);
    BitmapFontData font;
    ASSERT_TRUE(font.Parse(data.data(), data.size()));
    EXPECT_EQ(font.LineHeight(), 18u);
    ASSERT_EQ(font.Glyphs().size(), 3u);
    const auto* b = font.Find(u'B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->u, 11);
    EXPECT_EQ(b->advance, 8);
    EXPECT_EQ(font.PageGuid(b->page).w[0], 0x101u);
    EXPECT_EQ(font.Find(u'C'), nullptr);
    // Looked up by the low 8 bits of the unit.
    EXPECT_EQ(font.Find(static_cast<char16_t>(0x0141)), font.Find(u'A'));
}

TEST(BitmapFontData, SizeChecks) {
    const std::vector<GlyphSpec> three = {{'A', 0, 0, 5, 0}, {'B', 5, 0, 5, 0}, {'C', 10, 0, 5, 0}};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
        bool parses;
        std::size_t glyphs;
    };
    std::vector<Case> cases;
    // One byte short of the 36 fixed bytes, so Parse fails.
    cases.push_back({"shorter than the fixed fields", std::vector<std::uint8_t>(35, 0), false, 0});
    {
        auto d = MakeFont(10, 1, three);
        d.resize(d.size() - 1); // the last record cut short
        // The cut record leaves no glyphs at all, yet Parse still returns true: the whole table is
        // dropped rather than keeping the first two records.
        cases.push_back({"last record cut", d, true, 0});
    }
    {
        auto d = MakeFont(10, 1, three, 14);
        // A stride of 14 is 10 field bytes plus 4 unread bytes. Removing those 4 leaves the last
        // record's fields whole, so all 3 glyphs are read.
        d.resize(d.size() - 4); // the unread tail of the last stride may be missing
        cases.push_back({"last stride tail missing", d, true, 3});
    }
    {
        auto d = MakeFont(10, 1, three);
        // 0x20000000 records of 10 bytes need more than 2^32 bytes, which is far past the data.
        const std::uint32_t huge = 0x20000000;
        std::memcpy(d.data() + 24, &huge, 4);
        cases.push_back({"count beyond the data", d, true, 0});
    }
    {
        auto d = MakeFont(10, 1, three);
        // 24 + 0xFFFFFFF0 exceeds 32 bits.
        const std::uint32_t far = 0xFFFFFFF0;
        std::memcpy(d.data() + 28, &far, 4);
        cases.push_back({"glyph offset beyond the data", d, true, 0});
    }
    {
        auto d = MakeFont(10, 1, three);
        const std::uint32_t small = 6;
        std::memcpy(d.data() + 32, &small, 4);
        cases.push_back({"stride smaller than a record", d, true, 0});
    }
    // Only the glyph with the bad page (3, while there is one page) is dropped; 'A' is kept.
    cases.push_back({"page index beyond the page list",
                     MakeFont(10, 1, {{'A', 0, 0, 5, 0}, {'B', 5, 0, 5, 3}}), true, 1});
    {
        auto d = MakeFont(10, 1, three);
        const std::uint32_t far = 0x7FFFFFF0;
        std::memcpy(d.data() + 16, &far, 4);
        cases.push_back({"page list beyond the data", d, true, 0});
    }
    for (const Case& c : cases) {
        BitmapFontData font;
        // Each case uses a fresh object and checks both the result of Parse and how many glyphs
        // remain.
        EXPECT_EQ(font.Parse(c.data.data(), c.data.size()), c.parses) << c.what;
        EXPECT_EQ(font.Glyphs().size(), c.glyphs) << c.what;
    }
}

} // namespace
