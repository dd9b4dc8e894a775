#pragma once
// A block of 16 x 16 terrain cells with its own vertex buffer, index buffer and texture.
// Every cell owns six vertex slots, so the cell flags change only the index buffer.

#include "core/guid.h"
#include "platform/d3d/d3d9.h"

#include <cstdint>

namespace renderengine::render {

class RenderDevice;
class TerrainGrid;
class TextureHandle;

class TerrainChunk {
public:
    static constexpr UINT kVertexBytes = 36864; // 1,536 vertices of 24 bytes
    static constexpr UINT kIndexBytes = 18432;

    TerrainChunk() = default;
    ~TerrainChunk();
    TerrainChunk(const TerrainChunk&) = delete;
    TerrainChunk& operator=(const TerrainChunk&) = delete;

    // Writes the vertices and indices of chunk (cx, cz) of the grid, making the buffers (managed
    // pool) on first use. A failed creation or lock ends the build; the chunk keeps what it had.
    void Build(const TerrainGrid& grid, int cx, int cz, IDirect3DDevice9* device);
    // One indexed draw of the chunk's ground cells, without depth test or depth writes, with the
    // device state captured before and applied after. Nothing happens without triangles.
    void Draw(RenderDevice& device);
    // The chunk's ground texture: the old handle released, a new one bound by Guid.
    void SetTexture(RenderDevice* device, const core::Guid& guid);
    // Releases both buffers and the texture handle; the chunk draws nothing until built again.
    void Release();

    std::uint32_t TriangleCount() const { return triangleCount_; }
    IDirect3DVertexBuffer9* VertexBuffer() const { return vertexBuffer_; }
    IDirect3DIndexBuffer9* IndexBuffer() const { return indexBuffer_; }
    TextureHandle* Texture() const { return texture_; }

private:
    IDirect3DVertexBuffer9* vertexBuffer_ = nullptr;
    IDirect3DIndexBuffer9* indexBuffer_ = nullptr;
    std::uint32_t vertexFormat_ = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    TextureHandle* texture_ = nullptr;
    std::uint32_t triangleCount_ = 0;
};

} // namespace renderengine::render
