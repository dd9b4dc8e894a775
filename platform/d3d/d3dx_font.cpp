// ID3DXFont over FreeType: the face is found by family name (registered fonts first, then the
// system's through fontconfig), glyphs are rasterised into 256 × 256 coverage pages on first use,
// and each page is mirrored in a managed texture (white texels, coverage in alpha) that a sprite
// draws with the text colour.

#include "platform/d3d/d3dx9_2d.h"
#include "platform/d3d/d3dx_device_child.h"

#include "platform/d3d/font_registry.h"
#include "platform/d3d/glyph_atlas.h"
#include "platform/sys/codepage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::fonts::GlyphAtlas;
using platform::fonts::GlyphInfo;

constexpr char kDefaultFamily[] = "Arial";

// Turns UTF-16 units into code points. A count below zero means up to the terminator. A high
// surrogate followed by a low one becomes one code point: 0xD83D, 0xDE00 gives 0x1F600. A
// surrogate without its partner is kept as it stands.
std::u32string DecodeUtf16(const WCHAR* text, INT count) {
    std::u32string out;
    if (text == nullptr) {
        return out;
    }
    std::size_t n = 0;
    if (count < 0) {
        while (text[n] != 0) {
            ++n;
        }
    } else {
        n = static_cast<std::size_t>(count);
    }
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            out.push_back(0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            out.push_back(unit);
        }
    }
    return out;
}

// Reads narrow text as UTF-8, whatever CharSet the font was made with. A negative count means up
// to the terminator. A failed conversion returns 0 units, which gives an empty string.
std::u16string WideFromNarrow(const char* text, INT count) {
    if (text == nullptr) {
        return {};
    }
    const int length = count < 0 ? static_cast<int>(std::strlen(text)) : count;
    if (length == 0) {
        return {};
    }
    // UTF-8 never yields more UTF-16 units than it has bytes, so twice the length plus one leaves
    // spare room.
    std::u16string out(static_cast<std::size_t>(length) * 2 + 1, u'\0');
    const int written =
        MultiByteToWideChar(CP_UTF8, 0, text, length, out.data(), static_cast<int>(out.size()));
    // The conversion is given an explicit length, so it writes no terminator. The string is cut to
    // the units actually written.
    out.resize(static_cast<std::size_t>(std::max(written, 0)));
    return out;
}

// Widths and places are worked out in 64 bits: a rectangle may lie anywhere in the 32-bit plane,
// and a long text in a large font is wider than 32 bits hold.
struct TextLine {
    // Half-open range of code-point indexes [begin, end) into the decoded text. The width is the
    // sum of the advances in that range.
    std::size_t begin = 0;
    std::size_t end = 0;
    std::int64_t width = 0;
};

// Narrows a 64-bit place or size to LONG, clamping it at LONG's least and greatest values rather
// than wrapping.
LONG Saturate(std::int64_t value) {
    return static_cast<LONG>(
        std::clamp<std::int64_t>(value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// Keeps the caller's description, the glyph atlas, one texture per atlas page and a private
// sprite. Preloading and drawing both rasterise glyphs into the atlas first, then call SyncPages
// to copy changed pages into textures.
class Font final : public platform::d3d::D3DXDeviceChild<ID3DXFont> {
public:
    Font(IDirect3DDevice9* device, const D3DXFONT_DESCW& desc, std::unique_ptr<GlyphAtlas> atlas,
         ID3DXSprite* sprite)
        : D3DXDeviceChild(device), desc_(desc), atlas_(std::move(atlas)), sprite_(sprite) {}

    HRESULT GetDescA(D3DXFONT_DESCA* desc) override;
    HRESULT GetDescW(D3DXFONT_DESCW* desc) override {
        if (desc == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        *desc = desc_;
        return D3D_OK;
    }
    // The cap at 0x10FFFF also ends the loop when last is the largest UINT. Without it, code <=
    // last could never turn false.
    HRESULT PreloadCharacters(UINT first, UINT last) override {
        for (UINT code = first; code <= last && code <= 0x10FFFF; ++code) {
            atlas_->Glyph(code);
        }
        SyncPages();
        return D3D_OK;
    }
    HRESULT PreloadTextA(const char* text, INT count) override {
        const std::u16string wide = WideFromNarrow(text, count);
        return PreloadTextW(wide.c_str(), static_cast<INT>(wide.size()));
    }
    HRESULT PreloadTextW(const WCHAR* text, INT count) override {
        if (text == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        for (char32_t code : DecodeUtf16(text, count)) {
            atlas_->Glyph(code);
        }
        SyncPages();
        return D3D_OK;
    }
    INT DrawTextA(ID3DXSprite* sprite, const char* text, INT count, RECT* rect, DWORD format,
                  D3DCOLOR colour) override {
        const std::u16string wide = WideFromNarrow(text, count);
        return DrawTextW(sprite, wide.c_str(), static_cast<INT>(wide.size()), rect, format, colour);
    }
    INT DrawTextW(ID3DXSprite* sprite, const WCHAR* text, INT count, RECT* rect, DWORD format,
                  D3DCOLOR colour) override;
    // The only device resource that must be dropped on a lost device is the private sprite's. The
    // page textures are managed, so they are not dropped here.
    HRESULT OnLostDevice() override { return sprite_->OnLostDevice(); }
    HRESULT OnResetDevice() override { return sprite_->OnResetDevice(); }

private:
    // Each page texture and the private sprite were made or handed in with one reference that this
    // font owns. A page whose texture could not be made holds nullptr.
    ~Font() override {
        for (IDirect3DTexture9* texture : pages_) {
            if (texture != nullptr) {
                texture->Release();
            }
        }
        sprite_->Release();
    }
    // Line breaks take no width. With DT_EXPANDTABS a tab is eight spaces wide: a space advance of
    // 5 gives 40. Without DT_EXPANDTABS a tab uses its own glyph's advance.
    std::int64_t Advance(char32_t code, DWORD format) {
        if (code == U'\r' || code == U'\n') {
            return 0;
        }
        if (code == U'\t' && (format & DT_EXPANDTABS) != 0) {
            return std::int64_t{atlas_->Glyph(U' ').advance} * 8;
        }
        return atlas_->Glyph(code).advance;
    }
    std::vector<TextLine> Layout(const std::u32string& text, DWORD format, std::int64_t maxWidth);
    void SyncPages();

    // Kept as the creator passed it, with its face name already terminated, and returned as is by
    // GetDescW.
    D3DXFONT_DESCW desc_;
    std::unique_ptr<GlyphAtlas> atlas_;
    ID3DXSprite* sprite_; // draws text when the caller gives no sprite
    // Indexed like the atlas pages.
    std::vector<IDirect3DTexture9*> pages_;
    // The atlas version each texture was last filled from. A page is copied again only when this
    // differs from the atlas's current version.
    std::vector<std::uint32_t> pageVersions_;
};

HRESULT Font::GetDescA(D3DXFONT_DESCA* desc) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    desc->Height = desc_.Height;
    desc->Width = desc_.Width;
    desc->Weight = desc_.Weight;
    desc->MipLevels = desc_.MipLevels;
    desc->Italic = desc_.Italic;
    desc->CharSet = desc_.CharSet;
    desc->OutputPrecision = desc_.OutputPrecision;
    desc->Quality = desc_.Quality;
    desc->PitchAndFamily = desc_.PitchAndFamily;
    // Zeroing the name first leaves the narrow name terminated however much the conversion writes.
    // At most 31 bytes are written.
    std::memset(desc->FaceName, 0, sizeof(desc->FaceName));
    WideCharToMultiByte(CP_UTF8, 0, desc_.FaceName, -1, desc->FaceName, LF_FACESIZE - 1, nullptr, nullptr);
    desc->FaceName[LF_FACESIZE - 1] = 0;
    return D3D_OK;
}

void Font::SyncPages() {
    const int pageCount = atlas_->PageCount();
    // Every page the atlas has gained gets a texture slot. A failed texture leaves nullptr so slot
    // numbers still match page numbers, and glyphs on that page are then skipped when drawing.
    while (static_cast<int>(pages_.size()) < pageCount) {
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(device_->CreateTexture(GlyphAtlas::kPageSize, GlyphAtlas::kPageSize, 1, 0, D3DFMT_A8R8G8B8,
                                          D3DPOOL_MANAGED, &texture, nullptr))) {
            texture = nullptr;
        }
        pages_.push_back(texture);
        pageVersions_.push_back(0);
    }
    for (int page = 0; page < pageCount; ++page) {
        IDirect3DTexture9* texture = pages_[page];
        if (texture == nullptr || pageVersions_[page] == atlas_->PageVersion(page)) {
            continue;
        }
        D3DLOCKED_RECT locked{};
        if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
            continue;
        }
        const std::uint8_t* coverage = atlas_->PagePixels(page);
        for (int y = 0; y < GlyphAtlas::kPageSize; ++y) {
            // Rows are stepped by the locked pitch, since a texture row may be longer than 256
            // texels.
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) +
                                                         static_cast<std::ptrdiff_t>(y) * locked.Pitch);
            for (int x = 0; x < GlyphAtlas::kPageSize; ++x) {
                // Coverage goes into the alpha byte and the colour stays white, so the sprite's
                // modulating colour gives the text colour. Coverage 0x80 becomes 0x80FFFFFF.
                row[x] =
                    (static_cast<std::uint32_t>(coverage[y * GlyphAtlas::kPageSize + x]) << 24) | 0x00FFFFFFu;
            }
        }
        texture->UnlockRect(0);
        pageVersions_[page] = atlas_->PageVersion(page);
    }
}

// Splits decoded text into lines. CR, LF and CR LF each end a line, except with DT_SINGLELINE,
// where they are dropped. The last line is always pushed, so the result is never empty. Text
// ending in a line break gets an empty final line.
std::vector<TextLine> Font::Layout(const std::u32string& text, DWORD format, std::int64_t maxWidth) {
    std::vector<TextLine> lines;
    const bool singleLine = (format & DT_SINGLELINE) != 0;
    const bool wordBreak = !singleLine && (format & DT_WORDBREAK) != 0;
    TextLine line;
    std::size_t lastSpace = std::string::npos; // index of the last space in the current line
    std::int64_t widthAtSpace = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t code = text[i];
        if (code == U'\r' || code == U'\n') {
            if (singleLine) {
                continue;
            }
            line.end = i;
            lines.push_back(line);
            // CR LF counts as one break, not two.
            if (code == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') {
                ++i;
            }
            line = TextLine{i + 1, i + 1, 0};
            lastSpace = std::string::npos;
            continue;
        }
        const std::int64_t advance = Advance(code, format);
        // A break is only tried for a non-space code that would overflow, and only if the line
        // already holds something. A space that overflows can still become the break point. A word
        // with no earlier space on its line is left to run past the rectangle.
        if (wordBreak && line.width + advance > maxWidth && i > line.begin && code != U' ') {
            if (lastSpace != std::string::npos) {
                // Break after the last space; the space itself is not drawn.
                TextLine done{line.begin, lastSpace, widthAtSpace};
                lines.push_back(done);
                line.begin = lastSpace + 1;
                // Keeps only the width after the space. Example with maxWidth 50 and every advance
                // 10, text "abc de": at 'e' the width is 50, so the line "abc" of width 30 is
                // pushed, and 50 − (30 + 10) leaves 10 for "d" before 'e' is added.
                line.width -= widthAtSpace + Advance(U' ', format);
                lastSpace = std::string::npos;
            }
        }
        if (code == U' ') {
            lastSpace = i;
            widthAtSpace = line.width;
        }
        line.width += advance;
        line.end = i + 1;
    }
    line.end = text.size();
    lines.push_back(line);
    return lines;
}

// Converts the text to code points, lays it out in the rectangle's width, then either measures it
// or draws glyph quads. The text is drawn through the caller's begun sprite or through the private
// one, which it begins and ends itself.
INT Font::DrawTextW(ID3DXSprite* sprite, const WCHAR* text, INT count, RECT* rect, DWORD format,
                    D3DCOLOR colour) {
    if (text == nullptr || rect == nullptr) {
        return 0;
    }
    const std::u32string codes = DecodeUtf16(text, count);
    // Empty text, including a failed conversion in DrawTextA, collapses the rectangle when
    // measuring and draws nothing.
    if (codes.empty()) {
        if ((format & DT_CALCRECT) != 0) {
            rect->right = rect->left;
            rect->bottom = rect->top;
        }
        return 0;
    }
    const std::int64_t rectLeft = rect->left;
    const std::int64_t rectTop = rect->top;
    const std::int64_t rectRight = rect->right;
    const std::int64_t rectBottom = rect->bottom;
    const std::int64_t rectWidth = rectRight - rectLeft;
    const std::int64_t rectHeight = rectBottom - rectTop;
    const std::vector<TextLine> lines = Layout(codes, format, rectWidth);
    const std::int64_t lineHeight = atlas_->LineHeight();
    // The text is as tall as its lines times the atlas line height: 3 lines of 16 pixels give 48.
    // It is as wide as its widest line.
    const std::int64_t textHeight = lineHeight * static_cast<std::int64_t>(lines.size());
    std::int64_t textWidth = 0;
    for (const TextLine& line : lines) {
        textWidth = std::max(textWidth, line.width);
    }
    if ((format & DT_CALCRECT) != 0) {
        // Measuring moves only the right and bottom edges; left and top stay where the caller put
        // them.
        rect->right = Saturate(rectLeft + textWidth);
        rect->bottom = Saturate(rectTop + textHeight);
        return Saturate(textHeight);
    }
    // Layout has rasterised every glyph it measured, so pages must reach their textures before any
    // glyph quad refers to them.
    SyncPages();

    std::int64_t top = rectTop;
    if ((format & DT_BOTTOM) != 0) {
        // The top may lie above the rectangle when the text is taller than it. Clipping then cuts
        // the overflow.
        top = rectBottom - textHeight;
    } else if ((format & DT_VCENTER) != 0) {
        top = rectTop + (rectHeight - textHeight) / 2;
    }
    const bool clip = (format & DT_NOCLIP) == 0;
    ID3DXSprite* drawer = sprite != nullptr ? sprite : sprite_;
    // Only the private sprite is begun here. A caller's sprite must already be begun and is left
    // open so the glyphs join its batch.
    if (sprite == nullptr && FAILED(sprite_->Begin(D3DXSPRITE_ALPHABLEND))) {
        return 0;
    }
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const TextLine& line = lines[l];
        std::int64_t pen = rectLeft;
        // DT_RIGHT wins over DT_CENTER when both are set. Each line is aligned on its own width.
        if ((format & DT_RIGHT) != 0) {
            pen = rectRight - line.width;
        } else if ((format & DT_CENTER) != 0) {
            pen = rectLeft + (rectWidth - line.width) / 2;
        }
        // Glyph tops are measured from the baseline, which is the line's top plus the face's
        // ascent.
        const std::int64_t baseline = top + static_cast<std::int64_t>(l) * lineHeight + atlas_->Ascent();
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const char32_t code = codes[i];
            if (code == U'\r' || code == U'\n') {
                continue;
            }
            const GlyphInfo glyph = atlas_->Glyph(code);
            const std::int64_t advance = Advance(code, format);
            // Glyphs without a page, tabs and glyphs whose page has no texture draw nothing, but
            // they still move the pen by their advance.
            if (glyph.page >= 0 && code != U'\t' && static_cast<std::size_t>(glyph.page) < pages_.size() &&
                pages_[glyph.page] != nullptr) {
                std::int64_t left = pen + glyph.bearingX;
                std::int64_t glyphTop = baseline - glyph.bearingY;
                std::int64_t right = left + glyph.width;
                std::int64_t bottom = glyphTop + glyph.height;
                std::int64_t sourceLeft = glyph.x;
                std::int64_t sourceTop = glyph.y;
                std::int64_t sourceRight = std::int64_t{glyph.x} + glyph.width;
                std::int64_t sourceBottom = std::int64_t{glyph.y} + glyph.height;
                if (clip) {
                    // Each cut trims the screen quad and the page rectangle by the same amount. A
                    // glyph at left 95 and 10 wide in a rectangle ending at 100 loses 5 on the
                    // right, both on screen and in its source.
                    const std::int64_t cutLeft = std::max<std::int64_t>(0, rectLeft - left);
                    const std::int64_t cutTop = std::max<std::int64_t>(0, rectTop - glyphTop);
                    const std::int64_t cutRight = std::max<std::int64_t>(0, right - rectRight);
                    const std::int64_t cutBottom = std::max<std::int64_t>(0, bottom - rectBottom);
                    left += cutLeft;
                    glyphTop += cutTop;
                    right -= cutRight;
                    bottom -= cutBottom;
                    sourceLeft += cutLeft;
                    sourceTop += cutTop;
                    sourceRight -= cutRight;
                    sourceBottom -= cutBottom;
                }
                // A glyph wholly outside the rectangle ends with right <= left or bottom <= top
                // and is skipped.
                if (right > left && bottom > glyphTop) {
                    // What is left of a clipped glyph lies on its page, so its source fits in 32 bits.
                    const RECT source{static_cast<LONG>(sourceLeft), static_cast<LONG>(sourceTop),
                                      static_cast<LONG>(sourceRight), static_cast<LONG>(sourceBottom)};
                    // The sprite puts each texel centre on a pixel centre: glyphs are copied, not
                    // resampled.
                    const D3DXVECTOR3 position(static_cast<float>(left), static_cast<float>(glyphTop), 0.0f);
                    drawer->Draw(pages_[glyph.page], &source, nullptr, &position, colour);
                }
            }
            pen += advance;
        }
    }
    if (sprite == nullptr) {
        sprite_->End();
    }
    if ((format & (DT_VCENTER | DT_BOTTOM)) != 0) {
        // With vertical placement, the result runs from the rectangle's top to the text's bottom.
        // A 100-pixel rectangle with 48 pixels of centred text starts the text 26 down and returns
        // 74.
        return Saturate(top - rectTop + textHeight);
    }
    return Saturate(textHeight);
}

// Finds the face and builds the atlas before making the private sprite. If any step fails, nothing
// is created: the atlas is freed by its unique_ptr and *font stays null.
HRESULT CreateFont(IDirect3DDevice9* device, const D3DXFONT_DESCW& desc, ID3DXFont** font) {
    if (font == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *font = nullptr;
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Each UTF-16 unit becomes at most three UTF-8 bytes, so three bytes per name character plus a
    // terminator hold any converted face name.
    char face[LF_FACESIZE * 3 + 1] = {};
    WideCharToMultiByte(CP_UTF8, 0, desc.FaceName, -1, face, static_cast<int>(sizeof(face)) - 1, nullptr,
                        nullptr);
    std::string family = face[0] != 0 ? face : kDefaultFamily;
    platform::fonts::FaceSource source;
    // A weight of 0 (FW_DONTCARE) is looked up as 400 (FW_NORMAL).
    const int weight = desc.Weight == 0 ? 400 : static_cast<int>(desc.Weight);
    if (!platform::fonts::FindFace(family, weight, desc.Italic != FALSE, &source)) {
        return D3DERR_NOTAVAILABLE;
    }
    std::unique_ptr<GlyphAtlas> atlas = GlyphAtlas::Create(source, desc.Height, static_cast<int>(desc.Width));
    if (!atlas) {
        return D3DERR_NOTAVAILABLE;
    }
    ID3DXSprite* sprite = nullptr;
    const HRESULT made = D3DXCreateSprite(device, &sprite);
    if (FAILED(made)) {
        return made;
    }
    *font = new Font(device, desc, std::move(atlas), sprite);
    return D3D_OK;
}

} // namespace

HRESULT D3DXCreateFontIndirectW(IDirect3DDevice9* device, const D3DXFONT_DESCW* desc, ID3DXFont** font) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The copy is terminated so that a name filling all 32 characters is never read past its end.
    D3DXFONT_DESCW copy = *desc;
    copy.FaceName[LF_FACESIZE - 1] = 0;
    return CreateFont(device, copy, font);
}

HRESULT D3DXCreateFontIndirectA(IDirect3DDevice9* device, const D3DXFONT_DESCA* desc, ID3DXFont** font) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    D3DXFONT_DESCW wide{};
    wide.Height = desc->Height;
    wide.Width = desc->Width;
    wide.Weight = desc->Weight;
    wide.MipLevels = desc->MipLevels;
    wide.Italic = desc->Italic;
    wide.CharSet = desc->CharSet;
    wide.OutputPrecision = desc->OutputPrecision;
    wide.Quality = desc->Quality;
    wide.PitchAndFamily = desc->PitchAndFamily;
    // Only the first 31 bytes are converted. The last wide character stays zero from the
    // initialiser of wide.
    const int length = static_cast<int>(strnlen(desc->FaceName, LF_FACESIZE - 1));
    MultiByteToWideChar(CP_UTF8, 0, desc->FaceName, length, wide.FaceName, LF_FACESIZE - 1);
    return CreateFont(device, wide, font);
}

HRESULT D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels,
                        BOOL italic, DWORD charSet, DWORD outputPrecision, DWORD quality,
                        DWORD pitchAndFamily, const char* faceName, ID3DXFont** font) {
    D3DXFONT_DESCA desc{};
    desc.Height = height;
    desc.Width = width;
    desc.Weight = weight;
    desc.MipLevels = mipLevels;
    desc.Italic = italic;
    desc.CharSet = static_cast<BYTE>(charSet);
    desc.OutputPrecision = static_cast<BYTE>(outputPrecision);
    desc.Quality = static_cast<BYTE>(quality);
    desc.PitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // A null name leaves the face empty, so CreateFont falls back to the default family. strncpy
    // copies at most 31 bytes, which keeps the final zero of desc.
    if (faceName != nullptr) {
        std::strncpy(desc.FaceName, faceName, LF_FACESIZE - 1);
    }
    return D3DXCreateFontIndirectA(device, &desc, font);
}
