#pragma once
// The X side of an SDL window, for the few requests SDL does not make itself, and a trap that
// counts X errors instead of letting the default handler end the program.

#include <SDL.h>
#include <X11/Xlib.h>

namespace platform {

struct X11Window {
    Display* display = nullptr;
    ::Window window = 0;
};

// False when the window is not an X window (another video driver).
bool X11Of(SDL_Window* sdl, X11Window& out);

// Counts the X errors of the requests made while it lives (one at a time: X error handlers are
// process-wide).
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits for the answers to every request so far; true when one of them was an error.
    bool Caught();

private:
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*);
};

} // namespace platform
