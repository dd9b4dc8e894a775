/*
 * Implements the recording backend's device, which keeps each logged call and each draw in memory
 * instead of rendering, and the shared setup that the backend reads. RecordingDevice overrides
 * DeviceBase's Do* hooks and Log to fill its two logs, and exposes them with its loss switches
 * through RecordingControl. The setup is one process-wide object reached through Setup(); tests
 * change it through RecordingConfig() and restore it with ResetRecordingConfig().
 */
#include "platform/d3d/recording_device.h"

#include "platform/d3d/device_base.h"
#include "platform/d3d/direct3d_object.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace platform::d3d {

namespace {

// A function-local static, so the setup is built on first use, whichever of the Direct3D object or
// a device asks first.
RecordingSetup& Setup() {
    static RecordingSetup setup;
    return setup;
}

class RecordingDevice final : public DeviceBase, public RecordingControl {
public:
    RecordingDevice(Direct3DObject* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                    const D3DPRESENT_PARAMETERS& params)
        : DeviceBase(d3d, adapter, type, focusWindow, behaviorFlags, params) {}

    const std::vector<std::string>& Calls() const override { return calls_; }
    const std::vector<DrawRecord>& Draws() const override { return draws_; }
    void ClearLog() override {
        calls_.clear();
        draws_.clear();
    }
    void SetLost(bool lost) override { lost_ = lost; }
    void SetResetFails(bool resetFails) override { resetFails_ = resetFails; }
    void FailNextPresent(HRESULT result) override { nextPresent_ = result; }
    const D3DPRESENT_PARAMETERS& Parameters() const override { return params_; }
    UINT Adapter() const override { return adapter_; }
    D3DDEVTYPE DeviceType() const override { return type_; }
    DWORD BehaviorFlags() const override { return behaviorFlags_; }
    HWND FocusWindow() const override { return focusWindow_; }
    int LiveResourceCount() const override { return static_cast<int>(resources_.size()); }

    // Lost with failing resets gives D3DERR_DEVICELOST; lost with resets allowed gives
    // D3DERR_DEVICENOTRESET, telling the caller that Reset can now succeed.
    HRESULT TestCooperativeLevel() override {
        if (!lost_) {
            return D3D_OK;
        }
        return resetFails_ ? D3DERR_DEVICELOST : D3DERR_DEVICENOTRESET;
    }

protected:
    HRESULT DoClear(DWORD, D3DCOLOR, float, DWORD) override { return D3D_OK; }

    // One-shot failure: the stored result is returned once and replaced by D3D_OK, so only the
    // next Present after FailNextPresent sees it.
    HRESULT DoPresent() override {
        const HRESULT hr = nextPresent_;
        nextPresent_ = D3D_OK;
        return hr;
    }

    // A reset only fails here; this hook does not touch lost_.
    HRESULT DoReset(const D3DPRESENT_PARAMETERS&) override {
        return resetFails_ ? D3DERR_DEVICELOST : D3D_OK;
    }

    HRESULT DoDraw(const DrawCall& call) override {
        DrawRecord r;
        r.kind = call.kind;
        r.type = call.type;
        r.primitiveCount = call.primitiveCount;
        r.baseVertex = call.baseVertexIndex;
        r.minVertexIndex = call.minVertexIndex;
        // Non-indexed draws record their vertex count; indexed draws record the caller's
        // numVertices, which can differ from the count of vertex bytes copied below.
        r.numVertices = call.kind == DrawRecord::Primitive || call.kind == DrawRecord::PrimitiveUP
                            ? call.vertexCount
                            : call.numVertices;
        r.startIndex = call.startIndex;
        r.fvf = state_.fvf;
        r.stride = call.stride;
        // Copies vertexCount * stride bytes, e.g. 4 vertices of stride 24 give 96 bytes.
        r.vertices.assign(call.vertexData,
                          call.vertexData + static_cast<std::size_t>(call.vertexCount) * call.stride);
        // Indices are kept only for user-pointer draws with 16-bit indices; 32-bit and
        // buffer-indexed draws leave the vector empty.
        if (call.kind == DrawRecord::IndexedPrimitiveUP && !call.index32) {
            const auto* idx = static_cast<const std::uint16_t*>(call.indexData);
            r.indices.assign(idx, idx + call.indexCount);
        }
        // Bindings are copied as raw pointers without AddRef, so a record can outlive the objects
        // it names.
        for (DWORD i = 0; i < kD3DTextureStages; ++i) {
            r.textures[i] = state_.textures[i];
        }
        r.stream = state_.stream;
        r.indexBuffer = state_.indices;
        std::memcpy(r.renderStates, state_.renderStates, sizeof(r.renderStates));
        // The sizeof of the record's arrays bounds the copy, so only the first two stages of stage
        // and sampler states are kept.
        std::memcpy(r.stageStates, state_.stageStates, sizeof(r.stageStates));
        std::memcpy(r.samplerStates, state_.samplerStates, sizeof(r.samplerStates));
        r.world = state_.world;
        r.view = state_.view;
        r.projection = state_.projection;
        r.texture0 = state_.textureMatrices[0];
        r.inScene = inScene_;
        draws_.push_back(std::move(r));
        return D3D_OK;
    }

    void Log(const char* format, ...) override {
        char line[256];
        va_list args;
        va_start(args, format);
        // vsnprintf truncates to 255 characters plus the terminator, so a longer line is cut
        // rather than overflowing.
        std::vsnprintf(line, sizeof(line), format, args);
        va_end(args);
        calls_.emplace_back(line);
    }

    // Read from the shared setup at each call, so changing failCreateResources affects devices
    // that already exist.
    bool FailResources() const override { return Setup().failCreateResources; }

private:
    std::vector<std::string> calls_;
    std::vector<DrawRecord> draws_;
    bool resetFails_ = false;
    HRESULT nextPresent_ = D3D_OK;
};

} // namespace

// Used as the default member initializer of RecordingSetup::caps, so every fresh or reset setup
// starts from these values.
D3DCAPS9 RecordingSetup::DefaultCaps() {
    D3DCAPS9 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps.MaxTextureWidth = caps.MaxTextureHeight = 8192;
    caps.MaxTextureBlendStages = caps.MaxSimultaneousTextures = 8;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 1;
    caps.MaxStreamStride = 255;
    return caps;
}

RecordingSetup& RecordingConfig() {
    return Setup();
}

void ResetRecordingConfig() {
    // Assigning a default-constructed setup restores the single adapter description, DefaultCaps()
    // and every failure flag off.
    Setup() = RecordingSetup{};
}

RecordingControl* AsRecording(IDirect3DDevice9* device) {
    // dynamic_cast gives null for a null pointer or for a device of another backend.
    return dynamic_cast<RecordingDevice*>(device);
}

// Returns null while failCreateDevice is set; otherwise the caller receives the new device.
DeviceBase* CreateRecordingDevice(Direct3DObject* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                                  DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& params) {
    if (Setup().failCreateDevice) {
        return nullptr;
    }
    return new RecordingDevice(d3d, adapter, type, focusWindow, behaviorFlags, params);
}

} // namespace platform::d3d
