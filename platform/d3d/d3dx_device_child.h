#pragma once
// What every D3DX helper object (sprite, line, font) shares: its reference count and the device
// it was made for, which it holds a reference on for its whole life.

#include "platform/d3d/d3d9.h"

namespace platform::d3d {

template <typename Interface> class D3DXDeviceChild : public Interface {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT GetDevice(IDirect3DDevice9** device) override {
        if (device == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        device_->AddRef();
        *device = device_;
        return D3D_OK;
    }

protected:
    explicit D3DXDeviceChild(IDirect3DDevice9* device) : device_(device) { device_->AddRef(); }
    // The derived object's destructor runs first and may still use the device.
    ~D3DXDeviceChild() override { device_->Release(); }

    IDirect3DDevice9* device_;

private:
    ULONG refs_ = 1;
};

} // namespace platform::d3d

namespace platform::d3d {

// A helper that draws with its own states and puts the caller's back afterwards (sprite, line):
// it keeps a state block of the whole device, dropped when the device is lost and made again
// when it is reset.
template <typename Interface> class D3DXStateSavingChild : public D3DXDeviceChild<Interface> {
public:
    HRESULT OnLostDevice() override {
        if (stateBlock_ != nullptr) {
            stateBlock_->Release();
            stateBlock_ = nullptr;
        }
        return D3D_OK;
    }
    HRESULT OnResetDevice() override {
        if (stateBlock_ == nullptr && FAILED(this->device_->CreateStateBlock(D3DSBT_ALL, &stateBlock_))) {
            stateBlock_ = nullptr;
            return D3DERR_INVALIDCALL;
        }
        return D3D_OK;
    }

    // Makes an Impl(device, stateBlock). The state block is made up front: a device that cannot
    // make one cannot make the helper either.
    template <typename Impl> static HRESULT Create(IDirect3DDevice9* device, Interface** out) {
        if (out == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        *out = nullptr;
        if (device == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        IDirect3DStateBlock9* stateBlock = nullptr;
        const HRESULT made = device->CreateStateBlock(D3DSBT_ALL, &stateBlock);
        if (FAILED(made) || stateBlock == nullptr) {
            return FAILED(made) ? made : D3DERR_INVALIDCALL;
        }
        *out = new Impl(device, stateBlock);
        return D3D_OK;
    }

protected:
    D3DXStateSavingChild(IDirect3DDevice9* device, IDirect3DStateBlock9* stateBlock)
        : D3DXDeviceChild<Interface>(device), stateBlock_(stateBlock) {}
    ~D3DXStateSavingChild() override { OnLostDevice(); }

    // Captures the caller's states when asked to and a state block exists (none while lost).
    void SaveCallerState(bool wanted) {
        stateSaved_ = false;
        if (wanted && stateBlock_ != nullptr) {
            stateBlock_->Capture();
            stateSaved_ = true;
        }
    }
    void RestoreCallerState() {
        if (stateSaved_) {
            stateBlock_->Apply();
        }
    }

private:
    IDirect3DStateBlock9* stateBlock_;
    bool stateSaved_ = false;
};

} // namespace platform::d3d
