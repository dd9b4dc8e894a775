/*
 * Holds one reference to the Direct3D device and a state holder tied to it, and forwards draw
 * calls straight to the device, giving E_FAIL when none is set. The holder is replaced on each
 * SetDevice and is always freed before the device reference is dropped.
 */
#include "render/device_wrapper.h"

namespace renderengine::render {

bool DeviceStateHolder::EnsureStateBlock() {
    if (stateBlock) {
        return true;
    }
    if (!device) {
        return false;
    }
    // Success needs both a successful HRESULT and a non-null block; on failure the holder stays
    // without a block and a later call tries again.
    return SUCCEEDED(device->CreateStateBlock(D3DSBT_ALL, &stateBlock)) && stateBlock;
}

void DeviceStateHolder::Release() {
    if (device) {
        for (DWORD stage = 0; stage < kD3DTextureStages; ++stage) {
            device->SetTexture(stage, nullptr);
        }
    }
    SafeRelease(stateBlock);
}

DeviceWrapper::~DeviceWrapper() {
    Release();
}

void DeviceWrapper::SetDevice(IDirect3DDevice9* device) {
    // The new device gets its reference before the old one is released, so passing the device
    // already held never drops its count to zero in between.
    if (device) {
        device->AddRef();
    }
    // The old holder unbinds the old device's textures, so it goes while that device still lives.
    if (holder_) {
        holder_->Release();
        delete holder_;
    }
    SafeRelease(device_);
    device_ = device;
    holder_ = new DeviceStateHolder{nullptr, device_};
}

HRESULT DeviceWrapper::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    return device_ ? device_->SetRenderState(state, value) : E_FAIL;
}

HRESULT DeviceWrapper::SetTexture(IDirect3DBaseTexture9* texture) {
    return device_ ? device_->SetTexture(0, texture) : E_FAIL;
}

HRESULT DeviceWrapper::DrawIndexedTriangleList(UINT minVertexIndex, UINT vertexCount, UINT startIndex,
                                               UINT triangleCount) {
    if (!device_) {
        return E_FAIL;
    }
    return device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, minVertexIndex, vertexCount, startIndex,
                                         triangleCount);
}

void DeviceWrapper::ReleaseStateHolder() {
    if (holder_) {
        holder_->Release();
    }
}

void DeviceWrapper::Release() {
    if (holder_) {
        holder_->Release();
        delete holder_;
        holder_ = nullptr;
    }
    SafeRelease(device_);
}

} // namespace renderengine::render
