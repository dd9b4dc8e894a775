#pragma once
// The Direct3D object of a backend: its adapters, caps and device creation.

#include "platform/d3d/d3d9.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/resources.h"

namespace platform::d3d {

class Direct3DObject final : public Counted<IDirect3D9> {
public:
    explicit Direct3DObject(Backend backend) : backend_(backend) {}

    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;

    Backend GetBackend() const { return backend_; }

private:
    Backend backend_;
};

// Backend device factories; null when the device cannot be made.
DeviceBase* CreateRecordingDevice(Direct3DObject* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                                  DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& params);
DeviceBase* CreateGlDevice(Direct3DObject* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                           DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& params);
// Caps the OpenGL backend reports.
D3DCAPS9 GlCaps();

} // namespace platform::d3d
