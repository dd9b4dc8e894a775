/*
 * Owns one terrain chunk's vertex buffer, index buffer and texture handle. Build makes
 * managed-pool buffers on first use and has the TerrainGrid fill them. Draw captures the device
 * state, sets fixed-function alpha-blended state, issues one indexed draw and applies the captured
 * state again. Release frees all three resources; the destructor calls it.
 */
#include "render/terrain_chunk.h"

#include "render/device_wrapper.h"
#include "render/render_device.h"
#include "render/terrain_grid.h"
#include "render/texture.h"
#include "render/texture_cache.h"

namespace renderengine::render {

TerrainChunk::~TerrainChunk() {
    Release();
}

// triangleCount_ is set back to 0 so that Draw returns early until the next Build.
void TerrainChunk::Release() {
    if (vertexBuffer_ != nullptr) {
        vertexBuffer_->Release();
        vertexBuffer_ = nullptr;
    }
    if (indexBuffer_ != nullptr) {
        indexBuffer_->Release();
        indexBuffer_ = nullptr;
    }
    triangleCount_ = 0;
    if (texture_ != nullptr) {
        DeleteTextureHandle(texture_);
        texture_ = nullptr;
    }
}

// The new handle starts on the shared fallback texture; GetTextureByGuid is then given it to bind
// by Guid.
void TerrainChunk::SetTexture(RenderDevice* device, const core::Guid& guid) {
    if (texture_ != nullptr) {
        DeleteTextureHandle(texture_);
    }
    texture_ = NewTextureHandle();
    GetTextureByGuid(device, guid, texture_);
}

void TerrainChunk::Build(const TerrainGrid& grid, int cx, int cz, IDirect3DDevice9* device) {
    if (device == nullptr) {
        return;
    }
    // Buffers are created only while null, so a rebuild only rewrites their contents. Managed-pool
    // resources survive a device reset.
    if (vertexBuffer_ == nullptr &&
        FAILED(device->CreateVertexBuffer(kVertexBytes, D3DUSAGE_WRITEONLY, vertexFormat_, D3DPOOL_MANAGED,
                                          &vertexBuffer_, nullptr))) {
        vertexBuffer_ = nullptr;
        return;
    }
    void* vertices = nullptr;
    // A failed vertex lock returns before the index buffer is touched, so triangleCount_ keeps its
    // old value.
    if (FAILED(vertexBuffer_->Lock(0, kVertexBytes, &vertices, D3DLOCK_NOSYSLOCK)) || vertices == nullptr) {
        return;
    }
    grid.WriteChunkVertices(cx, cz, static_cast<TerrainVertex*>(vertices));
    vertexBuffer_->Unlock();

    if (indexBuffer_ == nullptr &&
        FAILED(device->CreateIndexBuffer(kIndexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                         &indexBuffer_, nullptr))) {
        indexBuffer_ = nullptr;
        return;
    }
    void* indices = nullptr;
    if (FAILED(indexBuffer_->Lock(0, kIndexBytes, &indices, D3DLOCK_NOSYSLOCK)) || indices == nullptr) {
        return;
    }
    // The index buffer holds 18432 / 2 = 9216 indices. Only ground cells write indices, six each,
    // so the count can be lower.
    triangleCount_ = grid.WriteChunkIndices(cx, cz, static_cast<std::uint16_t*>(indices));
    indexBuffer_->Unlock();
}

void TerrainChunk::Draw(RenderDevice& device) {
    IDirect3DDevice9* d3d = device.GetD3DDevice();
    DeviceStateHolder* holder = device.GetDeviceWrapper().GetStateHolder();
    if (d3d == nullptr || holder == nullptr || vertexBuffer_ == nullptr || indexBuffer_ == nullptr ||
        triangleCount_ == 0) {
        return;
    }
    // The state is captured before anything changes so that Apply can put it back after the draw.
    // If the capture fails, nothing is drawn.
    if (!holder->EnsureStateBlock() || FAILED(holder->stateBlock->Capture())) {
        return;
    }
    d3d->SetVertexShader(nullptr);
    d3d->SetPixelShader(nullptr);
    d3d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d3d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d3d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d3d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    IDirect3DTexture9* texture = texture_ != nullptr ? texture_->D3D() : nullptr;
    // Without a texture, colour and alpha both come from the vertex diffuse, and stage 1 is
    // disabled.
    if (texture == nullptr) {
        d3d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        d3d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d3d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d3d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        d3d->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_CURRENT);
        d3d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d3d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        d3d->SetTexture(0, nullptr);
    } else {
        // The texture is multiplied by the vertex colour. Wrap addressing is needed because u runs
        // from 0 to 2 across a chunk and v is taken from the absolute row, so it leaves [0, 1].
        d3d->SetTexture(0, texture);
        d3d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d3d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d3d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d3d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        d3d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d3d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        d3d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        d3d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    }
    // The ground neither tests nor writes depth, so it hides nothing through the depth buffer.
    d3d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d3d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    d3d->SetFVF(vertexFormat_);
    d3d->SetIndices(indexBuffer_);
    d3d->SetStreamSource(0, vertexBuffer_, 0, sizeof(TerrainVertex));
    // The draw may use vertices 0 to 1535 of the chunk and draws triangleCount_ triangles from the
    // start of the index buffer.
    d3d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, kTerrainChunkVertices, 0, triangleCount_);
    holder->stateBlock->Apply();
    // Clearing the stream and index bindings stops the device from keeping references to this
    // chunk's buffers.
    d3d->SetStreamSource(0, nullptr, 0, 0);
    d3d->SetIndices(nullptr);
}

} // namespace renderengine::render
