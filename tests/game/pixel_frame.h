#pragma once
// A frame of the OpenGL device under the game camera (the isometric camera at -30, -45 degrees),
// read back and saved as a PNG under the build folder's tests/frames, with screen positions of
// world points. Needs an X display.

#include "render/camera.h"
#include "render/render_device.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gametest {

// A rectangle of screen pixels, right and bottom inclusive; empty when right < left.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    bool Empty() const { return right < left || bottom < top; }
    int Width() const { return Empty() ? 0 : right - left + 1; }
    int Height() const { return Empty() ? 0 : bottom - top + 1; }
    // The smallest rectangle holding both (an empty one adds nothing).
    ScreenRect Union(const ScreenRect& other) const;
};

class PixelFrame {
public:
    PixelFrame(renderengine::render::RenderDevice* device, std::uint32_t width, std::uint32_t height);

    // Clears to the colour and begins the scene with the camera looking at `centre`.
    bool Begin(std::uint32_t clear, const renderengine::render::Vec3& centre);
    // Ends the scene, reads the frame back and saves it as name.png.
    bool End(const std::string& name);

    // The back-buffer pixel (0xAARRGGBB) of the last frame.
    std::uint32_t Pixel(int x, int y) const;
    // Where a world point lands on screen.
    void Project(const renderengine::render::Vec3& point, int& x, int& y) const;
    // Pixels in the square of half-size `reach` round (x, y) that differ from `other`'s.
    int DifferingPixels(const PixelFrame& other, int x, int y, int reach) const;
    // Pixels of the square of half-size `reach` round (x, y) that differ from `other`'s square
    // round (ox, oy) by more than a little in some channel.
    int DifferingPixelsFrom(const PixelFrame& other, int x, int y, int ox, int oy, int reach) const;
    // The bounding rectangle of the pixels within `window` that differ from `other`'s.
    ScreenRect ChangedRect(const PixelFrame& other, const ScreenRect& window) const;

    std::vector<std::uint32_t> pixels;

private:
    renderengine::render::RenderDevice* device_;
    std::uint32_t width_;
    std::uint32_t height_;
    renderengine::render::CameraIso camera_;
};

// The mean colour (0x00RRGGBB) of the square of half-size `reach` round (x, y).
std::uint32_t MeanPixel(const PixelFrame& frame, int x, int y, int reach);

inline bool HasDisplay() {
    return std::getenv("DISPLAY") != nullptr;
}

} // namespace gametest
