/*
 * Emulates the shared part of a Direct3D 9 device. It keeps a shadow copy of fixed-function state
 * in state_, checks API arguments, and hands the real work to the DoReset, DoPresent, DoClear and
 * DoDraw hooks. Setters compare before writing and OR a group bit into changed_ only when a value
 * really changes; ApplyState marks differing groups before copying a state block over state_.
 * Bound textures, stream and index buffers hold references managed through Swap. Draw entry points
 * check counts and buffer bounds, build a DrawCall pointing into buffer memory, and pass it to
 * Draw, which skips the draw while the device is lost.
 */
#include "platform/d3d/device_base.h"

#include "platform/d3d/direct3d_object.h"
#include "platform/d3d/resources.h"

#include <algorithm>
#include <cstring>

namespace platform::d3d {

namespace {

// Value-initialisation zeroes all sixteen entries, so only the diagonal needs setting.
D3DMATRIX IdentityMatrix() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Passing null just releases the old binding, and rebinding the same object returns early. AddRef
// happens before Release so the new object stays alive even if its only other reference is held
// through the object being released.
template <typename T> void Swap(T*& slot, T* value) {
    if (slot == value) {
        return;
    }
    if (value) {
        value->AddRef();
    }
    if (slot) {
        slot->Release();
    }
    slot = value;
}

// Render states such as point size keep a float's bit pattern in a DWORD slot. memcpy copies those
// bits without breaking aliasing rules; for example, 1.0f becomes 0x3F800000.
DWORD FloatBits(float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

} // namespace

// Self-assignment does nothing. Arrays and matrices are copied byte for byte. Bound objects go
// through Swap, so this state takes a reference on each of other's bindings and drops its own.
void DeviceState::Assign(const DeviceState& other) {
    if (this == &other) {
        return;
    }
    std::memcpy(renderStates, other.renderStates, sizeof(renderStates));
    std::memcpy(stageStates, other.stageStates, sizeof(stageStates));
    std::memcpy(samplerStates, other.samplerStates, sizeof(samplerStates));
    world = other.world;
    view = other.view;
    projection = other.projection;
    std::memcpy(textureMatrices, other.textureMatrices, sizeof(textureMatrices));
    viewport = other.viewport;
    for (DWORD i = 0; i < kD3DTextureStages; ++i) {
        Swap(textures[i], other.textures[i]);
    }
    fvf = other.fvf;
    Swap(stream, other.stream);
    streamOffset = other.streamOffset;
    streamStride = other.streamStride;
    Swap(indices, other.indices);
    currentPalette = other.currentPalette;
}

// Comparison is by raw bytes, so two float fields with different bits (0.0 and -0.0) count as
// different. Texture pointers and the current palette share kTextureGroup. If only view differs,
// the result is exactly kTransformGroup.
std::uint32_t DifferingGroups(const DeviceState& a, const DeviceState& b) {
    auto differs = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof(x)) != 0; };
    std::uint32_t groups = 0;
    if (differs(a.renderStates, b.renderStates)) {
        groups |= kRenderStateGroup;
    }
    if (differs(a.stageStates, b.stageStates)) {
        groups |= kStageGroup;
    }
    if (differs(a.samplerStates, b.samplerStates)) {
        groups |= kSamplerGroup;
    }
    if (differs(a.world, b.world) || differs(a.view, b.view) || differs(a.projection, b.projection)) {
        groups |= kTransformGroup;
    }
    if (differs(a.textureMatrices, b.textureMatrices)) {
        groups |= kTextureMatrixGroup;
    }
    if (differs(a.viewport, b.viewport)) {
        groups |= kViewportGroup;
    }
    if (differs(a.textures, b.textures) || a.currentPalette != b.currentPalette) {
        groups |= kTextureGroup;
    }
    if (a.fvf != b.fvf) {
        groups |= kFvfGroup;
    }
    if (a.stream != b.stream || a.streamOffset != b.streamOffset || a.streamStride != b.streamStride) {
        groups |= kStreamGroup;
    }
    if (a.indices != b.indices) {
        groups |= kIndexGroup;
    }
    return groups;
}

// Drops the references held on every texture stage, the stream and the index buffer, and nulls
// each slot. State arrays and matrices are left as they are.
void DeviceState::ReleaseBindings() {
    for (auto& t : textures) {
        Swap(t, static_cast<IDirect3DBaseTexture9*>(nullptr));
    }
    Swap(stream, static_cast<IDirect3DVertexBuffer9*>(nullptr));
    Swap(indices, static_cast<IDirect3DIndexBuffer9*>(nullptr));
}

// Converts a primitive count into the number of vertices or indices consumed. For example, 10
// triangles need 30 elements as a list and 12 as a strip or fan. Unknown types return 0, which the
// draw methods treat as invalid.
UINT ElementsForPrimitives(D3DPRIMITIVETYPE type, UINT n) {
    switch (type) {
    case D3DPT_POINTLIST:
        return n;
    case D3DPT_LINELIST:
        return 2 * n;
    case D3DPT_LINESTRIP:
        return n + 1;
    case D3DPT_TRIANGLELIST:
        return 3 * n;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return n + 2;
    default:
        return 0;
    }
}

// Computes the byte size of one vertex for an FVF code by summing each present component. The
// blended-position codes (XYZB1 to XYZB5) add 4 bytes per weight to the 12-byte position; for
// example, 0x00A gives 12 + 4 * ((0x00A - 4) / 2) = 24.
UINT FvfSize(DWORD fvf) {
    UINT size = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
        size += 12;
        break;
    case D3DFVF_XYZRHW:
        size += 16;
        break;
    case 0x006:
    case 0x008:
    case 0x00A:
    case 0x00C:
    case 0x00E:
        size += 12 + 4 * (((fvf & D3DFVF_POSITION_MASK) - 0x004) / 2);
        break;
    default:
        break;
    }
    if (fvf & D3DFVF_NORMAL) {
        size += 12;
    }
    if (fvf & D3DFVF_PSIZE) {
        size += 4;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        size += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        size += 4;
    }
    // Each texture set's size is a 2-bit code at bit 16 + 2i, mapped 0→2, 1→3, 2→4, 3→1 floats.
    // For example, XYZ | DIFFUSE | TEX1 with code 0 gives 12 + 4 + 8 = 24 bytes.
    const UINT texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (UINT i = 0; i < texCount; ++i) {
        static const UINT kFloats[4] = {2, 3, 4, 1};
        size += 4 * kFloats[(fvf >> (16 + 2 * i)) & 3];
    }
    return size;
}

// Shared by construction and Reset. Bindings are released first. The render, stage and sampler
// arrays are zeroed so any state not listed below reads 0, and then the chosen defaults are
// written.
void SetDefaultState(DeviceState& s, UINT width, UINT height, bool depthBuffer) {
    s.ReleaseBindings();
    std::memset(s.renderStates, 0, sizeof(s.renderStates));
    DWORD* rs = s.renderStates;
    // The depth test is enabled only when an automatic depth-stencil buffer was requested.
    rs[D3DRS_ZENABLE] = depthBuffer ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_ALPHATESTENABLE] = FALSE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    // Direct3D starts with counter-clockwise culling; the game's camera sees terrain and wall faces
    // of both windings, so this device starts without culling.
    rs[D3DRS_CULLMODE] = D3DCULL_NONE;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAREF] = 0;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    // Point size is stored as the bit pattern of 1.0f, not as the integer 1.
    rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    // Only stage 0 modulates texture with the current colour and passes texture alpha through;
    // every later stage starts disabled. Each stage reads the coordinate set with its own index.
    for (DWORD stage = 0; stage < kD3DTextureStages; ++stage) {
        DWORD* ts = s.stageStates[stage];
        std::memset(ts, 0, sizeof(s.stageStates[stage]));
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ts[D3DTSS_TEXCOORDINDEX] = stage;
        ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        DWORD* ss = s.samplerStates[stage];
        std::memset(ss, 0, sizeof(s.samplerStates[stage]));
        ss[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        // Every sampler starts with point filtering and no mipmap filtering.
        ss[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DSAMP_MAXANISOTROPY] = 1;
        s.textureMatrices[stage] = IdentityMatrix();
    }
    s.world = s.view = s.projection = IdentityMatrix();
    // The viewport covers the whole back buffer with a depth range of 0 to 1.
    s.viewport = {0, 0, width, height, 0.0f, 1.0f};
    s.fvf = 0;
    s.streamOffset = s.streamStride = 0;
    s.currentPalette = 0;
}

// Holds a reference on the Direct3D object until the destructor, then builds the default state
// from the back buffer size and depth-stencil flag in params.
DeviceBase::DeviceBase(Direct3DObject* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                       DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& params)
    : params_(params), adapter_(adapter), type_(type), focusWindow_(focusWindow),
      behaviorFlags_(behaviorFlags), d3d_(d3d) {
    if (d3d_) {
        d3d_->AddRef();
    }
    SetDefaultState(state_, params_.BackBufferWidth, params_.BackBufferHeight,
                    params_.EnableAutoDepthStencil != 0);
}

// Bindings are released before the resources are orphaned. The loop walks a copy of resources_ so
// that changes to the set during Orphan cannot invalidate the iteration. The Direct3D reference is
// dropped last.
DeviceBase::~DeviceBase() {
    state_.ReleaseBindings();
    for (Resource* r : std::vector<Resource*>(resources_.begin(), resources_.end())) {
        r->Orphan();
    }
    resources_.clear();
    if (d3d_) {
        d3d_->Release();
    }
}

ULONG DeviceBase::AddRef() {
    return ++refs_;
}

// The device deletes itself when the count reaches 0. A caller that gets 0 back must not touch the
// device again.
ULONG DeviceBase::Release() {
    const ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

void DeviceBase::DetachResource(Resource* resource) {
    resources_.erase(resource);
}

// Reports DEVICELOST while lost_ is set; Reset clears it.
HRESULT DeviceBase::TestCooperativeLevel() {
    return lost_ ? D3DERR_DEVICELOST : D3D_OK;
}

// The caller receives an added reference and must release it. A device without a Direct3D object
// writes null and still succeeds.
HRESULT DeviceBase::GetDirect3D(IDirect3D9** d3d) {
    if (!d3d) {
        return D3DERR_INVALIDCALL;
    }
    *d3d = d3d_;
    if (d3d_) {
        d3d_->AddRef();
    }
    return D3D_OK;
}

// Forwards to the Direct3D object with the adapter and device type given at construction.
HRESULT DeviceBase::GetDeviceCaps(D3DCAPS9* caps) {
    if (!caps || !d3d_) {
        return D3DERR_INVALIDCALL;
    }
    return d3d_->GetDeviceCaps(adapter_, type_, caps);
}

// Commits nothing until DoReset succeeds; on failure, params_ and state_ stay untouched. On
// success, zero sizes are replaced by the old ones and written back to the caller's struct, the
// lost and scene flags clear, state returns to defaults, and every group is marked changed so the
// backend reapplies everything.
HRESULT DeviceBase::Reset(D3DPRESENT_PARAMETERS* params) {
    if (!params) {
        return D3DERR_INVALIDCALL;
    }
    Log("Reset %u %u", params->BackBufferWidth, params->BackBufferHeight);
    // As on Direct3D, resources of the default pool must be gone before a reset.
    for (Resource* r : resources_) {
        // State blocks are tracked as resources but never block a reset.
        if (r->Pool() == D3DPOOL_DEFAULT && !dynamic_cast<StateBlockObject*>(r)) {
            Log("Reset refused: default-pool resources alive");
            return D3DERR_INVALIDCALL;
        }
    }
    const HRESULT hr = DoReset(*params);
    if (FAILED(hr)) {
        return hr;
    }
    // A size of 0 keeps the back buffer's size, which the caller reads back as from Direct3D.
    if (params->BackBufferWidth == 0) {
        params->BackBufferWidth = params_.BackBufferWidth;
    }
    if (params->BackBufferHeight == 0) {
        params->BackBufferHeight = params_.BackBufferHeight;
    }
    params_ = *params;
    lost_ = false;
    inScene_ = false;
    SetDefaultState(state_, params_.BackBufferWidth, params_.BackBufferHeight,
                    params_.EnableAutoDepthStencil != 0);
    // Every group is marked dirty because the whole state was just rewritten.
    changed_ = kAllStateGroups;
    return D3D_OK;
}

// Source and destination rectangles, the window override and the dirty region are ignored. While
// lost, nothing is presented.
HRESULT DeviceBase::Present(const RECT*, const RECT*, HWND, const void*) {
    Log("Present");
    if (lost_) {
        return D3DERR_DEVICELOST;
    }
    return DoPresent();
}

// *texture is nulled first so every failure path leaves the caller holding null.
HRESULT DeviceBase::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture9** texture, HANDLE*) {
    if (!texture) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    Log("CreateTexture %u %u %u %u %u %u", width, height, levels, usage, format, pool);
    // Both sides must be between 1 and 8192.
    if (width == 0 || height == 0 || width > 8192 || height > 8192) {
        return D3DERR_INVALIDCALL;
    }
    // When FailResources() reports true, creation fails as if video memory had run out.
    if (FailResources()) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    // Counts mip levels down to 1x1, halving each side and stopping at 1. For example, 256x64
    // gives 9 levels: 256x64, 128x32, 64x16, 32x8, 16x4, 8x2, 4x1, 2x1, 1x1. A request for 0
    // levels means the full chain, and larger requests are clamped to it.
    UINT full = 1;
    for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) {
        ++full;
    }
    const UINT count = levels == 0 ? full : std::min(levels, full);
    *texture = new TextureObject(this, width, height, count, usage, format, pool);
    return D3D_OK;
}

// A zero length is refused. fvf is only passed through to the buffer object.
HRESULT DeviceBase::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, HANDLE*) {
    if (!buffer) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = nullptr;
    Log("CreateVertexBuffer %u %u %u %u", length, usage, fvf, pool);
    if (length == 0) {
        return D3DERR_INVALIDCALL;
    }
    if (FailResources()) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *buffer = new VertexBufferObject(this, length, usage, fvf, pool);
    return D3D_OK;
}

// Only 16-bit and 32-bit index formats are accepted.
HRESULT DeviceBase::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** buffer, HANDLE*) {
    if (!buffer) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = nullptr;
    Log("CreateIndexBuffer %u %u %u %u", length, usage, format, pool);
    if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) {
        return D3DERR_INVALIDCALL;
    }
    if (FailResources()) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *buffer = new IndexBufferObject(this, length, usage, format, pool);
    return D3D_OK;
}

// The type must lie in Direct3D's range, but the block always captures the whole state.
HRESULT DeviceBase::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) {
    if (!block) {
        return D3DERR_INVALIDCALL;
    }
    *block = nullptr;
    Log("CreateStateBlock %u", type);
    if (type < D3DSBT_ALL || type > D3DSBT_VERTEXSTATE) {
        return D3DERR_INVALIDCALL;
    }
    if (FailResources()) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    // Every type records the whole state here.
    *block = new StateBlockObject(this);
    return D3D_OK;
}

// A nested BeginScene fails and leaves the open scene as it is.
HRESULT DeviceBase::BeginScene() {
    Log("BeginScene");
    if (inScene_) {
        return D3DERR_INVALIDCALL;
    }
    inScene_ = true;
    return D3D_OK;
}

HRESULT DeviceBase::EndScene() {
    Log("EndScene");
    if (!inScene_) {
        return D3DERR_INVALIDCALL;
    }
    inScene_ = false;
    return D3D_OK;
}

// Only the target, z-buffer and stencil flags are allowed, and a non-zero count needs a rectangle
// pointer. While lost, the clear reports success without doing anything.
HRESULT DeviceBase::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) {
    Log("Clear %u %08x %g %u", flags, color, static_cast<double>(z), stencil);
    if ((count != 0 && !rects) || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0) {
        return D3DERR_INVALIDCALL;
    }
    if (lost_) {
        return D3D_OK;
    }
    return DoClear(flags, color, z, stencil);
}

// Texture transforms dirty their own group, separate from world, view and projection. For example,
// D3DTS_TEXTURE3 writes textureMatrices[3]. Setting a byte-identical matrix leaves changed_
// untouched.
HRESULT DeviceBase::SetTransform(D3DTRANSFORMSTATETYPE which, const D3DMATRIX* matrix) {
    if (!matrix) {
        return D3DERR_INVALIDCALL;
    }
    Log("SetTransform %u", which);
    D3DMATRIX* slot = nullptr;
    std::uint32_t group = kTransformGroup;
    if (which == D3DTS_WORLD) {
        slot = &state_.world;
    } else if (which == D3DTS_VIEW) {
        slot = &state_.view;
    } else if (which == D3DTS_PROJECTION) {
        slot = &state_.projection;
    } else if (which >= D3DTS_TEXTURE0 && which <= D3DTS_TEXTURE7) {
        slot = &state_.textureMatrices[which - D3DTS_TEXTURE0];
        group = kTextureMatrixGroup;
    } else {
        return D3DERR_INVALIDCALL;
    }
    if (std::memcmp(slot, matrix, sizeof(D3DMATRIX)) != 0) {
        *slot = *matrix;
        changed_ |= group;
    }
    return D3D_OK;
}

HRESULT DeviceBase::GetTransform(D3DTRANSFORMSTATETYPE which, D3DMATRIX* matrix) {
    if (!matrix) {
        return D3DERR_INVALIDCALL;
    }
    if (which == D3DTS_WORLD) {
        *matrix = state_.world;
    } else if (which == D3DTS_VIEW) {
        *matrix = state_.view;
    } else if (which == D3DTS_PROJECTION) {
        *matrix = state_.projection;
    } else if (which >= D3DTS_TEXTURE0 && which <= D3DTS_TEXTURE7) {
        *matrix = state_.textureMatrices[which - D3DTS_TEXTURE0];
    } else {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT DeviceBase::SetViewport(const D3DVIEWPORT9* viewport) {
    if (!viewport) {
        return D3DERR_INVALIDCALL;
    }
    Log("SetViewport %u %u %u %u %g %g", viewport->X, viewport->Y, viewport->Width, viewport->Height,
        static_cast<double>(viewport->MinZ), static_cast<double>(viewport->MaxZ));
    const D3DVIEWPORT9& v = state_.viewport;
    // MinZ and MaxZ are compared by bits with memcmp rather than float ==, which matches the byte
    // comparison in DifferingGroups.
    if (v.X != viewport->X || v.Y != viewport->Y || v.Width != viewport->Width ||
        v.Height != viewport->Height || std::memcmp(&v.MinZ, &viewport->MinZ, 4) != 0 ||
        std::memcmp(&v.MaxZ, &viewport->MaxZ, 4) != 0) {
        state_.viewport = *viewport;
        changed_ |= kViewportGroup;
    }
    return D3D_OK;
}

HRESULT DeviceBase::GetViewport(D3DVIEWPORT9* viewport) {
    if (!viewport) {
        return D3DERR_INVALIDCALL;
    }
    *viewport = state_.viewport;
    return D3D_OK;
}

// The index is bounded by kD3DRenderStateCount before use as an array index. A redundant write
// leaves the group clean, so the backend does no extra work.
HRESULT DeviceBase::SetRenderState(D3DRENDERSTATETYPE which, DWORD value) {
    if (which >= kD3DRenderStateCount) {
        return D3DERR_INVALIDCALL;
    }
    Log("SetRenderState %u %u", which, value);
    if (state_.renderStates[which] != value) {
        state_.renderStates[which] = value;
        changed_ |= kRenderStateGroup;
    }
    return D3D_OK;
}

HRESULT DeviceBase::GetRenderState(D3DRENDERSTATETYPE which, DWORD* value) {
    if (!value || which >= kD3DRenderStateCount) {
        return D3DERR_INVALIDCALL;
    }
    *value = state_.renderStates[which];
    return D3D_OK;
}

// Swap takes a reference on the new texture and releases the one it replaces.
HRESULT DeviceBase::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    if (stage >= kD3DTextureStages) {
        return D3DERR_INVALIDCALL;
    }
    Log("SetTexture %u %s", stage, texture ? "texture" : "null");
    if (state_.textures[stage] != texture) {
        Swap(state_.textures[stage], texture);
        changed_ |= kTextureGroup;
    }
    return D3D_OK;
}

// The returned texture carries an added reference that the caller must release; an empty stage
// yields null.
HRESULT DeviceBase::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
    if (!texture || stage >= kD3DTextureStages) {
        return D3DERR_INVALIDCALL;
    }
    *texture = state_.textures[stage];
    if (*texture) {
        (*texture)->AddRef();
    }
    return D3D_OK;
}

HRESULT DeviceBase::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE which, DWORD value) {
    if (stage >= kD3DTextureStages || which >= kD3DTextureStageStateCount) {
        return D3DERR_INVALIDCALL;
    }
    Log("SetTextureStageState %u %u %u", stage, which, value);
    if (state_.stageStates[stage][which] != value) {
        state_.stageStates[stage][which] = value;
        changed_ |= kStageGroup;
    }
    return D3D_OK;
}

HRESULT DeviceBase::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE which, DWORD* value) {
    if (!value || stage >= kD3DTextureStages || which >= kD3DTextureStageStateCount) {
        return D3DERR_INVALIDCALL;
    }
    *value = state_.stageStates[stage][which];
    return D3D_OK;
}

HRESULT DeviceBase::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE which, DWORD value) {
    if (sampler >= kD3DTextureStages || which >= kD3DSamplerStateCount) {
        return D3DERR_INVALIDCALL;
    }
    Log("SetSamplerState %u %u %u", sampler, which, value);
    if (state_.samplerStates[sampler][which] != value) {
        state_.samplerStates[sampler][which] = value;
        changed_ |= kSamplerGroup;
    }
    return D3D_OK;
}

HRESULT DeviceBase::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE which, DWORD* value) {
    if (!value || sampler >= kD3DTextureStages || which >= kD3DSamplerStateCount) {
        return D3DERR_INVALIDCALL;
    }
    *value = state_.samplerStates[sampler][which];
    return D3D_OK;
}

// Storage grows to number + 1 slots and paletteSet_ records which slots were written. For example,
// setting palette 5 first creates slots 0 to 5, and 0 to 4 stay unset. Exactly 256 entries are
// copied from the caller's array.
HRESULT DeviceBase::SetPaletteEntries(UINT number, const PALETTEENTRY* entries) {
    if (!entries || number > 0xFFFF) {
        return D3DERR_INVALIDCALL;
    }
    Log("SetPaletteEntries %u", number);
    if (palettes_.size() <= number) {
        palettes_.resize(number + 1);
        paletteSet_.resize(number + 1, false);
    }
    std::copy(entries, entries + 256, palettes_[number].begin());
    paletteSet_[number] = true;
    return D3D_OK;
}

// Fails for palettes never set, because Palette returns null for them.
HRESULT DeviceBase::GetPaletteEntries(UINT number, PALETTEENTRY* entries) {
    const PALETTEENTRY* p = Palette(number);
    if (!entries || !p) {
        return D3DERR_INVALIDCALL;
    }
    std::copy(p, p + 256, entries);
    return D3D_OK;
}

// Returns null both past the end of storage and for slots created only as a side effect of
// growing.
const PALETTEENTRY* DeviceBase::Palette(UINT number) const {
    if (number >= palettes_.size() || !paletteSet_[number]) {
        return nullptr;
    }
    return palettes_[number].data();
}

// The number is not checked against set palettes. It shares kTextureGroup with the texture
// bindings, as in DifferingGroups.
HRESULT DeviceBase::SetCurrentTexturePalette(UINT number) {
    Log("SetCurrentTexturePalette %u", number);
    if (state_.currentPalette != number) {
        state_.currentPalette = number;
        changed_ |= kTextureGroup;
    }
    return D3D_OK;
}

HRESULT DeviceBase::GetCurrentTexturePalette(UINT* number) {
    if (!number) {
        return D3DERR_INVALIDCALL;
    }
    *number = state_.currentPalette;
    return D3D_OK;
}

// Only fixed-function processing exists: a null shader is accepted as a no-op and any real shader
// is refused.
HRESULT DeviceBase::SetVertexShader(IDirect3DVertexShader9* shader) {
    Log("SetVertexShader %s", shader ? "shader" : "null");
    return shader ? D3DERR_INVALIDCALL : D3D_OK;
}

HRESULT DeviceBase::SetPixelShader(IDirect3DPixelShader9* shader) {
    Log("SetPixelShader %s", shader ? "shader" : "null");
    return shader ? D3DERR_INVALIDCALL : D3D_OK;
}

HRESULT DeviceBase::SetFVF(DWORD fvf) {
    Log("SetFVF %u", fvf);
    if (state_.fvf != fvf) {
        state_.fvf = fvf;
        changed_ |= kFvfGroup;
    }
    return D3D_OK;
}

HRESULT DeviceBase::GetFVF(DWORD* fvf) {
    if (!fvf) {
        return D3DERR_INVALIDCALL;
    }
    *fvf = state_.fvf;
    return D3D_OK;
}

// Only stream 0 is supported. A change to the buffer, offset or stride rebinds all three and
// dirties the stream group.
HRESULT DeviceBase::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    if (stream != 0) {
        return D3DERR_INVALIDCALL;
    }
    Log("SetStreamSource %u %s %u %u", stream, buffer ? "buffer" : "null", offset, stride);
    if (state_.stream != buffer || state_.streamOffset != offset || state_.streamStride != stride) {
        Swap(state_.stream, buffer);
        state_.streamOffset = offset;
        state_.streamStride = stride;
        changed_ |= kStreamGroup;
    }
    return D3D_OK;
}

// The buffer comes back with an added reference, and all three out pointers are required.
HRESULT DeviceBase::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                    UINT* stride) {
    if (stream != 0 || !buffer || !offset || !stride) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = state_.stream;
    if (*buffer) {
        (*buffer)->AddRef();
    }
    *offset = state_.streamOffset;
    *stride = state_.streamStride;
    return D3D_OK;
}

HRESULT DeviceBase::SetIndices(IDirect3DIndexBuffer9* buffer) {
    Log("SetIndices %s", buffer ? "buffer" : "null");
    if (state_.indices != buffer) {
        Swap(state_.indices, buffer);
        changed_ |= kIndexGroup;
    }
    return D3D_OK;
}

HRESULT DeviceBase::GetIndices(IDirect3DIndexBuffer9** buffer) {
    if (!buffer) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = state_.indices;
    if (*buffer) {
        (*buffer)->AddRef();
    }
    return D3D_OK;
}

// Differences must be collected before Assign, since afterwards the two states compare equal.
void DeviceBase::ApplyState(const DeviceState& state) {
    Log("ApplyStateBlock");
    changed_ |= DifferingGroups(state_, state);
    state_.Assign(state);
}

// Marks the stream group only if something was actually bound.
void DeviceBase::ClearStream() {
    if (state_.stream || state_.streamOffset != 0 || state_.streamStride != 0) {
        Swap(state_.stream, static_cast<IDirect3DVertexBuffer9*>(nullptr));
        state_.streamOffset = state_.streamStride = 0;
        changed_ |= kStreamGroup;
    }
}

// While lost, draws report success but never reach DoDraw.
HRESULT DeviceBase::Draw(const DrawCall& call) {
    if (lost_) {
        return D3D_OK;
    }
    return DoDraw(call);
}

// Fills the vertex fields of call from stream 0. It fails when the stream is not a
// VertexBufferObject (including null), when the stride is 0, or when the range runs past the
// buffer. The end is computed in 64 bits so start times stride cannot wrap. For example, offset 0,
// start 10, 12 vertices and stride 24 need 528 bytes. The primitive type is not used.
bool DeviceBase::StreamDraw(D3DPRIMITIVETYPE, UINT vertexStart, UINT vertexCount, DrawCall& call) {
    auto* vb = dynamic_cast<VertexBufferObject*>(state_.stream);
    const UINT stride = state_.streamStride;
    if (!vb || stride == 0) {
        return false;
    }
    const std::uint64_t end =
        state_.streamOffset + (static_cast<std::uint64_t>(vertexStart) + vertexCount) * stride;
    if (end > vb->Memory().Length()) {
        return false;
    }
    call.stride = stride;
    call.vertexData =
        vb->Memory().Data() + state_.streamOffset + static_cast<std::size_t>(vertexStart) * stride;
    call.vertexCount = vertexCount;
    call.vertexBuffer = vb;
    call.streamOffset = state_.streamOffset;
    return true;
}

HRESULT DeviceBase::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    Log("DrawPrimitive %u %u %u", type, startVertex, primitiveCount);
    const UINT count = ElementsForPrimitives(type, primitiveCount);
    // A zero element count is a successful no-op only for zero primitives of a known type;
    // anything else is invalid.
    if (count == 0) {
        return primitiveCount == 0 && type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN
                   ? D3D_OK
                   : D3DERR_INVALIDCALL;
    }
    DrawCall call;
    call.kind = DrawRecord::Primitive;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertexStart = startVertex;
    call.firstVertex = startVertex;
    if (!StreamDraw(type, startVertex, count, call)) {
        return D3DERR_INVALIDCALL;
    }
    return Draw(call);
}

// Checks that the index range fits the index buffer, then uses the indices' actual minimum and
// maximum to choose the vertex window. For example, with base 100 and indices spanning 3 to 8,
// StreamDraw checks vertices 103 to 108, which is 6 vertices. minVertexIndex and numVertices are
// recorded in the call but play no part in validation.
HRESULT DeviceBase::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                         UINT numVertices, UINT startIndex, UINT primitiveCount) {
    Log("DrawIndexedPrimitive %u %d %u %u %u %u", type, baseVertexIndex, minVertexIndex, numVertices,
        startIndex, primitiveCount);
    const UINT count = ElementsForPrimitives(type, primitiveCount);
    if (count == 0) {
        return primitiveCount == 0 && type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN
                   ? D3D_OK
                   : D3DERR_INVALIDCALL;
    }
    auto* ib = dynamic_cast<IndexBufferObject*>(state_.indices);
    if (!ib) {
        return D3DERR_INVALIDCALL;
    }
    const bool index32 = ib->Format() == D3DFMT_INDEX32;
    const UINT indexSize = ib->IndexSize();
    // Computed in 64 bits so a large startIndex cannot wrap past the bounds check.
    if ((static_cast<std::uint64_t>(startIndex) + count) * indexSize > ib->Memory().Length()) {
        return D3DERR_INVALIDCALL;
    }
    const std::uint8_t* indices = ib->Memory().Data() + static_cast<std::size_t>(startIndex) * indexSize;
    // The range actually used, so that out-of-range indices are refused rather than read.
    std::uint32_t lo = 0xFFFFFFFFu, hi = 0;
    ib->UsedRange(startIndex, count, lo, hi);
    const std::int64_t first = static_cast<std::int64_t>(baseVertexIndex) + lo;
    // The first vertex must fit a 32-bit unsigned index, so a negative base that reaches below 0
    // is refused.
    if (first < 0 || first > 0xFFFFFFFF) {
        return D3DERR_INVALIDCALL;
    }
    DrawCall call;
    call.kind = DrawRecord::IndexedPrimitive;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertexStart = lo;
    if (!StreamDraw(type, static_cast<UINT>(first), hi - lo + 1, call)) {
        return D3DERR_INVALIDCALL;
    }
    call.indexData = indices;
    call.index32 = index32;
    call.indexCount = count;
    call.baseVertexIndex = baseVertexIndex;
    call.minVertexIndex = minVertexIndex;
    call.numVertices = numVertices;
    call.startIndex = startIndex;
    call.indexBuffer = ib;
    return Draw(call);
}

// Unlike DrawPrimitive, zero primitives are invalid here. The vertex count is the full element
// count from vertex 0 of the caller's memory.
HRESULT DeviceBase::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                    UINT vertexStride) {
    Log("DrawPrimitiveUP %u %u %u", type, primitiveCount, vertexStride);
    const UINT count = ElementsForPrimitives(type, primitiveCount);
    if (!vertexData || vertexStride == 0 || count == 0) {
        return D3DERR_INVALIDCALL;
    }
    DrawCall call;
    call.kind = DrawRecord::PrimitiveUP;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertexData = static_cast<const std::uint8_t*>(vertexData);
    call.stride = vertexStride;
    call.vertexStart = 0;
    call.vertexCount = count;
    const HRESULT hr = Draw(call);
    // As on Direct3D, a user-pointer draw leaves stream 0 unset.
    ClearStream();
    return hr;
}

HRESULT DeviceBase::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                           UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                           const void* vertexData, UINT vertexStride) {
    Log("DrawIndexedPrimitiveUP %u %u %u %u %u", type, minVertexIndex, numVertices, primitiveCount,
        vertexStride);
    const UINT count = ElementsForPrimitives(type, primitiveCount);
    if (!vertexData || !indexData || vertexStride == 0 || count == 0 || numVertices == 0 ||
        (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32)) {
        return D3DERR_INVALIDCALL;
    }
    const bool index32 = indexFormat == D3DFMT_INDEX32;
    // Every index must lie in [minVertexIndex, minVertexIndex + numVertices). For example, min 4
    // with 10 vertices accepts 4 to 13, and any index outside refuses the whole draw.
    for (UINT i = 0; i < count; ++i) {
        const std::uint32_t v = index32 ? static_cast<const std::uint32_t*>(indexData)[i]
                                        : static_cast<const std::uint16_t*>(indexData)[i];
        if (v < minVertexIndex || v >= minVertexIndex + numVertices) {
            return D3DERR_INVALIDCALL;
        }
    }
    DrawCall call;
    call.kind = DrawRecord::IndexedPrimitiveUP;
    call.type = type;
    call.primitiveCount = primitiveCount;
    // vertexData is advanced to vertex minVertexIndex so the call sees exactly the vertex window
    // that was checked.
    call.vertexData = static_cast<const std::uint8_t*>(vertexData) +
                      static_cast<std::size_t>(minVertexIndex) * vertexStride;
    call.stride = vertexStride;
    call.vertexStart = minVertexIndex;
    call.vertexCount = numVertices;
    call.indexData = indexData;
    call.index32 = index32;
    call.indexCount = count;
    call.minVertexIndex = minVertexIndex;
    call.numVertices = numVertices;
    const HRESULT hr = Draw(call);
    ClearStream();
    // A user-pointer indexed draw also unbinds the index buffer and dirties the index group.
    if (state_.indices) {
        Swap(state_.indices, static_cast<IDirect3DIndexBuffer9*>(nullptr));
        changed_ |= kIndexGroup;
    }
    return hr;
}

} // namespace platform::d3d
