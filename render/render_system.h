#pragma once
// The render system: holds the Direct3D object and makes the device of the main window.

#include "platform/d3d/d3d9.h"

#include <cstdint>

namespace renderengine::render {

class RenderDevice;

class RenderSystem {
public:
    // Direct3DCreate9(D3D_SDK_VERSION); sets the global pointer.
    RenderSystem();
    // Releases the Direct3D object and clears the global pointer.
    virtual ~RenderSystem();

    // A new device, or null when there is no Direct3D object or creation fails.
    RenderDevice* CreateDevice(HWND window, std::uint32_t width, std::uint32_t height, bool windowed);

    IDirect3D9* GetDirect3D() const { return d3d_; }

    // The render system while one exists, else null.
    static RenderSystem* Instance();

private:
    IDirect3D9* d3d_ = nullptr;
};

} // namespace renderengine::render
