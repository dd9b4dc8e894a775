/*
 * Implements the Win32 window calls on SDL windows kept by the shared WindowSystem. Most calls
 * first check that the handle is live, then read or change the SDL window along with the handle's
 * own fields: style, needsPaint, reported size and picture size. SendMessageW calls the window
 * procedure at once, while PostMessageW and PostQuitMessage queue messages for PeekMessageW and
 * DispatchMessageW to deliver later. A full-screen window reports its picture size as its
 * rectangle and as the screen size, and its client coordinates equal screen coordinates.
 */
#include "platform/win/window.h"

#include "platform/sys/codepage.h"
#include "platform/win/input.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/window_system.h"

#include <algorithm>
#include <string>

using platform::WindowSystem;

namespace {

// Gives null for a handle the window system no longer counts live, so callers never touch a
// destroyed window's SDL window.
SDL_Window* SdlOf(HWND window) {
    return WindowSystem::Get().IsLive(window) ? window->sdl : nullptr;
}

// A window already of the size, or full screen (where the display decides its size), is not
// resized: asking SDL anyway can make it wait for a window manager's answer that never comes.
bool KeepsItsSize(HWND window, int width, int height) {
    // The only caller has already checked that the handle is live, so sdl is read without that
    // check.
    SDL_Window* sdl = window->sdl;
    if (window->FullScreen() || (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) != 0) {
        return true;
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    return w == width && h == height;
}

} // namespace

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
    return windowClass != nullptr ? WindowSystem::Get().RegisterClass(*windowClass) : 0;
}

HWND CreateWindowExW(DWORD exStyle, const char16_t* className, const char16_t* title, DWORD style, int x,
                     int y, int width, int height, HWND, HMENU, HINSTANCE instance, void*) {
    // The parent, menu and last parameter are ignored; the window system builds the window from
    // the rest.
    return WindowSystem::Get().Create(exStyle, className, title, style, x, y, width, height, instance);
}

BOOL DestroyWindow(HWND window) {
    return WindowSystem::Get().Destroy(window) ? TRUE : FALSE;
}

BOOL IsWindow(HWND window) {
    return WindowSystem::Get().IsLive(window) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command) {
    SDL_Window* sdl = SdlOf(window);
    if (sdl == nullptr) {
        return FALSE;
    }
    // The visibility before the command is what the function returns.
    const BOOL wasVisible = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) != 0 ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        SDL_HideWindow(sdl);
        window->style &= ~WS_VISIBLE;
        break;
    // Minimizing leaves WS_VISIBLE as it was.
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        SDL_MinimizeWindow(sdl);
        break;
    case SW_SHOWMAXIMIZED:
        SDL_ShowWindow(sdl);
        SDL_MaximizeWindow(sdl);
        window->style |= WS_VISIBLE;
        break;
    case SW_RESTORE:
        // Restore falls into the default case, so the window is also shown and marked visible.
        SDL_RestoreWindow(sdl);
        [[fallthrough]];
    default:
        SDL_ShowWindow(sdl);
        window->style |= WS_VISIBLE;
        break;
    }
    // A window that has just become visible is marked for painting, so the next UpdateWindow sends
    // WM_PAINT.
    if (!wasVisible && (window->style & WS_VISIBLE) != 0) {
        window->needsPaint = true;
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND window) {
    if (!WindowSystem::Get().IsLive(window)) {
        return FALSE;
    }
    if (window->needsPaint) {
        // The message is sent, not posted: the procedure paints before UpdateWindow returns, and
        // DefWindowProcW's ValidateRect clears needsPaint.
        SendMessageW(window, WM_PAINT, 0, 0);
    }
    return TRUE;
}

BOOL IsIconic(HWND window) {
    SDL_Window* sdl = SdlOf(window);
    return sdl != nullptr && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MINIMIZED) != 0 ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    SDL_Window* sdl = SdlOf(window);
    return sdl != nullptr && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) != 0 ? TRUE : FALSE;
}

BOOL SetWindowTextW(HWND window, const char16_t* text) {
    SDL_Window* sdl = SdlOf(window);
    if (sdl == nullptr) {
        return FALSE;
    }
    SDL_SetWindowTitle(sdl, platform::Utf8FromWide(text).c_str());
    return TRUE;
}

int GetWindowTextW(HWND window, char16_t* buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    buffer[0] = 0;
    SDL_Window* sdl = SdlOf(window);
    if (sdl == nullptr) {
        return 0;
    }
    const char* title = SDL_GetWindowTitle(sdl);
    // n counts the terminator, so a 3-character title gives n = 4 and the function returns 3.
    const int n = MultiByteToWideChar(CP_UTF8, 0, title, -1, buffer, size);
    if (n <= 0) {
        // Too long: the platform's truncation keeps what fits.
        std::u16string wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, title, -1, nullptr, 0)),
                            u'\0');
        MultiByteToWideChar(CP_UTF8, 0, title, -1, wide.data(), static_cast<int>(wide.size()));
        // With an 11-unit result (10 characters and the terminator) and size 4, kept is min(3, 10)
        // = 3.
        const int kept = std::min(size - 1, static_cast<int>(wide.size()) - 1);
        std::copy(wide.begin(), wide.begin() + kept, buffer);
        buffer[kept] = 0;
        return kept;
    }
    return n - 1;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        // The default close destroys the window, so a procedure that passes WM_CLOSE on loses its
        // window here.
        DestroyWindow(window);
        return 0;
    case WM_PAINT:
        ValidateRect(window, nullptr);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETCURSOR:
        // Sets the class cursor only over the client area; anywhere else FALSE is returned and
        // nothing is set.
        if (LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT && WindowSystem::Get().IsLive(window)) {
            SetCursor(window->classCursor);
            return TRUE;
        }
        return FALSE;
    case WM_SYSKEYDOWN:
        // Alt+F4 travels as WM_SYSCOMMAND SC_CLOSE and then as WM_CLOSE, each through the window's
        // own procedure.
        if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT) != 0) {
            SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are cleared before comparing, so SC_CLOSE | 3 still closes the window.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageW(window, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(window, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(window, SW_SHOWMAXIMIZED);
            break;
        case SC_RESTORE:
            ShowWindow(window, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}

BOOL PeekMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    if (message == nullptr) {
        return FALSE;
    }
    return WindowSystem::Get().Peek(message, window, filterMin, filterMax, removeMessage) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* message) {
    // Characters are already queued behind their key messages.
    return message != nullptr && (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN)
               ? TRUE
               : FALSE;
}

LRESULT DispatchMessageW(const MSG* message) {
    if (message == nullptr || !WindowSystem::Get().IsLive(message->hwnd)) {
        return 0;
    }
    // Calls the procedure of the message's own window; messages for destroyed windows are dropped
    // and return 0.
    return message->hwnd->proc(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window is accepted and queued with no window, which is the form PostQuitMessage uses.
    if (window != nullptr && !WindowSystem::Get().IsLive(window)) {
        return FALSE;
    }
    WindowSystem::Get().Post(window, message, wParam, lParam);
    return TRUE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!WindowSystem::Get().IsLive(window)) {
        return 0;
    }
    return window->proc(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    // The exit code passes through intptr_t, so a negative code keeps its sign in wParam.
    WindowSystem::Get().Post(nullptr, WM_QUIT, static_cast<WPARAM>(static_cast<std::intptr_t>(exitCode)), 0);
}

BOOL GetClientRect(HWND window, RECT* rect) {
    SDL_Window* sdl = SdlOf(window);
    if (sdl == nullptr || rect == nullptr) {
        return FALSE;
    }
    int w = 0;
    int h = 0;
    // Sized by the window system's ClientSize, the same size that SetWindowPos reports in WM_SIZE.
    WindowSystem::ClientSize(window, w, h);
    *rect = {0, 0, w, h};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    SDL_Window* sdl = SdlOf(window);
    if (sdl == nullptr || rect == nullptr) {
        return FALSE;
    }
    // For a full-screen window, the rectangle is the picture size at the origin, which
    // GetSystemMetrics also reports as the screen size.
    if (window->FullScreen()) {
        *rect = {0, 0, window->pictureWidth, window->pictureHeight};
        return TRUE;
    }
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    SDL_GetWindowSize(sdl, &w, &h);
    *rect = {x, y, x + w, y + h};
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    SDL_Window* sdl = SdlOf(window);
    if (sdl == nullptr || point == nullptr) {
        return FALSE;
    }
    if (window->FullScreen()) {
        return TRUE; // the client area is the whole screen
    }
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    point->x += x;
    point->y += y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    SDL_Window* sdl = SdlOf(window);
    if (sdl == nullptr || point == nullptr) {
        return FALSE;
    }
    if (window->FullScreen()) {
        return TRUE; // the client area is the whole screen
    }
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    point->x -= x;
    point->y -= y;
    return TRUE;
}

// The rectangle is left as given, so the size asked for becomes the SDL window size.
BOOL AdjustWindowRect(RECT* rect, DWORD, BOOL) {
    // The frame is the window manager's, outside the window's rectangle.
    return rect != nullptr ? TRUE : FALSE;
}

LONG GetWindowLongW(HWND window, int index) {
    if (!WindowSystem::Get().IsLive(window)) {
        return 0;
    }
    if (index == GWL_STYLE) {
        return static_cast<LONG>(window->style);
    }
    if (index == GWL_EXSTYLE) {
        return static_cast<LONG>(window->exStyle);
    }
    return 0;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    SDL_Window* sdl = SdlOf(window);
    if (sdl == nullptr) {
        return FALSE;
    }
    // The z-order changes only for the two topmost markers; other insertAfter values do nothing.
    if ((flags & SWP_NOZORDER) == 0) {
        if (insertAfter == HWND_TOPMOST) {
            SDL_SetWindowAlwaysOnTop(sdl, SDL_TRUE);
        } else if (insertAfter == HWND_NOTOPMOST) {
            SDL_SetWindowAlwaysOnTop(sdl, SDL_FALSE);
        }
    }
    // A full-screen window keeps its place over the display.
    if ((flags & SWP_NOMOVE) == 0 && !window->FullScreen()) {
        SDL_SetWindowPosition(sdl, x, y);
    }
    // A non-positive width or height skips both the resize and the WM_SIZE below.
    if ((flags & SWP_NOSIZE) == 0 && width > 0 && height > 0) {
        if (!KeepsItsSize(window, width, height)) {
            SDL_SetWindowSize(sdl, width, height);
        }
        // As on Windows, the window hears of its size before SetWindowPos returns. Windows would
        // also count a frame that is the window manager's here, so sizing a window always tells it
        // its client size, changed or not; SDL's later report of the same size is not passed on.
        if ((SDL_GetWindowFlags(sdl) & SDL_WINDOW_MINIMIZED) == 0) {
            int w = 0;
            int h = 0;
            WindowSystem::ClientSize(window, w, h);
            window->reportedWidth = w;
            window->reportedHeight = h;
            // For a 640 × 480 client, lParam is MAKELPARAM(640, 480): the width is in the low word
            // and the height in the high word.
            SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w, h));
            // The procedure may destroy the window while it handles WM_SIZE, so the function
            // returns before touching the window again.
            if (!WindowSystem::Get().IsLive(window)) {
                return TRUE;
            }
        }
    }
    // Showing wins when both the show and hide flags are given.
    if ((flags & SWP_SHOWWINDOW) != 0) {
        ShowWindow(window, SW_SHOW);
    } else if ((flags & SWP_HIDEWINDOW) != 0) {
        ShowWindow(window, SW_HIDE);
    }
    return TRUE;
}

// The rectangle and erase flag are ignored: any invalidation marks the whole window for painting.
BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
    if (!WindowSystem::Get().IsLive(window)) {
        return FALSE;
    }
    window->needsPaint = true;
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT*) {
    if (!WindowSystem::Get().IsLive(window)) {
        return FALSE;
    }
    window->needsPaint = false;
    return TRUE;
}

int GetSystemMetrics(int index) {
    // Only the screen width and height are answered; other indexes, or no video, give 0.
    if ((index != SM_CXSCREEN && index != SM_CYSCREEN) || !WindowSystem::Get().EnsureVideo()) {
        return 0;
    }
    // A full-screen window's picture size stands for the screen, matching what its GetWindowRect
    // reports.
    if (HWND full = WindowSystem::Get().FullScreenWindow(); full != nullptr) {
        return index == SM_CXSCREEN ? full->pictureWidth : full->pictureHeight;
    }
    SDL_DisplayMode mode{};
    // Uses display 0's desktop mode, which is the first display and not necessarily the one
    // holding the window.
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        return 0;
    }
    return index == SM_CXSCREEN ? mode.w : mode.h;
}
