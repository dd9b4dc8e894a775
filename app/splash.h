#pragma once
// The splash window: a small top-most window shown while the application starts, with a bitmap
// from the executable's resources ("SPLASH", else one of "SPLASH1".."SPLASH9" at random) and a
// status strip of 20 pixels below it carrying the status text; the version text sits on the
// bitmap just above the strip. WinMain makes it before AppCreate and removes it, with its bitmap,
// right after start-up. Nothing pumps messages meanwhile, so it paints at creation and whenever
// the status changes.
//
// The status text changes only through SplashSetStatus: the window takes no text from messages.

#include "platform/win/gdi.h"
#include "platform/win/window.h"

// The splash window and its bitmap; null when absent.
extern HWND g_splashWindow;
extern HBITMAP g_splashBitmap;

// Loads the bitmap (unless one is loaded), registers the window class "ORVEN_Splash" and shows the
// window centred on the screen, sized to the bitmap plus the strip (400 × 20 without a bitmap).
void SplashCreate(HINSTANCE instance);
// The strip text := text (its first 511 UTF-16 units; null empties it); the window repaints at once.
void SplashSetStatus(const char16_t* text);
// The strip text as it stands.
const char16_t* SplashStatus();
// Destroys the window and deletes the bitmap (each when set) and clears both.
void SplashDestroy();
// Paints on WM_PAINT; every message then goes to DefWindowProcW.
LRESULT SplashWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
