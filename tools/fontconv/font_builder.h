#pragma once
// Builds a bitmap font for the game's 'FONT' entries from a scalable face: every character of a
// code range is rendered into a cell as wide as its advance and as tall as the line, cells are
// packed onto square pages, and the font data lists the pages by Guid and the cells by code.

#include "core/guid.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tools {

struct BitmapFontOptions {
    std::string family = "Liberation Sans"; // found through the system's font configuration
    std::string file;                       // or a font file, which then wins over the family
    int height = 24;                        // line height (cell height) in pixels
    int weight = 400;
    bool italic = false;
    int firstCode = 32;
    int lastCode = 255; // the game looks glyphs up by the low 8 bits of a character
    int pageSize = 256;
};

struct BitmapFont {
    std::uint32_t lineHeight = 0;
    std::vector<std::uint8_t> fontData;              // the 'FONT' entry's data
    std::vector<std::vector<std::uint8_t>> pageData; // one 'TEX' entry's data per page
    std::vector<core::Guid> pageGuids;
};

// pageGuid gives the Guid under which page n will be stored. False with a reason when the face
// cannot be opened or a glyph cell does not fit on a page.
bool BuildBitmapFont(const BitmapFontOptions& options, const std::function<core::Guid(int page)>& pageGuid,
                     BitmapFont* out, std::string* error);

} // namespace tools
