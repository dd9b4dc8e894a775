#pragma once
// A black frame on a window until the render device draws there: an OpenGL context made on first
// use, a clear to opaque black and a swap with vertical sync.

#include "platform/win/message_box.h"

namespace platform {

// False when no context can be made on the window.
bool PresentBlackFrame(HWND window);

// Lets go of the context (also done when the process ends).
void ReleaseBlackFrame();

} // namespace platform
