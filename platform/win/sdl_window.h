#pragma once
// The SDL window behind a window handle, for the render device, which makes its OpenGL context
// on it. Every window is created for OpenGL 3.3 core with a 24-bit depth buffer, an 8-bit stencil
// buffer and double buffering.

#include "platform/win/message_box.h"

struct SDL_Window;

namespace platform {

// Null for a null or destroyed window.
SDL_Window* SdlWindowOf(HWND window);

// Starts SDL's video as the window layer does: a display-less driver only when SDL_VIDEODRIVER
// names one. False (with the reason on standard error) when there is no display.
bool StartSdlVideo();

} // namespace platform
