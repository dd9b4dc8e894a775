#pragma once
// GDI drawing in the simple form a small window painted by the program needs (the splash window):
// device contexts on a window's paint surface or on a bitmap, bitmaps, solid brushes, scalable
// fonts, pixel copies, filled rectangles, three-dimensional edges and one-line text.
//
// A window's paint surface is a pixel buffer of its client size. BeginPaint hands out a device
// context on it; EndPaint shows the buffer in the window (through SDL's window surface) and keeps
// it, so what was painted can be read back (platform::ReadPaintedPixels).
//
// Differences from the system the game was written for, kept deliberately small:
// - Pixels are 32-bit 0x00RRGGBB everywhere; bitmap alpha is ignored.
// - DrawTextW draws one line (DT_SINGLELINE is assumed), never processes '&' prefixes (as with
//   DT_NOPREFIX), and both DT_END_ELLIPSIS and DT_WORD_ELLIPSIS end a text that does not fit
//   with "..." after as many characters as fit.
// - Handles are checked: a handle that is not a live object of the expected kind makes a call
//   fail (null, 0 or FALSE) instead of reading through it.

#include "platform/win/window.h"

#include <cstdint>
#include <vector>

using HGDIOBJ = void*;
using COLORREF = DWORD;

struct HDC__;
using HDC = HDC__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HFONT__;
using HFONT = HFONT__*;

constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) |
           (static_cast<COLORREF>(blue) << 16);
}
constexpr BYTE GetRValue(COLORREF colour) {
    return static_cast<BYTE>(colour & 0xFF);
}
constexpr BYTE GetGValue(COLORREF colour) {
    return static_cast<BYTE>((colour >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF colour) {
    return static_cast<BYTE>((colour >> 16) & 0xFF);
}

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

// Stock objects.
constexpr int BLACK_BRUSH = 4;
constexpr int SYSTEM_FONT = 13;

// Raster operation of BitBlt.
constexpr DWORD SRCCOPY = 0x00CC0020;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Font weights.
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

// DrawTextW formats.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;

// DrawEdge: the edge kinds and the sides.
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;

// System colours (the usual desktop scheme).
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;

// The device context of the window's paint surface, made the client size; the whole client area
// is to be painted.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
// Shows and keeps what was painted, ends the context and validates the window.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// A memory context with the stock 1 x 1 bitmap and the system font selected.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Selects a bitmap, font or brush into the context; returns the object of that kind selected
// before (null on failure). A bitmap other than the stock one can be selected into one memory
// context at a time.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Deletes a bitmap, font or brush that is not selected anywhere; stock objects stay.
BOOL DeleteObject(HGDIOBJ object);
// A bitmap's description (BITMAP); returns the bytes written, 0 on failure.
int GetObjectW(HGDIOBJ object, int size, void* out);
HGDIOBJ GetStockObject(int object);

// A bitmap of width × height pixels, copied from bits (32 bits a pixel, 0x00RRGGBB, rows from the
// top; one plane) or black when bits is null. Null for any other layout or an empty size.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// The pixel's colour; CLR_INVALID outside the context's pixels or without any.
COLORREF GetPixel(HDC dc, int x, int y);
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
HBRUSH CreateSolidBrush(COLORREF colour);
DWORD GetSysColor(int index);
// A stock brush of the system colour.
HBRUSH GetSysColorBrush(int index);

COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);

// A font of the face (found through fontconfig, so "Arial" finds its metric twin). height > 0:
// the cell height in pixels; height < 0: the em height; 0: 16 pixels. Width, angles, underline,
// strike-out, character set, precision, quality and pitch are taken as given and not used.
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, const char16_t* faceName);

// One line of text (count -1: up to the terminator) in the rectangle with the context's font,
// text colour and, in OPAQUE mode, its background colour behind the glyph cells; cut to the
// rectangle. Returns the line height, 0 on failure.
int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format);

// One-pixel outer and inner borders along the chosen sides: raised lines are light on the top and
// left and dark on the bottom and right, sunken lines the other way round.
BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);

namespace platform {

// The pixels last painted on the window (0x00RRGGBB, rows from the top); false when it was never
// painted or is not a live window.
bool ReadPaintedPixels(HWND window, std::vector<std::uint32_t>& pixels, int& width, int& height);

} // namespace platform
