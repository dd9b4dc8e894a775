#include "platform/d3d/resources.h"

#include "platform/d3d/pixel_format.h"

#include <algorithm>

namespace platform::d3d {

Resource::Resource(DeviceBase* device, D3DPOOL pool) : device_(device), pool_(pool) {
    if (device_) {
        device_->AttachResource(this);
    }
}

Resource::~Resource() {
    if (device_) {
        device_->DetachResource(this);
    }
}

HRESULT Resource::GetDeviceRef(IDirect3DDevice9** device) {
    if (!device) {
        return D3DERR_INVALIDCALL;
    }
    *device = device_;
    if (!device_) {
        return D3DERR_INVALIDCALL;
    }
    device_->AddRef();
    return D3D_OK;
}

HRESULT BufferMemory::Lock(UINT offset, UINT size, void** data) {
    if (!data) {
        return D3DERR_INVALIDCALL;
    }
    *data = nullptr;
    const std::uint64_t length = bytes_.size();
    if (offset > length || (size != 0 && static_cast<std::uint64_t>(offset) + size > length)) {
        return D3DERR_INVALIDCALL;
    }
    ++locks_;
    *data = bytes_.data() + offset;
    return D3D_OK;
}

HRESULT BufferMemory::Unlock() {
    if (locks_ == 0) {
        return D3DERR_INVALIDCALL;
    }
    --locks_;
    return D3D_OK;
}

VertexBufferObject::VertexBufferObject(DeviceBase* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : Resource(device, pool), memory_(length), usage_(usage), fvf_(fvf) {}

HRESULT VertexBufferObject::Lock(UINT offset, UINT size, void** data, DWORD) {
    return memory_.Lock(offset, size, data);
}

HRESULT VertexBufferObject::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (!desc) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage_, pool_, memory_.Length(), fvf_};
    return D3D_OK;
}

IndexBufferObject::IndexBufferObject(DeviceBase* device, UINT length, DWORD usage, D3DFORMAT format,
                                     D3DPOOL pool)
    : Resource(device, pool), memory_(length), usage_(usage), format_(format) {}

HRESULT IndexBufferObject::Lock(UINT offset, UINT size, void** data, DWORD) {
    return memory_.Lock(offset, size, data);
}

HRESULT IndexBufferObject::GetDesc(D3DINDEXBUFFER_DESC* desc) {
    if (!desc) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {format_, D3DRTYPE_INDEXBUFFER, usage_, pool_, memory_.Length()};
    return D3D_OK;
}

TextureObject::TextureObject(DeviceBase* device, UINT width, UINT height, UINT levels, DWORD usage,
                             D3DFORMAT format, D3DPOOL pool)
    : Resource(device, pool), usage_(usage), format_(StorageFormat(format)) {
    const UINT bpp = StorageBytesPerPixel(format_);
    UINT w = width, h = height;
    for (UINT i = 0; i < levels; ++i) {
        Level level;
        level.width = w;
        level.height = h;
        level.pitch = w * bpp;
        level.bytes.assign(static_cast<std::size_t>(level.pitch) * h, 0);
        levels_.push_back(std::move(level));
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
}

TextureObject::~TextureObject() {
    if (device_) {
        device_->TextureDestroyed(this);
    }
}

HRESULT TextureObject::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (!desc || level >= levels_.size()) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {format_,
             D3DRTYPE_SURFACE,
             usage_,
             pool_,
             D3DMULTISAMPLE_NONE,
             0,
             levels_[level].width,
             levels_[level].height};
    return D3D_OK;
}

HRESULT TextureObject::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
    if (!surface) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    if (level >= levels_.size()) {
        return D3DERR_INVALIDCALL;
    }
    *surface = new SurfaceObject(this, level);
    return D3D_OK;
}

HRESULT TextureObject::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
    if (!locked || level >= levels_.size()) {
        return D3DERR_INVALIDCALL;
    }
    Level& l = levels_[level];
    std::size_t offset = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(l.width) ||
            rect->bottom > static_cast<LONG>(l.height) || rect->left >= rect->right ||
            rect->top >= rect->bottom) {
            return D3DERR_INVALIDCALL;
        }
        offset = static_cast<std::size_t>(rect->top) * l.pitch +
                 static_cast<std::size_t>(rect->left) * StorageBytesPerPixel(format_);
    }
    ++l.locks;
    locked->Pitch = static_cast<INT>(l.pitch);
    locked->pBits = l.bytes.data() + offset;
    return D3D_OK;
}

HRESULT TextureObject::UnlockRect(UINT level) {
    if (level >= levels_.size() || levels_[level].locks == 0) {
        return D3DERR_INVALIDCALL;
    }
    --levels_[level].locks;
    Touch();
    return D3D_OK;
}

void TextureObject::Touch() {
    ++version_;
    if (device_) {
        device_->TextureChanged(this);
    }
}

SurfaceObject::SurfaceObject(TextureObject* texture, UINT level) : texture_(texture), level_(level) {
    texture_->AddRef();
}

SurfaceObject::~SurfaceObject() {
    texture_->Release();
}

StateBlockObject::StateBlockObject(DeviceBase* device) : Resource(device, D3DPOOL_DEFAULT) {
    state_.Assign(device->State());
}

StateBlockObject::~StateBlockObject() {
    state_.ReleaseBindings();
}

HRESULT StateBlockObject::Capture() {
    if (!device_) {
        return D3DERR_INVALIDCALL;
    }
    state_.Assign(device_->State());
    return D3D_OK;
}

HRESULT StateBlockObject::Apply() {
    if (!device_) {
        return D3DERR_INVALIDCALL;
    }
    device_->ApplyState(state_);
    return D3D_OK;
}

TextureObject* AsTextureObject(IDirect3DBaseTexture9* texture) {
    return dynamic_cast<TextureObject*>(texture);
}

SurfaceObject* AsSurfaceObject(IDirect3DSurface9* surface) {
    return dynamic_cast<SurfaceObject*>(surface);
}

} // namespace platform::d3d
