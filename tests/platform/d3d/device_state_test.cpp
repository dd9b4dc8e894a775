// Device behaviour shared by both backends, seen on the recording one: defaults, locks, state
// blocks, bindings and references, user-pointer draws, reset rules and the lost device.
#include "platform/d3d/d3d9.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/device_base.h"
#include "platform/d3d/recording_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

using platform::d3d::AsRecording;

// Fixture with a 320x200 windowed device on the recording backend. ResetRecordingConfig first
// clears any adapter or caps settings a previous test left, and TearDown switches back to OpenGL.
class RecordingDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::d3d::SetBackend(platform::d3d::Backend::Recording);
        platform::d3d::ResetRecordingConfig();
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 320;
        p.BackBufferHeight = 200;
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = TRUE;
        ASSERT_EQ(
            d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
            D3D_OK);
    }
    void TearDown() override {
        SafeRelease(device);
        SafeRelease(d3d);
        platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
    }
    // Reads one render state, or one stage state below. The value starts at 0 and the getter's
    // result is not checked.
    DWORD State(D3DRENDERSTATETYPE s) {
        DWORD v = 0;
        device->GetRenderState(s, &v);
        return v;
    }
    DWORD Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE s) {
        DWORD v = 0;
        device->GetTextureStageState(stage, s, &v);
        return v;
    }
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

TEST_F(RecordingDeviceTest, WrongSdkVersionGivesNoObject) {
    // Asking with version 31 returns null instead of an object.
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
}

// Culling starts at D3DCULL_NONE. The test also checks the other listed render states, stage 0
// modulating its texture, stage 1 disabled, and stage 3 using texture coordinate index 3.
TEST_F(RecordingDeviceTest, DefaultStatesAreDirect3DsExceptCulling) {
    struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } const defaults[] = {{D3DRS_CULLMODE, D3DCULL_NONE},     {D3DRS_ZENABLE, D3DZB_TRUE},
                          {D3DRS_ZWRITEENABLE, TRUE},         {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
                          {D3DRS_ALPHABLENDENABLE, FALSE},    {D3DRS_SRCBLEND, D3DBLEND_ONE},
                          {D3DRS_DESTBLEND, D3DBLEND_ZERO},   {D3DRS_ALPHATESTENABLE, FALSE},
                          {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},   {D3DRS_LIGHTING, TRUE},
                          {D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu}, {D3DRS_COLORWRITEENABLE, 0xF}};
    for (const auto& d : defaults) {
        EXPECT_EQ(State(d.state), d.value) << d.state;
    }
    EXPECT_EQ(Stage(0, D3DTSS_COLOROP), D3DTOP_MODULATE);
    EXPECT_EQ(Stage(0, D3DTSS_ALPHAOP), D3DTOP_SELECTARG1);
    EXPECT_EQ(Stage(0, D3DTSS_COLORARG1), D3DTA_TEXTURE);
    EXPECT_EQ(Stage(1, D3DTSS_COLOROP), D3DTOP_DISABLE);
    EXPECT_EQ(Stage(3, D3DTSS_TEXCOORDINDEX), 3u);
    // The viewport spans the back buffer width of 320, with MaxZ 1.
    D3DVIEWPORT9 vp;
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 320u);
    EXPECT_EQ(vp.MaxZ, 1.0f);
    // A reset brings the defaults back.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 64;
    p.BackBufferHeight = 64;
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(State(D3DRS_CULLMODE), D3DCULL_NONE);
}

// A buffer lock to try: byte offset, size, and the result expected on a 100-byte buffer.
struct LockCase {
    UINT offset, size;
    HRESULT result;
};

TEST_F(RecordingDeviceTest, BufferLocksPastTheEndFail) {
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(100, D3DUSAGE_DYNAMIC, 0x142, D3DPOOL_DEFAULT, &vb, nullptr),
              D3D_OK);
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(100, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
    // A size of 0 passes at offset 0 and at offset 100 but not at 101. Otherwise offset plus size
    // must not pass 100: 99 + 1 fits, while 99 + 2 and 50 + 60 do not.
    const LockCase cases[] = {{0, 0, D3D_OK},
                              {0, 100, D3D_OK},
                              {99, 1, D3D_OK},
                              {99, 2, D3DERR_INVALIDCALL},
                              {100, 0, D3D_OK},
                              {101, 0, D3DERR_INVALIDCALL},
                              {50, 60, D3DERR_INVALIDCALL}};
    for (const LockCase& c : cases) {
        // Each case is tried on both the vertex buffer and the index buffer.
        for (int which = 0; which < 2; ++which) {
            // A non-null marker, so a failed lock must visibly write null.
            void* data = reinterpret_cast<void*>(1);
            const HRESULT hr =
                which == 0 ? vb->Lock(c.offset, c.size, &data, 0) : ib->Lock(c.offset, c.size, &data, 0);
            EXPECT_EQ(hr, c.result) << c.offset << "+" << c.size;
            if (SUCCEEDED(hr)) {
                EXPECT_NE(data, nullptr);
                which == 0 ? vb->Unlock() : ib->Unlock();
            } else {
                EXPECT_EQ(data, nullptr);
            }
        }
    }
    // Unlocking a buffer that is not locked fails.
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL); // not locked
    vb->Release();
    ib->Release();
}

TEST_F(RecordingDeviceTest, StateBlockRestoresStatesTexturesAndStream) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    IDirect3DStateBlock9* block = nullptr;
    // The block captures state as it is now, including the bound texture. The FVF of 0 and the
    // identity world matrix at this point are therefore what Apply later brings back.
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
    block->Capture();
    texture->Release(); // the device and the block still hold it

    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTexture(0, nullptr);
    device->SetFVF(0x44);
    D3DMATRIX world{};
    world._11 = 2.0f;
    device->SetTransform(D3DTS_WORLD, &world);
    // Apply undoes every change made since the capture, including rebinding the texture that was
    // unbound.
    block->Apply();

    EXPECT_EQ(State(D3DRS_ZENABLE), D3DZB_TRUE);
    EXPECT_EQ(Stage(0, D3DTSS_COLOROP), D3DTOP_MODULATE);
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, texture);
    // GetTexture added a reference, which is released here.
    SafeRelease(bound);
    DWORD fvf = 1;
    device->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0u);
    device->GetTransform(D3DTS_WORLD, &world);
    EXPECT_EQ(world._11, 1.0f);
    block->Release();
    device->SetTexture(0, nullptr);
    // With the block released and stage 0 cleared, no resource remains. The references taken by
    // the device, the block and GetTexture were all given back.
    EXPECT_EQ(AsRecording(device)->LiveResourceCount(), 0);
}

TEST_F(RecordingDeviceTest, UserPointerDrawRecordsVerticesAndUnsetsStream) {
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(96, 0, 0x142, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    // The stream is bound and the test's own reference is dropped, leaving the device's binding as
    // the only one.
    device->SetStreamSource(0, vb, 0, 24);
    vb->Release();
    // V is 24 bytes, while XYZRHW plus a diffuse colour is 20, so the draw must step by the stride
    // passed and not by the FVF size.
    struct V {
        float x, y, z, rhw;
        DWORD color;
        float pad; // a stride larger than the format
    } vertices[3] = {
        {0, 0, 0.5f, 1, 0xFFFF0000u, 0}, {10, 0, 0.5f, 1, 0xFF00FF00u, 0}, {0, 10, 0.5f, 1, 0, 0}};
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, sizeof(V)), D3D_OK);
    // The recorded draw keeps the stride of 24 and copies 3 vertices × 24 = 72 bytes.
    const auto& draws = AsRecording(device)->Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].stride, 24u);
    EXPECT_EQ(draws[0].vertices.size(), 72u);
    // Markers, so the query must overwrite each of them.
    IDirect3DVertexBuffer9* stream = reinterpret_cast<IDirect3DVertexBuffer9*>(1);
    UINT offset = 1, stride = 1;
    device->GetStreamSource(0, &stream, &offset, &stride);
    // A user-pointer draw leaves stream 0 unset. That dropped the last reference to the buffer, so
    // no live resource is left.
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(AsRecording(device)->LiveResourceCount(), 0);
}

TEST_F(RecordingDeviceTest, IndexedDrawOutsideTheBuffersFails) {
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    // Four vertices of 20 bytes and six 16-bit indices, forming two triangles over vertices 0 to
    // 3.
    device->CreateVertexBuffer(4 * 20, 0, 0x102, D3DPOOL_MANAGED, &vb, nullptr);
    device->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr);
    std::uint16_t* idx = nullptr;
    ib->Lock(0, 0, reinterpret_cast<void**>(&idx), 0);
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    std::copy(indices, indices + 6, idx);
    ib->Unlock();
    device->SetFVF(0x102);
    device->SetStreamSource(0, vb, 0, 20);
    device->SetIndices(ib);
    // Base 0 and start 0 with two triangles use all six indices and vertices 0 to 3.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    // Base vertex 1 turns index 3 into vertex 4, which is past the four-vertex buffer.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 0, 2),
              D3DERR_INVALIDCALL); // vertex 4
    // Starting at index 3, two triangles need indices 3 to 8, but the buffer holds only six.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2), D3DERR_INVALIDCALL); // index 9
    device->SetIndices(nullptr);
    // With no index buffer bound, the indexed draw is refused.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    // Ranges that only fit the buffer when their arithmetic wraps around 32 bits.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0xFFFFFFFEu, 1), D3DERR_INVALIDCALL);
    // The DrawPrimitive above starts at vertex 0xFFFFFFFE and needs three vertices; the sum wraps
    // to 1, yet the draw must still fail.
    IDirect3DIndexBuffer9* ib32 = nullptr;
    device->CreateIndexBuffer(3 * 4, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &ib32, nullptr);
    std::uint32_t* idx32 = nullptr;
    ib32->Lock(0, 0, reinterpret_cast<void**>(&idx32), 0);
    std::fill(idx32, idx32 + 3, 0xFFFFFFFFu);
    ib32->Unlock();
    device->SetIndices(ib32);
    // Every 32-bit index is 0xFFFFFFFF, so adding base vertex 1 wraps to vertex 0. That draw must
    // still be refused.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 1, 0, 1), D3DERR_INVALIDCALL);
    device->SetIndices(nullptr);
    ib32->Release();
    EXPECT_EQ(AsRecording(device)->Draws().size(), 1u); // only the first draw got through
    // Stream 0 is unbound before the buffer is released.
    device->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
    ib->Release();
}

TEST_F(RecordingDeviceTest, IndexedDrawsSeeIndicesWrittenByLaterLocks) {
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    // 200 vertices of 16 bytes and 300 indices, both dynamic in the default pool.
    device->CreateVertexBuffer(200 * 16, D3DUSAGE_DYNAMIC, 0x4, D3DPOOL_DEFAULT, &vb, nullptr);
    device->CreateIndexBuffer(300 * 2, D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr);
    std::uint16_t* idx = nullptr;
    // Index i holds 10 + i % 50, so before any rewrite every index names a vertex from 10 to 59.
    ib->Lock(0, 0, reinterpret_cast<void**>(&idx), D3DLOCK_DISCARD);
    for (int i = 0; i < 300; ++i) {
        idx[i] = static_cast<std::uint16_t>(10 + i % 50);
    }
    ib->Unlock();
    device->SetFVF(0x4);
    device->SetStreamSource(0, vb, 0, 16);
    device->SetIndices(ib);
    // Indices 150..152 rewritten: one of them now names vertex 180, another vertex 3.
    ib->Lock(150 * 2, 3 * 2, reinterpret_cast<void**>(&idx), D3DLOCK_NOOVERWRITE);
    idx[0] = 180;
    idx[2] = 3;
    ib->Unlock();
    struct Case {
        UINT startIndex, triangles;
        INT base;
        HRESULT result;
        UINT firstVertex, vertices; // as recorded
    };
    // Each recorded draw spans from the lowest to the highest vertex used after adding the base,
    // at 16 bytes per vertex. In the third case, indices 150..152 hold 180, 10 + 151 % 50 = 11 and
    // 3; base 19 turns these into 199, 30 and 22.
    const Case cases[] = {
        {0, 30, 0, D3D_OK, 10, 50},             // before the rewrite: 10..59
        {147, 3, 0, D3D_OK, 3, 178},            // takes in both rewritten indices: 3..180
        {150, 1, 19, D3D_OK, 22, 178},          // base vertex 19: 22..199, the last vertex
        {150, 1, 20, D3DERR_INVALIDCALL, 0, 0}, // vertex 200 is past the buffer
    };
    for (const Case& c : cases) {
        // The log is cleared for each case, so each check sees only its own draw.
        AsRecording(device)->ClearLog();
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, c.base, 0, 200, c.startIndex, c.triangles),
                  c.result)
            << c.startIndex;
        const auto& draws = AsRecording(device)->Draws();
        ASSERT_EQ(draws.size(), c.result == D3D_OK ? 1u : 0u);
        if (c.result == D3D_OK) {
            EXPECT_EQ(draws[0].vertices.size(), c.vertices * 16u) << c.startIndex;
        }
    }
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    vb->Release();
    ib->Release();
}

TEST(DeviceStateGroups, AStateDiffersOnlyInTheGroupsThatChanged) {
    using namespace platform::d3d;
    DeviceState base;
    SetDefaultState(base, 320, 200, true);
    struct Case {
        const char* what;
        void (*change)(DeviceState&);
        std::uint32_t groups;
    };
    // Each case changes one member of a copy and names the group bits that must differ. Changing
    // FVF and stride together sets two bits, and the current palette counts as part of the texture
    // group.
    const Case cases[] = {
        {"nothing", [](DeviceState&) {}, 0},
        {"blending", [](DeviceState& s) { s.renderStates[D3DRS_ALPHABLENDENABLE] = TRUE; },
         kRenderStateGroup},
        {"stage 1", [](DeviceState& s) { s.stageStates[1][D3DTSS_COLOROP] = D3DTOP_MODULATE; }, kStageGroup},
        {"filter", [](DeviceState& s) { s.samplerStates[0][D3DSAMP_MAGFILTER] = D3DTEXF_LINEAR; },
         kSamplerGroup},
        {"view", [](DeviceState& s) { s.view.m[3][0] = 5.0f; }, kTransformGroup},
        {"texture matrix", [](DeviceState& s) { s.textureMatrices[0].m[2][0] = 0.5f; }, kTextureMatrixGroup},
        {"viewport", [](DeviceState& s) { s.viewport.MaxZ = 0.5f; }, kViewportGroup},
        {"fvf and stride",
         [](DeviceState& s) {
             s.fvf = 0x142;
             s.streamStride = 24;
         },
         kFvfGroup | kStreamGroup},
        {"palette", [](DeviceState& s) { s.currentPalette = 2; }, kTextureGroup},
    };
    for (const Case& c : cases) {
        DeviceState changed;
        // Each copy starts equal to base through Assign, so the only difference is what the case
        // changes.
        changed.Assign(base);
        c.change(changed);
        EXPECT_EQ(DifferingGroups(base, changed), c.groups) << c.what;
        // The comparison is checked in both orders, so the result must not depend on which state
        // comes first.
        EXPECT_EQ(DifferingGroups(changed, base), c.groups) << c.what;
        // Each state built here has its bindings released before it goes out of scope.
        changed.ReleaseBindings();
    }
    base.ReleaseBindings();
}

TEST_F(RecordingDeviceTest, ResetIsRefusedWhileDefaultPoolBuffersLive) {
    IDirect3DVertexBuffer9* vb = nullptr;
    device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vb, nullptr);
    IDirect3DTexture9* managed = nullptr;
    device->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr);
    // A level count of 0 builds the full chain, 8x8 down to 1x1, which is four levels.
    EXPECT_EQ(managed->GetLevelCount(), 4u);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 64;
    p.BackBufferHeight = 64;
    // Reset fails while a default-pool buffer exists. Once that buffer is released the reset
    // succeeds, even though the managed texture is still alive.
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    vb->Release();
    EXPECT_EQ(device->Reset(&p), D3D_OK); // managed textures may stay
    managed->Release();
}

TEST_F(RecordingDeviceTest, ResetToSizeZeroKeepsTheBackBufferSize) {
    // Starts from the device's current parameters, so only the size differs.
    D3DPRESENT_PARAMETERS p = AsRecording(device)->Parameters();
    p.BackBufferWidth = 0;
    p.BackBufferHeight = 0;
    // A zero width and height keep the current 320x200 size, and the call writes that size back
    // into p. The stored parameters and the viewport follow it.
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(p.BackBufferWidth, 320u);
    EXPECT_EQ(p.BackBufferHeight, 200u);
    EXPECT_EQ(AsRecording(device)->Parameters().BackBufferWidth, 320u);
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 320u);
    EXPECT_EQ(viewport.Height, 200u);
}

TEST_F(RecordingDeviceTest, LostDeviceReportsUntilAResetSucceeds) {
    auto* rec = AsRecording(device);
    // SetLost makes the device lost, and SetResetFails makes Reset fail for as long as it is set.
    rec->SetLost(true);
    rec->SetResetFails(true);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS p = rec->Parameters();
    // While resets fail, the device stays lost and Reset reports D3DERR_DEVICELOST.
    EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST);
    rec->SetResetFails(false);
    // Once a reset can succeed, the device asks for one with D3DERR_DEVICENOTRESET. Present works
    // again only after that reset.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(RecordingDeviceTest, ResourcesOutliveTheirDevice) {
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    // The texture is bound before the device goes away. Releasing the device must drop that
    // binding without freeing the texture.
    device->SetTexture(0, texture);
    SafeRelease(device);
    D3DLOCKED_RECT r;
    EXPECT_EQ(texture->LockRect(0, &r, nullptr, 0), D3D_OK);
    texture->UnlockRect(0);
    IDirect3DDevice9* owner = reinterpret_cast<IDirect3DDevice9*>(1);
    // GetDevice fails once the device has been released; owner starts non-null so the test does
    // not rest on an untouched null.
    EXPECT_EQ(texture->GetDevice(&owner), D3DERR_INVALIDCALL);
    // Release returning 0 shows the test held the last reference.
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(RecordingDeviceTest, AdaptersAndCapsComeFromTheSetup) {
    // The existing objects are released first, because the config is read when Direct3DCreate9
    // makes a new object.
    SafeRelease(device);
    SafeRelease(d3d);
    platform::d3d::RecordingConfig().adapterDescriptions = {"First", "Second"};
    platform::d3d::RecordingConfig().caps.DevCaps = 0;
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    EXPECT_EQ(d3d->GetAdapterCount(), 2u);
    D3DADAPTER_IDENTIFIER9 id;
    ASSERT_EQ(d3d->GetAdapterIdentifier(1, 0, &id), D3D_OK);
    EXPECT_STREQ(id.Description, "Second");
    // Index 2 is past the two configured adapters.
    EXPECT_EQ(d3d->GetAdapterIdentifier(2, 0, &id), D3DERR_INVALIDCALL);
    D3DCAPS9 caps;
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.DevCaps, 0u);
    // Cleared so that the two adapters and the zero DevCaps do not reach other tests; SetUp clears
    // the config as well.
    platform::d3d::ResetRecordingConfig();
}

} // namespace
