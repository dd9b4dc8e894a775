#pragma once
// The wrapper through which the render parts reach the Direct3D device, and the state holder with
// the shared state block that self-contained draws capture before and apply after drawing.

#include "platform/d3d/d3d9.h"

namespace renderengine::render {

// {state block, device}. The state block (D3DSBT_ALL) is made on first use by EnsureStateBlock.
struct DeviceStateHolder {
    IDirect3DStateBlock9* stateBlock = nullptr;
    IDirect3DDevice9* device = nullptr;

    // Makes the state block when missing; false when that fails.
    bool EnsureStateBlock();
    // Textures of stages 0 to 7 unbound, the state block released and cleared.
    void Release();
};

class DeviceWrapper {
public:
    DeviceWrapper() = default;
    virtual ~DeviceWrapper();
    DeviceWrapper(const DeviceWrapper&) = delete;
    DeviceWrapper& operator=(const DeviceWrapper&) = delete;

    // Holds a reference to the new device (the old one released) and makes a new state holder.
    void SetDevice(IDirect3DDevice9* device);
    IDirect3DDevice9* GetDevice() const { return device_; }
    DeviceStateHolder* GetStateHolder() const { return holder_; }

    // The Direct3D result, or E_FAIL without a device.
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    // Stage 0; null unbinds.
    HRESULT SetTexture(IDirect3DBaseTexture9* texture);
    // DrawIndexedPrimitive (triangle list, base vertex 0).
    HRESULT DrawIndexedTriangleList(UINT minVertexIndex, UINT vertexCount, UINT startIndex,
                                    UINT triangleCount);

    // Releases the state holder's textures and state block (before a reset); the holder stays.
    void ReleaseStateHolder();
    // Releases everything (device destruction).
    void Release();

private:
    IDirect3DDevice9* device_ = nullptr;
    DeviceStateHolder* holder_ = nullptr;
};

} // namespace renderengine::render
