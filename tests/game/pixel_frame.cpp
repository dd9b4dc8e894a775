/*
 * Captures a frame drawn on a Direct3D 9 render device into `pixels` and compares such frames
 * region by region. Begin clears the target and starts a frame with an isometric camera aimed at a
 * point. End closes the scene, reads the back buffer, saves it as a PNG under KB_FRAME_DIR and
 * presents it. Pixel and the comparison helpers read `pixels`, so they need End to have succeeded
 * first. Project reads the device's current view and projection, so it matches this frame only
 * until another camera is set.
 */
#include "pixel_frame.h"

#include "platform/d3d/d3d_backend.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace gametest {

PixelFrame::PixelFrame(renderengine::render::RenderDevice* device, std::uint32_t width, std::uint32_t height)
    : device_(device), width_(width), height_(height) {
    // Depth runs from -1000 to 1000, so geometry on either side of the camera position stays
    // inside the clip range.
    camera_.CreateProjection(static_cast<float>(width), static_cast<float>(height), -1000.0f, 1000.0f);
    camera_.SetAngles({-30.0f, -45.0f, 0.0f});
}

bool PixelFrame::Begin(std::uint32_t clear, const renderengine::render::Vec3& centre) {
    IDirect3DDevice9* d3d = device_->GetD3DDevice();
    // Clearing both colour and depth first keeps the last frame's depth values from hiding
    // geometry in this one.
    d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
    if (!device_->BeginFrame()) {
        return false;
    }
    camera_.SetPosition(centre);
    device_->SetCamera(&camera_);
    device_->SetWorld(renderengine::render::Matrix4x4::Identity());
    return true;
}

bool PixelFrame::End(const std::string& name) {
    IDirect3DDevice9* d3d = device_->GetD3DDevice();
    d3d->EndScene();
    UINT width = 0;
    UINT height = 0;
    // A size that differs from the constructor's would break the `y * width_ + x` indexing in
    // Pixel, so it counts as a failure; Present is then skipped.
    if (!platform::d3d::ReadBackBuffer(d3d, pixels, width, height) || width != width_ || height != height_) {
        return false;
    }
    std::filesystem::create_directories(KB_FRAME_DIR);
    const std::string path = std::string(KB_FRAME_DIR) + "/" + name + ".png";
    const bool saved = platform::d3d::SavePng(path.c_str(), pixels.data(), width, height);
    // Present comes after the read-back, so the pixels are taken from the back buffer before the
    // swap.
    d3d->Present(nullptr, nullptr, nullptr, nullptr);
    return saved;
}

std::uint32_t PixelFrame::Pixel(int x, int y) const {
    // Off-screen reads give 0 in both frames, so squares that cross the edge never count those
    // positions as differing.
    if (x < 0 || y < 0 || x >= static_cast<int>(width_) || y >= static_cast<int>(height_)) {
        return 0;
    }
    return pixels[static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)];
}

void PixelFrame::Project(const renderengine::render::Vec3& point, int& x, int& y) const {
    const renderengine::render::Matrix4x4 m =
        renderengine::render::MultiplyMatrix(device_->GetView(), device_->GetProjection());
    const renderengine::render::Vec3 clip = renderengine::render::TransformPoint(m, point);
    // Maps clip space -1..1 to pixels, with y flipped: on 800x600, clip (0, 0) lands at (400, 300)
    // and clip (1, 1) at (800, 0).
    x = static_cast<int>((clip.x + 1.0f) * 0.5f * static_cast<float>(width_));
    y = static_cast<int>((1.0f - clip.y) * 0.5f * static_cast<float>(height_));
}

int PixelFrame::DifferingPixels(const PixelFrame& other, int x, int y, int reach) const {
    int count = 0;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            // The mask drops alpha, so only the RGB values are compared.
            if ((Pixel(x + dx, y + dy) & 0xFFFFFFu) != (other.Pixel(x + dx, y + dy) & 0xFFFFFFu)) {
                ++count;
            }
        }
    }
    return count;
}

int PixelFrame::DifferingPixelsFrom(const PixelFrame& other, int x, int y, int ox, int oy, int reach) const {
    int count = 0;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const std::uint32_t a = Pixel(x + dx, y + dy);
            const std::uint32_t b = other.Pixel(ox + dx, oy + dy);
            for (int shift : {16, 8, 0}) {
                const int d = static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu);
                // Each channel may differ by up to 24, allowing for compression noise. The break
                // counts a pixel once: red 0xFF against 0xE0 (a difference of 31) counts it,
                // whatever green and blue do.
                if (d > 24 || d < -24) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count;
}

std::uint32_t MeanPixel(const PixelFrame& frame, int x, int y, int reach) {
    int sums[3] = {0, 0, 0};
    int count = 0;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const std::uint32_t p = frame.Pixel(x + dx, y + dy);
            sums[0] += static_cast<int>((p >> 16) & 0xFFu);
            sums[1] += static_cast<int>((p >> 8) & 0xFFu);
            sums[2] += static_cast<int>(p & 0xFFu);
            ++count;
        }
    }
    // Division truncates each channel. With reach 1, nine pixels are summed, and red values
    // totalling 2000 give 222.
    return static_cast<std::uint32_t>(sums[0] / count) << 16 |
           static_cast<std::uint32_t>(sums[1] / count) << 8 | static_cast<std::uint32_t>(sums[2] / count);
}

ScreenRect ScreenRect::Union(const ScreenRect& other) const {
    if (other.Empty()) {
        return *this;
    }
    if (Empty()) {
        return other;
    }
    return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom)};
}

ScreenRect PixelFrame::ChangedRect(const PixelFrame& other, const ScreenRect& window) const {
    ScreenRect changed;
    for (int y = window.top; y <= window.bottom; ++y) {
        for (int x = window.left; x <= window.right; ++x) {
            if ((Pixel(x, y) & 0xFFFFFFu) != (other.Pixel(x, y) & 0xFFFFFFu)) {
                // Each differing pixel is joined in as a one-pixel rectangle, so the result grows
                // to their bounding box. It stays empty when no pixel in the inclusive window
                // differs.
                changed = changed.Union({x, y, x, y});
            }
        }
    }
    return changed;
}

} // namespace gametest
