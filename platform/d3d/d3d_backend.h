#pragma once
// Choice of the implementation behind Direct3DCreate9, and helpers that only our backends offer.
//
//   OpenGL     draws through OpenGL 3.3 core on an SDL window (the game).
//   Recording  keeps state and records every draw without any GL; tests of game logic, menus and
//              the render engine's own behaviour run on it without a display.

#include "platform/d3d/d3d9.h"

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace platform::d3d {

enum class Backend { OpenGL, Recording };

// The backend that Direct3DCreate9 makes from now on (OpenGL at start).
void SetBackend(Backend backend);
Backend GetBackend();

// How the OpenGL backend finds the SDL window of an HWND (platform::SdlWindowOf unless replaced;
// null restores it).
using WindowResolver = SDL_Window* (*)(HWND window);
void SetWindowResolver(WindowResolver resolver);

// Reads the back buffer as 0xAARRGGBB pixels, rows top first. False on the recording backend.
bool ReadBackBuffer(IDirect3DDevice9* device, std::vector<std::uint32_t>& pixels, UINT& width, UINT& height);

// Image files (PNG, JPEG, BMP, TGA; at most 8192 pixels a side): 0xAARRGGBB pixels, rows top
// first. False when unreadable or refused, with the reason in *error when given.
bool LoadImageFile(const char* fileName, std::vector<std::uint32_t>& pixels, UINT& width, UINT& height,
                   bool& hasAlpha, std::string* error = nullptr);
bool LoadImageMemory(const void* data, std::size_t size, std::vector<std::uint32_t>& pixels, UINT& width,
                     UINT& height, bool& hasAlpha, std::string* error = nullptr);
// Writes 0xAARRGGBB pixels (rows top first) as a PNG file.
bool SavePng(const char* fileName, const std::uint32_t* pixels, UINT width, UINT height);

} // namespace platform::d3d
