#pragma once
// Modal message boxes. With a display, a real SDL message box; without one (no DISPLAY, or SDL
// cannot open its video), the caption and text go to standard error and IDOK is returned.

#include "platform/sys/wintypes.h"

struct HWND__;
using HWND = HWND__*;

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
