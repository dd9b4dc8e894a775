/*
 * Implements the GDI subset over plain 0x00RRGGBB pixel buffers. A registry records every live
 * object's kind and every live device context, and each public call checks its handles against it
 * before reading through them. A context draws either to a window's paint surface or to the bitmap
 * selected into it; TargetOf resolves either to a pixel pointer and size, and the fill, copy, edge
 * and text routines write through that. Bitmaps record the context holding them and fonts count
 * their selections, so DeleteObject can refuse objects still in use. BeginPaint sizes the surface
 * before drawing; EndPaint shows it through SDL and marks it readable by ReadPaintedPixels.
 */
#include "platform/win/gdi.h"

#include "platform/win/gdi_objects.h"
#include "platform/win/rect.h"
#include "platform/win/window_system.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>

namespace platform::gdi {

namespace {

// The registry of live handles: an object is live only while its address is a key in objects with
// the matching kind, and a context only while it is in contexts. DeleteObject and ReleaseContext
// erase before deleting.
struct Table {
    std::map<const void*, Kind> objects;
    std::set<const HDC__*> contexts;
};

// A function-local static is built on first use, so Stock's constructor can register its objects
// through Adopt whatever order statics are initialised in.
Table& Objects() {
    static Table table;
    return table;
}

} // namespace

// Registering an address again only overwrites its kind; the handle is returned unchanged for
// convenience.
HGDIOBJ Adopt(HBITMAP bitmap) {
    Objects().objects[bitmap] = Kind::Bitmap;
    return bitmap;
}

HGDIOBJ Adopt(HBRUSH brush) {
    Objects().objects[brush] = Kind::Brush;
    return brush;
}

HGDIOBJ Adopt(HFONT font) {
    Objects().objects[font] = Kind::Font;
    return font;
}

// A live object of another kind fails too: a brush handle passed where a font is expected gives
// false.
bool IsLive(HGDIOBJ object, Kind kind) {
    const auto found = Objects().objects.find(object);
    return object != nullptr && found != Objects().objects.end() && found->second == kind;
}

bool IsLiveDc(HDC dc) {
    return dc != nullptr && Objects().contexts.count(dc) != 0;
}

// A window context draws to the window's surface only while the window is live and the surface has
// pixels. Otherwise it draws to its selected bitmap. Anything else gives a Target with null
// pixels, which every drawing call checks first.
Target TargetOf(HDC dc) {
    if (!IsLiveDc(dc)) {
        return {};
    }
    if (dc->window != nullptr) {
        if (!WindowSystem::Get().IsLive(dc->window) || dc->window->surface.empty()) {
            return {};
        }
        return {dc->window->surface.data(), dc->window->surfaceWidth, dc->window->surfaceHeight};
    }
    if (dc->bitmap != nullptr && !dc->bitmap->pixels.empty()) {
        return {dc->bitmap->pixels.data(), dc->bitmap->width, dc->bitmap->height};
    }
    return {};
}

} // namespace platform::gdi

namespace {

using platform::gdi::Kind;
using platform::gdi::Target;
using platform::gdi::TargetOf;

// The objects every context starts with and the system-colour brushes; never deleted before exit.
struct Stock {
    // The stock font gets only its description; its face is opened on first use by FaceOf. Marking
    // both objects stock makes DeleteObject answer TRUE without freeing them, and makes
    // SelectObject skip selectedIn, so the 1 x 1 bitmap can sit in many contexts at once.
    Stock() {
        font.family = "Sans";
        font.height = 16;
        font.weight = FW_NORMAL;
        font.stock = true;
        platform::gdi::Adopt(&font);
        bitmap.width = 1;
        bitmap.height = 1;
        bitmap.pixels.assign(1, 0);
        bitmap.stock = true;
        platform::gdi::Adopt(&bitmap);
    }
    // One brush per colour, made on first request and then reused: GetStockObject(BLACK_BRUSH) and
    // GetSysColorBrush(COLOR_BTNTEXT) both ask for RGB(0, 0, 0) and get the same handle.
    HBRUSH Brush(COLORREF colour) {
        std::unique_ptr<HBRUSH__>& brush = brushes[colour];
        if (brush == nullptr) {
            brush = std::make_unique<HBRUSH__>(HBRUSH__{colour, true});
            platform::gdi::Adopt(brush.get());
        }
        return brush.get();
    }

    HFONT__ font;
    HBITMAP__ bitmap;
    std::map<COLORREF, std::unique_ptr<HBRUSH__>> brushes;
};

Stock& StockObjects() {
    static Stock stock;
    return stock;
}

// Returns null when allocation fails. Each new context holds the stock font with its selection
// count raised; the caller sets the window or bitmap.
HDC NewContext() {
    auto* dc = new (std::nothrow) HDC__;
    if (dc != nullptr) {
        platform::gdi::Objects().contexts.insert(dc);
        dc->font = &StockObjects().font;
        ++dc->font->selections;
    }
    return dc;
}

// Callers check the context is live first. Clearing selectedIn and lowering the font's count lets
// those objects be selected elsewhere or deleted afterwards.
void ReleaseContext(HDC dc) {
    if (dc->bitmap != nullptr && !dc->bitmap->stock) {
        dc->bitmap->selectedIn = nullptr;
    }
    if (dc->font != nullptr) {
        --dc->font->selections;
    }
    platform::gdi::Objects().contexts.erase(dc);
    delete dc;
}

// COLORREF keeps red in the low byte, while pixels keep it in bits 16 to 23: RGB(255, 0, 0) is
// 0x0000FF here and becomes 0x00FF0000.
std::uint32_t Pixel(COLORREF colour) {
    return (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
}

// The rectangle cut to the target.
RECT Clipped(const Target& target, const RECT& rect) {
    // A rectangle outside the target can come out with right below left or bottom below top; Fill
    // draws nothing for such a result.
    return RECT{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
                std::min<LONG>(rect.right, target.width), std::min<LONG>(rect.bottom, target.height)};
}

// Taking the larger of left and right keeps the range from running backwards: a cut with left 50
// and right 30 fills nothing.
void Fill(const Target& target, const RECT& rect, std::uint32_t pixel) {
    const RECT cut = Clipped(target, rect);
    for (LONG y = cut.top; y < cut.bottom; ++y) {
        std::uint32_t* row =
            target.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(target.width);
        std::fill(row + cut.left, row + std::max(cut.left, cut.right), pixel);
    }
}

// The sides are half-open like RECT, so a one-pixel line is a rectangle one unit thick.
void Line(const Target& target, LONG left, LONG top, LONG right, LONG bottom, COLORREF colour) {
    Fill(target, RECT{left, top, right, bottom}, Pixel(colour));
}

// Mixes blue, green and red separately by coverage out of 255, rounding to nearest; the top byte
// stays 0. Black under white at coverage 128 gives (255 × 128 + 127) / 255 = 128.
std::uint32_t Blend(std::uint32_t under, std::uint32_t over, unsigned coverage) {
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned a = (under >> shift) & 0xFF;
        const unsigned b = (over >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>((a * (255 - coverage) + b * coverage + 127) / 255) << shift;
    }
    return out;
}

// The face is opened once per font, on the first draw. The opened flag is set even when Open
// yields nothing, so a face that fails to open is not retried and DrawTextW keeps returning 0 for
// that font.
platform::GdiFont* FaceOf(HDC dc) {
    HFONT font = dc->font;
    if (font == nullptr) {
        return nullptr;
    }
    if (!font->opened) {
        font->opened = true;
        font->face = platform::GdiFont::Open(font->family, font->height, font->weight, font->italic);
    }
    return font->face.get();
}

} // namespace

// Negative client sizes count as 0. The surface is reallocated and cleared to black only when the
// client size changed; at the same size the previous pixels stay. An allocation failure leaves no
// surface and returns null.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    if (paint == nullptr || !platform::WindowSystem::Get().IsLive(window)) {
        return nullptr;
    }
    RECT client{0, 0, 0, 0};
    GetClientRect(window, &client);
    const int width = std::max<LONG>(client.right, 0);
    const int height = std::max<LONG>(client.bottom, 0);
    if (window->surfaceWidth != width || window->surfaceHeight != height) {
        try {
            window->surface.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        } catch (const std::bad_alloc&) {
            window->surface.clear();
            return nullptr;
        }
        window->surfaceWidth = width;
        window->surfaceHeight = height;
    }
    HDC dc = NewContext();
    if (dc == nullptr) {
        return nullptr;
    }
    dc->window = window;
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    paint->fErase = TRUE;
    paint->rcPaint = client;
    return dc;
}

// The context must be live and belong to this window. It is released before the window is checked,
// so a window destroyed during painting still frees its context.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (paint == nullptr || !platform::gdi::IsLiveDc(paint->hdc) || paint->hdc->window != window) {
        return FALSE;
    }
    ReleaseContext(paint->hdc);
    if (!platform::WindowSystem::Get().IsLive(window)) {
        return FALSE;
    }
    window->painted = true;
    ValidateRect(window, nullptr);
    // Shown through SDL's surface of the window; a window nothing can show keeps the picture.
    SDL_Surface* shown = window->sdl != nullptr ? SDL_GetWindowSurface(window->sdl) : nullptr;
    if (shown == nullptr || window->surface.empty()) {
        return TRUE;
    }
    // Wraps the surface's own pixels with a pitch of 4 bytes a pixel. RGB888 reads them as
    // 0x00RRGGBB, the layout every routine here writes.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        window->surface.data(), window->surfaceWidth, window->surfaceHeight, 32, window->surfaceWidth * 4,
        SDL_PIXELFORMAT_RGB888);
    if (source != nullptr) {
        SDL_BlitSurface(source, nullptr, shown, nullptr);
        SDL_FreeSurface(source);
        SDL_UpdateWindowSurface(window->sdl);
    }
    return TRUE;
}

// The argument is unused. Starting with the stock bitmap gives the new context a 1 x 1 target
// until a real bitmap is selected.
HDC CreateCompatibleDC(HDC) {
    HDC dc = NewContext();
    if (dc != nullptr) {
        dc->bitmap = &StockObjects().bitmap;
    }
    return dc;
}

// Window contexts are refused; they end only through EndPaint.
BOOL DeleteDC(HDC dc) {
    if (!platform::gdi::IsLiveDc(dc) || dc->window != nullptr) {
        return FALSE;
    }
    ReleaseContext(dc);
    return TRUE;
}

// The handle is tried as a bitmap, then a font, then a brush. Whatever kind it is, the previous
// object of that kind is returned and the others stay selected.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (!platform::gdi::IsLiveDc(dc)) {
        return nullptr;
    }
    if (platform::gdi::IsLive(object, Kind::Bitmap)) {
        auto* bitmap = static_cast<HBITMAP>(object);
        // Only memory contexts take bitmaps, and a bitmap sits in one context at a time.
        if (dc->window != nullptr ||
            (!bitmap->stock && bitmap->selectedIn != nullptr && bitmap->selectedIn != dc)) {
            return nullptr;
        }
        HBITMAP previous = dc->bitmap;
        if (previous != nullptr && !previous->stock) {
            previous->selectedIn = nullptr;
        }
        dc->bitmap = bitmap;
        if (!bitmap->stock) {
            bitmap->selectedIn = dc;
        }
        return previous;
    }
    if (platform::gdi::IsLive(object, Kind::Font)) {
        HFONT previous = dc->font;
        if (previous != nullptr) {
            --previous->selections;
        }
        dc->font = static_cast<HFONT>(object);
        ++dc->font->selections;
        return previous;
    }
    if (platform::gdi::IsLive(object, Kind::Brush)) {
        HBRUSH previous = dc->brush;
        dc->brush = static_cast<HBRUSH>(object);
        return previous;
    }
    return nullptr;
}

// Stock objects report success but stay. A bitmap in a context, or a font with selections left, is
// refused. Others leave the registry before they are freed, so their handle stops counting as
// live.
BOOL DeleteObject(HGDIOBJ object) {
    auto& objects = platform::gdi::Objects().objects;
    const auto found = objects.find(object);
    if (object == nullptr || found == objects.end()) {
        return FALSE;
    }
    switch (found->second) {
    case Kind::Bitmap: {
        auto* bitmap = static_cast<HBITMAP>(object);
        if (bitmap->stock) {
            return TRUE;
        }
        if (bitmap->selectedIn != nullptr) {
            return FALSE;
        }
        objects.erase(found);
        delete bitmap;
        return TRUE;
    }
    case Kind::Font: {
        auto* font = static_cast<HFONT>(object);
        if (font->stock) {
            return TRUE;
        }
        if (font->selections > 0) {
            return FALSE;
        }
        objects.erase(found);
        delete font;
        return TRUE;
    }
    case Kind::Brush: {
        auto* brush = static_cast<HBRUSH>(object);
        if (brush->stock) {
            return TRUE;
        }
        objects.erase(found);
        delete brush;
        return TRUE;
    }
    }
    return FALSE;
}

// Only bitmaps are described. bmWidthBytes is 4 bytes a pixel (100 pixels wide gives 400), and
// bmBits stays null from the zeroed description.
int GetObjectW(HGDIOBJ object, int size, void* out) {
    if (!platform::gdi::IsLive(object, Kind::Bitmap) || out == nullptr ||
        size < static_cast<int>(sizeof(BITMAP))) {
        return 0;
    }
    const auto* bitmap = static_cast<HBITMAP>(object);
    BITMAP description{};
    description.bmWidth = bitmap->width;
    description.bmHeight = bitmap->height;
    description.bmWidthBytes = bitmap->width * 4;
    description.bmPlanes = 1;
    description.bmBitsPixel = 32;
    *static_cast<BITMAP*>(out) = description;
    return static_cast<int>(sizeof(BITMAP));
}

HGDIOBJ GetStockObject(int object) {
    switch (object) {
    case BLACK_BRUSH:
        return StockObjects().Brush(RGB(0, 0, 0));
    case SYSTEM_FONT:
        return &StockObjects().font;
    default:
        return nullptr;
    }
}

// The side limit caps a bitmap at 16384 × 16384 = 268,435,456 pixels. When bits is given it must
// hold width × height 32-bit pixels; the top byte of each is cleared.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
    constexpr int kLargestSide = 16384;
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide || planes != 1 ||
        bitCount != 32) {
        return nullptr;
    }
    auto* bitmap = new (std::nothrow) HBITMAP__;
    if (bitmap == nullptr) {
        return nullptr;
    }
    try {
        const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        if (bits != nullptr) {
            const auto* source = static_cast<const std::uint32_t*>(bits);
            bitmap->pixels.assign(source, source + count);
            for (std::uint32_t& pixel : bitmap->pixels) {
                pixel &= 0x00FFFFFFu;
            }
        } else {
            bitmap->pixels.assign(count, 0);
        }
    } catch (const std::bad_alloc&) {
        delete bitmap;
        return nullptr;
    }
    bitmap->width = width;
    bitmap->height = height;
    platform::gdi::Adopt(bitmap);
    return bitmap;
}

// Only SRCCOPY is done. Each pixel is checked against both targets, and positions outside either
// are skipped. Sums are formed in long long so offsets near the int limits cannot overflow. A zero
// or negative width or height copies nothing but still returns TRUE.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
    const Target to = TargetOf(destination);
    const Target from = TargetOf(source);
    if (rop != SRCCOPY || to.pixels == nullptr || from.pixels == nullptr) {
        return FALSE;
    }
    for (int row = 0; row < height; ++row) {
        const long long toY = static_cast<long long>(y) + row;
        const long long fromY = static_cast<long long>(sourceY) + row;
        if (toY < 0 || toY >= to.height || fromY < 0 || fromY >= from.height) {
            continue;
        }
        for (int column = 0; column < width; ++column) {
            const long long toX = static_cast<long long>(x) + column;
            const long long fromX = static_cast<long long>(sourceX) + column;
            if (toX < 0 || toX >= to.width || fromX < 0 || fromX >= from.width) {
                continue;
            }
            to.pixels[toY * to.width + toX] = from.pixels[fromY * from.width + fromX];
        }
    }
    return TRUE;
}

// The rectangle is cut to the target, so parts outside are ignored rather than failing.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    const Target target = TargetOf(dc);
    if (target.pixels == nullptr || rect == nullptr || !platform::gdi::IsLive(brush, Kind::Brush)) {
        return 0;
    }
    Fill(target, *rect, Pixel(brush->colour));
    return 1;
}

// Converts the stored 0x00RRGGBB back into COLORREF order.
COLORREF GetPixel(HDC dc, int x, int y) {
    const Target target = TargetOf(dc);
    if (target.pixels == nullptr || x < 0 || y < 0 || x >= target.width || y >= target.height) {
        return CLR_INVALID;
    }
    const std::uint32_t pixel = target.pixels[static_cast<std::size_t>(y) * target.width + x];
    return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel));
}

// The top byte is cleared so the brush holds only a colour.
HBRUSH CreateSolidBrush(COLORREF colour) {
    auto* brush = new (std::nothrow) HBRUSH__{colour & 0x00FFFFFFu, false};
    if (brush != nullptr) {
        platform::gdi::Adopt(brush);
    }
    return brush;
}

// Fixed colours for the listed indexes. Any other index gives 0 (black), so GetSysColorBrush of
// such an index returns the black stock brush.
DWORD GetSysColor(int index) {
    switch (index) {
    case COLOR_BTNFACE:
        return RGB(240, 240, 240);
    case COLOR_BTNSHADOW:
        return RGB(160, 160, 160);
    case COLOR_BTNTEXT:
        return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW:
        return RGB(105, 105, 105);
    case COLOR_3DLIGHT:
        return RGB(227, 227, 227);
    default:
        return 0;
    }
}

HBRUSH GetSysColorBrush(int index) {
    return StockObjects().Brush(GetSysColor(index));
}

// A dead context gives 0xFFFFFFFF, the same value as CLR_INVALID; the stored colour keeps only its
// low three bytes.
COLORREF SetTextColor(HDC dc, COLORREF colour) {
    if (!platform::gdi::IsLiveDc(dc)) {
        return 0xFFFFFFFFu;
    }
    const COLORREF previous = dc->textColour;
    dc->textColour = colour & 0x00FFFFFFu;
    return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    if (!platform::gdi::IsLiveDc(dc)) {
        return 0xFFFFFFFFu;
    }
    const COLORREF previous = dc->backColour;
    dc->backColour = colour & 0x00FFFFFFu;
    return previous;
}

// Modes other than TRANSPARENT and OPAQUE are refused with 0 and change nothing.
int SetBkMode(HDC dc, int mode) {
    if (!platform::gdi::IsLiveDc(dc) || (mode != TRANSPARENT && mode != OPAQUE)) {
        return 0;
    }
    const int previous = dc->backMode;
    dc->backMode = mode;
    return previous;
}

// Only height, weight, italic and face are kept. The height is stored as given, sign included, for
// GdiFont::Open to read. A weight of 0 or below becomes FW_NORMAL, and an empty or null face
// becomes "Sans".
HFONT CreateFontW(int height, int, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD, DWORD, DWORD,
                  DWORD, DWORD, const char16_t* faceName) {
    auto* font = new (std::nothrow) HFONT__;
    if (font == nullptr) {
        return nullptr;
    }
    font->family = faceName != nullptr && faceName[0] != 0 ? platform::Utf8FromWide(faceName) : "Sans";
    font->height = height;
    font->weight = weight > 0 ? weight : FW_NORMAL;
    font->italic = italic != 0;
    platform::gdi::Adopt(font);
    return font;
}

// Copies up to count units or the terminator, whichever comes first. With advances of 10, dots 15
// wide and a 50-wide rectangle, an 80-wide text fitting no more keeps three units (30 + 15 ≤ 50,
// but 40 + 15 is not) and draws 45 wide.
int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format) {
    const Target target = TargetOf(dc);
    if (target.pixels == nullptr || text == nullptr || rect == nullptr) {
        return 0;
    }
    platform::GdiFont* face = FaceOf(dc);
    if (face == nullptr) {
        return 0;
    }
    std::u16string line;
    for (int i = 0; (count < 0 || i < count) && text[i] != 0; ++i) {
        line.push_back(text[i]);
    }
    const auto widthOf = [face](const std::u16string& units) {
        long long width = 0;
        for (char16_t unit : units) {
            width += face->Advance(unit);
        }
        return width;
    };
    const long long room = static_cast<long long>(rect->right) - rect->left;
    long long width = widthOf(line);
    if ((format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) != 0 && width > room) {
        // As many units as fit with the dots behind them.
        const long long dots = widthOf(u"...");
        long long kept = 0;
        std::size_t n = 0;
        while (n < line.size() && kept + face->Advance(line[n]) + dots <= room) {
            kept += face->Advance(line[n]);
            ++n;
        }
        line.resize(n);
        line += u"...";
        width = widthOf(line);
    }
    // A centred text wider than the rectangle gets a negative offset and overhangs both sides
    // equally before clipping.
    const int lineHeight = face->LineHeight();
    long long x = rect->left;
    if ((format & DT_CENTER) != 0) {
        x = rect->left + (room - width) / 2;
    } else if ((format & DT_RIGHT) != 0) {
        x = rect->right - width;
    }
    long long top = rect->top;
    if ((format & DT_VCENTER) != 0) {
        top = rect->top + ((static_cast<long long>(rect->bottom) - rect->top) - lineHeight) / 2;
    } else if ((format & DT_BOTTOM) != 0) {
        top = static_cast<long long>(rect->bottom) - lineHeight;
    }
    // Everything is cut to the rectangle unless told otherwise, and always to the target.
    RECT clip = (format & DT_NOCLIP) != 0 ? RECT{0, 0, target.width, target.height} : *rect;
    clip = Clipped(target, clip);
    // The background covers only the line's cell, clamped into the clip rectangle.
    if (dc->backMode == OPAQUE) {
        const RECT cell{static_cast<LONG>(std::clamp<long long>(x, clip.left, clip.right)),
                        static_cast<LONG>(std::clamp<long long>(top, clip.top, clip.bottom)),
                        static_cast<LONG>(std::clamp<long long>(x + width, clip.left, clip.right)),
                        static_cast<LONG>(std::clamp<long long>(top + lineHeight, clip.top, clip.bottom))};
        Fill(target, cell, Pixel(dc->backColour));
    }
    const std::uint32_t ink = Pixel(dc->textColour);
    // Glyph offsets are measured from the baseline. The pen moves by each unit's advance, whatever
    // the size of its coverage bitmap.
    const long long baseline = top + face->Ascent();
    long long pen = x;
    for (char16_t unit : line) {
        face->Rasterise(unit, [&](const platform::GdiFont::Coverage& glyph) {
            for (int row = 0; row < glyph.height; ++row) {
                const long long py = baseline + glyph.top + row;
                if (py < clip.top || py >= clip.bottom) {
                    continue;
                }
                for (int column = 0; column < glyph.width; ++column) {
                    const long long px = pen + glyph.left + column;
                    if (px < clip.left || px >= clip.right) {
                        continue;
                    }
                    const unsigned coverage = glyph.bytes[row * glyph.pitch + column];
                    std::uint32_t& pixel = target.pixels[py * target.width + px];
                    pixel = Blend(pixel, ink, coverage);
                }
            }
        });
        pen += face->Advance(unit);
    }
    // Returns the line height even when everything was clipped away.
    return lineHeight;
}

// Works on a copy of the rectangle, so the caller's stays as it was. EDGE_ETCHED draws a sunken
// outer border (dark top and left) and then a raised inner one a pixel further in. A border is
// skipped once the rectangle has shrunk below one pixel.
BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
    const Target target = TargetOf(dc);
    if (target.pixels == nullptr || rect == nullptr) {
        return FALSE;
    }
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF dark = GetSysColor(COLOR_BTNSHADOW);
    RECT r = *rect;
    // Outer border first, then the inner one a pixel further in.
    const UINT borders[2] = {edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER),
                             edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)};
    for (UINT border : borders) {
        if (border == 0 || r.right - r.left < 1 || r.bottom - r.top < 1) {
            continue;
        }
        const bool raised = (border & (BDR_RAISEDOUTER | BDR_RAISEDINNER)) != 0;
        const COLORREF topLeft = raised ? light : dark;
        const COLORREF bottomRight = raised ? dark : light;
        if ((flags & BF_TOP) != 0) {
            Line(target, r.left, r.top, r.right, r.top + 1, topLeft);
        }
        if ((flags & BF_LEFT) != 0) {
            Line(target, r.left, r.top, r.left + 1, r.bottom, topLeft);
        }
        if ((flags & BF_BOTTOM) != 0) {
            Line(target, r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
        }
        if ((flags & BF_RIGHT) != 0) {
            Line(target, r.right - 1, r.top, r.right, r.bottom, bottomRight);
        }
        InflateRect(&r, -1, -1);
    }
    return TRUE;
}

namespace platform {

// Returns a copy of the surface. painted is set only by EndPaint, so a window that started
// painting but never finished reads as unpainted.
bool ReadPaintedPixels(HWND window, std::vector<std::uint32_t>& pixels, int& width, int& height) {
    if (!WindowSystem::Get().IsLive(window) || !window->painted) {
        return false;
    }
    pixels = window->surface;
    width = window->surfaceWidth;
    height = window->surfaceHeight;
    return true;
}

} // namespace platform
