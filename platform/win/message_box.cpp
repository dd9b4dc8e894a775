/*
 * Shows a message box through SDL when DISPLAY or WAYLAND_DISPLAY is set and not empty. Otherwise,
 * or when SDL fails to show it, it writes "caption: text" to standard error, and every path
 * returns IDOK.
 */
#include "platform/win/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
    // Null text or caption become empty strings, so both SDL and fprintf get a string to print.
    text = text != nullptr ? text : "";
    caption = caption != nullptr ? caption : "";
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0')) {
        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        if ((type & 0xF0u) == MB_ICONERROR) {
            flags = SDL_MESSAGEBOX_ERROR;
        } else if ((type & 0xF0u) == MB_ICONWARNING) {
            flags = SDL_MESSAGEBOX_WARNING;
        }
        if (SDL_ShowSimpleMessageBox(flags, caption, text, nullptr) == 0) {
            return IDOK;
        }
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return IDOK;
}
