// The font converter's output as the build wrote it: the 'FONT' data reads back with its glyphs,
// every page it names has a 'TEX' file, and the manifest fragment lists them all.

#include "render/bitmap_font_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

TEST(FontConverterOutput, FontPagesAndManifestAgree) {
    const std::string dir = KB_FONTCONV_DIR;
    const auto font = ReadBytes(dir + "/test_sans.font");
    renderengine::render::BitmapFontData data;
    ASSERT_TRUE(data.Parse(font.data(), font.size()));
    EXPECT_EQ(data.LineHeight(), 20u);
    // Every code from the space to 255, in order, each a cell inside a 256 × 256 page.
    ASSERT_EQ(data.Glyphs().size(), 224u);
    std::set<int> pages;
    for (const auto& glyph : data.Glyphs()) {
        EXPECT_LE(glyph.u + glyph.advance, 256);
        EXPECT_LE(glyph.v + data.LineHeight(), 256u);
        pages.insert(glyph.page);
    }
    EXPECT_GT(data.Find(u'W')->advance, data.Find(u'i')->advance);
    std::ifstream manifest(dir + "/test_sans.manifest");
    const std::string text((std::istreambuf_iterator<char>(manifest)), {});
    EXPECT_NE(text.find("test_sans.font fonts/test_sans# FONT"), std::string::npos);
    for (int page : pages) {
        const std::string file = "test_sans_page" + std::to_string(page) + ".tex";
        EXPECT_NE(text.find(file + " fonts/test_sans/page" + std::to_string(page) + "# TEX"),
                  std::string::npos);
        const auto tex = ReadBytes(dir + "/" + file);
        ASSERT_EQ(tex.size(), 20u + 256u * 256u * 4u) << file;
        std::uint32_t fields[5];
        std::memcpy(fields, tex.data(), sizeof(fields));
        EXPECT_EQ(fields[0], 21u); // A8R8G8B8
        EXPECT_EQ(fields[1], 256u);
        EXPECT_EQ(fields[4], 20u);
    }
}

} // namespace
