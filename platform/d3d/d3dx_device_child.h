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
