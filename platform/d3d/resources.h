#pragma once
// Device resources in memory: vertex and index buffers, textures with their levels and
// surfaces, and state blocks. Both backends keep the data here; the OpenGL backend uploads
// textures from it and streams buffer contents at draw time.

#include "platform/d3d/d3d9.h"
#include "platform/d3d/device_base.h"

#include <cstdint>
#include <vector>

namespace platform::d3d {

// What the device knows of each of its resources. A device that goes away first orphans them:
// they stay usable as memory, without a device.
class Resource {
public:
    Resource(DeviceBase* device, D3DPOOL pool);
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    DeviceBase* Device() const { return device_; }
    D3DPOOL Pool() const { return pool_; }
    virtual void Orphan() { device_ = nullptr; }

protected:
    HRESULT GetDeviceRef(IDirect3DDevice9** device);

    DeviceBase* device_;
    D3DPOOL pool_;
};

// Reference counting of the COM-like interface I.
template <typename I> class Counted : public I {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    ULONG refs_ = 1;
};

// Plain bytes with Direct3D's lock rules.
class BufferMemory {
public:
    explicit BufferMemory(UINT length) : bytes_(length) {}
    HRESULT Lock(UINT offset, UINT size, void** data);
    HRESULT Unlock();
    const std::uint8_t* Data() const { return bytes_.data(); }
    UINT Length() const { return static_cast<UINT>(bytes_.size()); }
    int LockCount() const { return locks_; }

private:
    std::vector<std::uint8_t> bytes_;
    int locks_ = 0;
};

class VertexBufferObject final : public Counted<IDirect3DVertexBuffer9>, public Resource {
public:
    VertexBufferObject(DeviceBase* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    HRESULT GetDevice(IDirect3DDevice9** device) override { return GetDeviceRef(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override { return memory_.Unlock(); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
    const BufferMemory& Memory() const { return memory_; }

private:
    BufferMemory memory_;
    DWORD usage_;
    DWORD fvf_;
};

class IndexBufferObject final : public Counted<IDirect3DIndexBuffer9>, public Resource {
public:
    IndexBufferObject(DeviceBase* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    HRESULT GetDevice(IDirect3DDevice9** device) override { return GetDeviceRef(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override { return memory_.Unlock(); }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    const BufferMemory& Memory() const { return memory_; }
    D3DFORMAT Format() const { return format_; }

private:
    BufferMemory memory_;
    DWORD usage_;
    D3DFORMAT format_;
};

class TextureObject final : public Counted<IDirect3DTexture9>, public Resource {
public:
    struct Level {
        UINT width = 0, height = 0, pitch = 0;
        std::vector<std::uint8_t> bytes;
        int locks = 0;
    };

    TextureObject(DeviceBase* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                  D3DPOOL pool);
    ~TextureObject() override;

    HRESULT GetDevice(IDirect3DDevice9** device) override { return GetDeviceRef(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    D3DFORMAT Format() const { return format_; }
    const Level& LevelData(UINT level) const { return levels_[level]; }
    Level& MutableLevel(UINT level) { return levels_[level]; }
    // Raised at every unlock; the OpenGL backend uploads again when it changed.
    std::uint64_t Version() const { return version_; }
    void Touch();
    // The OpenGL backend's texture name and the version it holds (0: none).
    unsigned glName = 0;
    std::uint64_t glVersion = 0;

private:
    std::vector<Level> levels_;
    DWORD usage_;
    D3DFORMAT format_;
    std::uint64_t version_ = 1;
};

// A level of a texture; holds a reference to its texture.
class SurfaceObject final : public Counted<IDirect3DSurface9> {
public:
    SurfaceObject(TextureObject* texture, UINT level);
    ~SurfaceObject() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override { return texture_->GetDevice(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override { return texture_->GetLevelDesc(level_, desc); }
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
        return texture_->LockRect(level_, locked, rect, flags);
    }
    HRESULT UnlockRect() override { return texture_->UnlockRect(level_); }

    TextureObject* Texture() const { return texture_; }
    UINT Level() const { return level_; }

private:
    TextureObject* texture_;
    UINT level_;
};

class StateBlockObject final : public Counted<IDirect3DStateBlock9>, public Resource {
public:
    explicit StateBlockObject(DeviceBase* device);
    ~StateBlockObject() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override { return GetDeviceRef(device); }
    HRESULT Capture() override;
    HRESULT Apply() override;

private:
    DeviceState state_;
};

// The texture object behind an interface pointer of ours, or null.
TextureObject* AsTextureObject(IDirect3DBaseTexture9* texture);
SurfaceObject* AsSurfaceObject(IDirect3DSurface9* surface);

} // namespace platform::d3d
