/*
 * Draws every wall of WallList from one vertex buffer held in a single static batch.
 * SetWallTexture picks the texture. The first BuildWallBatch after start or after ReleaseWallBatch
 * writes the vertices of all walls once; each later call only rebuilds the index list for walls
 * inside the view frustum, with one draw per block of kWallsPerDraw walls. DrawWallBatch sets
 * fixed-function state and issues those draws. Walls added after the vertices were written get
 * none until the next release.
 */
#include "game/objects/wall_batch.h"

#include "core/trace.h"
#include "game/objects/wall.h"
#include "platform/d3d/d3d9.h"
#include "render/device_wrapper.h"
#include "render/dynamic_buffer.h"
#include "render/render_device.h"
#include "render/texture.h"
#include "render/texture_cache.h"

#include <memory>
#include <vector>

namespace game::ingame::objects {

namespace {

using renderengine::render::RenderDevice;
using renderengine::render::TextureHandle;

// The smallest wall texture whose rectangles all lie inside it.
constexpr std::uint32_t kFullTextureWidth = 160;
constexpr std::uint32_t kFullTextureHeight = 192;

// One draw: the walls of a run whose vertices 16-bit indices can reach from baseVertex.
struct WallDraw {
    std::uint32_t baseVertex = 0;
    // Runs from baseVertex to the end of the block's last wall and counts culled walls too, so the
    // range covers every index used.
    std::uint32_t vertexCount = 0;
    std::uint32_t startIndex = 0;
    std::uint32_t triangles = 0;
};

struct WallBatch {
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    std::uint32_t vertexCount = 0;
    std::unique_ptr<renderengine::render::DynamicIndexBuffer> indexBuffer;
    // The triangles indexed by the last BuildWallBatch; 0 makes DrawWallBatch do nothing.
    std::uint32_t triangleCount = 0;
    std::vector<WallDraw> draws;
    TextureHandle* texture = nullptr;
    // The Guid of the last SetWallTexture call. ForgetWallTexture and ReleaseWallBatch clear it so
    // that the same Guid loads again.
    core::Guid textureGuid;
    bool warnedSmallTexture = false;
};

WallBatch& Batch() {
    static WallBatch batch;
    return batch;
}

// A fallback texture, or a handle without a Direct3D texture, counts as unusable. Walls then get
// no vertices, or they draw untextured.
bool UsableTexture(const WallBatch& batch) {
    return batch.texture != nullptr && !batch.texture->IsFallback() && batch.texture->D3D() != nullptr;
}

// The face's texture rectangle, inset by one texel, in texture coordinates.
struct UvRect {
    float u0, u1, vt, vb;
};

// Insets by one texel on each side. Example: columns 0..32 of a 160-wide texture give u0 = 1/160
// and u1 = 31/160; vt comes from the top row r0 and vb from the bottom row r1.
UvRect Rect(int c0, int c1, int r0, int r1, float width, float height) {
    return {static_cast<float>(c0 + 1) / width, static_cast<float>(c1 - 1) / width,
            static_cast<float>(r0 + 1) / height, static_cast<float>(r1 - 1) / height};
}

void WriteVertices(WallBatch& batch, RenderDevice* device) {
    batch.vertexCount = 0;
    const std::vector<Wall*>& walls = WallList();
    IDirect3DDevice9* d3d = device != nullptr ? device->GetD3DDevice() : nullptr;
    if (d3d == nullptr || walls.empty()) {
        return;
    }
    const UINT bytes = static_cast<UINT>(walls.size() * kWallMaxVertices * sizeof(WallVertex));
    if (FAILED(d3d->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, kWallFvf, D3DPOOL_MANAGED,
                                       &batch.vertexBuffer, nullptr)) ||
        batch.vertexBuffer == nullptr) {
        batch.vertexBuffer = nullptr;
        core::debug::TraceError("walls: can't create the vertex buffer for %d walls\n",
                                static_cast<int>(walls.size()));
        return;
    }
    void* locked = nullptr;
    if (FAILED(batch.vertexBuffer->Lock(0, bytes, &locked, 0)) || locked == nullptr) {
        batch.vertexBuffer->Release();
        batch.vertexBuffer = nullptr;
        return;
    }
    auto* out = static_cast<WallVertex*>(locked);
    // When the texture is unusable, the buffer is still created but every wall gets zero vertices.
    // Because the buffer now exists, they stay that way until ReleaseWallBatch, so the texture
    // must be usable before the first build.
    const bool textured = UsableTexture(batch);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (textured) {
        batch.texture->Get()->GetSize(width, height);
        if ((width < kFullTextureWidth || height < kFullTextureHeight) && !batch.warnedSmallTexture) {
            batch.warnedSmallTexture = true;
            core::debug::TraceError("walls: wall texture %dx%d smaller than 160x192; its pictures repeat\n",
                                    static_cast<int>(width), static_cast<int>(height));
        }
    }
    for (Wall* wall : walls) {
        // Walls are written back to back in list order, so firstVertex grows with the list index;
        // BuildWallBatch relies on this to span a block.
        wall->firstVertex = static_cast<std::int32_t>(batch.vertexCount);
        wall->vertexCount = 0;
        if (!textured || width == 0 || height == 0) {
            continue;
        }
        const float x = wall->position.x;
        const float z = wall->position.z;
        const float h[4] = {TerrainHeightAt(x - kWallHalfSize, z - kWallHalfSize),
                            TerrainHeightAt(x - kWallHalfSize, z + kWallHalfSize),
                            TerrainHeightAt(x + kWallHalfSize, z - kWallHalfSize),
                            TerrainHeightAt(x + kWallHalfSize, z + kWallHalfSize)};
        wall->vertexCount = WriteWallVertices(x, z, wall->Mask(), h, static_cast<float>(width),
                                              static_cast<float>(height), out + batch.vertexCount);
        batch.vertexCount += static_cast<std::uint32_t>(wall->vertexCount);
    }
    batch.vertexBuffer->Unlock();
}

} // namespace

// Writes up to three faces of four vertices each (the -x face, the -z face and the top) and
// returns 4, 8 or 12. Example: mask 5 keeps only the top face (4 vertices), while mask 0 writes
// all three (12).
int WriteWallVertices(float x, float z, std::int32_t mask, const float heights[4], float textureWidth,
                      float textureHeight, WallVertex* out) {
    const float x0 = x - kWallHalfSize;
    const float x1 = x + kWallHalfSize;
    const float z0 = z - kWallHalfSize;
    const float z1 = z + kWallHalfSize;
    const float hmm = heights[0];
    const float hmp = heights[1];
    const float hpm = heights[2];
    const float hpp = heights[3];
    const float top = kWallHeight;
    int n = 0;
    // The -x face runs from z0 to z1 at x0. Its u goes from u1 to u0, the bottom edge takes vb and
    // the top edge takes vt.
    if ((mask & 1) == 0) {
        const int r0 = (mask & 8) != 0 ? 0 : 64;
        const UvRect t = Rect(0, 32, r0, r0 + 64, textureWidth, textureHeight);
        out[n++] = {x0, hmm, z0, t.u1, t.vb};
        out[n++] = {x0, hmp, z1, t.u0, t.vb};
        out[n++] = {x0, hmp + top, z1, t.u0, t.vt};
        out[n++] = {x0, hmm + top, z0, t.u1, t.vt};
    }
    if ((mask & 4) == 0) {
        const int r0 = (mask & 2) != 0 ? 0 : 64;
        const UvRect t = Rect(128, 160, r0, r0 + 64, textureWidth, textureHeight);
        out[n++] = {x0, hmm, z0, t.u0, t.vb};
        out[n++] = {x1, hpm, z0, t.u1, t.vb};
        out[n++] = {x1, hpm + top, z0, t.u1, t.vt};
        out[n++] = {x0, hmm + top, z0, t.u0, t.vt};
    }
    // Example: mask 11 takes column 3 and row 5, the tile from pixel (96, 160) to (128, 192).
    const int c0 = (mask % 8) * 32;
    const int r0 = (mask / 8 + 4) * 32;
    const UvRect t = Rect(c0, c0 + 32, r0, r0 + 32, textureWidth, textureHeight);
    out[n++] = {x0, hmm + top, z0, t.u0, t.vb};
    out[n++] = {x1, hpm + top, z0, t.u1, t.vb};
    out[n++] = {x1, hpp + top, z1, t.u1, t.vt};
    out[n++] = {x0, hmp + top, z1, t.u0, t.vt};
    return n;
}

void SetWallTexture(RenderDevice* device, const core::Guid& guid) {
    WallBatch& batch = Batch();
    // Passing the same Guid again does nothing, even when its earlier load fell back. A null Guid
    // leaves no texture.
    if (guid == batch.textureGuid) {
        return;
    }
    batch.textureGuid = guid;
    if (batch.texture != nullptr) {
        renderengine::render::DeleteTextureHandle(batch.texture);
        batch.texture = nullptr;
    }
    if (!guid.IsNull()) {
        batch.texture = renderengine::render::NewTextureHandle();
        renderengine::render::GetTextureByGuid(device, guid, batch.texture);
    }
}

void ForgetWallTexture() {
    // Only the Guid is cleared; the loaded handle stays until the next SetWallTexture replaces it
    // or ReleaseWallBatch deletes it.
    Batch().textureGuid = core::Guid{};
}

void BuildWallBatch(RenderDevice* device) {
    WallBatch& batch = Batch();
    // Counts and draws are reset first, so a build that stops early leaves nothing to draw.
    batch.triangleCount = 0;
    batch.draws.clear();
    if (device == nullptr) {
        return;
    }
    // A texture that loaded as a fallback is requested again by its Guid on every build while it
    // stays a fallback.
    if (batch.texture != nullptr && batch.texture->IsFallback()) {
        renderengine::render::GetTextureByNameOrGuid(device, batch.textureGuid, nullptr, batch.texture);
    }
    const std::vector<Wall*>& walls = WallList();
    if (batch.vertexBuffer == nullptr) {
        WriteVertices(batch, device);
        if (batch.vertexBuffer == nullptr) {
            return;
        }
    }
    if (!batch.indexBuffer) {
        batch.indexBuffer = std::make_unique<renderengine::render::DynamicIndexBuffer>(device);
        if (FAILED(batch.indexBuffer->Create(device->GetD3DDevice(),
                                             static_cast<UINT>(walls.size() * kWallMaxIndices)))) {
            batch.indexBuffer.reset();
            return;
        }
    }
    const UINT capacity = batch.indexBuffer->capacity;
    UINT start = 0;
    // The whole capacity is locked on each build. start is where the writable range begins, and
    // each draw's startIndex is measured from it.
    auto* indices = static_cast<std::uint16_t*>(batch.indexBuffer->Lock(capacity, &start));
    if (indices == nullptr) {
        return;
    }
    const renderengine::render::Plane* planes = device->GetFrustum().planes;
    std::uint32_t written = 0;
    std::size_t block = static_cast<std::size_t>(-1);
    for (std::size_t i = 0; i < walls.size(); ++i) {
        const Wall* wall = walls[i];
        // Walls with no vertices and walls outside the view frustum add no indices.
        if (wall->vertexCount == 0 || wall->IsOutsideFrustum(planes)) {
            continue;
        }
        // A new draw starts when a visible wall falls in a different block of kWallsPerDraw walls
        // from the last one. The first visible wall always opens one, because block starts at the
        // largest size_t.
        if (i / kWallsPerDraw != block || batch.draws.empty()) {
            block = i / kWallsPerDraw;
            const std::size_t first = block * kWallsPerDraw;
            const std::size_t last = std::min(walls.size(), first + kWallsPerDraw) - 1;
            WallDraw draw;
            draw.baseVertex = static_cast<std::uint32_t>(walls[first]->firstVertex);
            draw.vertexCount =
                static_cast<std::uint32_t>(walls[last]->firstVertex + walls[last]->vertexCount) -
                draw.baseVertex;
            draw.startIndex = start + written;
            batch.draws.push_back(draw);
        }
        WallDraw& draw = batch.draws.back();
        // Each face is four consecutive vertices split into two triangles. Example: a wall at
        // firstVertex 40 in a draw based at 32 writes 8,9,10, 8,10,11, then 12,13,14, 12,14,15 for
        // its second face.
        for (std::int32_t face = 0; face < wall->vertexCount; face += 4) {
            const auto f = static_cast<std::uint16_t>(static_cast<std::uint32_t>(wall->firstVertex + face) -
                                                      draw.baseVertex);
            const std::uint16_t quad[6] = {
                f, static_cast<std::uint16_t>(f + 1), static_cast<std::uint16_t>(f + 2),
                f, static_cast<std::uint16_t>(f + 2), static_cast<std::uint16_t>(f + 3)};
            for (std::uint16_t index : quad) {
                indices[written++] = index;
            }
            draw.triangles += 2;
            batch.triangleCount += 2;
        }
    }
    batch.indexBuffer->Unlock();
}

void DrawWallBatch(RenderDevice* device) {
    WallBatch& batch = Batch();
    IDirect3DDevice9* d = device != nullptr ? device->GetD3DDevice() : nullptr;
    if (batch.triangleCount == 0 || d == nullptr || batch.vertexBuffer == nullptr || !batch.indexBuffer) {
        return;
    }
    // Device state is captured before drawing and applied afterwards when a state block is
    // available; otherwise the states set here stay in effect.
    renderengine::render::DeviceStateHolder* holder = device->GetDeviceWrapper().GetStateHolder();
    const bool saved = holder != nullptr && holder->EnsureStateBlock();
    if (saved) {
        holder->stateBlock->Capture();
    }
    d->SetVertexShader(nullptr);
    d->SetPixelShader(nullptr);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // The texture is checked again here. If it became unusable after the vertices were written,
    // the walls are drawn from the diffuse input alone.
    const bool textured = UsableTexture(batch);
    if (textured) {
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    } else {
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_CURRENT);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetFVF(kWallFvf);
    d->SetTexture(0, textured ? batch.texture->D3D() : nullptr);
    d->SetIndices(batch.indexBuffer->buffer);
    d->SetStreamSource(0, batch.vertexBuffer, 0, sizeof(WallVertex));
    for (const WallDraw& draw : batch.draws) {
        // One call is made per block. BaseVertexIndex is the block's first vertex, so the relative
        // 16-bit indices reach the right vertices.
        if (draw.triangles > 0) {
            d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<INT>(draw.baseVertex), 0,
                                    draw.vertexCount, draw.startIndex, draw.triangles);
        }
    }
    d->SetStreamSource(0, nullptr, 0, 0);
    d->SetIndices(nullptr);
    if (saved) {
        holder->stateBlock->Apply();
    }
}

// Returns the batch to its starting state: the next SetWallTexture loads again, the next
// BuildWallBatch writes every wall's vertices anew, and the small-texture trace can appear again.
void ReleaseWallBatch() {
    WallBatch& batch = Batch();
    if (batch.vertexBuffer != nullptr) {
        batch.vertexBuffer->Release();
        batch.vertexBuffer = nullptr;
    }
    batch.vertexCount = 0;
    batch.indexBuffer.reset();
    batch.triangleCount = 0;
    batch.draws.clear();
    if (batch.texture != nullptr) {
        renderengine::render::DeleteTextureHandle(batch.texture);
        batch.texture = nullptr;
    }
    batch.textureGuid = core::Guid{};
    batch.warnedSmallTexture = false;
}

std::uint32_t WallBatchTriangles() {
    return Batch().triangleCount;
}

std::uint32_t WallBatchVertices() {
    return Batch().vertexCount;
}

} // namespace game::ingame::objects
