#pragma once
// The glyph table of a 'FONT' asset: a line height, a list of texture pages and glyph records
// sorted by code. Read from the asset's data (after the block header), little-endian:
//   +4  u32 line height in pixels
//   +12 page table: u32, u32 offset of the page list counted from +12, u32; 16-byte page Guids
//   +24 glyph table: u32 count, u32 offset of the first glyph counted from +24, u32 stride
//   glyph record: u16 code, u16 u, u16 v, u16 advance, u16 page; the rest of the stride unread
// Every offset is checked against the data size; a glyph whose page lies outside the data is
// dropped, and a table that does not fit leaves the font without glyphs.

#include "core/guid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace renderengine::render {

struct BitmapGlyph {
    std::uint16_t code = 0;
    std::uint16_t u = 0;
    std::uint16_t v = 0;
    std::uint16_t advance = 0;
    std::uint16_t page = 0;
};

class BitmapFontData {
public:
    static constexpr std::size_t kHeaderBytes = 36; // the fixed fields before the tables' data
    static constexpr std::size_t kGlyphRecordBytes = 10;

    // False when the data is too short for the fixed fields; bad tables give no glyphs.
    bool Parse(const std::uint8_t* data, std::size_t size);

    std::uint32_t LineHeight() const { return lineHeight_; }
    // The glyph of a UTF-16 unit, looked up by its low 8 bits; null when there is none.
    const BitmapGlyph* Find(char16_t unit) const;
    // The texture of a page (checked when the glyphs were read).
    core::Guid PageGuid(std::uint16_t page) const;
    const std::vector<BitmapGlyph>& Glyphs() const { return glyphs_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::uint32_t lineHeight_ = 0;
    std::size_t pageListStart_ = 0;
    std::vector<BitmapGlyph> glyphs_;
};

} // namespace renderengine::render
