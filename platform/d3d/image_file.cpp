// Image files through stb_image (its one implementation in the program); PNG files are written
// by the window layer's writer.
#include "platform/d3d/d3d_backend.h"
#include "platform/win/screenshot.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_PSD
#define STBI_NO_HDR
#define STBI_NO_PIC
#define STBI_NO_PNM
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <cstdint>

namespace platform::d3d {

namespace {

bool FromRgba(stbi_uc* rgba, int w, int h, int channels, std::vector<std::uint32_t>& pixels, UINT& width,
              UINT& height, bool& hasAlpha) {
    if (!rgba) {
        return false;
    }
    width = static_cast<UINT>(w);
    height = static_cast<UINT>(h);
    hasAlpha = channels == 2 || channels == 4;
    pixels.resize(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const stbi_uc* p = rgba + 4 * i;
        pixels[i] = (static_cast<std::uint32_t>(p[3]) << 24) | (static_cast<std::uint32_t>(p[0]) << 16) |
                    (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
    }
    stbi_image_free(rgba);
    return true;
}

} // namespace

bool LoadImageFile(const char* fileName, std::vector<std::uint32_t>& pixels, UINT& width, UINT& height,
                   bool& hasAlpha) {
    if (!fileName) {
        return false;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* rgba = stbi_load(fileName, &w, &h, &channels, 4);
    return FromRgba(rgba, w, h, channels, pixels, width, height, hasAlpha);
}

bool LoadImageMemory(const void* data, std::size_t size, std::vector<std::uint32_t>& pixels, UINT& width,
                     UINT& height, bool& hasAlpha) {
    if (!data || size == 0 || size > 0x7FFFFFFF) {
        return false;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* rgba = stbi_load_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h,
                                          &channels, 4);
    return FromRgba(rgba, w, h, channels, pixels, width, height, hasAlpha);
}

bool SavePng(const char* fileName, const std::uint32_t* pixels, UINT width, UINT height) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
        const std::uint32_t c = pixels[i];
        rgba[4 * i] = static_cast<std::uint8_t>(c >> 16);
        rgba[4 * i + 1] = static_cast<std::uint8_t>(c >> 8);
        rgba[4 * i + 2] = static_cast<std::uint8_t>(c);
        rgba[4 * i + 3] = static_cast<std::uint8_t>(c >> 24);
    }
    return platform::WritePng(fileName, static_cast<int>(width), static_cast<int>(height), rgba.data());
}

} // namespace platform::d3d
