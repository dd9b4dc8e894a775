/*
 * A process-wide backend choice, set by SetBackend, is read once when Direct3DCreate9 makes the
 * object, and every query of the object branches on the backend it kept. The recording backend
 * takes its adapter list, caps and a caps failure switch from RecordingConfig; the OpenGL backend
 * reports one adapter and GlCaps. CreateDevice hands the work to the backend's factory and returns
 * the back buffer size the device settled on.
 */
#include "platform/d3d/direct3d_object.h"

#include "platform/d3d/recording_device.h"

#include <cstdio>
#include <cstring>

namespace platform::d3d {

namespace {

// Objects keep the backend they were made with, so a later SetBackend affects only objects created
// after it.
Backend g_backend = Backend::OpenGL;

void CopyText(char* dst, std::size_t size, const std::string& text) {
    // snprintf cuts the text to size - 1 bytes and always ends it with a zero, so an overlong
    // description is truncated.
    std::snprintf(dst, size, "%s", text.c_str());
}

} // namespace

void SetBackend(Backend backend) {
    g_backend = backend;
}
Backend GetBackend() {
    return g_backend;
}

UINT Direct3DObject::GetAdapterCount() {
    if (backend_ == Backend::Recording) {
        // The count may be zero, and then every call that takes an adapter fails with
        // D3DERR_INVALIDCALL.
        return static_cast<UINT>(RecordingConfig().adapterDescriptions.size());
    }
    return 1;
}

HRESULT Direct3DObject::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier) {
    if (!identifier || adapter >= GetAdapterCount()) {
        return D3DERR_INVALIDCALL;
    }
    // Zeroes every field not written below, such as the vendor and device ids.
    std::memset(identifier, 0, sizeof(*identifier));
    if (backend_ == Backend::Recording) {
        CopyText(identifier->Driver, sizeof(identifier->Driver), "recording");
        CopyText(identifier->Description, sizeof(identifier->Description),
                 RecordingConfig().adapterDescriptions[adapter]);
    } else {
        CopyText(identifier->Driver, sizeof(identifier->Driver), "opengl");
        CopyText(identifier->Description, sizeof(identifier->Description), "OpenGL 3.3 core");
    }
    CopyText(identifier->DeviceName, sizeof(identifier->DeviceName), "\\\\.\\DISPLAY1");
    return D3D_OK;
}

HRESULT Direct3DObject::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
    if (!caps || adapter >= GetAdapterCount()) {
        return D3DERR_INVALIDCALL;
    }
    if (backend_ == Backend::Recording) {
        if (RecordingConfig().failGetDeviceCaps) {
            return D3DERR_NOTAVAILABLE;
        }
        *caps = RecordingConfig().caps;
    } else {
        *caps = GlCaps();
    }
    // The caps name the type and adapter asked for, whatever the source caps held.
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    return D3D_OK;
}

HRESULT Direct3DObject::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                     D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
    if (!device || !params) {
        return D3DERR_INVALIDCALL;
    }
    *device = nullptr;
    if (adapter >= GetAdapterCount()) {
        return D3DERR_INVALIDCALL;
    }
    // The device starts with one reference, which passes to the caller.
    DeviceBase* made = backend_ == Backend::Recording
                           ? CreateRecordingDevice(this, adapter, type, focusWindow, behaviorFlags, *params)
                           : CreateGlDevice(this, adapter, type, focusWindow, behaviorFlags, *params);
    if (!made) {
        return D3DERR_NOTAVAILABLE;
    }
    // The size the device took for a back buffer of size 0 goes back to the caller.
    params->BackBufferWidth = made->PresentParameters().BackBufferWidth;
    params->BackBufferHeight = made->PresentParameters().BackBufferHeight;
    *device = made;
    return D3D_OK;
}

} // namespace platform::d3d

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) {
        return nullptr;
    }
    return new platform::d3d::Direct3DObject(platform::d3d::GetBackend());
}
