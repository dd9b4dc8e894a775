/*
 * Opens a scalable FreeType face, sizes it from a cell height or an em height, and rasterises
 * glyphs on demand into 256-pixel pages of 8-bit coverage. Create computes the FreeType size
 * request together with the ascent, descent and average width in pixels. Glyph loads, styles and
 * renders each code point only once and caches its GlyphInfo in a map. Place packs the bitmaps
 * onto shelves, and every copy into a page raises that page's version.
 */
#include "platform/d3d/glyph_atlas.h"

#include "platform/d3d/freetype_library.h"

#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>

namespace platform::fonts {

namespace {

// The largest em asked of FreeType, in pixels, either way. A glyph above a page's size is never
// drawn, so nothing larger is of use, and every metric of such a size stays well inside an int.
constexpr double kLargestEm = 4096.0;

} // namespace

// Owns the FT_Face and, for a face read from memory, the bytes FreeType reads from for the face's
// whole life.
struct GlyphAtlas::FaceHolder {
    FT_Face face = nullptr;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes; // keeps a memory face's image alive
    ~FaceHolder() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
    }
};

// Defined here, where FaceHolder is a complete type, so that the unique_ptr can destroy it.
GlyphAtlas::~GlyphAtlas() = default;

std::unique_ptr<GlyphAtlas> GlyphAtlas::Create(const FaceSource& source, int height, int width) {
    FT_Library library = FreeTypeLibrary();
    if (library == nullptr || !source.IsValid()) {
        return nullptr;
    }
    std::unique_ptr<GlyphAtlas> atlas(new GlyphAtlas);
    atlas->face_ = std::make_unique<FaceHolder>();
    FaceHolder& holder = *atlas->face_;
    FT_Error error = 0;
    if (source.bytes) {
        holder.bytes = source.bytes;
        error = FT_New_Memory_Face(library, holder.bytes->data(), static_cast<FT_Long>(holder.bytes->size()),
                                   source.faceIndex, &holder.face);
    } else {
        error = FT_New_Face(library, source.path.c_str(), source.faceIndex, &holder.face);
    }
    // A face without outlines cannot be scaled to the sizes computed below, so it is refused.
    if (error != 0 || holder.face == nullptr || !FT_IS_SCALABLE(holder.face)) {
        return nullptr;
    }
    FT_Face face = holder.face;
    // Makes FT_Get_Char_Index take Unicode code points. If this fails, the face keeps its default
    // charmap.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    // The cell of a face is its Windows ascent plus descent when it has them.
    const double unitsPerEm = face->units_per_EM != 0 ? face->units_per_EM : 2048;
    double cellAscent = face->ascender;
    double cellDescent = -static_cast<double>(face->descender);
    double averageUnits = unitsPerEm * 0.5;
    // FreeType marks a missing OS/2 table with version 0xFFFF.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 != nullptr && os2->version != 0xFFFF) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            cellAscent = os2->usWinAscent;
            cellDescent = os2->usWinDescent;
        }
        if (os2->xAvgCharWidth > 0) {
            averageUnits = os2->xAvgCharWidth;
        }
    }
    if (cellAscent + cellDescent <= 0) {
        cellAscent = unitsPerEm * 0.8;
        cellDescent = unitsPerEm * 0.2;
    }
    // Example: height 20 with 2048 units per em and a Windows ascent and descent of 1854 and 434
    // gives emPixels = 20 × 2048 / 2288 ≈ 17.90.
    double emPixels = 16.0;
    if (height > 0) {
        emPixels = height * unitsPerEm / (cellAscent + cellDescent);
    } else if (height < 0) {
        emPixels = -static_cast<double>(height);
    }
    double emWidthPixels = emPixels;
    if (width > 0) {
        // Example: width 8 with xAvgCharWidth 1000 and 2048 units per em gives an em width of
        // 16.384 pixels.
        emWidthPixels = width * unitsPerEm / averageUnits;
    }
    emPixels = std::min(emPixels, kLargestEm);
    emWidthPixels = std::min(emWidthPixels, kLargestEm);
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
    // FreeType sizes are in 26.6 fixed point, so 17.90 pixels becomes lround(1145.7), which is
    // 1146.
    request.width = static_cast<FT_Long>(std::lround(emWidthPixels * 64.0));
    request.height = static_cast<FT_Long>(std::lround(emPixels * 64.0));
    if (FT_Request_Size(face, &request) != 0) {
        return nullptr;
    }
    // In the example, the ascent is lround(16.21), which is 16, and the descent is lround(3.79),
    // which is 4, so the line height stays 20.
    atlas->ascent_ = static_cast<int>(std::lround(cellAscent * emPixels / unitsPerEm));
    atlas->descent_ = static_cast<int>(std::lround(cellDescent * emPixels / unitsPerEm));
    atlas->averageWidth_ = static_cast<int>(std::lround(averageUnits * emWidthPixels / unitsPerEm));
    atlas->emboldenGlyphs_ = source.syntheticBold;
    atlas->slantGlyphs_ = source.syntheticItalic;
    return atlas;
}

// Shelf packing. Each glyph takes width+1 by height+1, with the one-pixel gap on its left and top.
// On a fresh page, a 10×12 glyph lands at (1,1), leaving shelfX 11 and shelfHeight 13.
bool GlyphAtlas::Place(int width, int height, int* page, int* x, int* y) {
    constexpr int kGap = 1; // keeps neighbours out of each other's filtering
    if (width + kGap > kPageSize || height + kGap > kPageSize) {
        return false;
    }
    if (pages_.empty()) {
        pages_.emplace_back().pixels.assign(kPageSize * kPageSize, 0);
    }
    Page* current = &pages_.back();
    // A glyph that does not fit on the rest of the shelf starts a new shelf below the tallest
    // glyph of the current one.
    if (current->shelfX + width + kGap > kPageSize) {
        current->shelfX = 0;
        current->shelfY += current->shelfHeight;
        current->shelfHeight = 0;
    }
    // Only the last page receives glyphs: once a glyph overflows it, a new zeroed page is started
    // and earlier pages are never filled again.
    if (current->shelfY + height + kGap > kPageSize) {
        pages_.emplace_back().pixels.assign(kPageSize * kPageSize, 0);
        current = &pages_.back();
    }
    *page = static_cast<int>(pages_.size()) - 1;
    *x = current->shelfX + kGap;
    *y = current->shelfY + kGap;
    current->shelfX += width + kGap;
    current->shelfHeight = std::max(current->shelfHeight, height + kGap);
    return true;
}

const GlyphInfo& GlyphAtlas::Glyph(char32_t code) {
    auto found = glyphs_.find(code);
    if (found != glyphs_.end()) {
        return found->second;
    }
    // The entry is made before loading. A glyph that fails to load or render stays cached with
    // page -1 and is not tried again. Map nodes do not move, so the returned reference stays
    // valid.
    GlyphInfo& info = glyphs_[code];
    FT_Face face = face_->face;
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0) {
        return info;
    }
    // Emboldening and slanting change the outline, so they must come before rendering and before
    // the advance is read.
    if (emboldenGlyphs_) {
        FT_GlyphSlot_Embolden(face->glyph);
    }
    if (slantGlyphs_) {
        FT_GlyphSlot_Oblique(face->glyph);
    }
    // Rounds the 26.6 advance to whole pixels: 600 becomes (600 + 32) >> 6, which is 9.
    info.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    // A glyph larger than a page cannot be placed: it keeps its advance and is not rasterised.
    if (face->glyph->metrics.width >= FT_Pos{kPageSize} * 64 ||
        face->glyph->metrics.height >= FT_Pos{kPageSize} * 64) {
        return info;
    }
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return info;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    info.bearingX = face->glyph->bitmap_left;
    info.bearingY = face->glyph->bitmap_top;
    const int w = static_cast<int>(bitmap.width);
    const int h = static_cast<int>(bitmap.rows);
    // A space has no bitmap and keeps page -1. Only 8-bit gray bitmaps can be copied into a page.
    if (w == 0 || h == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        return info;
    }
    int page = 0, x = 0, y = 0;
    if (!Place(w, h, &page, &x, &y)) {
        return info;
    }
    Page& target = pages_[page];
    for (int row = 0; row < h; ++row) {
        // Rows are stepped by pitch, which can be wider than the bitmap's width.
        const std::uint8_t* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::copy(src, src + w, target.pixels.begin() + static_cast<std::ptrdiff_t>(y + row) * kPageSize + x);
    }
    // Tells holders of an uploaded copy of this page that it must be uploaded again.
    ++target.version;
    info.page = page;
    info.x = x;
    info.y = y;
    info.width = w;
    info.height = h;
    return info;
}

} // namespace platform::fonts
