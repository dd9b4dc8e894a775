// The render device on the recording backend: creation choices, the frame, lost-device recovery,
// dynamic buffers around resets and their append locks, the camera.
#include "render_test_support.h"

#include "render/camera.h"
#include "render/dynamic_buffer.h"
#include "render/render_device.h"
#include "render/render_system.h"

#include <algorithm>
#include <memory>

namespace {

using namespace renderengine::render;
using platform::d3d::AsRecording;
using platform::d3d::RecordingConfig;

// Fixture that builds a RenderSystem and a 640x480 device through Make. TearDown destroys the
// device before the system that created it.
class RenderDeviceTest : public rtest::RecordingTest {
protected:
    // Make replaces any earlier system and device. It returns null when creation fails, and then
    // Rec must not be called.
    RenderDevice* Make(bool windowed = true) {
        system = std::make_unique<RenderSystem>();
        device.reset(system->CreateDevice(nullptr, 640, 480, windowed));
        return device.get();
    }
    platform::d3d::RecordingControl* Rec() { return AsRecording(device->GetD3DDevice()); }
    // rfind(prefix, 0) only matches at position 0, so this counts the logged calls that begin with
    // prefix.
    int CountCalls(const std::string& prefix) {
        const auto& calls = Rec()->Calls();
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    void TearDown() override {
        device.reset();
        system.reset();
        rtest::RecordingTest::TearDown();
    }
    std::unique_ptr<RenderSystem> system;
    std::unique_ptr<RenderDevice> device;
};

// Inputs are the adapter descriptions, DevCaps and windowed. The rest is what creation is expected
// to choose.
struct CreationCase {
    const char* name;
    std::vector<std::string> adapters;
    DWORD devCaps;
    bool windowed;
    UINT adapter;
    D3DDEVTYPE type;
    DWORD behavior;
    UINT backBuffers;
};

class DeviceCreationTest : public RenderDeviceTest, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(DeviceCreationTest, ChoosesAdapterTypeProcessingAndBuffers) {
    const CreationCase& c = GetParam();
    // The config is written before Make, since device creation reads the adapters and caps from
    // it.
    RecordingConfig().adapterDescriptions = c.adapters;
    RecordingConfig().caps.DevCaps = c.devCaps;
    ASSERT_NE(Make(c.windowed), nullptr);
    EXPECT_EQ(Rec()->Adapter(), c.adapter);
    EXPECT_EQ(Rec()->DeviceType(), c.type);
    EXPECT_EQ(Rec()->BehaviorFlags(), c.behavior);
    const D3DPRESENT_PARAMETERS& p = Rec()->Parameters();
    EXPECT_EQ(p.BackBufferCount, c.backBuffers);
    // These present parameters are the same for every case; only BackBufferCount and Windowed
    // vary.
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(p.EnableAutoDepthStencil, TRUE);
    EXPECT_EQ(p.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
    EXPECT_EQ(p.Flags, D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(p.MultiSampleQuality, 0u);
    EXPECT_EQ(p.Windowed, c.windowed ? TRUE : FALSE);
    EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(device->GetWidth(), 640u);
    EXPECT_EQ(device->GetHeight(), 480u);
    // The caps kept by the device are always those of adapter 0's hardware device.
    ASSERT_NE(device->GetCaps(), nullptr);
    EXPECT_EQ(device->GetCaps()->AdapterOrdinal, 0u);
    EXPECT_EQ(device->GetCaps()->DeviceType, D3DDEVTYPE_HAL);
}

// Windowed creation uses 1 back buffer and full screen 3. Without HWTRANSFORMANDLIGHT, vertex
// processing falls back to software. The first adapter whose description contains "PerfHUD",
// matched with exact case, is used with the REF type, so index 1 wins over index 2.
INSTANTIATE_TEST_SUITE_P(Cases, DeviceCreationTest,
                         ::testing::Values(CreationCase{"PlainWindowed",
                                                        {"Card"},
                                                        D3DDEVCAPS_HWTRANSFORMANDLIGHT,
                                                        true,
                                                        0,
                                                        D3DDEVTYPE_HAL,
                                                        D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                                        1},
                                           CreationCase{"FullScreenTripleBuffered",
                                                        {"Card"},
                                                        D3DDEVCAPS_HWTRANSFORMANDLIGHT,
                                                        false,
                                                        0,
                                                        D3DDEVTYPE_HAL,
                                                        D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                                        3},
                                           CreationCase{"NoHardwareTransform",
                                                        {"Card"},
                                                        0,
                                                        true,
                                                        0,
                                                        D3DDEVTYPE_HAL,
                                                        D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                                        1},
                                           CreationCase{"ProfilingAdapter",
                                                        {"Card", "NVIDIA PerfHUD", "PerfHUD 2"},
                                                        D3DDEVCAPS_HWTRANSFORMANDLIGHT,
                                                        true,
                                                        1,
                                                        D3DDEVTYPE_REF,
                                                        D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                                        1},
                                           CreationCase{"ProfilingNameIsCaseSensitive",
                                                        {"Card", "perfhud"},
                                                        D3DDEVCAPS_HWTRANSFORMANDLIGHT,
                                                        true,
                                                        0,
                                                        D3DDEVTYPE_HAL,
                                                        D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                                        1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderDeviceTest, CreationFailuresGiveNoDevice) {
    // A caps query failure and a CreateDevice failure each give no device. The config is reset in
    // between so that each case has exactly one failure.
    RecordingConfig().failGetDeviceCaps = true;
    EXPECT_EQ(Make(), nullptr);
    platform::d3d::ResetRecordingConfig();
    RecordingConfig().failCreateDevice = true;
    EXPECT_EQ(Make(), nullptr);
}

TEST_F(RenderDeviceTest, FrameBeginsSetsViewportEndsAndPresents) {
    ASSERT_NE(Make(), nullptr);
    Rec()->ClearLog();
    EXPECT_TRUE(device->BeginFrame());
    device->EndFrame();
    // A frame is BeginScene and a full viewport, then EndScene and Present.
    const std::vector<std::string> expected = {"BeginScene", "SetViewport 0 0 640 480 0 1", "EndScene",
                                               "Present"};
    EXPECT_EQ(Rec()->Calls(), expected);
    // If the first BeginFrame succeeds, the open scene makes the second one fail.
    EXPECT_FALSE(device->BeginFrame() && device->BeginFrame()); // a scene cannot begin twice
}

TEST_F(RenderDeviceTest, LostDeviceResetsAtPresentAndKeepsSizeUntilRecovered) {
    rtest::TraceCapture trace;
    core::debug::AddTracePattern("#err", true, 0);
    ASSERT_NE(Make(), nullptr);
    // The device is lost and Reset keeps failing. The present in EndFrame tries a reset and fails,
    // and the explicit Reset(800,600) fails as well. Each failure traces one message and leaves
    // the width at 640.
    Rec()->SetLost(true);
    Rec()->SetResetFails(true);
    device->BeginFrame();
    device->EndFrame();
    device->Reset(800, 600);
    EXPECT_EQ(device->GetWidth(), 640u);
    EXPECT_EQ(trace.Count("device not reset"), 2);

    // Once Reset can succeed, the next present recovers the device. Later frames then issue no
    // Reset and trace nothing new.
    Rec()->SetResetFails(false);
    device->BeginFrame();
    device->EndFrame(); // the reset at this present succeeds
    EXPECT_EQ(device->GetD3DDevice()->TestCooperativeLevel(), D3D_OK);
    Rec()->ClearLog();
    device->BeginFrame();
    device->EndFrame();
    EXPECT_EQ(CountCalls("Reset"), 0);
    EXPECT_EQ(trace.Count("device not reset"), 2);
}

TEST_F(RenderDeviceTest, PresentErrorsThatCallForAReset) {
    ASSERT_NE(Make(), nullptr);
    // DEVICELOST, DRIVERINTERNALERROR and DEVICENOTRESET from Present each lead to one Reset at
    // the current 640x480; E_FAIL leads to none.
    for (HRESULT hr : {D3DERR_DEVICELOST, D3DERR_DRIVERINTERNALERROR, D3DERR_DEVICENOTRESET, E_FAIL}) {
        Rec()->ClearLog();
        Rec()->FailNextPresent(hr);
        device->BeginFrame();
        device->EndFrame();
        EXPECT_EQ(CountCalls("Reset 640 480"), hr == E_FAIL ? 0 : 1) << std::hex << hr;
    }
}

TEST_F(RenderDeviceTest, ResetReleasesAndRecreatesDynamicBuffers) {
    ASSERT_NE(Make(), nullptr);
    DynamicVertexBuffer vb(device.get());
    DynamicIndexBuffer ib(device.get());
    // 100 vertices of stride 24 make 2400 bytes; 300 16-bit indices make 600 bytes.
    ASSERT_EQ(vb.Create(device->GetD3DDevice(), 100, 24, 0x142), D3D_OK);
    ASSERT_EQ(ib.Create(device->GetD3DDevice(), 300), D3D_OK);
    UINT start = 0;
    // Locking 30 vertices moves the append position to 30.
    ASSERT_NE(vb.Lock(30, &start), nullptr);
    vb.Unlock();
    // The state block of the holder is made by a self-contained draw before the reset.
    ASSERT_TRUE(device->GetDeviceWrapper().GetStateHolder()->EnsureStateBlock());

    device->Reset(800, 600); // refused by the device if any default-pool buffer were still alive
    // The reset succeeded, and each buffer was recreated with its old size, FVF, usage and default
    // pool.
    EXPECT_EQ(device->GetWidth(), 800u);
    EXPECT_EQ(device->GetHeight(), 600u);
    ASSERT_NE(vb.buffer, nullptr);
    ASSERT_NE(ib.buffer, nullptr);
    D3DVERTEXBUFFER_DESC vdesc;
    vb.buffer->GetDesc(&vdesc);
    EXPECT_EQ(vdesc.Size, 2400u);
    EXPECT_EQ(vdesc.FVF, 0x142u);
    EXPECT_EQ(vdesc.Usage, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
    EXPECT_EQ(vdesc.Pool, D3DPOOL_DEFAULT);
    D3DINDEXBUFFER_DESC idesc;
    ib.buffer->GetDesc(&idesc);
    EXPECT_EQ(idesc.Size, 600u);
    EXPECT_EQ(idesc.Format, D3DFMT_INDEX16);
    // The append position survives the reset, so the next lock starts at 30.
    ASSERT_NE(vb.Lock(10, &start), nullptr); // continues from the stored position
    EXPECT_EQ(start, 30u);
    vb.Unlock();
    // The reset drops the holder's state block, and nothing rebuilds it.
    EXPECT_EQ(device->GetDeviceWrapper().GetStateHolder()->stateBlock, nullptr);
}

TEST_F(RenderDeviceTest, BuffersOfAnotherDeviceAreLeftAlone) {
    ASSERT_NE(Make(), nullptr);
    // A buffer built with a null owner is not released by the device's ReleaseResources.
    // RestoreResources is called anyway to pair the release.
    DynamicVertexBuffer other(nullptr);
    ASSERT_EQ(other.Create(device->GetD3DDevice(), 10, 20, 0x102), D3D_OK);
    device->ReleaseResources();
    EXPECT_NE(other.buffer, nullptr);
    device->RestoreResources();
}

// Count to lock, whether the lock succeeds, the start it reports and the append position
// afterwards.
struct LockStep {
    UINT count;
    bool ok;
    UINT start;
    UINT positionAfter;
};

TEST_F(RenderDeviceTest, AppendLocksWrapWithDiscardAndContinueWithNoOverwrite) {
    ASSERT_NE(Make(), nullptr);
    DynamicIndexBuffer ib(device.get());
    ASSERT_EQ(ib.Create(device->GetD3DDevice(), 100), D3D_OK);
    // The buffer holds 100 indices. A lock that fits starts at the position, and an exact fill
    // does not discard. A lock that no longer fits restarts at 0. 0x80000001 indices of 2 bytes
    // wrap to 2 bytes in 32 bits, and the test expects that lock to fail.
    const LockStep steps[] = {
        {60, true, 0, 60},   // fits
        {40, true, 60, 100}, // exactly fills: no discard
        {1, true, 0, 1},     // wraps
        {30, true, 1, 31},
        {101, false, 0, 31},         // larger than the buffer: the lock fails, nothing changes
        {0x80000001u, false, 0, 31}, // its byte size wraps around 32 bits: fails too
    };
    for (const LockStep& s : steps) {
        // The 12345 sentinel shows whether a lock wrote start.
        UINT start = 12345;
        void* p = ib.Lock(s.count, &start);
        EXPECT_EQ(p != nullptr, s.ok) << s.count;
        if (p) {
            EXPECT_EQ(start, s.start) << s.count;
            ib.Unlock();
        }
        EXPECT_EQ(ib.position, s.positionAfter) << s.count;
    }
}

TEST_F(RenderDeviceTest, LockWithoutABufferGivesNull) {
    ASSERT_NE(Make(), nullptr);
    // Without Create there is no buffer. Both locks return null and leave start at 7.
    DynamicVertexBuffer vb(device.get());
    DynamicIndexBuffer ib(device.get());
    UINT start = 7;
    EXPECT_EQ(vb.Lock(4, &start), nullptr);
    EXPECT_EQ(ib.Lock(4, &start), nullptr);
    EXPECT_EQ(start, 7u);
}

TEST_F(RenderDeviceTest, BuffersLinkAndUnlinkInTheirLists) {
    // Each new buffer goes to the head of a static list, even with a null owner. Deleting one
    // relinks its neighbours, and the list is empty after the last delete.
    DynamicVertexBuffer* a = new DynamicVertexBuffer(nullptr);
    DynamicVertexBuffer* b = new DynamicVertexBuffer(nullptr);
    EXPECT_EQ(DynamicVertexBuffer::Head(), b);
    EXPECT_EQ(b->next, a);
    delete b;
    EXPECT_EQ(DynamicVertexBuffer::Head(), a);
    EXPECT_EQ(a->prev, nullptr);
    delete a;
    EXPECT_EQ(DynamicVertexBuffer::Head(), nullptr);
}

TEST_F(RenderDeviceTest, SetCameraSetsProjectionThenViewAndTheFrustum) {
    ASSERT_NE(Make(), nullptr);
    Camera3D camera;
    camera.CreateProjection(60.0f, 0.75f, 1.0f, 500.0f);
    camera.SetAngles({20, 30, 0});
    camera.SetPosition({5, 50, -40});
    Rec()->ClearLog();
    device->SetCamera(&camera);
    // Per D3D9's transform-state values, 3 is the projection and 2 is the view, so the projection
    // is set before the view.
    const std::vector<std::string> expected = {"SetTransform 3", "SetTransform 2"};
    EXPECT_EQ(Rec()->Calls(), expected);
    EXPECT_EQ(device->GetView(), camera.view);
    EXPECT_EQ(device->GetProjection(), camera.projection->matrix);
    // The inverse view maps the origin back to the camera position, whose y is 50.
    const Vec3 p = TransformPointAffine(device->GetInverseView(), {0, 0, 0});
    EXPECT_NEAR(p.y, 50.0f, 1e-3f);
    D3DMATRIX view;
    device->GetD3DDevice()->GetTransform(D3DTS_VIEW, &view);
    EXPECT_EQ(view.m[3][1], camera.view.m[3][1]);
    // The frustum is rebuilt from the new view and projection, so its radius is no longer zero.
    EXPECT_NE(device->GetFrustum().radius, 0.0f);
}

TEST_F(RenderDeviceTest, WrapperWithoutDeviceFails) {
    // A wrapper with no device answers E_FAIL instead of forwarding the call.
    DeviceWrapper wrapper;
    EXPECT_EQ(wrapper.SetRenderState(D3DRS_ZENABLE, FALSE), E_FAIL);
    EXPECT_EQ(wrapper.SetTexture(nullptr), E_FAIL);
    EXPECT_EQ(wrapper.DrawIndexedTriangleList(0, 3, 0, 1), E_FAIL);
}

TEST_F(RenderDeviceTest, ResourceHooksRunAroundAResetInOrder) {
    // order is static because the hooks are captureless lambdas kept in a static table.
    static std::vector<std::string> order;
    order.clear();
    static const DeviceResourceHooks hooks{[](RenderDevice&) { order.push_back("lost-before"); },
                                           [](RenderDevice&) { order.push_back("lost-after"); },
                                           [](RenderDevice&) { order.push_back("restored-before"); },
                                           [](RenderDevice&) { order.push_back("restored-after"); },
                                           [](RenderDevice&) { order.push_back("destroyed"); }};
    RegisterDeviceResourceHooks(&hooks);
    // The same table is registered twice, yet each hook fires once, so a duplicate registration is
    // ignored. A reset runs the lost hooks, then the restored ones, and destruction runs
    // destroyed.
    RegisterDeviceResourceHooks(&hooks);
    ASSERT_NE(Make(), nullptr);
    device->Reset(320, 200);
    device.reset();
    const std::vector<std::string> expected = {"lost-before", "lost-after", "restored-before",
                                               "restored-after", "destroyed"};
    EXPECT_EQ(order, expected);
}

} // namespace

namespace {

TEST_F(RenderDeviceTest, WrapperTakesANewDeviceAfterTheOldOneGoes) {
    ASSERT_NE(Make(), nullptr);
    IDirect3DDevice9* second = nullptr;
    // A second, independent 64x64 device is made straight from the system's Direct3D object.
    D3DPRESENT_PARAMETERS p = MakePresentParameters(nullptr, 64, 64, true);
    ASSERT_EQ(system->GetDirect3D()->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &second), D3D_OK);
    DeviceWrapper wrapper;
    wrapper.SetDevice(device->GetD3DDevice());
    ASSERT_TRUE(wrapper.GetStateHolder()->EnsureStateBlock());
    device.reset(); // the wrapper now holds the only reference to the first device
    // Moving the wrapper to a new device drops the state block tied to the old one. After the test
    // releases its own reference, the wrapper still reports and drives the second device.
    wrapper.SetDevice(second);
    second->Release();
    EXPECT_EQ(wrapper.GetDevice(), second);
    EXPECT_EQ(wrapper.GetStateHolder()->stateBlock, nullptr);
    EXPECT_EQ(wrapper.SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
}

} // namespace
