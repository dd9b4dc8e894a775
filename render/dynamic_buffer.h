#pragma once
// Dynamic vertex and index buffers, streamed with append locks and released and recreated around
// a device reset. Every buffer is linked into the global list of its family.

#include "platform/d3d/d3d9.h"

namespace renderengine::render {

class RenderDevice;

class DynamicVertexBuffer {
public:
    explicit DynamicVertexBuffer(RenderDevice* owner); // links at the head of the list
    ~DynamicVertexBuffer();                            // releases the buffer, unlinks
    DynamicVertexBuffer(const DynamicVertexBuffer&) = delete;
    DynamicVertexBuffer& operator=(const DynamicVertexBuffer&) = delete;

    // Stores capacity, stride and FVF and makes the Direct3D buffer (dynamic, write-only,
    // default pool). The result of CreateVertexBuffer.
    HRESULT Create(IDirect3DDevice9* device, UINT capacity, UINT stride, DWORD fvf);
    // Append lock of count vertices: the write pointer and the start index, or null (nothing
    // changes) when there is no buffer or the lock fails. The caller unlocks.
    void* Lock(UINT count, UINT* startIndex);
    HRESULT Unlock();

    IDirect3DVertexBuffer9* buffer = nullptr;
    UINT stride = 0;
    UINT capacity = 0;
    UINT position = 0;
    DWORD fvf = 0;
    RenderDevice* owner = nullptr;
    DynamicVertexBuffer* prev = nullptr;
    DynamicVertexBuffer* next = nullptr;

    static DynamicVertexBuffer* Head();
};

class DynamicIndexBuffer {
public:
    explicit DynamicIndexBuffer(RenderDevice* owner);
    ~DynamicIndexBuffer();
    DynamicIndexBuffer(const DynamicIndexBuffer&) = delete;
    DynamicIndexBuffer& operator=(const DynamicIndexBuffer&) = delete;

    // Capacity in 16-bit indices; CreateIndexBuffer of capacity x 2 bytes, dynamic, write-only,
    // D3DFMT_INDEX16, default pool.
    HRESULT Create(IDirect3DDevice9* device, UINT capacity);
    void* Lock(UINT count, UINT* startIndex);
    HRESULT Unlock();

    IDirect3DIndexBuffer9* buffer = nullptr;
    UINT capacity = 0;
    UINT position = 0;
    RenderDevice* owner = nullptr;
    DynamicIndexBuffer* prev = nullptr;
    DynamicIndexBuffer* next = nullptr;

    static DynamicIndexBuffer* Head();
};

} // namespace renderengine::render
