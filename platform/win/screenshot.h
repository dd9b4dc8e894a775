#pragma once
// Screenshots: the pixels last presented on a window, and PNG files of pixels.

#include "platform/win/message_box.h"

#include <cstdint>
#include <vector>

namespace platform {

// Reads what the window shows into rgba, 4 bytes a pixel, rows from the top: from the X server
// when the window is on X and viewable, else the front buffer through the OpenGL context that is
// current (the one the frame was drawn with). False when neither can be read.
bool ReadWindowPixels(HWND window, std::vector<std::uint8_t>& rgba, int& width, int& height);

// Writes width × height RGBA pixels, rows from the top, as a PNG file. False on failure.
bool WritePng(const char* path, int width, int height, const std::uint8_t* rgba);

} // namespace platform
