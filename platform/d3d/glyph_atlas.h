#pragma once
// A scalable face rasterised at one size into pages of 8-bit coverage, glyph by glyph as text
// asks for them. The text drawing of the graphics layer uploads the pages as textures.

#include "platform/d3d/font_registry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace platform::fonts {

struct GlyphInfo {
    int page = -1;    // atlas page, -1 for a glyph without pixels (a space)
    int x = 0, y = 0; // top-left texel on the page
    int width = 0, height = 0;
    int bearingX = 0; // from the pen to the bitmap's left edge
    int bearingY = 0; // from the baseline up to the bitmap's top edge
    int advance = 0;  // pen movement in pixels
};

class GlyphAtlas {
public:
    static constexpr int kPageSize = 256;

    // height > 0: the cell height (ascent + descent) in pixels; height < 0: the em height;
    // 0: a default of 16 pixels. width 0 keeps the face's proportions, otherwise it is the
    // average character width. Bold and slant come from the source's synthesis flags. Null when
    // the face cannot be opened.
    static std::unique_ptr<GlyphAtlas> Create(const FaceSource& source, int height, int width);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    int LineHeight() const { return ascent_ + descent_; }
    int AverageWidth() const { return averageWidth_; }

    // The glyph of a code point, rasterised on first request. Code points the face lacks give
    // the face's missing-glyph box.
    const GlyphInfo& Glyph(char32_t code);

    int PageCount() const { return static_cast<int>(pages_.size()); }
    const std::uint8_t* PagePixels(int page) const { return pages_[page].pixels.data(); }
    // Raised each time a page gains glyphs, so a copy of it knows when to refresh.
    std::uint32_t PageVersion(int page) const { return pages_[page].version; }

private:
    struct Page {
        std::vector<std::uint8_t> pixels;
        std::uint32_t version = 0;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
    };
    struct FaceHolder;

    GlyphAtlas() = default;
    bool Place(int width, int height, int* page, int* x, int* y);

    std::unique_ptr<FaceHolder> face_;
    bool emboldenGlyphs_ = false;
    bool slantGlyphs_ = false;
    int ascent_ = 0, descent_ = 0, averageWidth_ = 0;
    std::map<char32_t, GlyphInfo> glyphs_;
    std::vector<Page> pages_;
};

} // namespace platform::fonts
