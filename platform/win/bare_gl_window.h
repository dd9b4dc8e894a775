#pragma once
// The least a program can do to show a 1024 x 768 window: SDL's video, one OpenGL 3.3 core window
// made as the window layer makes its windows, and a loop that clears it to black and presents
// until the window is asked to close. The start-up benchmark measures the game against it.

namespace platform {

// Returns the process exit code: 0 once the window was closed, 1 when there is no display.
int RunBareGlWindow(const char* title, int width, int height);

} // namespace platform
