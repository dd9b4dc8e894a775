/*
 * Shows a top-most splash window during start-up and keeps its state in three globals: the window,
 * the bitmap and the status text. SplashCreate loads the bitmap first, because BitmapSize sizes
 * the window from it. Paint reads the same globals on every WM_PAINT. SplashSetStatus forces an
 * immediate repaint, since nothing else pumps this window's messages. SplashDestroy must run
 * before the bitmap handle can be reused.
 */
#include "app/splash.h"

#include "platform/sys/crt_rand.h"
#include "platform/win/resources.h"

HWND g_splashWindow = nullptr;
HBITMAP g_splashBitmap = nullptr;

namespace {

constexpr int kStripHeight = 20;
constexpr int kWidthWithoutBitmap = 400;
constexpr int kStatusCapacity = 512;
constexpr int kVersionBand = 15;
constexpr int kMaxNumbered = 9;
const char16_t* const kBanner = u"Brannock Engine System v2.0.0";
const char16_t* const kVersion = u"0.1 ";
const char16_t* const kClassName = u"ORVEN_Splash";

// CopyStatus always leaves this string terminated.
char16_t g_status[kStatusCapacity] = {};

void CopyStatus(const char16_t* text) {
    int n = 0;
    if (text != nullptr) {
        // Copying stops at 511 units so the last slot holds the terminator; null text leaves an
        // empty string.
        while (n < kStatusCapacity - 1 && text[n] != 0) {
            g_status[n] = text[n];
            ++n;
        }
    }
    g_status[n] = 0;
}

// The bitmap "SPLASH", else one of the numbered ones from "SPLASH1" up to the first missing one.
HBITMAP LoadSplashBitmap(HINSTANCE instance) {
    if (HANDLE bitmap = LoadImageW(instance, u"SPLASH", IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)) {
        return static_cast<HBITMAP>(bitmap);
    }
    char16_t name[] = u"SPLASHn";
    // u"SPLASHn" has 8 units including its terminator, so kDigit is 6, the position of 'n'.
    constexpr std::size_t kDigit = sizeof(name) / sizeof(name[0]) - 2;
    int count = 0;
    // The count covers consecutive bitmaps from 1 only: with SPLASH1, SPLASH2 and SPLASH4, it
    // stops at 2.
    while (count < kMaxNumbered) {
        name[kDigit] = static_cast<char16_t>(u'1' + count);
        if (FindResourceW(instance, name, RT_BITMAP) == nullptr) {
            break;
        }
        ++count;
    }
    if (count == 0) {
        return nullptr;
    }
    // WinMain seeds the generator before this runs. With count 3 and rand() returning 7, 7 % 3 is
    // 1, which picks "SPLASH2".
    name[kDigit] = static_cast<char16_t>(u'1' + platform::rand() % count);
    return static_cast<HBITMAP>(LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

// The bitmap's size; 400 × 0 without one.
SIZE BitmapSize() {
    BITMAP description{};
    // If GetObjectW fails, the size falls back as if there were no bitmap.
    if (g_splashBitmap != nullptr && GetObjectW(g_splashBitmap, sizeof(description), &description) != 0) {
        return SIZE{description.bmWidth, description.bmHeight};
    }
    return SIZE{kWidthWithoutBitmap, 0};
}

void Paint(HWND window) {
    const SIZE size = BitmapSize();
    const LONG w = size.cx;
    const LONG h = size.cy;
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    if (dc == nullptr) {
        return;
    }
    HDC memory = CreateCompatibleDC(dc);
    if (g_splashBitmap != nullptr) {
        HGDIOBJ previousBitmap = SelectObject(memory, g_splashBitmap);
        BitBlt(dc, 0, 0, w, h, memory, 0, 0, SRCCOPY);
        // The memory DC's previous bitmap is put back before DeleteDC.
        SelectObject(memory, previousBitmap);
    }
    // The font is made on every paint and deleted at its end.
    HFONT font = CreateFontW(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HGDIOBJ previousFont = SelectObject(dc, font);

    // A 300-row bitmap puts the strip on rows 300 to 320; without a bitmap h is 0, so the strip
    // fills the whole window.
    RECT strip{0, h, w, h + kStripHeight};
    FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetBkMode(dc, OPAQUE);
    // A length of -1 means the text ends at its terminator; the ellipsis shortens text too wide
    // for the strip.
    DrawTextW(dc, g_status, -1, &strip,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_WORD_ELLIPSIS);
    DrawEdge(dc, &strip, EDGE_BUMP, BF_RECT);

    // The version on the bitmap's last 15 rows, just above the strip.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    // Without a bitmap h is 0, so the band spans rows -15 to 0, above the window's top.
    RECT band{0, h - kVersionBand, w, h};
    DrawTextW(dc, kVersion, -1, &band, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    SelectObject(dc, previousFont);
    DeleteObject(font);
    DeleteDC(memory);
    EndPaint(window, &paint);
}

} // namespace

void SplashCreate(HINSTANCE instance) {
    CopyStatus(kBanner);
    // A second call reuses the bitmap already loaded.
    if (g_splashBitmap == nullptr) {
        g_splashBitmap = LoadSplashBitmap(instance);
    }
    const SIZE size = BitmapSize();

    WNDCLASSW windowClass{};
    windowClass.style = 0;
    windowClass.lpfnWndProc = SplashWndProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);

    // With a 1920-pixel-wide screen and a 400-pixel bitmap, x is 760. The height includes the
    // strip.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - size.cy - kStripHeight) / 2;
    g_splashWindow = CreateWindowExW(WS_EX_TOPMOST, kClassName, u"Kestrabol", WS_POPUP, x, y, size.cx,
                                     size.cy + kStripHeight, nullptr, nullptr, instance, nullptr);
    if (g_splashWindow != nullptr) {
        ShowWindow(g_splashWindow, SW_SHOW);
        UpdateWindow(g_splashWindow);
    }
}

void SplashSetStatus(const char16_t* text) {
    CopyStatus(text);
    if (g_splashWindow != nullptr) {
        // FALSE keeps the background; UpdateWindow sends WM_PAINT at once.
        InvalidateRect(g_splashWindow, nullptr, FALSE);
        UpdateWindow(g_splashWindow);
    }
}

const char16_t* SplashStatus() {
    return g_status;
}

void SplashDestroy() {
    if (g_splashWindow != nullptr) {
        DestroyWindow(g_splashWindow);
        g_splashWindow = nullptr;
    }
    if (g_splashBitmap != nullptr) {
        DeleteObject(g_splashBitmap);
        g_splashBitmap = nullptr;
    }
}

LRESULT SplashWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        // BeginPaint and EndPaint inside Paint validate the area, so the default handling that
        // follows finds nothing to paint.
        Paint(window);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
