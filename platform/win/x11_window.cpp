/*
 * Finds the X display and window behind an SDL window, and for the life of a trap swaps in an X
 * error handler that only counts errors.
 */
#include "platform/win/x11_window.h"

#include <SDL_syswm.h>

namespace platform {

namespace {

int g_xErrors = 0;

int NoteXError(Display*, XErrorEvent*) {
    ++g_xErrors;
    return 0;
}

} // namespace

bool X11Of(SDL_Window* sdl, X11Window& out) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (sdl == nullptr || SDL_GetWindowWMInfo(sdl, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    out.display = info.info.x11.display;
    out.window = info.info.x11.window;
    return true;
}

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);
    // Syncing first settles earlier requests, so their errors are not counted by this trap.
    g_xErrors = 0;
    previous_ = XSetErrorHandler(NoteXError);
}

XErrorTrap::~XErrorTrap() {
    // Syncing before the old handler returns makes the trap count errors from the last requests
    // too.
    XSync(display_, False);
    XSetErrorHandler(previous_);
}

bool XErrorTrap::Caught() {
    XSync(display_, False);
    return g_xErrors != 0;
}

} // namespace platform
