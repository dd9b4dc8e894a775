#pragma once
// The recording backend as tests see it: what the Direct3D object reports (adapters, caps,
// failures), and, per device, the log of calls, the draws with the state they were made in, and
// switches that make the device lost or its resets fail.

#include "platform/d3d/d3d9.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::d3d {

struct RecordingSetup {
    // One entry per adapter, its description as GetAdapterIdentifier reports it.
    std::vector<std::string> adapterDescriptions{"Recording adapter"};
    D3DCAPS9 caps = DefaultCaps();
    bool failGetDeviceCaps = false;
    bool failCreateDevice = false;
    bool failCreateResources = false; // Create* of buffers, textures and state blocks fail

    static D3DCAPS9 DefaultCaps();
};

// The setup that the recording Direct3D object and its devices read (shared, main thread only).
RecordingSetup& RecordingConfig();
void ResetRecordingConfig();

// One draw as it reached the device.
struct DrawRecord {
    enum Kind { Primitive, IndexedPrimitive, PrimitiveUP, IndexedPrimitiveUP };
    Kind kind = Primitive;
    D3DPRIMITIVETYPE type = 0;
    UINT primitiveCount = 0;
    INT baseVertex = 0;
    UINT minVertexIndex = 0;
    UINT numVertices = 0;
    UINT startIndex = 0;
    DWORD fvf = 0;
    UINT stride = 0;                    // UP draws: the given stride; else stream 0's
    std::vector<std::uint8_t> vertices; // the bytes of the vertices used, the first used vertex first
    std::vector<std::uint16_t> indices; // IndexedPrimitiveUP with 16-bit indices
    IDirect3DBaseTexture9* textures[kD3DTextureStages] = {}; // not referenced
    IDirect3DVertexBuffer9* stream = nullptr;                // not referenced
    IDirect3DIndexBuffer9* indexBuffer = nullptr;            // not referenced
    DWORD renderStates[kD3DRenderStateCount] = {};
    DWORD stageStates[2][kD3DTextureStageStateCount] = {};
    DWORD samplerStates[2][kD3DSamplerStateCount] = {};
    D3DMATRIX world{}, view{}, projection{}, texture0{};
    bool inScene = false;
};

class RecordingControl {
public:
    // Every call except the Get* ones, one line each, e.g. "BeginScene", "Clear 3 ff000000 1 0",
    // "Present", "Reset 800 600", "CreateVertexBuffer 2400 520 322 0" (decimal numbers, colour hex).
    virtual const std::vector<std::string>& Calls() const = 0;
    virtual const std::vector<DrawRecord>& Draws() const = 0;
    virtual void ClearLog() = 0;

    // Lost: Present and TestCooperativeLevel report D3DERR_DEVICELOST. Resets fail while
    // resetFails is set (TestCooperativeLevel then stays D3DERR_DEVICELOST); a successful reset
    // ends the loss.
    virtual void SetLost(bool lost) = 0;
    virtual void SetResetFails(bool resetFails) = 0;
    // When set, Present reports this result once and is then back to normal.
    virtual void FailNextPresent(HRESULT result) = 0;

    virtual const D3DPRESENT_PARAMETERS& Parameters() const = 0;
    virtual UINT Adapter() const = 0;
    virtual D3DDEVTYPE DeviceType() const = 0;
    virtual DWORD BehaviorFlags() const = 0;
    virtual HWND FocusWindow() const = 0;
    // Buffers, textures and state blocks of this device that are still alive.
    virtual int LiveResourceCount() const = 0;

protected:
    virtual ~RecordingControl() = default;
};

// The recording side of a device, or null for a device of another backend.
RecordingControl* AsRecording(IDirect3DDevice9* device);

} // namespace platform::d3d
