#include "platform/win/full_screen.h"

#include "platform/win/window_system.h"
#include "platform/win/x11_window.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {

namespace {

// The window that the _NET_SUPPORTING_WM_CHECK property of a window names, None without one.
::Window NamedCheckWindow(Display* display, ::Window of, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    ::Window named = None;
    if (XGetWindowProperty(display, of, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (type == XA_WINDOW && format == 32 && count == 1) {
            named = static_cast<::Window>(*reinterpret_cast<const unsigned long*>(data));
        }
        XFree(data);
    }
    return named;
}

// Whether a window manager runs that makes windows full screen when asked: on X, one that follows
// the extended window manager hints (the root window names a window of the manager's that names
// itself; a manager that has gone leaves a name behind that no longer checks); elsewhere the
// display server's own.
bool WindowManagerRuns(SDL_Window* sdl) {
    X11Window x;
    if (!X11Of(sdl, x)) {
        return true;
    }
    const Atom check = XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return false;
    }
    XErrorTrap trap(x.display);
    const ::Window named = NamedCheckWindow(x.display, DefaultRootWindow(x.display), check);
    const bool checks = named != None && NamedCheckWindow(x.display, named, check) == named;
    return checks && !trap.Caught();
}

SDL_Rect PlaceOf(SDL_Window* sdl) {
    SDL_Rect place{0, 0, 0, 0};
    SDL_GetWindowPosition(sdl, &place.x, &place.y);
    SDL_GetWindowSize(sdl, &place.w, &place.h);
    return place;
}

// Moves and sizes only what differs: SDL may wait for a window manager's answer to a request that
// changes nothing.
void Place(SDL_Window* sdl, const SDL_Rect& to) {
    const SDL_Rect now = PlaceOf(sdl);
    if (now.x != to.x || now.y != to.y) {
        SDL_SetWindowPosition(sdl, to.x, to.y);
    }
    if (now.w != to.w || now.h != to.h) {
        SDL_SetWindowSize(sdl, to.w, to.h);
    }
}

void CoverDisplay(SDL_Window* sdl, HWND window) {
    if ((SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) != 0) {
        return;
    }
    // Without a window manager nothing would act on SDL's request (the window would keep its size
    // while SDL counts it as the display's), and nothing would put the window back afterwards:
    // a window of ours is placed by hand instead.
    if (window == nullptr || (!window->coveredByHand && WindowManagerRuns(sdl))) {
        SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    const int display = SDL_GetWindowDisplayIndex(sdl);
    SDL_Rect bounds{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) {
        return;
    }
    if (!window->coveredByHand) {
        window->windowedPlace = PlaceOf(sdl);
        window->coveredByHand = true;
        SDL_RaiseWindow(sdl);
    }
    Place(sdl, bounds);
}

void Uncover(SDL_Window* sdl, HWND window) {
    if ((SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(sdl, 0);
    }
    if (window != nullptr && window->coveredByHand) {
        window->coveredByHand = false;
        Place(sdl, window->windowedPlace);
    }
}

} // namespace

void SetFullScreen(SDL_Window* sdl, int pictureWidth, int pictureHeight) {
    if (sdl == nullptr) {
        return;
    }
    const HWND window = WindowSystem::Get().FromSdlId(SDL_GetWindowID(sdl));
    const bool full = pictureWidth > 0 && pictureHeight > 0;
    if (window != nullptr) {
        window->pictureWidth = full ? pictureWidth : 0;
        window->pictureHeight = full ? pictureHeight : 0;
    }
    if (full) {
        CoverDisplay(sdl, window);
    } else {
        Uncover(sdl, window);
    }
}

} // namespace platform
