// ID3DXLine over the public device interface: every segment becomes a quad of two triangles in
// back-buffer pixels (wide GL lines are not available everywhere), drawn alpha-blended with the
// device's depth test.

#include "platform/d3d/d3dx9_2d.h"
#include "platform/d3d/d3dx_device_child.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The point is taken with w = 1, so the result is the full four-component clip-space position
// needed for near-plane cutting and perspective division.
D3DXVECTOR4 ToClip(const D3DXMATRIX& m, const D3DXVECTOR3& p) {
    D3DXVECTOR4 out;
    D3DXVec3Transform(&out, &p, &m);
    return out;
}

// Pre-transformed vertex: x and y in pixels, z depth and rhw. Its 20-byte size is the stride given
// to DrawPrimitiveUP and must match kLineFvf.
struct LineVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};
static_assert(sizeof(LineVertex) == 20);

constexpr DWORD kLineFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
// Clip-space points this close to the eye plane are cut off before the division.
constexpr float kNearW = 1e-5f;

// A point after projection: pixels, depth and 1/w.
struct ScreenPoint {
    float x, y, z, rhw;
};

// Begin captures the caller's states and sets its own. Draw and DrawTransform turn segments into
// triangle-list quads and submit them in one call; End restores the states. A draw outside Begin
// and End wraps itself in a pair of them.
class Line final : public platform::d3d::D3DXStateSavingChild<ID3DXLine> {
public:
    Line(IDirect3DDevice9* device, IDirect3DStateBlock9* stateBlock)
        : D3DXStateSavingChild(device, stateBlock) {}

    HRESULT Begin() override;
    HRESULT Draw(const D3DXVECTOR2* points, DWORD count, D3DCOLOR colour) override;
    HRESULT DrawTransform(const D3DXVECTOR3* points, DWORD count, const D3DXMATRIX* transform,
                          D3DCOLOR colour) override;
    HRESULT SetPattern(DWORD pattern) override {
        pattern_ = pattern;
        return D3D_OK;
    }
    DWORD GetPattern() override { return pattern_; }
    HRESULT SetPatternScale(FLOAT scale) override {
        patternScale_ = scale;
        return D3D_OK;
    }
    FLOAT GetPatternScale() override { return patternScale_; }
    HRESULT SetWidth(FLOAT width) override {
        if (!(width > 0.0f)) {
            return D3DERR_INVALIDCALL;
        }
        width_ = width;
        return D3D_OK;
    }
    FLOAT GetWidth() override { return width_; }
    HRESULT SetAntialias(BOOL antialias) override {
        antialias_ = antialias;
        return D3D_OK;
    }
    BOOL GetAntialias() override { return antialias_; }
    HRESULT SetGLLines(BOOL glLines) override {
        glLines_ = glLines;
        return D3D_OK;
    }
    BOOL GetGLLines() override { return glLines_; }
    HRESULT End() override;

private:
    void AddQuad(const ScreenPoint& a, const ScreenPoint& b, float nx, float ny, D3DCOLOR colour,
                 std::vector<LineVertex>* out) const;
    void AddSegment(const ScreenPoint& a, const ScreenPoint& b, D3DCOLOR colour, double* patternPosition,
                    std::vector<LineVertex>* out) const;
    void Submit(const std::vector<LineVertex>& vertices);

    // With all bits set, lines are solid. Each bit is one dash slot.
    DWORD pattern_ = 0xFFFFFFFF;
    FLOAT patternScale_ = 1.0f;
    FLOAT width_ = 1.0f;
    BOOL antialias_ = FALSE;
    BOOL glLines_ = FALSE;
    // Set from Begin to End. A second Begin is rejected, and End without Begin fails.
    bool begun_ = false;
};

HRESULT Line::Begin() {
    if (begun_) {
        return D3DERR_INVALIDCALL;
    }
    // The caller's states are captured before any are changed, so End can put them all back. While
    // the device is lost there is no state block, and nothing is captured.
    SaveCallerState(true);
    IDirect3DDevice9* d = device_;
    d->SetVertexShader(nullptr);
    d->SetPixelShader(nullptr);
    d->SetTexture(0, nullptr);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Colour and alpha come only from the vertex diffuse. No texture is bound, and the depth test
    // and depth writes are left as the caller set them.
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d->SetFVF(kLineFvf);
    begun_ = true;
    return D3D_OK;
}

void Line::AddQuad(const ScreenPoint& a, const ScreenPoint& b, float nx, float ny, D3DCOLOR colour,
                   std::vector<LineVertex>* out) const {
    // Corners are the two ends pushed to either side by the half-width normal. Indices 0,1,2 and
    // 0,2,3 give two triangles covering the quad.
    const LineVertex quad[4] = {
        {a.x + nx, a.y + ny, a.z, a.rhw, colour},
        {b.x + nx, b.y + ny, b.z, b.rhw, colour},
        {b.x - nx, b.y - ny, b.z, b.rhw, colour},
        {a.x - nx, a.y - ny, a.z, a.rhw, colour},
    };
    for (int k : {0, 1, 2, 0, 2, 3}) {
        out->push_back(quad[k]);
    }
}

void Line::AddSegment(const ScreenPoint& a, const ScreenPoint& b, D3DCOLOR colour, double* patternPosition,
                      std::vector<LineVertex>* out) const {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A segment of zero or NaN length has no direction and gives no quad.
    if (!(length > 0.0f)) {
        return;
    }
    // Half the width across the segment.
    const float nx = -dy / length * width_ * 0.5f;
    // For (0,0) to (10,0) at width 2, the normal is (0, 1), so the quad spans y = −1 to 1.
    const float ny = dx / length * width_ * 0.5f;
    // Pattern slots narrower than a hundredth of a pixel cannot be seen: such lines are solid.
    if (pattern_ == 0xFFFFFFFFu || !(patternScale_ >= 0.01f)) {
        AddQuad(a, b, nx, ny, colour, out);
        return;
    }
    // A dashed line: each bit of the pattern covers patternScale pixels along the line, bit 0
    // first; the pattern runs on from one segment to the next.
    auto at = [&](float distance) {
        const float t = distance / length;
        return ScreenPoint{a.x + dx * t, a.y + dy * t, a.z + (b.z - a.z) * t, a.rhw + (b.rhw - a.rhw) * t};
    };
    auto bitOn = [this](double slot) {
        // Slots wrap every 32, so slot 33 reads bit 1.
        return ((pattern_ >> (static_cast<unsigned long long>(slot) % 32u)) & 1u) != 0;
    };
    float start = 0.0f;
    while (start < length) {
        // One run: the pattern slots from here on that are all on or all off.
        double slot = std::floor(*patternPosition + start / patternScale_);
        const bool on = bitOn(slot);
        float end = start;
        do {
            slot += 1.0;
            // Example with pattern 0x0F, scale 2, a 20-pixel segment and position 0: slots 0–3 are
            // on, so one quad covers 0–8 pixels. Slots 4–31 are off, so the rest up to 20 draws
            // nothing, and the position moves on by 10 slots.
            end = std::min(length, static_cast<float>((slot - *patternPosition) * patternScale_));
        } while (end < length && bitOn(slot) == on);
        if (!(end > start)) {
            break; // no progress left in single precision
        }
        if (on) {
            AddQuad(at(start), at(end), nx, ny, colour, out);
        }
        start = end;
    }
    *patternPosition += length / patternScale_;
}

void Line::Submit(const std::vector<LineVertex>& vertices) {
    if (vertices.empty()) {
        return;
    }
    // Three vertices per triangle. Every quad of the call goes in a single draw.
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3), vertices.data(),
                             sizeof(LineVertex));
}

HRESULT Line::Draw(const D3DXVECTOR2* points, DWORD count, D3DCOLOR colour) {
    // Fewer than two points make no segment.
    if (points == nullptr || count < 2) {
        return D3DERR_INVALIDCALL;
    }
    const bool ownBegin = !begun_;
    if (ownBegin) {
        Begin();
    }
    std::vector<LineVertex> vertices;
    double patternPosition = 0.0;
    for (DWORD i = 0; i + 1 < count; ++i) {
        // Screen points are already in pixels, so they take depth 0 and rhw 1.
        AddSegment({points[i].x, points[i].y, 0.0f, 1.0f}, {points[i + 1].x, points[i + 1].y, 0.0f, 1.0f},
                   colour, &patternPosition, &vertices);
    }
    Submit(vertices);
    if (ownBegin) {
        End();
    }
    return D3D_OK;
}

HRESULT Line::DrawTransform(const D3DXVECTOR3* points, DWORD count, const D3DXMATRIX* transform,
                            D3DCOLOR colour) {
    if (points == nullptr || transform == nullptr || count < 2) {
        return D3DERR_INVALIDCALL;
    }
    const bool ownBegin = !begun_;
    if (ownBegin) {
        Begin();
    }
    D3DVIEWPORT9 viewport{};
    device_->GetViewport(&viewport);
    auto project = [&](const D3DXVECTOR4& c) {
        // Maps normalised device coordinates to the viewport, with y flipped. In an 800-pixel-wide
        // viewport at X 0, an x/w of 0 lands on pixel 400, and −1 lands on pixel 0.
        const float invW = 1.0f / c.w;
        return ScreenPoint{
            static_cast<float>(viewport.X) + (c.x * invW + 1.0f) * 0.5f * static_cast<float>(viewport.Width),
            static_cast<float>(viewport.Y) + (1.0f - c.y * invW) * 0.5f * static_cast<float>(viewport.Height),
            viewport.MinZ + c.z * invW * (viewport.MaxZ - viewport.MinZ), invW};
    };
    auto lerp = [](const D3DXVECTOR4& a, const D3DXVECTOR4& b, float t) {
        return D3DXVECTOR4{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                           a.w + (b.w - a.w) * t};
    };
    std::vector<LineVertex> vertices;
    double patternPosition = 0.0;
    for (DWORD i = 0; i + 1 < count; ++i) {
        D3DXVECTOR4 a = ToClip(*transform, points[i]);
        D3DXVECTOR4 b = ToClip(*transform, points[i + 1]);
        // Cut the segment at the near plane (z = 0) and keep the part in front of the eye.
        const float da = a.z;
        const float db = b.z;
        if (da < 0.0f && db < 0.0f) {
            continue;
        }
        if (da < 0.0f) {
            // Moves the end behind the plane to the point where z is 0. With da −1 and db 3, t is
            // 0.25.
            a = lerp(a, b, da / (da - db));
        } else if (db < 0.0f) {
            b = lerp(a, b, da / (da - db));
        }
        // A point left at or behind the eye plane would divide by nearly zero, so such segments
        // are dropped.
        if (a.w < kNearW || b.w < kNearW) {
            continue;
        }
        // The dash position runs on across the segments kept.
        AddSegment(project(a), project(b), colour, &patternPosition, &vertices);
    }
    Submit(vertices);
    if (ownBegin) {
        End();
    }
    return D3D_OK;
}

HRESULT Line::End() {
    if (!begun_) {
        return D3DERR_INVALIDCALL;
    }
    // States are put back only if Begin captured them.
    RestoreCallerState();
    begun_ = false;
    return D3D_OK;
}

} // namespace

HRESULT D3DXCreateLine(IDirect3DDevice9* device, ID3DXLine** line) {
    // The state block is made before the line. A device that cannot make one yields no line.
    return platform::d3d::D3DXStateSavingChild<ID3DXLine>::Create<Line>(device, line);
}
