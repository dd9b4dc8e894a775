#pragma once
// The device of the main window: the Direct3D device (through the DeviceWrapper), the camera
// matrices and frustum, the frame, lost-device recovery, and the release and restore of the
// resources that do not survive a reset.

#include "platform/d3d/d3d9.h"
#include "render/device_wrapper.h"
#include "render/frustum.h"
#include "render/matrix4x4.h"

#include <cstdint>

namespace renderengine::render {

class Camera;
class RenderSystem;
class RenderDevice;
class CRenderParticleSystem;

// Device resources owned by other render parts (D3DX fonts and the text sprite, sprites, the
// bitmap-font index buffer). Each part registers its hooks once, when it first makes such a
// resource; null members are skipped. Order around a reset:
//   release: state holder, indices, stream 0, every lostBeforeBuffers, dynamic vertex buffers,
//            dynamic index buffers, every lostAfterBuffers;
//   restore: every restoredBeforeBuffers, dynamic buffers, every restoredAfterBuffers.
// destroyed runs from the device destructor, after the particle system is deleted.
struct DeviceResourceHooks {
    void (*lostBeforeBuffers)(RenderDevice& device) = nullptr;
    void (*lostAfterBuffers)(RenderDevice& device) = nullptr;
    void (*restoredBeforeBuffers)(RenderDevice& device) = nullptr;
    void (*restoredAfterBuffers)(RenderDevice& device) = nullptr;
    void (*destroyed)(RenderDevice& device) = nullptr;
};
// The hooks object must live as long as the program; registering it again does nothing.
void RegisterDeviceResourceHooks(const DeviceResourceHooks* hooks);

// The present parameters used at creation and at every reset.
D3DPRESENT_PARAMETERS MakePresentParameters(HWND window, std::uint32_t width, std::uint32_t height,
                                            bool windowed);

class RenderDevice {
public:
    RenderDevice();
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // BeginScene, then the viewport of the whole back buffer; whether BeginScene succeeded.
    virtual bool BeginFrame();
    // EndScene and Present; a lost device (or an internal error) resets at once.
    virtual void EndFrame();
    virtual void ReleaseResources();
    virtual void RestoreResources();
    virtual std::uint32_t GetWidth() const { return width_; }
    virtual std::uint32_t GetHeight() const { return height_; }
    virtual DeviceWrapper& GetDeviceWrapper() { return wrapper_; }
    // Takes the camera's projection and view, the inverse view and the frustum, and sets the
    // projection and view transforms.
    virtual void SetCamera(Camera* camera);

    bool CreateDevice(RenderSystem* owner, HWND window, std::uint32_t width, std::uint32_t height,
                      bool windowed);
    // Resets at the given size; on failure traces "device not reset" on "#err" and keeps the size.
    void Reset(std::uint32_t width, std::uint32_t height);

    // The particle system, made on first call; deleted by the destructor.
    CRenderParticleSystem* GetParticleSystem();

    IDirect3DDevice9* GetD3DDevice() const { return wrapper_.GetDevice(); }
    RenderSystem* GetOwner() const { return owner_; }
    Camera* GetCamera() const { return camera_; }
    HWND GetWindow() const { return window_; }
    bool IsWindowed() const { return windowed_ != 0; }
    void SetWindowed(bool windowed) { windowed_ = windowed ? 1 : 0; }
    const D3DCAPS9* GetCaps() const { return caps_; }

    const Matrix4x4& GetProjection() const { return projection_; }
    const Matrix4x4& GetView() const { return view_; }
    const Matrix4x4& GetInverseView() const { return inverseView_; }
    const Frustum& GetFrustum() const { return frustum_; }

    // The world matrix last set on the Direct3D device; every part that sets D3DTS_WORLD copies
    // the same matrix here first (SetWorld does both).
    Matrix4x4 world = Matrix4x4::Identity();
    void SetWorld(const Matrix4x4& matrix);

private:
    RenderSystem* owner_ = nullptr;
    DeviceWrapper wrapper_;
    Camera* camera_ = nullptr;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    HWND window_ = nullptr;
    std::uint8_t windowed_ = 1;
    D3DCAPS9* caps_ = nullptr;
    Matrix4x4 projection_ = Matrix4x4::Identity();
    Matrix4x4 view_ = Matrix4x4::Identity();
    Matrix4x4 inverseView_ = Matrix4x4::Identity();
    Frustum frustum_;
    CRenderParticleSystem* particleSystem_ = nullptr;
};

} // namespace renderengine::render
