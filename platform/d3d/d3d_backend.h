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

// What an OpenGL-backend device has done since it was made, for tests and benchmarks.
struct GlDeviceStats {
    std::uint64_t draws = 0;
    std::uint64_t stateCalls = 0;     // GL state and binding calls (the cache lets repeats through once)
    std::uint64_t programs = 0;       // shader programs made, one per fixed-function state in use
    std::uint64_t bufferUploads = 0;  // writes of vertex and index buffers into GL buffer objects
    std::uint64_t textureUploads = 0; // uploads of textures, compressed ones included
    std::uint64_t compressedUploads = 0;
    bool compressedTextures = false; // DXT1/3/5 go up compressed (the driver offers S3TC)
};
// False for a device of another backend.
bool GetGlDeviceStats(IDirect3DDevice9* device, GlDeviceStats& stats);
// Whether OpenGL devices made from now on may upload DXT textures compressed (true at start); off,
// every texture is decoded before its upload.
void AllowCompressedTextures(bool allowed);

// Image files (PNG, JPEG, BMP, TGA; at most 8192 pixels a side): 0xAARRGGBB pixels, rows top
// first. False when unreadable or refused, with the reason in *error when given.
bool LoadImageFile(const char* fileName, std::vector<std::uint32_t>& pixels, UINT& width, UINT& height,
                   bool& hasAlpha, std::string* error = nullptr);
bool LoadImageMemory(const void* data, std::size_t size, std::vector<std::uint32_t>& pixels, UINT& width,
                     UINT& height, bool& hasAlpha, std::string* error = nullptr);
// Writes 0xAARRGGBB pixels (rows top first) as a PNG file.
bool SavePng(const char* fileName, const std::uint32_t* pixels, UINT width, UINT height);

} // namespace platform::d3d
