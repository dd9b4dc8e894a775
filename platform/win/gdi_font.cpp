/*
 * Finds a font file through fontconfig by family, weight and slant, opens it with a single shared
 * FreeType library and sizes it so the requested height becomes pixels, then reports glyph
 * advances and hands out grey coverage bitmaps. Open is the only way to get a GdiFont; it fills
 * ascent_ and descent_ once, and Advance and Rasterise then load glyphs into the face's one glyph
 * slot. The FT_Face belongs to the private Face record and is released with FT_Done_Face when the
 * font is destroyed.
 */
#include "platform/win/gdi_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>

namespace platform {

namespace {

// One FreeType instance for the GDI fonts, kept for the life of the process.
FT_Library Library() {
    // The lambda runs once, on the first call; if FreeType fails to start, the library stays null
    // for the rest of the process and every Open returns null.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

struct FaceFile {
    std::string path;
    int index = 0;
};

// A weight of 0 or below asks for 400 on the OpenType scale, which FcWeightFromOpenType converts
// to fontconfig's scale; the face index stays 0 when the match carries none.
bool FindFaceFile(const std::string& family, int weight, bool italic, FaceFile* out) {
    if (FcInit() == FcFalse) {
        return false;
    }
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return false;
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight > 0 ? weight : 400));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Configuration and default substitution must run before FcFontMatch, or the match ignores the
    // user's aliases and unset defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    // The pattern is destroyed before the result is checked, so neither path leaks it.
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return false;
    }
    bool found = false;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
        out->path = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) {
            out->index = index;
        }
        found = true;
    }
    FcPatternDestroy(match);
    return found;
}

} // namespace

// Kept out of the header so FreeType types never reach the header's includers.
struct GdiFont::Face {
    FT_Face face = nullptr;
    ~Face() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
    }
};

GdiFont::GdiFont() : face_(std::make_unique<Face>()) {}

GdiFont::~GdiFont() = default;

std::unique_ptr<GdiFont> GdiFont::Open(const std::string& family, int height, int weight, bool italic) {
    FT_Library library = Library();
    FaceFile file;
    if (library == nullptr || !FindFaceFile(family, weight, italic, &file)) {
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<GdiFont> font(new GdiFont());
    if (FT_New_Face(library, file.path.c_str(), file.index, &font->face_->face) != 0 ||
        font->face_->face == nullptr || !FT_IS_SCALABLE(font->face_->face)) {
        // Returning null destroys the font, and Face's destructor frees any face FT_New_Face did
        // open, for example a non-scalable one.
        return nullptr;
    }
    FT_Face face = font->face_->face;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // The cell is the face's Windows ascent plus descent when it has them.
    const double unitsPerEm = face->units_per_EM != 0 ? face->units_per_EM : 2048;
    double cellAscent = face->ascender;
    double cellDescent = -static_cast<double>(face->descender);
    // Windows ascent and descent are used only when the OS/2 table exists, its version is not
    // 0xFFFF and the two do not sum to 0.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        cellAscent = os2->usWinAscent;
        cellDescent = os2->usWinDescent;
    }
    // A face with no usable metrics is split 0.8 em above and 0.2 em below the baseline.
    if (cellAscent + cellDescent <= 0) {
        cellAscent = unitsPerEm * 0.8;
        cellDescent = unitsPerEm * 0.2;
    }
    double emPixels = 16.0;
    if (height > 0) {
        // With 2048 units per em, Windows ascent 1854 and descent 434, height 20 gives 20 × 2048 /
        // 2288 ≈ 17.90 em pixels.
        emPixels = height * unitsPerEm / (cellAscent + cellDescent);
    } else if (height < 0) {
        emPixels = -static_cast<double>(height);
    }
    // The size is in 26.6 fixed point at 72 dpi, so points equal pixels; 17.90 becomes 1146/64.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(emPixels * 64.0)), 72, 72) != 0) {
        return nullptr;
    }
    // Ascent and descent round on their own: the example gives 16 and 4, but LineHeight can differ
    // from the requested height by one.
    font->ascent_ = static_cast<int>(std::lround(cellAscent * emPixels / unitsPerEm));
    font->descent_ = static_cast<int>(std::lround(cellDescent * emPixels / unitsPerEm));
    return font;
}

// advance.x is in 26.6 fixed point; adding 32 before the shift rounds to the nearest pixel, so 608
// (9.5 px) gives 10 and 600 gives 9.
int GdiFont::Advance(char16_t unit) {
    FT_Face face = face_->face;
    if (FT_Load_Char(face, unit, FT_LOAD_DEFAULT) != 0) {
        return 0;
    }
    return static_cast<int>((face->glyph->advance.x + 32) >> 6);
}

// The coverage points into the glyph slot's buffer, so it holds only during use; the next load
// into the face overwrites it. Empty glyphs such as a space, non-grey bitmaps and bottom-up
// bitmaps (pitch of 0 or below) give false without calling use.
bool GdiFont::Rasterise(char16_t unit, const std::function<void(const Coverage&)>& use) {
    FT_Face face = face_->face;
    if (FT_Load_Char(face, unit, FT_LOAD_RENDER) != 0) {
        return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY ||
        bitmap.pitch <= 0) {
        return false;
    }
    Coverage coverage;
    coverage.left = slot->bitmap_left;
    // bitmap_top counts upward from the baseline while Coverage rows grow downward, hence the
    // negation.
    coverage.top = -slot->bitmap_top;
    coverage.width = static_cast<int>(bitmap.width);
    coverage.height = static_cast<int>(bitmap.rows);
    coverage.bytes = bitmap.buffer;
    coverage.pitch = bitmap.pitch;
    use(coverage);
    return true;
}

} // namespace platform
