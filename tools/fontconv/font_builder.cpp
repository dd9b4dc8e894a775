/*
 * Renders the character codes firstCode..lastCode, clamped to 0..255, from a font face into square
 * ARGB pages, and builds the record the game reads to find each glyph. Glyphs are packed left to
 * right in rows one line tall, with a one-pixel gap, and a new page opens when a row would pass
 * the bottom. Each page becomes a texture blob with a 20-byte header, and its guid comes from the
 * pageGuid callback, called once per page in order. fontData then holds fixed fields, the page
 * guid list and one 10-byte record per glyph.
 */
#include "tools/fontconv/font_builder.h"

#include "platform/d3d/font_registry.h"
#include "platform/d3d/glyph_atlas.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tools {

namespace {

// 20 header bytes are the five 32-bit texture fields, and the 10-byte stride is the five 16-bit
// Cell fields.
constexpr std::uint32_t kFormatA8R8G8B8 = 21;
constexpr std::uint32_t kTexHeaderBytes = 20;
constexpr std::uint32_t kGlyphStride = 10;

// Little-endian, low byte first, whatever the host order.
void Put32(std::vector<std::uint8_t>& data, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void Put16(std::vector<std::uint8_t>& data, std::uint16_t value) {
    data.push_back(static_cast<std::uint8_t>(value));
    data.push_back(static_cast<std::uint8_t>(value >> 8));
}

struct Cell {
    std::uint16_t code, u, v, advance, page;
};

} // namespace

bool BuildBitmapFont(const BitmapFontOptions& options, const std::function<core::Guid(int page)>& pageGuid,
                     BitmapFont* out, std::string* error) {
    *out = BitmapFont();
    platform::fonts::FaceSource source;
    if (!options.file.empty()) {
        source.path = options.file;
    } else if (!platform::fonts::FindFace(options.family, options.weight, options.italic, &source)) {
        *error = "no face for family '" + options.family + "'";
        return false;
    }
    auto atlas = platform::fonts::GlyphAtlas::Create(source, options.height, 0);
    if (!atlas) {
        *error = "cannot open the face";
        return false;
    }
    const int size = options.pageSize;
    const int lineHeight = atlas->LineHeight();
    // The face's metrics come from its file: compared without adding to them, so that no value
    // of a damaged face overflows.
    if (lineHeight < 1 || lineHeight >= size) {
        *error = "the line height " + std::to_string(lineHeight) + " does not fit on a page";
        return false;
    }
    std::vector<std::vector<std::uint32_t>> pages;
    std::vector<Cell> cells;
    int x = size; // forces a new page for the first cell
    int y = 0;
    for (int code = std::max(0, options.firstCode); code <= std::min(255, options.lastCode); ++code) {
        const platform::fonts::GlyphInfo glyph = atlas->Glyph(static_cast<char32_t>(code));
        // A negative advance counts as 0. A glyph at least a page wide is refused, so it fits in a
        // fresh row starting at x 1.
        const int advance = std::max(glyph.advance, 0);
        if (advance >= size) {
            *error = "a glyph is wider than a page";
            return false;
        }
        // Example: page size 256 and line height 20. The first glyph breaks the row, and with no
        // page yet a page opens with y 1. The next row starts at y 22, and a new page opens once y
        // + 21 exceeds 256.
        if (x + advance + 1 > size) {
            x = 1;
            y += lineHeight + 1;
            if (pages.empty() || y + lineHeight + 1 > size) {
                // Pages start as white with zero alpha, so the glyph coverage only sets the alpha
                // byte.
                pages.emplace_back(static_cast<std::size_t>(size) * size, 0x00FFFFFFu);
                y = 1;
            }
        }
        auto& page = pages.back();
        // The glyph's coverage into the cell, clipped to the cell.
        if (glyph.page >= 0) {
            const std::uint8_t* coverage = atlas->PagePixels(glyph.page);
            for (int row = 0; row < glyph.height; ++row) {
                // Ascent minus bearingY puts the glyph's row on the cell's baseline. Computed in
                // long long so that large metrics from a damaged face cannot overflow, then
                // clipped to the cell's height.
                const long long cy = static_cast<long long>(atlas->Ascent()) - glyph.bearingY + row;
                if (cy < 0 || cy >= lineHeight) {
                    continue;
                }
                for (int col = 0; col < glyph.width; ++col) {
                    const long long cx = static_cast<long long>(glyph.bearingX) + col;
                    // Columns are clipped to the advance, so no ink spills into the next cell or
                    // the gap.
                    if (cx < 0 || cx >= advance) {
                        continue;
                    }
                    const std::uint8_t a =
                        coverage[(glyph.y + row) * platform::fonts::GlyphAtlas::kPageSize + glyph.x + col];
                    page[static_cast<std::size_t>(y + cy) * size + x + cx] =
                        (static_cast<std::uint32_t>(a) << 24) | 0x00FFFFFFu;
                }
            }
        }
        // A cell always belongs to the newest page, because pages only ever grow at the back.
        cells.push_back({static_cast<std::uint16_t>(code), static_cast<std::uint16_t>(x),
                         static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(advance),
                         static_cast<std::uint16_t>(pages.size() - 1)});
        x += advance + 1;
    }

    out->lineHeight = static_cast<std::uint32_t>(lineHeight);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        out->pageGuids.push_back(pageGuid(static_cast<int>(p)));
        std::vector<std::uint8_t> tex;
        // Texture header: format, width, height, a zero field, then the header size.
        for (std::uint32_t field : {kFormatA8R8G8B8, static_cast<std::uint32_t>(size),
                                    static_cast<std::uint32_t>(size), 0u, kTexHeaderBytes}) {
            Put32(tex, field);
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(pages[p].data());
        // The pixels are copied as the host stores each 32-bit word.
        tex.insert(tex.end(), bytes, bytes + pages[p].size() * 4);
        out->pageData.push_back(std::move(tex));
    }

    // Fixed fields, the page list right after them, then the glyph records.
    std::vector<std::uint8_t>& data = out->fontData;
    const auto pageCount = static_cast<std::uint32_t>(pages.size());
    Put32(data, 1);                                        // +0 layout version (not read by the game)
    Put32(data, out->lineHeight);                          // +4
    Put32(data, 0);                                        // +8
    Put32(data, pageCount);                                // +12 page table: count,
    // The fixed fields are 36 bytes, so the page list starts at 36, which is 24 from +12.
    Put32(data, 36 - 12);                                  //     offset of the list from +12,
    Put32(data, 16);                                       //     bytes per page entry
    Put32(data, static_cast<std::uint32_t>(cells.size())); // +24 glyph table: count,
    // Glyphs follow the 16-byte page entries. With 2 pages they start at 36 + 32 = 68, stored as
    // 68 - 24 = 44.
    Put32(data, 36 + pageCount * 16 - 24);                 //     offset of the first glyph from +24,
    Put32(data, kGlyphStride);                             //     stride
    for (const core::Guid& guid : out->pageGuids) {
        // A guid's four words make one 16-byte page entry.
        for (std::uint32_t word : guid.w) {
            Put32(data, word);
        }
    }
    for (const Cell& cell : cells) {
        for (std::uint16_t field : {cell.code, cell.u, cell.v, cell.advance, cell.page}) {
            Put16(data, field);
        }
    }
    return true;
}

} // namespace tools
