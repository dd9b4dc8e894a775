/*
 * Draws one line of bitmap-font text. It loads and locks the font's asset block, parses its glyph
 * table, and turns each found character into a textured quad whose texture cell is the glyph's
 * advance wide and the line height tall. Quads are written straight into a vertex buffer made for
 * each call and an index buffer shared by all calls. A draw call goes out when the batch fills or
 * the next glyph sits on another texture page. When the device has a state block, its states are
 * captured before the glyph states are set and applied back after the last draw.
 */
#include "render/bitmap_font.h"

#include "core/fourcc.h"
#include "platform/d3d/d3dx9_2d.h"
#include "render/asset_access.h"
#include "render/bitmap_font_data.h"
#include "render/device_wrapper.h"
#include "render/dynamic_buffer.h"
#include "render/render_device.h"
#include "render/texture.h"
#include "render/texture_cache.h"

#include <memory>

namespace renderengine::render {

namespace {

// Room for one full batch: 99 glyphs take 396 vertices and 594 indices.
constexpr UINT kVertexCapacity = 400;
constexpr UINT kIndexCapacity = 600;
constexpr UINT kBatchVertices = kBitmapGlyphsPerBatch * 4; // 396
constexpr UINT kVertexStride = 28;
constexpr DWORD kGlyphFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct GlyphVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(GlyphVertex) == kVertexStride);

DynamicIndexBuffer* g_indexBuffer = nullptr;

// When the device is destroyed the shared index buffer goes with it, so the next call makes a new
// one.
const DeviceResourceHooks kBitmapFontHooks = [] {
    DeviceResourceHooks hooks;
    hooks.destroyed = [](RenderDevice&) { DestroyBitmapFontIndexBuffer(); };
    return hooks;
}();

// Made on the first draw with that call's device, then reused until it is destroyed and cleared.
DynamicIndexBuffer* SharedIndexBuffer(RenderDevice* device) {
    if (g_indexBuffer == nullptr) {
        RegisterDeviceResourceHooks(&kBitmapFontHooks);
        g_indexBuffer = new DynamicIndexBuffer(device);
        g_indexBuffer->Create(device->GetD3DDevice(), kIndexCapacity);
    }
    return g_indexBuffer;
}

// The glyph quads waiting for their draw call, written straight into the locked buffers.
class GlyphBatch {
public:
    GlyphBatch(RenderDevice* device, DynamicVertexBuffer* vertices, DynamicIndexBuffer* indices)
        : device_(device), vertices_(vertices), indices_(indices) {
        // If either lock fails, Ready() is false and the caller's loop draws nothing.
        Lock();
    }

    bool Ready() const { return vertexData_ != nullptr && indexData_ != nullptr; }
    UINT Pending() const { return pending_; }

    void Add(float left, float top, float right, float bottom, D3DCOLOR colour, float u0, float v0, float u1,
             float v1) {
        // There is no capacity check here. The caller draws before pending_ passes 396, so the
        // quads always fit the 400-vertex lock.
        GlyphVertex* v = vertexData_ + pending_;
        v[0] = {left, top, 0.5f, 1.0f, colour, u0, v0};
        v[1] = {right, top, 0.5f, 1.0f, colour, u1, v0};
        v[2] = {right, bottom, 0.5f, 1.0f, colour, u1, v1};
        v[3] = {left, bottom, 0.5f, 1.0f, colour, u0, v1};
        std::uint16_t* i = indexData_ + pendingIndices_;
        const auto base = static_cast<std::uint16_t>(pending_);
        // Two triangles per quad, offset by the quad's first vertex, so the second glyph gets
        // indices 4, 5, 7, 5, 6, 7.
        const std::uint16_t pattern[6] = {0, 1, 3, 1, 2, 3};
        for (int k = 0; k < 6; ++k) {
            i[k] = static_cast<std::uint16_t>(base + pattern[k]);
        }
        pending_ += 4;
        pendingIndices_ += 6;
    }

    // Draws what is pending and locks the buffers again from their start.
    void Draw() {
        if (pending_ == 0 || !Ready()) {
            return;
        }
        Unlock();
        IDirect3DDevice9* d = device_->GetD3DDevice();
        // The same two buffers serve the whole call, so the FVF, stream and indices are set only
        // once.
        if (!streamSet_) {
            d->SetFVF(kGlyphFvf);
            d->SetStreamSource(0, vertices_->buffer, 0, kVertexStride);
            d->SetIndices(indices_->buffer);
            streamSet_ = true;
        }
        d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, pending_, 0, pendingIndices_ / 3);
        pending_ = 0;
        pendingIndices_ = 0;
        Lock();
    }

    void Finish() {
        Draw();
        // The last Unlock leaves the buffers unlocked before the vertex buffer is destroyed, since
        // Draw alone would lock them again.
        Unlock();
    }

private:
    void Lock() {
        UINT start = 0;
        vertexData_ = static_cast<GlyphVertex*>(vertices_->Lock(kVertexCapacity, &start));
        indexData_ = static_cast<std::uint16_t*>(indices_->Lock(kIndexCapacity, &start));
    }
    void Unlock() {
        if (vertexData_ != nullptr) {
            vertices_->Unlock();
            vertexData_ = nullptr;
        }
        if (indexData_ != nullptr) {
            indices_->Unlock();
            indexData_ = nullptr;
        }
    }

    RenderDevice* device_;
    DynamicVertexBuffer* vertices_;
    DynamicIndexBuffer* indices_;
    GlyphVertex* vertexData_ = nullptr;
    std::uint16_t* indexData_ = nullptr;
    UINT pending_ = 0;
    UINT pendingIndices_ = 0;
    bool streamSet_ = false;
};

void SetGlyphStates(IDirect3DDevice9* d) {
    d->SetVertexShader(nullptr);
    d->SetPixelShader(nullptr);
    // Colour and alpha are texture times vertex colour. Texels whose alpha is not above 0x60 are
    // thrown away instead of blended, and depth is ignored.
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    d->SetRenderState(D3DRS_ALPHAREF, 0x60);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_BORDER);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_BORDER);
}

} // namespace

void RenderBitmapFontText(RenderDevice* device, const core::Guid& font, const char16_t* text,
                          const RECT* rect, ColorArgb colour, DWORD format) {
    if (device == nullptr || device->GetD3DDevice() == nullptr || text == nullptr || *text == 0 ||
        rect == nullptr) {
        return;
    }
    AssetAccess& assets = Assets();
    // Only variant 0 of the 'FONT' type is loaded. The block stays locked until drawing ends,
    // because the parsed data points into it.
    const void* block = assets.Load(font, core::FourCC("FONT"), 0);
    if (block == nullptr) {
        return;
    }
    assets.LockBlock(block);
    BitmapFontData data;
    data.Parse(BlockData(block), BlockDataSize(block));

    IDirect3DDevice9* d = device->GetD3DDevice();
    DeviceStateHolder* holder = device->GetDeviceWrapper().GetStateHolder();
    const bool saved = holder != nullptr && holder->EnsureStateBlock();
    if (saved) {
        holder->stateBlock->Capture();
    }
    SetGlyphStates(d);

    auto vertices = std::make_unique<DynamicVertexBuffer>(device);
    vertices->Create(d, kVertexCapacity, kVertexStride, kGlyphFvf);
    GlyphBatch batch(device, vertices.get(), SharedIndexBuffer(device));

    const float lineHeight = static_cast<float>(data.LineHeight());
    float pen = static_cast<float>(std::int64_t{rect->left} + BitmapTextAlignment(data, text, *rect, format));
    const float top = static_cast<float>(rect->top);
    const float bottom = top + lineHeight;
    int page = -1;
    float invWidth = 1.0f;
    float invHeight = 1.0f;
    // Characters without a glyph are skipped without moving the pen, and a failed lock ends the
    // loop at once.
    for (const char16_t* p = text; *p != 0 && batch.Ready(); ++p) {
        const BitmapGlyph* glyph = data.Find(*p);
        if (glyph == nullptr) {
            continue;
        }
        // A page change draws the old texture's quads before the new texture is bound. A full
        // batch is drawn before the 100th glyph is added.
        if (batch.Pending() >= kBatchVertices || glyph->page != page) {
            batch.Draw();
            if (glyph->page != page) {
                page = glyph->page;
                TextureHandle pageTexture;
                GetTextureByGuid(device, data.PageGuid(glyph->page), &pageTexture);
                d->SetTexture(0, pageTexture.D3D());
                std::uint32_t width = 0;
                std::uint32_t height = 0;
                if (pageTexture.Get() != nullptr && pageTexture.Get()->GetSize(width, height) && width > 0 &&
                    height > 0) {
                    invWidth = 1.0f / static_cast<float>(width);
                    invHeight = 1.0f / static_cast<float>(height);
                }
            }
        }
        const float advance = glyph->advance;
        const float u = glyph->u;
        const float v = glyph->v;
        // Texel coordinates are shifted by half a texel and scaled to 0..1 by the page size. For u
        // 32 and advance 8 on a 256-wide page, that gives 32.5/256 to 40.5/256.
        batch.Add(pen, top, pen + advance, bottom, colour, (u + 0.5f) * invWidth, (v + 0.5f) * invHeight,
                  (u + advance + 0.5f) * invWidth, (v + lineHeight + 0.5f) * invHeight);
        pen += advance;
    }
    // Draws the last batch while the glyph states are still set, before the captured states are
    // applied back.
    batch.Finish();
    if (saved) {
        holder->stateBlock->Apply();
    }
    // The vertex buffer made for this call is released before the font block is unlocked and
    // freed.
    vertices.reset();
    assets.UnlockBlock(block);
    assets.FreeBlock(block);
}

std::int64_t BitmapTextAlignment(const BitmapFontData& font, const char16_t* text, const RECT& rect,
                                 DWORD format) {
    // With neither flag set, the pen starts at the rectangle's left.
    if ((format & (DT_CENTER | DT_RIGHT)) == 0) {
        return 0;
    }
    std::int64_t remaining = std::int64_t{rect.right} - rect.left;
    // Stops at the first newline or once no width is left. Characters without a glyph take no
    // room.
    for (const char16_t* p = text; *p != 0 && *p != u'\n' && remaining > 0; ++p) {
        if (const BitmapGlyph* glyph = font.Find(*p)) {
            remaining -= glyph->advance;
        }
    }
    // DT_RIGHT wins over DT_CENTER. Width 100 and advances 10, 12 and 8 leave 70, so right gives
    // 70 and centre gives 35. Text wider than the rectangle can leave a negative value.
    return (format & DT_RIGHT) != 0 ? remaining : remaining / 2;
}

void DestroyBitmapFontIndexBuffer() {
    // Set to null so the next draw makes a new buffer.
    delete g_indexBuffer;
    g_indexBuffer = nullptr;
}

} // namespace renderengine::render
