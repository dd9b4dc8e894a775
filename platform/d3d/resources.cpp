/*
 * Implements the in-memory resources that both backends read from. Each Resource registers itself
 * with its device on construction and deregisters on destruction, and a device may orphan it so
 * that it works as plain memory. Buffers sit on BufferMemory, which counts nested locks and, on
 * the unlock that ends the last one, the buffer reports the written span to the device; index
 * buffers first refresh their IndexRanges table from it. Textures keep their levels' bytes, raise
 * a version and tell the device on each change that could write, and can drop those bytes and have
 * the device restore them on the next access.
 */
#include "platform/d3d/resources.h"

#include "platform/d3d/pixel_format.h"

#include <algorithm>

namespace platform::d3d {

// A null device is accepted; the resource is then never attached or detached.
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

// The out pointer is written before the device check, so an orphaned resource returns
// D3DERR_INVALIDCALL with *device set to null.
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

HRESULT BufferMemory::Lock(UINT offset, UINT size, DWORD flags, void** data) {
    if (!data) {
        return D3DERR_INVALIDCALL;
    }
    *data = nullptr;
    const std::uint64_t length = bytes_.size();
    // Checked in 64 bits so that offset + size cannot wrap; e.g. a 100-byte buffer accepts offset
    // 100 with size 0 (an empty span at the end) but rejects offset 90 with size 20.
    if (offset > length || (size != 0 && static_cast<std::uint64_t>(offset) + size > length)) {
        return D3DERR_INVALIDCALL;
    }
    // The first of a set of nested locks starts a new record, so LastWrite describes only the
    // locks since the buffer was last fully unlocked.
    if (locks_ == 0) {
        written_ = Written{};
        writeEnd_ = 0;
    }
    ++locks_;
    // Read-only locks leave the record alone, so a set of read-only locks ends with size 0.
    if ((flags & D3DLOCK_READONLY) == 0) {
        // A size of 0 locks the rest of the buffer.
        const UINT end = size == 0 ? static_cast<UINT>(length) : offset + size;
        const bool first = written_.size == 0 && writeEnd_ == 0;
        written_.offset = first ? offset : std::min(written_.offset, offset);
        writeEnd_ = std::max(writeEnd_, end);
        // The span is the hull of the writing locks, e.g. locks of bytes 10–20 and 40–50 give
        // offset 10, size 40.
        written_.size = writeEnd_ - written_.offset;
        written_.discard = written_.discard || (flags & D3DLOCK_DISCARD) != 0;
        // noOverwrite holds only while every writing lock has the flag; one writing lock without
        // it clears it for the rest of the set.
        written_.noOverwrite = (first || written_.noOverwrite) && (flags & D3DLOCK_NOOVERWRITE) != 0;
    }
    *data = bytes_.data() + offset;
    return D3D_OK;
}

HRESULT BufferMemory::Unlock() {
    // An unlock without a matching lock fails and leaves the count at 0.
    if (locks_ == 0) {
        return D3DERR_INVALIDCALL;
    }
    --locks_;
    return D3D_OK;
}

VertexBufferObject::VertexBufferObject(DeviceBase* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : Resource(device, pool), memory_(length), usage_(usage), fvf_(fvf) {}

VertexBufferObject::~VertexBufferObject() {
    if (device_) {
        // Runs before memory_ is destroyed and before the Resource base detaches, so the device
        // still sees the buffer's bytes and glName.
        device_->BufferDestroyed(memory_);
    }
}

HRESULT VertexBufferObject::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    return memory_.Lock(offset, size, flags, data);
}

HRESULT VertexBufferObject::Unlock() {
    const HRESULT hr = memory_.Unlock();
    // Reported once, on the unlock that ends the last lock, and only when a lock could have
    // written.
    if (SUCCEEDED(hr) && memory_.LockCount() == 0 && memory_.LastWrite().size != 0 && device_) {
        device_->BufferWritten(memory_);
    }
    return hr;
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
    : Resource(device, pool), memory_(length), usage_(usage), format_(format),
      ranges_(length / (format == D3DFMT_INDEX32 ? 4 : 2), format == D3DFMT_INDEX32) {}

IndexBufferObject::~IndexBufferObject() {
    if (device_) {
        device_->BufferDestroyed(memory_);
    }
}

HRESULT IndexBufferObject::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    return memory_.Lock(offset, size, flags, data);
}

HRESULT IndexBufferObject::Unlock() {
    const HRESULT hr = memory_.Unlock();
    const BufferMemory::Written& written = memory_.LastWrite();
    if (SUCCEEDED(hr) && memory_.LockCount() == 0 && written.size != 0) {
        const UINT first = written.offset / IndexSize();
        // Rounds the byte span out to whole indices; e.g. offset 3, size 4 with 16-bit indices
        // gives first 1, last 4, so indices 1 to 3 (bytes 2 to 7) are rescanned.
        const UINT last = (written.offset + written.size + IndexSize() - 1) / IndexSize();
        // The table is refreshed even for an orphaned buffer, and before the device is told, so
        // queries made during BufferWritten see the new indices.
        ranges_.Update(memory_.Data(), first, last - first);
        if (device_) {
            device_->BufferWritten(memory_);
        }
    }
    return hr;
}

void IndexBufferObject::UsedRange(UINT first, UINT count, std::uint32_t& lo, std::uint32_t& hi) const {
    if (memory_.LockCount() == 0) {
        ranges_.Query(memory_.Data(), first, count, lo, hi);
        return;
    }
    // Still locked, so the table may be behind what was written: every index is read.
    IndexRanges fresh(first + count, format_ == D3DFMT_INDEX32);
    fresh.Update(memory_.Data(), first, count);
    fresh.Query(memory_.Data(), first, count, lo, hi);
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
    UINT w = width, h = height;
    for (UINT i = 0; i < levels; ++i) {
        Level level;
        level.width = w;
        level.height = h;
        level.pitch = LevelPitch(format_, w);
        level.rows = LevelRows(format_, h);
        level.bytes.assign(static_cast<std::size_t>(level.pitch) * level.rows, 0);
        levels_.push_back(std::move(level));
        // Each level halves with a floor of 1, e.g. 5 x 3, then 2 x 1, then 1 x 1; a level count
        // of 0 gives no levels.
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

HRESULT TextureObject::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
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
        if (IsDxt(format_)) {
            // Blocks are locked whole: the rectangle starts on a block.
            if (rect->left % 4 != 0 || rect->top % 4 != 0) {
                return D3DERR_INVALIDCALL;
            }
            // Offset of the block holding the top-left pixel, e.g. DXT1 with left 8, top 4 gives
            // one block row plus 2 × 8 bytes.
            offset = static_cast<std::size_t>(rect->top / 4) * l.pitch +
                     static_cast<std::size_t>(rect->left / 4) * DxtBlockBytes(format_);
        } else {
            offset = static_cast<std::size_t>(rect->top) * l.pitch +
                     static_cast<std::size_t>(rect->left) * StorageBytesPerPixel(format_);
        }
    }
    // Dropped bytes are restored before the pointer is taken; pitch and rows survive the drop, so
    // the offset computed above still holds.
    EnsureBytes();
    ++l.locks;
    // Sticky for the whole set of nested locks: one writing lock makes the final unlock count as a
    // change.
    l.written = l.written || (flags & D3DLOCK_READONLY) == 0;
    locked->Pitch = static_cast<INT>(l.pitch);
    locked->pBits = l.bytes.data() + offset;
    return D3D_OK;
}

HRESULT TextureObject::UnlockRect(UINT level) {
    if (level >= levels_.size() || levels_[level].locks == 0) {
        return D3DERR_INVALIDCALL;
    }
    Level& l = levels_[level];
    // Version and device are updated only when the last lock of this level ends after a possible
    // write.
    if (--l.locks == 0 && l.written) {
        l.written = false;
        Touch();
    }
    return D3D_OK;
}

// The level must be in range; neither accessor checks it.
const TextureObject::Level& TextureObject::LevelData(UINT level) {
    EnsureBytes();
    return levels_[level];
}

TextureObject::Level& TextureObject::MutableLevel(UINT level) {
    EnsureBytes();
    return levels_[level];
}

void TextureObject::Touch() {
    ++version_;
    if (device_) {
        device_->TextureChanged(this);
    }
}

void TextureObject::Uncompress() {
    // Non-DXT textures are left unchanged and not touched.
    if (!IsDxt(format_)) {
        return;
    }
    // Restores dropped bytes first so that real blocks are decoded, not empty storage.
    EnsureBytes();
    for (Level& l : levels_) {
        std::vector<std::uint32_t> argb;
        // A null palette is passed because DXT formats do not use one; the result has width *
        // height pixels.
        DecodePixels(format_, l.bytes.data(), l.pitch, 0, 0, l.width, l.height, nullptr, argb);
        l.pitch = LevelPitch(D3DFMT_A8R8G8B8, l.width);
        l.rows = l.height;
        l.bytes.resize(static_cast<std::size_t>(l.pitch) * l.rows);
        EncodePixels(D3DFMT_A8R8G8B8, argb.data(), static_cast<UINT>(argb.size()), l.bytes.data());
    }
    // The format changes only after the loop, since DecodePixels must still see the DXT format for
    // every level; one Touch then covers all levels.
    format_ = D3DFMT_A8R8G8B8;
    Touch();
}

void TextureObject::DropBytes() {
    for (Level& l : levels_) {
        // All or nothing: if any level is locked, no level drops its bytes.
        if (l.locks != 0) {
            return;
        }
    }
    for (Level& l : levels_) {
        // Swapping with an empty vector frees the capacity, which clear() would keep; pitch and
        // rows stay for EnsureBytes.
        std::vector<std::uint8_t>().swap(l.bytes);
    }
    bytesDropped_ = true;
}

void TextureObject::EnsureBytes() {
    if (!bytesDropped_) {
        return;
    }
    for (Level& l : levels_) {
        // Storage is reallocated zeroed; with no device to restore it, the contents stay zero.
        l.bytes.assign(static_cast<std::size_t>(l.pitch) * l.rows, 0);
    }
    if (device_) {
        // bytesDropped_ is still set while this runs, so the restore must not go through LevelData
        // or MutableLevel, which would come back here.
        device_->RestoreTextureBytes(*this);
    }
    bytesDropped_ = false;
}

SurfaceObject::SurfaceObject(TextureObject* texture, UINT level) : texture_(texture), level_(level) {
    // The surface holds a reference to its texture for its whole life, so the texture outlives
    // every surface of it.
    texture_->AddRef();
}

SurfaceObject::~SurfaceObject() {
    texture_->Release();
}

StateBlockObject::StateBlockObject(DeviceBase* device) : Resource(device, D3DPOOL_DEFAULT) {
    // Unlike other resources, the device must not be null here; its state is read directly.
    state_.Assign(device->State());
}

StateBlockObject::~StateBlockObject() {
    state_.ReleaseBindings();
}

HRESULT StateBlockObject::Capture() {
    // Capture and Apply fail once the block is orphaned.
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
    // dynamic_cast gives null for a null pointer or for an object of another implementation.
    return dynamic_cast<TextureObject*>(texture);
}

SurfaceObject* AsSurfaceObject(IDirect3DSurface9* surface) {
    return dynamic_cast<SurfaceObject*>(surface);
}

} // namespace platform::d3d
