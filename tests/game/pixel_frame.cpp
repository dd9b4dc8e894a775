#include "pixel_frame.h"

#include "platform/d3d/d3d_backend.h"

#include <cstdlib>
#include <filesystem>

namespace gametest {

PixelFrame::PixelFrame(renderengine::render::RenderDevice* device, std::uint32_t width, std::uint32_t height)
    : device_(device), width_(width), height_(height) {
    camera_.CreateProjection(static_cast<float>(width), static_cast<float>(height), -1000.0f, 1000.0f);
    camera_.SetAngles({-30.0f, -45.0f, 0.0f});
}

bool PixelFrame::Begin(std::uint32_t clear, const renderengine::render::Vec3& centre) {
    IDirect3DDevice9* d3d = device_->GetD3DDevice();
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
    if (!platform::d3d::ReadBackBuffer(d3d, pixels, width, height) || width != width_ || height != height_) {
        return false;
    }
    std::filesystem::create_directories(KB_FRAME_DIR);
    const std::string path = std::string(KB_FRAME_DIR) + "/" + name + ".png";
    const bool saved = platform::d3d::SavePng(path.c_str(), pixels.data(), width, height);
    d3d->Present(nullptr, nullptr, nullptr, nullptr);
    return saved;
}

std::uint32_t PixelFrame::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= static_cast<int>(width_) || y >= static_cast<int>(height_)) {
        return 0;
    }
    return pixels[static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)];
}

void PixelFrame::Project(const renderengine::render::Vec3& point, int& x, int& y) const {
    const renderengine::render::Matrix4x4 m =
        renderengine::render::MultiplyMatrix(device_->GetView(), device_->GetProjection());
    const renderengine::render::Vec3 clip = renderengine::render::TransformPoint(m, point);
    x = static_cast<int>((clip.x + 1.0f) * 0.5f * static_cast<float>(width_));
    y = static_cast<int>((1.0f - clip.y) * 0.5f * static_cast<float>(height_));
}

int PixelFrame::DifferingPixels(const PixelFrame& other, int x, int y, int reach) const {
    int count = 0;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            if ((Pixel(x + dx, y + dy) & 0xFFFFFFu) != (other.Pixel(x + dx, y + dy) & 0xFFFFFFu)) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace gametest
