/*
 * Drives one Direct3D 9 device through its life. CreateDevice picks an adapter and a
 * vertex-processing mode, then hands the device to the wrapper. BeginFrame and EndFrame bracket
 * each frame, and a lost-device result from Present leads to Reset. Reset wraps the device reset
 * in ReleaseResources and RestoreResources, which drop and remake the dynamic buffers owned by
 * this device and call the hooks other parts registered, before and after the buffers. SetCamera
 * and SetWorld store copies of the matrices they also set as device transforms.
 */
#include "render/render_device.h"

#include "core/trace.h"
#include "render/camera.h"
#include "render/dynamic_buffer.h"
#include "render/particle_system.h"
#include "render/render_system.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace renderengine::render {

namespace {

// Built on first use, so the list exists whenever a part registers, whatever order statics start
// in.
std::vector<const DeviceResourceHooks*>& Hooks() {
    static std::vector<const DeviceResourceHooks*> hooks;
    return hooks;
}

// Calls one chosen member of every registered hooks object in registration order, skipping null
// members; a hook added during the run is not called in that run.
template <typename F> void RunHooks(F member, RenderDevice& device) {
    // Copied: a hook may register further hooks.
    const std::vector<const DeviceResourceHooks*> hooks = Hooks();
    for (const DeviceResourceHooks* h : hooks) {
        if (h->*member) {
            (h->*member)(device);
        }
    }
}

} // namespace

void RegisterDeviceResourceHooks(const DeviceResourceHooks* hooks) {
    // Null and an already registered pointer are ignored; the search is linear.
    if (hooks && std::find(Hooks().begin(), Hooks().end(), hooks) == Hooks().end()) {
        Hooks().push_back(hooks);
    }
}

D3DPRESENT_PARAMETERS MakePresentParameters(HWND window, std::uint32_t width, std::uint32_t height,
                                            bool windowed) {
    // Value-initialised, so every field not set below is zero.
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    // One back buffer in a window, three in full screen.
    p.BackBufferCount = windowed ? 1 : 3;
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
    p.MultiSampleQuality = 0;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = window;
    p.Windowed = windowed ? TRUE : FALSE;
    p.EnableAutoDepthStencil = TRUE;
    // A 24-bit depth buffer with 8 stencil bits; the discard flag lets the driver drop its
    // contents after each Present.
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    // Zero lets the adapter choose the refresh rate, and windowed mode requires zero.
    p.FullScreen_RefreshRateInHz = 0;
    // Each Present waits for one vertical retrace.
    p.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    return p;
}

RenderDevice::RenderDevice() = default;

// The particle system goes first and the wrapper last, so the destroyed hooks still run while the
// wrapper holds the device.
RenderDevice::~RenderDevice() {
    delete particleSystem_;
    particleSystem_ = nullptr;
    RunHooks(&DeviceResourceHooks::destroyed, *this);
    delete caps_;
    caps_ = nullptr;
    wrapper_.Release();
}

CRenderParticleSystem* RenderDevice::GetParticleSystem() {
    // Made lazily with this device as owner; later calls return the same object.
    if (!particleSystem_) {
        particleSystem_ = new CRenderParticleSystem(this);
    }
    return particleSystem_;
}

bool RenderDevice::CreateDevice(RenderSystem* owner, HWND window, std::uint32_t width, std::uint32_t height,
                                bool windowed) {
    IDirect3D9* d3d = owner ? owner->GetDirect3D() : nullptr;
    if (!d3d) {
        return false;
    }
    UINT adapter = D3DADAPTER_DEFAULT;
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    // The first adapter whose description contains the shown text is used with the reference
    // device type; otherwise the default adapter with the hardware type.
    for (UINT i = 0; i < d3d->GetAdapterCount(); ++i) {
        D3DADAPTER_IDENTIFIER9 id;
        if (SUCCEEDED(d3d->GetAdapterIdentifier(i, 0, &id)) && std::strstr(id.Description, "PerfHUD")) {
            adapter = i;
            type = D3DDEVTYPE_REF;
            break;
        }
    }
    // Stored before any step that can fail, so a failed call still leaves them changed.
    owner_ = owner;
    width_ = width;
    height_ = height;
    window_ = window;
    windowed_ = windowed ? 1 : 0;
    D3DPRESENT_PARAMETERS params = MakePresentParameters(window, width, height, windowed);
    delete caps_;
    // Earlier caps are dropped; the caps are read for the default adapter and hardware device
    // type.
    caps_ = new D3DCAPS9();
    std::memset(caps_, 0, sizeof(*caps_));
    if (FAILED(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, caps_))) {
        return false;
    }
    // Hardware vertex processing only when the caps report hardware transform and lighting,
    // software otherwise.
    const DWORD behavior = (caps_->DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
                               ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                               : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(d3d->CreateDevice(adapter, type, window, behavior, &params, &device)) || !device) {
        return false;
    }
    // The device may have taken the window's size for a back buffer of size 0.
    width_ = params.BackBufferWidth;
    height_ = params.BackBufferHeight;
    // The creation reference is released once the wrapper has the device.
    wrapper_.SetDevice(device);
    device->Release();
    return true;
}

bool RenderDevice::BeginFrame() {
    IDirect3DDevice9* device = wrapper_.GetDevice();
    if (!device) {
        return false;
    }
    // The viewport is set even when BeginScene fails; the caller learns of the failure from the
    // return value. At 1024 × 768 it spans 0,0 to 1024,768 with depth 0 to 1.
    const bool begun = SUCCEEDED(device->BeginScene());
    const D3DVIEWPORT9 viewport{0, 0, width_, height_, 0.0f, 1.0f};
    device->SetViewport(&viewport);
    return begun;
}

void RenderDevice::EndFrame() {
    IDirect3DDevice9* device = wrapper_.GetDevice();
    if (!device) {
        return;
    }
    device->EndScene();
    const HRESULT hr = device->Present(nullptr, nullptr, nullptr, nullptr);
    // Only these three results lead to a reset, at the current size; other Present failures are
    // ignored.
    if (hr == D3DERR_DEVICELOST || hr == D3DERR_DRIVERINTERNALERROR || hr == D3DERR_DEVICENOTRESET) {
        Reset(width_, height_);
    }
}

void RenderDevice::Reset(std::uint32_t width, std::uint32_t height) {
    IDirect3DDevice9* device = wrapper_.GetDevice();
    if (!device) {
        return;
    }
    // Built from the stored window and windowed flag, so a reset honours the mode set by
    // SetWindowed.
    D3DPRESENT_PARAMETERS params = MakePresentParameters(window_, width, height, windowed_ != 0);
    // Default-pool resources must be released before IDirect3DDevice9::Reset can succeed, hence
    // the release comes first.
    ReleaseResources();
    if (SUCCEEDED(device->Reset(&params))) {
        width_ = params.BackBufferWidth;
        height_ = params.BackBufferHeight;
    } else {
        core::debug::TraceError("device not reset\n");
    }
    // Runs whether or not the reset succeeded, so every part gets its restore hooks either way.
    RestoreResources();
}

void RenderDevice::ReleaseResources() {
    IDirect3DDevice9* device = wrapper_.GetDevice();
    // The state holder goes first. Indices and stream 0 are unbound so the device no longer refers
    // to the buffers released below.
    wrapper_.ReleaseStateHolder();
    if (device) {
        device->SetIndices(nullptr);
        device->SetStreamSource(0, nullptr, 0, 0);
    }
    RunHooks(&DeviceResourceHooks::lostBeforeBuffers, *this);
    // Only buffers owned by this device are released; each keeps its capacity for
    // RestoreResources.
    for (DynamicVertexBuffer* b = DynamicVertexBuffer::Head(); b; b = b->next) {
        if (b->owner == this) {
            SafeRelease(b->buffer);
        }
    }
    for (DynamicIndexBuffer* b = DynamicIndexBuffer::Head(); b; b = b->next) {
        if (b->owner == this) {
            SafeRelease(b->buffer);
        }
    }
    RunHooks(&DeviceResourceHooks::lostAfterBuffers, *this);
}

void RenderDevice::RestoreResources() {
    IDirect3DDevice9* device = wrapper_.GetDevice();
    RunHooks(&DeviceResourceHooks::restoredBeforeBuffers, *this);
    if (device) {
        // Released vertex buffers keep their capacity, which marks them for recreation.
        for (DynamicVertexBuffer* b = DynamicVertexBuffer::Head(); b; b = b->next) {
            if (b->owner == this && !b->buffer && b->capacity != 0) {
                // Size in bytes is capacity × stride, so 256 vertices of stride 28 ask for 7168
                // bytes; the result of creation is not checked.
                device->CreateVertexBuffer(b->capacity * b->stride, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                           b->fvf, D3DPOOL_DEFAULT, &b->buffer, nullptr);
            }
        }
        for (DynamicIndexBuffer* b = DynamicIndexBuffer::Head(); b; b = b->next) {
            if (b->owner == this && !b->buffer && b->capacity != 0) {
                // Two bytes per 16-bit index, so a capacity of 1000 asks for 2000 bytes.
                device->CreateIndexBuffer(b->capacity * 2, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                          D3DFMT_INDEX16, D3DPOOL_DEFAULT, &b->buffer, nullptr);
            }
        }
    }
    RunHooks(&DeviceResourceHooks::restoredAfterBuffers, *this);
}

void RenderDevice::SetCamera(Camera* camera) {
    // A null camera is stored but leaves the matrices, frustum and device transforms as they were.
    camera_ = camera;
    if (!camera) {
        return;
    }
    // A camera without a projection keeps the previous projection.
    if (camera->projection) {
        projection_ = camera->projection->matrix;
    }
    view_ = camera->view;
    MatrixInverse(view_, inverseView_);
    // View first, then projection; the planes, corners and bounds all come from this one matrix,
    // so they match the transforms set below.
    const Matrix4x4 viewProjection = MultiplyMatrix(view_, projection_);
    frustum_.ExtractPlanes(viewProjection);
    frustum_.ComputeCorners(viewProjection);
    frustum_.ComputeBounds();
    // Transforms reach the device only when one exists; the stored copies are updated either way.
    if (IDirect3DDevice9* device = wrapper_.GetDevice()) {
        device->SetTransform(D3DTS_PROJECTION, projection_.AsD3D());
        device->SetTransform(D3DTS_VIEW, view_.AsD3D());
    }
}

void RenderDevice::SetWorld(const Matrix4x4& matrix) {
    // Stored even without a device, so world always holds the last matrix asked for.
    world = matrix;
    if (IDirect3DDevice9* device = wrapper_.GetDevice()) {
        device->SetTransform(D3DTS_WORLD, world.AsD3D());
    }
}

} // namespace renderengine::render
