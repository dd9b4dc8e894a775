/*
 * Maps the Win32 input calls onto the shared WindowSystem: key state goes to its KeyboardState,
 * and capture, cursor and display count are its fields. Mouse effects reach SDL only when video is
 * up. For a full-screen window, positions pass between client coordinates and the SDL window
 * through the window's picture box. The caret blink time and wheel setting are local to this file.
 */
#include "platform/win/input.h"

#include "platform/win/window_system.h"

using platform::WindowSystem;

std::int16_t GetKeyState(int virtualKey) {
    return WindowSystem::Get().Keys().Get(virtualKey);
}

BOOL GetKeyboardState(BYTE* keys) {
    if (keys == nullptr) {
        return FALSE;
    }
    // CopyTo writes 256 bytes, so the caller's buffer must hold that many.
    WindowSystem::Get().Keys().CopyTo(keys);
    return TRUE;
}

BOOL SetKeyboardState(const BYTE* keys) {
    if (keys == nullptr) {
        return FALSE;
    }
    WindowSystem::Get().Keys().CopyFrom(keys);
    return TRUE;
}

HWND SetCapture(HWND window) {
    WindowSystem& system = WindowSystem::Get();
    HWND previous = system.capture;
    // A handle that is not live leaves the capture as it is and returns the current holder.
    if (!system.IsLive(window)) {
        return previous;
    }
    // The capture changes before WM_CAPTURECHANGED goes out, so the losing window's handler
    // already sees the new holder through GetCapture.
    system.capture = window;
    if (system.HasVideo()) {
        SDL_CaptureMouse(SDL_TRUE);
    }
    // Capturing again with the same window sends nothing.
    if (previous != nullptr && previous != window) {
        SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    }
    return previous;
}

BOOL ReleaseCapture() {
    WindowSystem& system = WindowSystem::Get();
    HWND previous = system.capture;
    if (previous == nullptr) {
        return TRUE;
    }
    // Cleared first for the same reason as in SetCapture.
    system.capture = nullptr;
    if (system.HasVideo()) {
        SDL_CaptureMouse(SDL_FALSE);
    }
    SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    return WindowSystem::Get().capture;
}

int ShowCursor(BOOL show) {
    WindowSystem& system = WindowSystem::Get();
    // The count moves by one on each call and may go negative; ApplyCursor decides from it whether
    // the cursor shows.
    system.cursorCount += show != FALSE ? 1 : -1;
    system.ApplyCursor();
    return system.cursorCount;
}

HCURSOR SetCursor(HCURSOR cursor) {
    WindowSystem& system = WindowSystem::Get();
    HCURSOR previous = system.cursor;
    // Setting the same cursor again skips ApplyCursor.
    if (cursor != previous) {
        system.cursor = cursor;
        system.ApplyCursor();
    }
    return previous;
}

// While a window is full screen the screen is its picture, with the window at its origin.
BOOL SetCursorPos(int x, int y) {
    WindowSystem& system = WindowSystem::Get();
    if (!system.HasVideo()) {
        return FALSE;
    }
    POINT at{x, y};
    // The point is taken as client coordinates, turned into window coordinates by
    // WindowFromClient, then offset by the SDL window's position for the global warp.
    if (HWND full = system.FullScreenWindow(); full != nullptr) {
        at = WindowSystem::WindowFromClient(full, at);
        int left = 0;
        int top = 0;
        SDL_GetWindowPosition(full->sdl, &left, &top);
        at.x += left;
        at.y += top;
    }
    return SDL_WarpMouseGlobal(at.x, at.y) == 0 ? TRUE : FALSE;
}

BOOL GetCursorPos(POINT* point) {
    WindowSystem& system = WindowSystem::Get();
    if (point == nullptr || !system.HasVideo()) {
        return FALSE;
    }
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    *point = {x, y};
    // The reverse path: global position, minus the window's position, then ClientFromWindow.
    if (HWND full = system.FullScreenWindow(); full != nullptr) {
        int left = 0;
        int top = 0;
        SDL_GetWindowPosition(full->sdl, &left, &top);
        *point = WindowSystem::ClientFromWindow(full, {x - left, y - top});
    }
    return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
    WindowSystem& system = WindowSystem::Get();
    if (!system.HasVideo()) {
        // Without video, releasing the clip succeeds and setting one fails.
        return rect == nullptr ? TRUE : FALSE;
    }
    if (rect == nullptr) {
        // Releasing clears the mouse rectangle of every live window.
        for (HWND w : system.LiveWindows()) {
            SDL_SetWindowMouseRect(w->sdl, nullptr);
        }
        return TRUE;
    }
    // The clip belongs to the window with the keyboard focus (the first window without one).
    HWND window = nullptr;
    if (SDL_Window* focus = SDL_GetKeyboardFocus(); focus != nullptr) {
        window = system.FromSdlId(SDL_GetWindowID(focus));
    }
    if (window == nullptr) {
        window = system.FirstLive();
    }
    if (window == nullptr) {
        return FALSE;
    }
    POINT origin{0, 0};
    // Example: a client origin at (100, 50) on screen turns the rectangle (110, 60, 310, 260) into
    // (10, 10, 210, 210).
    ClientToScreen(window, &origin);
    RECT inWindow{rect->left - origin.x, rect->top - origin.y, rect->right - origin.x,
                  rect->bottom - origin.y};
    if (window->FullScreen()) {
        // In full screen the rectangle's edges are scaled from the picture into the SDL window's
        // area.
        inWindow = WindowSystem::PictureBox(window).ToArea(inWindow);
    }
    const SDL_Rect clip{inWindow.left, inWindow.top, inWindow.right - inWindow.left,
                        inWindow.bottom - inWindow.top};
    SDL_SetWindowMouseRect(window->sdl, &clip);
    return TRUE;
}

namespace {

// Any value may be set, 0 and 0xFFFFFFFF included.
UINT g_caretBlinkTime = 530;

} // namespace

UINT GetCaretBlinkTime() {
    return g_caretBlinkTime;
}

BOOL SetCaretBlinkTime(UINT milliseconds) {
    g_caretBlinkTime = milliseconds;
    return TRUE;
}

// Every action other than SPI_GETWHEELSCROLLLINES, and a null param, returns FALSE without
// writing.
BOOL SystemParametersInfoW(UINT action, UINT, void* param, UINT) {
    if (action == SPI_GETWHEELSCROLLLINES && param != nullptr) {
        *static_cast<UINT*>(param) = 3;
        return TRUE;
    }
    return FALSE;
}
