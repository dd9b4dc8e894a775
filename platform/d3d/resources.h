#pragma once
// Device resources in memory: vertex and index buffers, textures with their levels and
// surfaces, and state blocks. Both backends keep the data here. The OpenGL backend copies a
// buffer's bytes into a buffer object when it is unlocked, and uploads a texture when it is next
// drawn with; for the texture formats that it can read back exactly it then lets the texture drop
// its bytes, and brings them back when the texture is locked.

#include "platform/d3d/d3d9.h"
#include "platform/d3d/device_base.h"
#include "platform/d3d/index_ranges.h"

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

// Plain bytes with Direct3D's lock rules. Nested locks are counted; when the last one ends, the
// span written under them (the union of the locks that could write) is kept for the backend.
class BufferMemory {
public:
    // What the locks since the buffer was last fully unlocked could have changed.
    struct Written {
        UINT offset = 0, size = 0; // size 0: nothing (read-only locks only)
        bool discard = false;      // a lock had D3DLOCK_DISCARD
        bool noOverwrite = false;  // every writing lock had D3DLOCK_NOOVERWRITE
    };

    explicit BufferMemory(UINT length) : bytes_(length) {}
    HRESULT Lock(UINT offset, UINT size, DWORD flags, void** data);
    HRESULT Unlock();
    const std::uint8_t* Data() const { return bytes_.data(); }
    UINT Length() const { return static_cast<UINT>(bytes_.size()); }
    int LockCount() const { return locks_; }
    // Valid after the unlock that ended the last lock.
    const Written& LastWrite() const { return written_; }

    // The OpenGL backend's buffer object (0: none yet).
    unsigned glName = 0;

private:
    std::vector<std::uint8_t> bytes_;
    int locks_ = 0;
    Written written_;
    UINT writeEnd_ = 0;
};

class VertexBufferObject final : public Counted<IDirect3DVertexBuffer9>, public Resource {
public:
    VertexBufferObject(DeviceBase* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~VertexBufferObject() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override { return GetDeviceRef(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
    const BufferMemory& Memory() const { return memory_; }
    BufferMemory& Memory() { return memory_; }

private:
    BufferMemory memory_;
    DWORD usage_;
    DWORD fvf_;
};

class IndexBufferObject final : public Counted<IDirect3DIndexBuffer9>, public Resource {
public:
    IndexBufferObject(DeviceBase* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~IndexBufferObject() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override { return GetDeviceRef(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    const BufferMemory& Memory() const { return memory_; }
    BufferMemory& Memory() { return memory_; }
    D3DFORMAT Format() const { return format_; }
    UINT IndexSize() const { return format_ == D3DFMT_INDEX32 ? 4 : 2; }
    // The smallest and largest of indices [first, first + count), which must lie in the buffer.
    void UsedRange(UINT first, UINT count, std::uint32_t& lo, std::uint32_t& hi) const;

private:
    BufferMemory memory_;
    DWORD usage_;
    D3DFORMAT format_;
    IndexRanges ranges_;
};

class TextureObject final : public Counted<IDirect3DTexture9>, public Resource {
public:
    // A level as stored: rows of pixels, or rows of 4 x 4 blocks for the DXT formats.
    struct Level {
        UINT width = 0, height = 0, pitch = 0, rows = 0;
        std::vector<std::uint8_t> bytes;
        int locks = 0;
        bool written = false; // a lock of this level could write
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
    // A level with its bytes (brought back from the backend first when it holds them).
    const Level& LevelData(UINT level);
    Level& MutableLevel(UINT level);
    // Raised by every change of the contents; the OpenGL backend uploads again when it changed.
    std::uint64_t Version() const { return version_; }
    void Touch();
    // A DXT texture that is given pixels stores every level decoded, as A8R8G8B8, from then on.
    void Uncompress();

    // For the backend: the level as stored, without bringing bytes back; dropping the bytes once
    // the backend holds an exact copy, and whether they are dropped.
    Level& StoredLevel(UINT level) { return levels_[level]; }
    void DropBytes();
    bool BytesDropped() const { return bytesDropped_; }
    // The OpenGL backend's texture name and the version it holds (0: none).
    unsigned glName = 0;
    std::uint64_t glVersion = 0;

private:
    void EnsureBytes();

    std::vector<Level> levels_;
    DWORD usage_;
    D3DFORMAT format_;
    std::uint64_t version_ = 1;
    bool bytesDropped_ = false;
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
