// libFuzzer target: the input is an image file, loaded through D3DXCreateTextureFromFileInMemory
// on the recording device and through the decoder directly. A refusal must come with a reason and
// leave nothing behind; a success must give a texture of the decoded size within the limit. Any
// crash, sanitizer report, runaway allocation or slow input is a finding.

#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/d3dx9.h"
#include "platform/d3d/image_decode.h"
#include "platform/d3d/recording_device.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

IDirect3DDevice9* Device() {
    static IDirect3DDevice9* device = [] {
        platform::d3d::SetBackend(platform::d3d::Backend::Recording);
        IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        IDirect3DDevice9* made = nullptr;
        if (d3d == nullptr || FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &made))) {
            __builtin_trap();
        }
        return made;
    }();
    return device;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IDirect3DDevice9* device = Device();
    std::vector<std::uint32_t> pixels;
    UINT width = 0, height = 0;
    bool hasAlpha = false;
    std::string error;
    const bool decoded = platform::d3d::LoadImageMemory(data, size, pixels, width, height, hasAlpha, &error);
    if (decoded ? (width == 0 || height == 0 || width > platform::d3d::kMaxImageSide ||
                   height > platform::d3d::kMaxImageSide ||
                   pixels.size() != static_cast<std::size_t>(width) * height)
                : error.empty()) {
        __builtin_trap();
    }
    IDirect3DTexture9* texture = nullptr;
    const HRESULT hr = D3DXCreateTextureFromFileInMemory(device, data, static_cast<UINT>(size), &texture);
    if (SUCCEEDED(hr) != decoded || (texture != nullptr) != decoded) {
        __builtin_trap();
    }
    if (texture != nullptr) {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        if (desc.Width != width || desc.Height != height) {
            __builtin_trap();
        }
        texture->Release();
    }
    if (platform::d3d::RecordingControl* control = platform::d3d::AsRecording(device)) {
        control->ClearLog();
    }
    return 0;
}
