#pragma once
// The part of a device that both backends share: states with their Direct3D 9 defaults,
// bindings, resource creation, state blocks, palettes, validation of draws. A backend supplies
// clearing, presenting, resetting and drawing.

#include "platform/d3d/d3d9.h"
#include "platform/d3d/recording_device.h"

#include <array>
#include <cstdint>
#include <set>
#include <vector>

namespace platform::d3d {

class Resource;
class Direct3DObject;
class BufferMemory;
class TextureObject;
class VertexBufferObject;
class IndexBufferObject;

// Everything a D3DSBT_ALL state block records. Bound objects are referenced while held here.
struct DeviceState {
    DWORD renderStates[kD3DRenderStateCount] = {};
    DWORD stageStates[kD3DTextureStages][kD3DTextureStageStateCount] = {};
    DWORD samplerStates[kD3DTextureStages][kD3DSamplerStateCount] = {};
    D3DMATRIX world{}, view{}, projection{};
    D3DMATRIX textureMatrices[kD3DTextureStages]{};
    D3DVIEWPORT9 viewport{};
    IDirect3DBaseTexture9* textures[kD3DTextureStages] = {};
    DWORD fvf = 0;
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT streamOffset = 0;
    UINT streamStride = 0;
    IDirect3DIndexBuffer9* indices = nullptr;
    UINT currentPalette = 0;

    // Copies the values and swaps the references.
    void Assign(const DeviceState& other);
    // Releases the references and nulls them.
    void ReleaseBindings();
};

// Groups of device state that a backend applies together. A setter raises its group's bit only when
// the value changes; applying a state block raises the groups in which it differs.
enum StateGroup : std::uint32_t {
    kRenderStateGroup = 1u << 0,
    kViewportGroup = 1u << 1,
    kTransformGroup = 1u << 2, // world, view and projection
    kTextureMatrixGroup = 1u << 3,
    kStageGroup = 1u << 4,
    kSamplerGroup = 1u << 5,
    kTextureGroup = 1u << 6,
    kFvfGroup = 1u << 7,
    kStreamGroup = 1u << 8,
    kIndexGroup = 1u << 9,
    kAllStateGroups = (1u << 10) - 1,
};

// The groups in which two states differ.
std::uint32_t DifferingGroups(const DeviceState& a, const DeviceState& b);

// A draw resolved to memory: vertices [vertexStart, vertexStart + vertexCount) of vertexData
// (vertex i at vertexData + i * stride), and for indexed draws indexCount indices. Draws from
// buffers also name the buffers: the vertices of stream 0 start at streamOffset, the first vertex
// drawn is firstVertex (DrawPrimitive) or the indices, from startIndex, count from
// baseVertexIndex (DrawIndexedPrimitive).
struct DrawCall {
    DrawRecord::Kind kind = DrawRecord::Primitive;
    D3DPRIMITIVETYPE type = 0;
    UINT primitiveCount = 0;
    const std::uint8_t* vertexData = nullptr;
    UINT stride = 0;
    UINT vertexStart = 0;
    UINT vertexCount = 0;
    const void* indexData = nullptr;
    bool index32 = false;
    UINT indexCount = 0;
    // The arguments as given, for the record.
    INT baseVertexIndex = 0;
    UINT minVertexIndex = 0;
    UINT numVertices = 0;
    UINT startIndex = 0;
    VertexBufferObject* vertexBuffer = nullptr;
    IndexBufferObject* indexBuffer = nullptr;
    UINT streamOffset = 0;
    UINT firstVertex = 0;
};

// Number of vertices (or indices) that a primitive count needs.
UINT ElementsForPrimitives(D3DPRIMITIVETYPE type, UINT primitiveCount);
// Bytes of one vertex of the FVF.
UINT FvfSize(DWORD fvf);
// The Direct3D 9 defaults (with the deliberate CULLMODE NONE) for a back buffer of that size.
void SetDefaultState(DeviceState& state, UINT width, UINT height, bool depthBuffer);

class DeviceBase : public IDirect3DDevice9 {
public:
    DeviceBase(Direct3DObject* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
               const D3DPRESENT_PARAMETERS& params);

    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDirect3D(IDirect3D9** d3d) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow,
                    const void* dirtyRegion) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* shared) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, HANDLE* shared) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, HANDLE* shared) override;
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;

    HRESULT SetPaletteEntries(UINT paletteNumber, const PALETTEENTRY* entries) override;
    HRESULT GetPaletteEntries(UINT paletteNumber, PALETTEENTRY* entries) override;
    HRESULT SetCurrentTexturePalette(UINT paletteNumber) override;
    HRESULT GetCurrentTexturePalette(UINT* paletteNumber) override;

    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                            UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** buffer) override;

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                 UINT numVertices, UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                            UINT vertexStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                   UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                   const void* vertexData, UINT vertexStride) override;

    // Shared with resources and state blocks.
    const DeviceState& State() const { return state_; }
    void ApplyState(const DeviceState& state);
    void AttachResource(Resource* resource) { resources_.insert(resource); }
    void DetachResource(Resource* resource);
    // A palette of 256 entries (null when never set).
    const PALETTEENTRY* Palette(UINT number) const;
    // Called by a texture whose contents changed or that is going away (GL names).
    virtual void TextureChanged(Resource*) {}
    virtual void TextureDestroyed(Resource*) {}
    // Called by a texture whose bytes the backend holds, to have them written back into it.
    virtual void RestoreTextureBytes(TextureObject&) {}
    // Called when a buffer's last lock ends having written (LastWrite), and when it goes away.
    virtual void BufferWritten(BufferMemory&) {}
    virtual void BufferDestroyed(BufferMemory&) {}
    // The back buffer as 0xAARRGGBB rows top first; false when the backend has none.
    virtual bool ReadBack(std::vector<std::uint32_t>&, UINT&, UINT&) { return false; }
    const D3DPRESENT_PARAMETERS& PresentParameters() const { return params_; }

protected:
    virtual ~DeviceBase();

    // Backend work.
    virtual HRESULT DoClear(DWORD flags, D3DCOLOR color, float z, DWORD stencil) = 0;
    virtual HRESULT DoPresent() = 0;
    virtual HRESULT DoReset(const D3DPRESENT_PARAMETERS& params) = 0;
    virtual HRESULT DoDraw(const DrawCall& call) = 0;
    // A line of the call log (the recording backend keeps it).
    virtual void Log(const char*, ...) {}
    virtual bool FailResources() const { return false; }

    // The state groups changed since the backend last applied them (StateGroup bits).
    std::uint32_t changed_ = kAllStateGroups;
    bool lost_ = false;
    bool inScene_ = false;
    D3DPRESENT_PARAMETERS params_{};
    UINT adapter_ = 0;
    D3DDEVTYPE type_ = D3DDEVTYPE_HAL;
    HWND focusWindow_ = nullptr;
    DWORD behaviorFlags_ = 0;
    DeviceState state_;
    std::set<Resource*> resources_;

private:
    HRESULT Draw(const DrawCall& call);
    // Stream 0 unset, as a user-pointer draw leaves it.
    void ClearStream();
    bool StreamDraw(D3DPRIMITIVETYPE type, UINT vertexStart, UINT vertexCount, DrawCall& call);

    ULONG refs_ = 1;
    Direct3DObject* d3d_ = nullptr;
    std::vector<std::array<PALETTEENTRY, 256>> palettes_;
    std::vector<bool> paletteSet_;
};

} // namespace platform::d3d
