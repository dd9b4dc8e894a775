/*
 * Each dynamic vertex or index buffer links itself into an intrusive, doubly linked list of its
 * family when constructed and unlinks when destroyed, so the owner can walk every live buffer from
 * Head through next, newest first. Both families stream through one append lock. Writes go after
 * the previous ones with no-overwrite until the capacity would be exceeded; then the whole buffer
 * is discarded and writing restarts at zero.
 */
#include "render/dynamic_buffer.h"

#include <cstdint>

namespace renderengine::render {

namespace {

DynamicVertexBuffer* g_vertexHead = nullptr;
DynamicIndexBuffer* g_indexHead = nullptr;

// Inserts at the head; the new buffer's prev stays null.
template <typename B> void Link(B* buffer, B*& head) {
    buffer->next = head;
    if (head) {
        head->prev = buffer;
    }
    head = buffer;
}

template <typename B> void Unlink(B* buffer, B*& head) {
    if (buffer->prev) {
        buffer->prev->next = buffer->next;
    }
    if (buffer->next) {
        buffer->next->prev = buffer->prev;
    }
    if (head == buffer) {
        head = buffer->next;
    }
    // Cleared so that an unlinked buffer no longer points into the list.
    buffer->prev = buffer->next = nullptr;
}

// The append lock shared by both families; elementSize is the stride or 2.
template <typename D3DBuffer>
void* AppendLock(D3DBuffer* buffer, UINT elementSize, UINT capacity, UINT& position, UINT count,
                 UINT* startIndex) {
    if (!buffer) {
        return nullptr;
    }
    // More bytes than a lock can name would wrap to a small lock that the caller overruns.
    if (static_cast<std::uint64_t>(count) * elementSize > 0xFFFFFFFFu) {
        return nullptr;
    }
    void* data = nullptr;
    // Worked example: capacity 100, position 90 and count 20 give 110 > 100, so the buffer is
    // discarded, the start index is 0 and position becomes 20. With position 10 instead, the lock
    // covers elements 10 to 29, the start index is 10 and position becomes 30. The 64-bit sum
    // keeps position + count from wrapping.
    if (static_cast<std::uint64_t>(position) + count > capacity) {
        if (FAILED(buffer->Lock(0, count * elementSize, &data, D3DLOCK_DISCARD)) || !data) {
            return nullptr;
        }
        if (startIndex) {
            *startIndex = 0;
        }
        position = count;
        return data;
    }
    if (FAILED(buffer->Lock(position * elementSize, count * elementSize, &data, D3DLOCK_NOOVERWRITE)) ||
        !data) {
        return nullptr;
    }
    if (startIndex) {
        *startIndex = position;
    }
    position += count;
    return data;
}

} // namespace

DynamicVertexBuffer::DynamicVertexBuffer(RenderDevice* o) : owner(o) {
    Link(this, g_vertexHead);
}

DynamicVertexBuffer::~DynamicVertexBuffer() {
    SafeRelease(buffer);
    Unlink(this, g_vertexHead);
}

DynamicVertexBuffer* DynamicVertexBuffer::Head() {
    return g_vertexHead;
}

HRESULT DynamicVertexBuffer::Create(IDirect3DDevice9* device, UINT capacity_, UINT stride_, DWORD fvf_) {
    // These fields are stored before the device check, so they change even when the call returns
    // E_FAIL.
    capacity = capacity_;
    stride = stride_;
    fvf = fvf_;
    if (!device) {
        return E_FAIL;
    }
    // Any earlier buffer is released first, so calling Create again replaces it.
    SafeRelease(buffer);
    return device->CreateVertexBuffer(capacity * stride, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, fvf,
                                      D3DPOOL_DEFAULT, &buffer, nullptr);
}

void* DynamicVertexBuffer::Lock(UINT count, UINT* startIndex) {
    return AppendLock(buffer, stride, capacity, position, count, startIndex);
}

HRESULT DynamicVertexBuffer::Unlock() {
    return buffer ? buffer->Unlock() : E_FAIL;
}

DynamicIndexBuffer::DynamicIndexBuffer(RenderDevice* o) : owner(o) {
    Link(this, g_indexHead);
}

DynamicIndexBuffer::~DynamicIndexBuffer() {
    SafeRelease(buffer);
    Unlink(this, g_indexHead);
}

DynamicIndexBuffer* DynamicIndexBuffer::Head() {
    return g_indexHead;
}

HRESULT DynamicIndexBuffer::Create(IDirect3DDevice9* device, UINT capacity_) {
    capacity = capacity_;
    if (!device) {
        return E_FAIL;
    }
    SafeRelease(buffer);
    return device->CreateIndexBuffer(capacity * 2, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                     D3DPOOL_DEFAULT, &buffer, nullptr);
}

void* DynamicIndexBuffer::Lock(UINT count, UINT* startIndex) {
    return AppendLock(buffer, 2u, capacity, position, count, startIndex);
}

HRESULT DynamicIndexBuffer::Unlock() {
    return buffer ? buffer->Unlock() : E_FAIL;
}

} // namespace renderengine::render
