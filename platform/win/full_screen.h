#pragma once
// Full screen for the render device. The window covers its display and the device shows its back
// buffer there scaled to fit, centred, with black bars (platform/win/letterbox.h); no display mode
// is changed. To the game the screen is then the back buffer, as a display mode of its size would
// have made it: the window's client area and rectangle are the back buffer at 0,0, mouse messages
// carry back-buffer positions, and GetCursorPos, SetCursorPos, ClipCursor, ClientToScreen,
// ScreenToClient and GetSystemMetrics count in back-buffer pixels.
//
// A window manager that offers full screen is asked for it; on a display without one (a bare X
// server) the window is placed over the display and put back by hand.

struct SDL_Window;

namespace platform {

// Full screen with a picture (back buffer) of width × height; a size of 0 goes back to windowed,
// where the window was. Asking for what already holds changes nothing.
void SetFullScreen(SDL_Window* window, int pictureWidth, int pictureHeight);

} // namespace platform
