// ID3DXSprite over the public device interface.
//
// Screen-space sprites become pre-transformed vertices in back-buffer pixels, half a pixel up and
// left: pixel centres lie on integer coordinates, so a texel's centre falls on a pixel's centre and a
// sprite drawn at its size copies its texels, even when filtered. Object-space
// sprites become world-space vertices drawn through the device's own transforms; billboards are
// turned to face the viewer about their anchor. With alpha blending an alpha test keeps fully
// transparent texels out of the depth buffer.

#include "platform/d3d/d3dx9_2d.h"
#include "platform/d3d/d3dx_device_child.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Returned by value and used as the default for the transform, world and view matrices.
D3DXMATRIX Identity() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// Length of a matrix row's first three entries: the scale along that axis.
float RowLength(const D3DXMATRIX& m, int row) {
    return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
}

// A projective transform that divides by w unless w is 0, the same as D3DXVec3TransformCoord.
D3DXVECTOR3 TransformPoint(const D3DXMATRIX& m, const D3DXVECTOR3& p) {
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &p, &m);
    return out;
}

// Field order follows kScreenFvf: position with reciprocal w, then diffuse colour, then one UV
// pair. An rhw of 1 leaves no perspective weighting.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
// Seven 4-byte fields with no padding; DrawPrimitiveUP steps through the array by
// sizeof(ScreenVertex).
static_assert(sizeof(ScreenVertex) == 28);

// Field order follows kObjectFvf: untransformed position, colour and UV, six 4-byte fields.
struct ObjectVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(ObjectVertex) == 24);

constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kObjectFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// One queued quad, with everything the draw needs captured when it was queued.
struct QueuedQuad {
    // Holds one reference, taken in Draw and released in DropQueue, so the texture stays alive
    // until the quad is drawn even if the caller releases it earlier.
    IDirect3DTexture9* texture = nullptr;
    D3DXVECTOR3 corners[4]; // texel corners relative to the centre, position added
    D3DXVECTOR3 anchor;     // the position (for billboards)
    // Texture coordinates of the source rectangle, normalised by the size of level 0.
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    D3DCOLOR colour = 0;
    // Snapshots of the sprite's matrices at Draw time, so later SetTransform or SetWorldView calls
    // do not change quads that are already queued.
    D3DXMATRIX transform;
    D3DXMATRIX world;
    D3DXMATRIX view;
};

// Batches sprites. Begin records the flags and saves device state, Draw only queues quads, Flush
// sorts them and draws them in runs of one texture, and End flushes and restores the saved state.
class Sprite final : public platform::d3d::D3DXStateSavingChild<ID3DXSprite> {
public:
    Sprite(IDirect3DDevice9* device, IDirect3DStateBlock9* stateBlock)
        : D3DXStateSavingChild(device, stateBlock) {}

    HRESULT GetTransform(D3DXMATRIX* transform) override {
        if (transform == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        *transform = transform_;
        return D3D_OK;
    }
    HRESULT SetTransform(const D3DXMATRIX* transform) override {
        if (transform == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        transform_ = *transform;
        return D3D_OK;
    }
    // Both handedness entry points store the same matrices; no conversion is applied.
    HRESULT SetWorldViewRH(const D3DXMATRIX* world, const D3DXMATRIX* view) override {
        return SetWorldViewLH(world, view);
    }
    // A null matrix stands for the identity.
    HRESULT SetWorldViewLH(const D3DXMATRIX* world, const D3DXMATRIX* view) override {
        world_ = world != nullptr ? *world : Identity();
        view_ = view != nullptr ? *view : Identity();
        return D3D_OK;
    }
    HRESULT Begin(DWORD flags) override;
    HRESULT Draw(IDirect3DTexture9* texture, const RECT* sourceRect, const D3DXVECTOR3* center,
                 const D3DXVECTOR3* position, D3DCOLOR colour) override;
    HRESULT Flush() override;
    HRESULT End() override;

private:
    // Releases the texture references of any quads still queued, for example when the sprite is
    // destroyed between Begin and End.
    ~Sprite() override { DropQueue(); }
    void SetStates();
    void DropQueue() {
        for (QueuedQuad& quad : queue_) {
            quad.texture->Release();
        }
        queue_.clear();
    }
    void DrawRun(std::size_t first, std::size_t end);
    // The queue in the order the sort flags ask for (texture, or depth either way).
    void SortQueue();
    float Depth(const QueuedQuad& quad) const;

    D3DXMATRIX transform_ = Identity();
    D3DXMATRIX world_ = Identity();
    D3DXMATRIX view_ = Identity();
    DWORD flags_ = 0;
    bool begun_ = false;
    std::vector<QueuedQuad> queue_;
};

// A nested Begin is refused. Unless D3DXSPRITE_DONOTSAVESTATE is set, the caller's device state is
// captured so that End can restore it.
HRESULT Sprite::Begin(DWORD flags) {
    if (begun_) {
        return D3DERR_INVALIDCALL;
    }
    flags_ = flags;
    SaveCallerState((flags & D3DXSPRITE_DONOTSAVESTATE) == 0);
    begun_ = true;
    return D3D_OK;
}

// Configures fixed-function drawing. Texture colour and alpha are each multiplied by the vertex
// colour, stage 1 is off, addressing is clamped and filtering is linear. With lighting off and
// culling off, quads show whatever their winding.
void Sprite::SetStates() {
    IDirect3DDevice9* d = device_;
    d->SetVertexShader(nullptr);
    d->SetPixelShader(nullptr);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    if ((flags_ & D3DXSPRITE_ALPHABLEND) != 0) {
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // With GREATER against a reference of 0, only texels whose alpha is above zero are drawn.
        d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        d->SetRenderState(D3DRS_ALPHAREF, 0);
    } else {
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    }
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
}

// Validates the arguments and only queues the quad; nothing reaches the device until Flush or End.
// Corners are measured in texels, with center subtracted and position added.
HRESULT Sprite::Draw(IDirect3DTexture9* texture, const RECT* sourceRect, const D3DXVECTOR3* center,
                     const D3DXVECTOR3* position, D3DCOLOR colour) {
    if (!begun_ || texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    D3DSURFACE_DESC desc{};
    // The level-0 size gives the default source rectangle and normalises the UVs, so a zero width
    // or height would divide by zero.
    if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0) {
        return D3DERR_INVALIDCALL;
    }
    // Without a sourceRect, the whole texture is used.
    RECT source{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    if (sourceRect != nullptr) {
        source = *sourceRect;
    }
    QueuedQuad quad;
    const float w = static_cast<float>(source.right - source.left);
    const float h = static_cast<float>(source.bottom - source.top);
    const D3DXVECTOR3 c = center != nullptr ? D3DXVECTOR3(center->x, center->y, center->z) : D3DXVECTOR3();
    const D3DXVECTOR3 p =
        position != nullptr ? D3DXVECTOR3(position->x, position->y, position->z) : D3DXVECTOR3();
    // Corners run clockwise from top-left: (0, 0), (w, 0), (w, h), (0, h).
    const float xs[4] = {0, w, w, 0};
    const float ys[4] = {0, 0, h, h};
    for (int i = 0; i < 4; ++i) {
        // Example: a 32x16 source with center (16, 8, 0) at position (100, 50, 0) gives corners
        // (84, 42), (116, 42), (116, 58) and (84, 58).
        quad.corners[i] = D3DXVECTOR3(xs[i] - c.x + p.x, ys[i] - c.y + p.y, -c.z + p.z);
    }
    quad.anchor = p;
    // Example: source (32, 0)-(64, 16) in a 128x64 texture gives u from 0.25 to 0.5 and v from 0
    // to 0.25.
    quad.u0 = static_cast<float>(source.left) / static_cast<float>(desc.Width);
    quad.v0 = static_cast<float>(source.top) / static_cast<float>(desc.Height);
    quad.u1 = static_cast<float>(source.right) / static_cast<float>(desc.Width);
    quad.v1 = static_cast<float>(source.bottom) / static_cast<float>(desc.Height);
    quad.colour = colour;
    quad.transform = transform_;
    quad.world = world_;
    quad.view = view_;
    quad.texture = texture;
    // This reference belongs to the queue entry and is released by DropQueue after drawing.
    texture->AddRef();
    queue_.push_back(quad);
    return D3D_OK;
}

// Draws queue_[first, end), whose quads all share one texture. kOrder splits each quad into the
// triangles 0-1-2 and 0-2-3, six vertices per quad.
void Sprite::DrawRun(std::size_t first, std::size_t end) {
    const bool objectSpace = (flags_ & D3DXSPRITE_OBJECTSPACE) != 0;
    const bool billboard = objectSpace && (flags_ & D3DXSPRITE_BILLBOARD) != 0;
    const std::size_t count = end - first;
    device_->SetTexture(0, queue_[first].texture);
    static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    if (!objectSpace) {
        std::vector<ScreenVertex> vertices;
        vertices.reserve(count * 6);
        for (std::size_t q = first; q < end; ++q) {
            const QueuedQuad& quad = queue_[q];
            const float us[4] = {quad.u0, quad.u1, quad.u1, quad.u0};
            const float vs[4] = {quad.v0, quad.v0, quad.v1, quad.v1};
            for (int k : kOrder) {
                // In screen space the sprite transform alone maps texel-space corners to
                // back-buffer pixels.
                const D3DXVECTOR3 at = TransformPoint(quad.transform, quad.corners[k]);
                vertices.push_back({at.x - 0.5f, at.y - 0.5f, at.z, 1.0f, quad.colour, us[k], vs[k]});
            }
        }
        device_->SetFVF(kScreenFvf);
        // Two triangles per quad; every quad in the run produces vertices on this path.
        device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(count * 2), vertices.data(),
                                 sizeof(ScreenVertex));
        return;
    }
    std::vector<ObjectVertex> vertices;
    vertices.reserve(count * 6);
    for (std::size_t q = first; q < end; ++q) {
        const QueuedQuad& quad = queue_[q];
        const float us[4] = {quad.u0, quad.u1, quad.u1, quad.u0};
        const float vs[4] = {quad.v0, quad.v0, quad.v1, quad.v1};
        D3DXVECTOR3 out[4];
        if (billboard) {
            // The anchor goes through transform, world and view; the quad is laid out in view
            // space at the scale the transform and world give it, then taken back to world space.
            const D3DXMATRIX placement = quad.transform * quad.world;
            D3DXMATRIX inverseView;
            // A view matrix that cannot be inverted drops only this quad; the rest of the run
            // still draws.
            if (D3DXMatrixInverse(&inverseView, nullptr, &quad.view) == nullptr) {
                continue;
            }
            const D3DXVECTOR3 anchor = TransformPoint(placement * quad.view, quad.anchor);
            const float scaleX = RowLength(placement, 0);
            // scaleY takes the sign of the Y row's own Y entry, so a transform that flips Y also
            // flips the billboard.
            const float scaleY = RowLength(placement, 1) * (placement.m[1][1] < 0.0f ? -1.0f : 1.0f);
            for (int i = 0; i < 4; ++i) {
                // Offsets are measured from the anchor and scaled in view space. Example: a corner
                // 10 texels right of the anchor with scaleX 2 lands 20 units right of the anchor.
                const float offsetX = (quad.corners[i].x - quad.anchor.x) * scaleX;
                const float offsetY = (quad.corners[i].y - quad.anchor.y) * scaleY;
                // The inverse view takes each view-space point back to world space, which is the
                // space these untransformed vertices are given in.
                out[i] = TransformPoint(inverseView,
                                        D3DXVECTOR3(anchor.x + offsetX, anchor.y + offsetY, anchor.z));
            }
        } else {
            for (int i = 0; i < 4; ++i) {
                // Object-space quads that are not billboards use only the sprite transform here;
                // quad.world and quad.view are not applied.
                out[i] = TransformPoint(quad.transform, quad.corners[i]);
            }
        }
        for (int k : kOrder) {
            vertices.push_back({out[k].x, out[k].y, out[k].z, quad.colour, us[k], vs[k]});
        }
    }
    // Every quad in the run can be skipped when its view is singular, which leaves nothing to
    // draw.
    if (vertices.empty()) {
        return;
    }
    device_->SetFVF(kObjectFvf);
    // The triangle count comes from the vertices actually built, which may be fewer than count *
    // 2.
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3), vertices.data(),
                             sizeof(ObjectVertex));
}

// The sort key is the z of the corners' average. In screen space it is taken after the transform;
// in object space, after transform, world and view. Billboards are keyed by this same unturned
// centre.
float Sprite::Depth(const QueuedQuad& quad) const {
    D3DXVECTOR3 centre(0.0f, 0.0f, 0.0f);
    for (const D3DXVECTOR3& corner : quad.corners) {
        // Example: corners (84, 42), (116, 42), (116, 58) and (84, 58) average to (100, 50).
        centre = centre + corner * 0.25f;
    }
    if ((flags_ & D3DXSPRITE_OBJECTSPACE) == 0) {
        return TransformPoint(quad.transform, centre).z;
    }
    return TransformPoint(quad.transform * quad.world * quad.view, centre).z;
}

void Sprite::SortQueue() {
    if ((flags_ & D3DXSPRITE_SORT_TEXTURE) != 0) {
        // Texture sorting wins when texture and depth flags are both set. Ordering by texture
        // pointer gathers each texture's quads into one run, and the stable sort keeps their
        // queued order within it.
        std::stable_sort(queue_.begin(), queue_.end(), [](const QueuedQuad& a, const QueuedQuad& b) {
            return std::less<const void*>()(a.texture, b.texture);
        });
    } else if ((flags_ & (D3DXSPRITE_SORT_DEPTH_BACKTOFRONT | D3DXSPRITE_SORT_DEPTH_FRONTTOBACK)) != 0) {
        const bool backToFront = (flags_ & D3DXSPRITE_SORT_DEPTH_BACKTOFRONT) != 0;
        // Each depth is computed once and paired with its quad's index; because the sort is
        // stable, equal depths keep queue order.
        std::vector<std::pair<float, std::size_t>> order;
        for (std::size_t i = 0; i < queue_.size(); ++i) {
            order.emplace_back(Depth(queue_[i]), i);
        }
        std::stable_sort(order.begin(), order.end(), [backToFront](const auto& a, const auto& b) {
            return backToFront ? a.first > b.first : a.first < b.first;
        });
        // The quads are copied in the new order. swap then discards the old copies without calling
        // Release, so each queued quad still accounts for one reference.
        std::vector<QueuedQuad> sorted;
        sorted.reserve(queue_.size());
        for (const auto& entry : order) {
            sorted.push_back(queue_[entry.second]);
        }
        queue_.swap(sorted);
    }
}

HRESULT Sprite::Flush() {
    if (!begun_) {
        return D3DERR_INVALIDCALL;
    }
    // An empty queue returns before any render state is set.
    if (queue_.empty()) {
        return D3D_OK;
    }
    // With D3DXSPRITE_DONOTMODIFY_RENDERSTATE the caller's states are used as they stand.
    if ((flags_ & D3DXSPRITE_DONOTMODIFY_RENDERSTATE) == 0) {
        SetStates();
    }
    SortQueue();
    std::size_t first = 0;
    // Consecutive quads with the same texture form one run and one draw call. After a depth sort,
    // alternating textures produce more runs.
    while (first < queue_.size()) {
        std::size_t end = first + 1;
        while (end < queue_.size() && queue_[end].texture == queue_[first].texture) {
            ++end;
        }
        DrawRun(first, end);
        first = end;
    }
    // Releases every texture reference and empties the queue, so a later Flush in the same
    // Begin/End pair starts fresh.
    DropQueue();
    return D3D_OK;
}

HRESULT Sprite::End() {
    if (!begun_) {
        return D3DERR_INVALIDCALL;
    }
    // Flush's result is not checked. Stage 0's texture is unbound before the caller's saved state
    // is restored, and Begin is allowed again.
    Flush();
    device_->SetTexture(0, nullptr);
    RestoreCallerState();
    begun_ = false;
    return D3D_OK;
}

} // namespace

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite) {
    // Construction goes through D3DXStateSavingChild's Create, instantiated for Sprite.
    return platform::d3d::D3DXStateSavingChild<ID3DXSprite>::Create<Sprite>(device, sprite);
}
