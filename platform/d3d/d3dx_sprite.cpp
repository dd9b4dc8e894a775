// ID3DXSprite over the public device interface.
//
// Screen-space sprites become pre-transformed vertices in back-buffer pixels. Object-space
// sprites become world-space vertices drawn through the device's own transforms; billboards are
// turned to face the viewer about their anchor. With alpha blending an alpha test keeps fully
// transparent texels out of the depth buffer.

#include "platform/d3d/d3dx9_2d.h"

#include "platform/d3d/d3dx_math_2d.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using platform::d3dx2d::Mat4;
using platform::d3dx2d::Vec3f;

struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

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
    IDirect3DTexture9* texture = nullptr;
    Vec3f corners[4]; // texel corners relative to the centre, position added
    Vec3f anchor;     // the position (for billboards)
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    D3DCOLOR colour = 0;
    Mat4 transform;
    Mat4 world;
    Mat4 view;
};

class Sprite final : public ID3DXSprite {
public:
    // The state block that saves the caller's state is made up front: a device that cannot
    // make one cannot make the object either.
    Sprite(IDirect3DDevice9* device, IDirect3DStateBlock9* stateBlock)
        : device_(device), stateBlock_(stateBlock) {
        device_->AddRef();
    }

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT GetDevice(IDirect3DDevice9** device) override {
        if (device == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        device_->AddRef();
        *device = device_;
        return D3D_OK;
    }
    HRESULT GetTransform(D3DXMATRIX* transform) override {
        if (transform == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        transform_.StoreTo(transform);
        return D3D_OK;
    }
    HRESULT SetTransform(const D3DXMATRIX* transform) override {
        if (transform == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        transform_ = Mat4::From(transform);
        return D3D_OK;
    }
    HRESULT SetWorldViewRH(const D3DXMATRIX* world, const D3DXMATRIX* view) override {
        return SetWorldViewLH(world, view);
    }
    HRESULT SetWorldViewLH(const D3DXMATRIX* world, const D3DXMATRIX* view) override {
        world_ = world != nullptr ? Mat4::From(world) : Mat4::Identity();
        view_ = view != nullptr ? Mat4::From(view) : Mat4::Identity();
        return D3D_OK;
    }
    HRESULT Begin(DWORD flags) override;
    HRESULT Draw(IDirect3DTexture9* texture, const RECT* sourceRect, const D3DXVECTOR3* center,
                 const D3DXVECTOR3* position, D3DCOLOR colour) override;
    HRESULT Flush() override;
    HRESULT End() override;
    HRESULT OnLostDevice() override {
        if (stateBlock_ != nullptr) {
            stateBlock_->Release();
            stateBlock_ = nullptr;
        }
        return D3D_OK;
    }
    HRESULT OnResetDevice() override {
        if (stateBlock_ == nullptr && FAILED(device_->CreateStateBlock(D3DSBT_ALL, &stateBlock_))) {
            stateBlock_ = nullptr;
            return D3DERR_INVALIDCALL;
        }
        return D3D_OK;
    }

private:
    ~Sprite() override {
        DropQueue();
        OnLostDevice();
        device_->Release();
    }
    void SetStates();
    void DropQueue() {
        for (QueuedQuad& quad : queue_) {
            quad.texture->Release();
        }
        queue_.clear();
    }
    void DrawRun(std::size_t first, std::size_t end);

    IDirect3DDevice9* device_;
    IDirect3DStateBlock9* stateBlock_;
    ULONG refs_ = 1;
    Mat4 transform_ = Mat4::Identity();
    Mat4 world_ = Mat4::Identity();
    Mat4 view_ = Mat4::Identity();
    DWORD flags_ = 0;
    bool begun_ = false;
    bool stateSaved_ = false;
    std::vector<QueuedQuad> queue_;
};

HRESULT Sprite::Begin(DWORD flags) {
    if (begun_) {
        return D3DERR_INVALIDCALL;
    }
    flags_ = flags;
    stateSaved_ = false;
    if ((flags & D3DXSPRITE_DONOTSAVESTATE) == 0) {
        if (stateBlock_ != nullptr) {
            stateBlock_->Capture();
        }
        stateSaved_ = stateBlock_ != nullptr;
    }
    begun_ = true;
    return D3D_OK;
}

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

HRESULT Sprite::Draw(IDirect3DTexture9* texture, const RECT* sourceRect, const D3DXVECTOR3* center,
                     const D3DXVECTOR3* position, D3DCOLOR colour) {
    if (!begun_ || texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    D3DSURFACE_DESC desc{};
    if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0) {
        return D3DERR_INVALIDCALL;
    }
    RECT source{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    if (sourceRect != nullptr) {
        source = *sourceRect;
    }
    QueuedQuad quad;
    const float w = static_cast<float>(source.right - source.left);
    const float h = static_cast<float>(source.bottom - source.top);
    const Vec3f c = center != nullptr ? Vec3f{center->x, center->y, center->z} : Vec3f{};
    const Vec3f p = position != nullptr ? Vec3f{position->x, position->y, position->z} : Vec3f{};
    const float xs[4] = {0, w, w, 0};
    const float ys[4] = {0, 0, h, h};
    for (int i = 0; i < 4; ++i) {
        quad.corners[i] = {xs[i] - c.x + p.x, ys[i] - c.y + p.y, -c.z + p.z};
    }
    quad.anchor = p;
    quad.u0 = static_cast<float>(source.left) / static_cast<float>(desc.Width);
    quad.v0 = static_cast<float>(source.top) / static_cast<float>(desc.Height);
    quad.u1 = static_cast<float>(source.right) / static_cast<float>(desc.Width);
    quad.v1 = static_cast<float>(source.bottom) / static_cast<float>(desc.Height);
    quad.colour = colour;
    quad.transform = transform_;
    quad.world = world_;
    quad.view = view_;
    quad.texture = texture;
    texture->AddRef();
    queue_.push_back(quad);
    return D3D_OK;
}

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
                const Vec3f at = quad.transform.TransformPoint(quad.corners[k]);
                vertices.push_back({at.x, at.y, at.z, 1.0f, quad.colour, us[k], vs[k]});
            }
        }
        device_->SetFVF(kScreenFvf);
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
        Vec3f out[4];
        if (billboard) {
            // The anchor goes through transform, world and view; the quad is laid out in view
            // space at the scale the transform and world give it, then taken back to world space.
            const Mat4 placement = quad.transform * quad.world;
            Mat4 inverseView;
            if (!quad.view.Inverse(&inverseView)) {
                continue;
            }
            const Vec3f anchor = (placement * quad.view).TransformPoint(quad.anchor);
            const float scaleX = placement.RowLength(0);
            const float scaleY = placement.RowLength(1) * (placement.m[1][1] < 0.0f ? -1.0f : 1.0f);
            for (int i = 0; i < 4; ++i) {
                const Vec3f offset{(quad.corners[i].x - quad.anchor.x) * scaleX,
                                   (quad.corners[i].y - quad.anchor.y) * scaleY, 0.0f};
                out[i] = inverseView.TransformPoint({anchor.x + offset.x, anchor.y + offset.y, anchor.z});
            }
        } else {
            for (int i = 0; i < 4; ++i) {
                out[i] = quad.transform.TransformPoint(quad.corners[i]);
            }
        }
        for (int k : kOrder) {
            vertices.push_back({out[k].x, out[k].y, out[k].z, quad.colour, us[k], vs[k]});
        }
    }
    if (vertices.empty()) {
        return;
    }
    device_->SetFVF(kObjectFvf);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3), vertices.data(),
                             sizeof(ObjectVertex));
}

HRESULT Sprite::Flush() {
    if (!begun_) {
        return D3DERR_INVALIDCALL;
    }
    if (queue_.empty()) {
        return D3D_OK;
    }
    if ((flags_ & D3DXSPRITE_DONOTMODIFY_RENDERSTATE) == 0) {
        SetStates();
    }
    std::size_t first = 0;
    while (first < queue_.size()) {
        std::size_t end = first + 1;
        while (end < queue_.size() && queue_[end].texture == queue_[first].texture) {
            ++end;
        }
        DrawRun(first, end);
        first = end;
    }
    DropQueue();
    return D3D_OK;
}

HRESULT Sprite::End() {
    if (!begun_) {
        return D3DERR_INVALIDCALL;
    }
    Flush();
    device_->SetTexture(0, nullptr);
    if (stateSaved_) {
        stateBlock_->Apply();
    }
    begun_ = false;
    return D3D_OK;
}

} // namespace

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite) {
    if (sprite == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *sprite = nullptr;
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    IDirect3DStateBlock9* stateBlock = nullptr;
    const HRESULT made = device->CreateStateBlock(D3DSBT_ALL, &stateBlock);
    if (FAILED(made) || stateBlock == nullptr) {
        return FAILED(made) ? made : D3DERR_INVALIDCALL;
    }
    *sprite = new Sprite(device, stateBlock);
    return D3D_OK;
}
