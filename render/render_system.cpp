/*
 * Keeps one Direct3D 9 object and a global pointer to the most recently constructed system, and
 * makes fully created devices from that object.
 */
#include "render/render_system.h"

#include "render/render_device.h"

#include <new>

namespace renderengine::render {

namespace {

RenderSystem* g_renderSystem = nullptr;

} // namespace

RenderSystem::RenderSystem() {
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    // A later system replaces the pointer of an earlier one.
    g_renderSystem = this;
}

RenderSystem::~RenderSystem() {
    SafeRelease(d3d_);
    // Cleared only while it still points here, so destroying an older system leaves a newer one
    // reachable.
    if (g_renderSystem == this) {
        g_renderSystem = nullptr;
    }
}

RenderSystem* RenderSystem::Instance() {
    return g_renderSystem;
}

RenderDevice* RenderSystem::CreateDevice(HWND window, std::uint32_t width, std::uint32_t height,
                                         bool windowed) {
    if (!d3d_) {
        return nullptr;
    }
    RenderDevice* device = new (std::nothrow) RenderDevice();
    if (!device) {
        return nullptr;
    }
    // A device that fails creation is deleted, so the caller gets a created device or null.
    if (!device->CreateDevice(this, window, width, height, windowed)) {
        delete device;
        return nullptr;
    }
    return device;
}

} // namespace renderengine::render
