/*
 * Reads a font's little-endian header and glyph table where they lie. Parse keeps a pointer into
 * the data, copies the glyph records whose page entry fits inside it, and notes where the page
 * Guid list starts. PageGuid later reads through that pointer, so the data must stay valid while
 * it is used.
 */
#include "render/bitmap_font_data.h"

namespace renderengine::render {

namespace {

std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

bool BitmapFontData::Parse(const std::uint8_t* data, std::size_t size) {
    // Resetting happens before any check, so a failed parse leaves no glyphs from an earlier font.
    data_ = data;
    size_ = size;
    lineHeight_ = 0;
    pageListStart_ = 0;
    glyphs_.clear();
    if (data == nullptr || size < kHeaderBytes) {
        return false;
    }
    lineHeight_ = ReadU32(data + 4);
    pageListStart_ = 12 + static_cast<std::size_t>(ReadU32(data + 16));

    const std::uint64_t count = ReadU32(data + 24);
    const std::uint64_t first = 24 + static_cast<std::uint64_t>(ReadU32(data + 28));
    const std::uint64_t stride = ReadU32(data + 32);
    // An empty or unreadable glyph table still returns true, just with no glyphs. Only null or
    // too-short data returns false.
    if (count == 0 || stride < kGlyphRecordBytes || first > size) {
        return true;
    }
    // The last record needs only its read bytes inside the data, not the whole stride.
    if ((size - first) < kGlyphRecordBytes || (count - 1) > (size - first - kGlyphRecordBytes) / stride) {
        return true;
    }
    glyphs_.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* record = data + first + i * stride;
        BitmapGlyph glyph;
        glyph.code = ReadU16(record);
        glyph.u = ReadU16(record + 2);
        glyph.v = ReadU16(record + 4);
        glyph.advance = ReadU16(record + 6);
        glyph.page = ReadU16(record + 8);
        // Glyphs whose page has no full 16-byte Guid inside the data are dropped. With the page
        // list at 60, page 2 ends at 108, which is past a 100-byte font.
        const std::uint64_t pageEnd = pageListStart_ + (static_cast<std::uint64_t>(glyph.page) + 1) * 16;
        if (pageEnd > size) {
            continue;
        }
        glyphs_.push_back(glyph);
    }
    return true;
}

const BitmapGlyph* BitmapFontData::Find(char16_t unit) const {
    // Only the low byte is looked up, so units 0x41 and 0x141 find the same glyph. The binary
    // search finds glyphs only if the records are stored in ascending code order.
    const std::uint16_t key = static_cast<std::uint16_t>(unit & 0xFF);
    std::size_t low = 0;
    std::size_t high = glyphs_.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (glyphs_[mid].code == key) {
            return &glyphs_[mid];
        }
        if (glyphs_[mid].code < key) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return nullptr;
}

core::Guid BitmapFontData::PageGuid(std::uint16_t page) const {
    core::Guid guid;
    const std::size_t at = pageListStart_ + static_cast<std::size_t>(page) * 16;
    // A page outside the data gives a default-constructed Guid.
    if (data_ != nullptr && at + 16 <= size_) {
        for (int i = 0; i < 4; ++i) {
            guid.w[i] = ReadU32(data_ + at + 4 * i);
        }
    }
    return guid;
}

} // namespace renderengine::render
