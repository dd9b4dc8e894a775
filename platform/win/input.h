#pragma once
// Keyboard state, mouse capture, the cursor and the system's input settings.

#include "platform/win/window.h"

// Bit 15 (negative result) while the key is down; bit 0 when the key is toggled (Caps Lock,
// Num Lock, Scroll Lock: on). The state follows the key messages taken from the queue.
std::int16_t GetKeyState(int virtualKey);
// The state of all 256 virtual keys as GetKeyState reports them (bit 7 down, bit 0 toggled), and
// setting them all at once (what the next key messages then change).
BOOL GetKeyboardState(BYTE* keys);
BOOL SetKeyboardState(const BYTE* keys);

// Mouse capture: the capturing window receives every mouse message. Taking the capture from
// another window, or ReleaseCapture, sends that window WM_CAPTURECHANGED.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// The cursor shows while the display count (starting at 0) is not negative and a cursor is set.
int ShowCursor(BOOL show);
HCURSOR SetCursor(HCURSOR cursor);
BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(POINT* point);
// Keeps the cursor inside a screen rectangle; null releases it.
BOOL ClipCursor(const RECT* rect);

// The caret blink period in milliseconds: 530, the system's usual setting, until it is set;
// 0xFFFFFFFF means the caret does not blink.
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT milliseconds);

constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;

// SPI_GETWHEELSCROLLLINES writes the lines per wheel notch (3) to the UINT at param.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, void* param, UINT winIni);
