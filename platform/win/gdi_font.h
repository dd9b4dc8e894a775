#pragma once
// The scalable face behind a GDI font: found through fontconfig by family, weight and slant,
// opened with FreeType at a pixel size, and rasterised glyph by glyph as text is drawn.
// Only the GDI sources of platform/win include this header.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class GdiFont {
public:
    // height > 0: the cell height (ascent + descent) in pixels; height < 0: the em height; 0: 16
    // pixels. Null when no face can be found or opened.
    static std::unique_ptr<GdiFont> Open(const std::string& family, int height, int weight, bool italic);
    ~GdiFont();
    GdiFont(const GdiFont&) = delete;
    GdiFont& operator=(const GdiFont&) = delete;

    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    int LineHeight() const { return ascent_ + descent_; }
    // The pen advance of one UTF-16 unit in pixels (0 for a unit the face cannot load).
    int Advance(char16_t unit);

    // Coverage of one glyph: width × height bytes (0..255), rows from the top, placed with its
    // top-left at (left, top) relative to the pen on the baseline.
    struct Coverage {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        const std::uint8_t* bytes = nullptr;
        int pitch = 0;
    };
    // Rasterises the unit and hands its coverage over; false when it has no pixels.
    bool Rasterise(char16_t unit, const std::function<void(const Coverage&)>& use);

private:
    struct Face;

    GdiFont();

    std::unique_ptr<Face> face_;
    int ascent_ = 0;
    int descent_ = 0;
};

} // namespace platform
