// The OpenGL backend against Direct3D's conventions, checked on the pixels (needs an X display).
// Frames are saved as build/<config>/tests/frames/GlDevice_<test>.png.
#include "platform/d3d/d3d9.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/d3dx9.h"
#include "platform/win/screenshot.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
};

struct WorldVertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

class GlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) {
            GTEST_SKIP() << "no X display";
        }
        // Mesa's software rasteriser draws on the calling thread: its worker threads, still running
        // at exit, upset the leak checker of the sanitizer build.
        setenv("LP_NUM_THREADS", "0", 0);
        platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 64;
        p.BackBufferHeight = 48;
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        ASSERT_EQ(
            d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
            D3D_OK);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
    }
    void TearDown() override {
        SafeRelease(device);
        SafeRelease(d3d);
    }
    void Finish() {
        device->EndScene();
        ASSERT_TRUE(platform::d3d::ReadBackBuffer(device, pixels, width, height));
        std::filesystem::create_directories("frames");
        const std::string name = std::string("frames/GlDevice_") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
        platform::d3d::SavePng(name.c_str(), pixels.data(), width, height);
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x] & 0x00FFFFFFu;
    }
    void Quad(float x0, float y0, float x1, float y1, D3DCOLOR c, float z = 0.5f) {
        const ScreenVertex v[4] = {
            {x0, y0, z, 1, c}, {x1, y0, z, 1, c}, {x1, y1, z, 1, c}, {x0, y1, z, 1, c}};
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(ScreenVertex)), D3D_OK);
    }
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    std::vector<std::uint32_t> pixels;
    UINT width = 0, height = 0;
};

TEST_F(GlDeviceTest, ClearColourAndViewportRectangle) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
    const D3DVIEWPORT9 vp{8, 4, 16, 8, 0.0f, 1.0f};
    device->SetViewport(&vp);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    Finish();
    EXPECT_EQ(At(0, 0), 0x204060u);
    EXPECT_EQ(At(8, 4), 0xFFFFFFu);
    EXPECT_EQ(At(23, 11), 0xFFFFFFu);
    EXPECT_EQ(At(24, 11), 0x204060u);
    EXPECT_EQ(At(8, 12), 0x204060u);
}

TEST_F(GlDeviceTest, TransformedTrianglesUseRowVectorsAndDepth) {
    // An orthographic camera of 64 x 48 units looking down +z: world x right, y up.
    D3DXMATRIX projection, identity;
    D3DXMatrixOrthoLH(&projection, 64, 48, 0, 10);
    D3DXMatrixIdentity(&identity);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, -16, 0, 0); // moves the geometry a quarter of the screen left
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Near (z 2) red square first, then a far (z 8) green square over it: depth keeps red.
    const WorldVertex nearSquare[4] = {{-8, 8, 2, 0xFFFF0000u, 0, 0},
                                       {8, 8, 2, 0xFFFF0000u, 0, 0},
                                       {8, -8, 2, 0xFFFF0000u, 0, 0},
                                       {-8, -8, 2, 0xFFFF0000u, 0, 0}};
    const WorldVertex farSquare[4] = {{-12, 4, 8, 0xFF00FF00u, 0, 0},
                                      {12, 4, 8, 0xFF00FF00u, 0, 0},
                                      {12, -4, 8, 0xFF00FF00u, 0, 0},
                                      {-12, -4, 8, 0xFF00FF00u, 0, 0}};
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, nearSquare, sizeof(WorldVertex));
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, farSquare, sizeof(WorldVertex));
    Finish();
    EXPECT_EQ(At(16, 24), 0xFF0000u); // centre of the red square at screen x 32 - 16
    EXPECT_EQ(At(16, 17), 0xFF0000u); // y up: world y 7 is above the centre
    EXPECT_EQ(At(5, 24), 0x00FF00u);  // the green square sticks out on the left
    EXPECT_EQ(At(40, 24), 0u);
}

TEST_F(GlDeviceTest, CullingFollowsDirect3DWinding) {
    // Left: clockwise on screen; right: counter-clockwise.
    const ScreenVertex cw[3] = {
        {4, 4, 0.5f, 1, 0xFFFFFFFFu}, {28, 4, 0.5f, 1, 0xFFFFFFFFu}, {4, 40, 0.5f, 1, 0xFFFFFFFFu}};
    const ScreenVertex ccw[3] = {
        {36, 4, 0.5f, 1, 0xFFFFFFFFu}, {36, 40, 0.5f, 1, 0xFFFFFFFFu}, {60, 4, 0.5f, 1, 0xFFFFFFFFu}};
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(ScreenVertex));
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(ScreenVertex));
    Finish();
    EXPECT_EQ(At(8, 8), 0xFFFFFFu); // clockwise kept
    EXPECT_EQ(At(40, 8), 0u);       // counter-clockwise culled
}

TEST_F(GlDeviceTest, VerticesWithoutColourAreWhiteAndWideStridesAreHonoured) {
    struct Padded {
        float x, y, z, rhw;
        float padding[3];
    } v[4] = {{10, 10, 0.5f, 1, {9, 9, 9}},
              {30, 10, 0.5f, 1, {9, 9, 9}},
              {30, 30, 0.5f, 1, {9, 9, 9}},
              {10, 30, 0.5f, 1, {9, 9, 9}}};
    device->SetFVF(D3DFVF_XYZRHW);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Padded));
    Finish();
    EXPECT_EQ(At(20, 20), 0xFFFFFFu);
    EXPECT_EQ(At(31, 20), 0u);
}

TEST_F(GlDeviceTest, TextureRowsAreTopFirstAndModulated) {
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    D3DLOCKED_RECT r;
    t->LockRect(0, &r, nullptr, 0);
    const std::uint32_t rows[2][2] = {{0xFFFF0000u, 0xFFFF0000u},
                                      {0xFF0000FFu, 0xFF0000FFu}}; // red above blue
    for (int y = 0; y < 2; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(r.pBits) + y * r.Pitch, rows[y], 8);
    }
    t->UnlockRect(0);
    struct TexturedVertex {
        float x, y, z, rhw;
        D3DCOLOR color;
        float u, v;
    } v[4] = {{0, 0, 0.5f, 1, 0xFF808080u, 0, 0},
              {64, 0, 0.5f, 1, 0xFF808080u, 1, 0},
              {64, 48, 0.5f, 1, 0xFF808080u, 1, 1},
              {0, 48, 0.5f, 1, 0xFF808080u, 0, 1}};
    device->SetTexture(0, t);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexturedVertex));
    device->SetTexture(0, nullptr);
    t->Release();
    Finish();
    EXPECT_EQ(At(10, 5), 0x800000u);
    EXPECT_EQ(At(10, 40), 0x000080u);
}

TEST_F(GlDeviceTest, TextureTransformMovesTwoDimensionalCoordinatesByTheThirdRow) {
    // Left half red, right half blue; a texture matrix with 0.5 in its third row moves u by a half
    // (two-dimensional coordinates are extended with 1 as their third component).
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    D3DLOCKED_RECT r;
    t->LockRect(0, &r, nullptr, 0);
    const std::uint32_t texels[2] = {0xFFFF0000u, 0xFF0000FFu};
    std::memcpy(r.pBits, texels, 8);
    t->UnlockRect(0);
    struct TexturedVertex {
        float x, y, z, rhw;
        D3DCOLOR color;
        float u, v;
    } v[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
              {32, 0, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
              {32, 48, 0.5f, 1, 0xFFFFFFFFu, 1, 1},
              {0, 48, 0.5f, 1, 0xFFFFFFFFu, 0, 1}};
    device->SetTexture(0, t);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    D3DXMATRIX shift;
    D3DXMatrixIdentity(&shift);
    shift._31 = 0.5f;
    device->SetTransform(D3DTS_TEXTURE0, &shift);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexturedVertex)); // flags off: no effect
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    for (auto& vertex : v) {
        vertex.x += 32;
    }
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexturedVertex));
    device->SetTexture(0, nullptr);
    t->Release();
    Finish();
    EXPECT_EQ(At(4, 20), 0xFF0000u);
    EXPECT_EQ(At(28, 20), 0x0000FFu);
    EXPECT_EQ(At(36, 20), 0x0000FFu);
    EXPECT_EQ(At(60, 20), 0xFF0000u); // wrapped round
}

TEST_F(GlDeviceTest, AlphaTestAndBlending) {
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device->SetRenderState(D3DRS_ALPHAREF, 0x60);
    Quad(0, 0, 32, 48, 0x50FFFFFFu);  // below the reference: discarded
    Quad(32, 0, 64, 48, 0x70FFFFFFu); // kept, no blending: full white
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    Quad(0, 0, 16, 16, 0xFF400000u);
    Quad(0, 0, 16, 16, 0xFF400000u); // additive
    Finish();
    EXPECT_EQ(At(20, 30), 0u);
    EXPECT_EQ(At(40, 30), 0xFFFFFFu);
    EXPECT_EQ(At(8, 8), 0x800000u);
}

TEST_F(GlDeviceTest, IndexedDrawFromBuffersWithBaseVertex) {
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(8 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                         &vb, nullptr),
              D3D_OK);
    ASSERT_EQ(
        device->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr),
        D3D_OK);
    ScreenVertex* v = nullptr;
    vb->Lock(0, 0, reinterpret_cast<void**>(&v), 0);
    const ScreenVertex quads[8] = {{0, 0, 0.5f, 1, 0xFFFF0000u},   {10, 0, 0.5f, 1, 0xFFFF0000u},
                                   {10, 10, 0.5f, 1, 0xFFFF0000u}, {0, 10, 0.5f, 1, 0xFFFF0000u},
                                   {20, 20, 0.5f, 1, 0xFF00FF00u}, {40, 20, 0.5f, 1, 0xFF00FF00u},
                                   {40, 40, 0.5f, 1, 0xFF00FF00u}, {20, 40, 0.5f, 1, 0xFF00FF00u}};
    std::memcpy(v, quads, sizeof(quads));
    vb->Unlock();
    std::uint16_t* idx = nullptr;
    ib->Lock(0, 0, reinterpret_cast<void**>(&idx), 0);
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(idx, indices, sizeof(indices));
    ib->Unlock();
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
    device->SetIndices(ib);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2), D3D_OK); // the second quad
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    vb->Release();
    ib->Release();
    Finish();
    EXPECT_EQ(At(5, 5), 0u);
    EXPECT_EQ(At(30, 30), 0x00FF00u);
}

TEST_F(GlDeviceTest, BackBufferOfSizeZeroTakesTheWindowsSizeAndReportsIt) {
    Finish();
    D3DPRESENT_PARAMETERS p{};
    p.Windowed = TRUE;
    IDirect3DDevice9* sized = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &sized),
              D3D_OK);
    EXPECT_NE(p.BackBufferWidth, 0u);
    EXPECT_NE(p.BackBufferHeight, 0u);
    std::vector<std::uint32_t> frame;
    UINT w = 0, h = 0;
    ASSERT_TRUE(platform::d3d::ReadBackBuffer(sized, frame, w, h));
    EXPECT_EQ(w, p.BackBufferWidth);
    EXPECT_EQ(h, p.BackBufferHeight);
    SafeRelease(sized);
}

struct PresentCase {
    const char* name;
    bool drawQuad;   // a white quad over the left half after the clear
    bool clearAgain; // then the whole target cleared once more
    D3DCOLOR left;   // what the window shows then, left and right
    D3DCOLOR right;
    int slot; // where on the screen's bottom edge the window goes (cases run side by side)
};

class GlPresentTest : public ::testing::TestWithParam<PresentCase> {};

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// What reaches the window: a back buffer holding only a clear colour is shown by clearing the
// window, one with drawing on it by copying it; either way the window shows the back buffer.
TEST_P(GlPresentTest, WindowShowsTheBackBuffer) {
    if (!std::getenv("DISPLAY")) {
        GTEST_SKIP() << "no X display";
    }
    const PresentCase& c = GetParam();
    setenv("LP_NUM_THREADS", "0", 0);
    platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.lpszClassName = u"GlPresentTest";
    RegisterClassW(&windowClass);
    // At the screen's bottom right, away from the windows of other tests that run at the same time
    // (the X server keeps nothing of a window that another covers).
    HWND window = CreateWindowExW(
        0, u"GlPresentTest", u"present", WS_VISIBLE, GetSystemMetrics(SM_CXSCREEN) - 64 * (c.slot + 1),
        GetSystemMetrics(SM_CYSCREEN) - 48, 64, 48, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 64;
    p.BackBufferHeight = 48;
    p.Windowed = TRUE;
    p.hDeviceWindow = window;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
              D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF3060C0u, 1.0f, 0);
    device->BeginScene();
    if (c.drawQuad) {
        const ScreenVertex v[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu},
                                   {32, 0, 0.5f, 1, 0xFFFFFFFFu},
                                   {32, 48, 0.5f, 1, 0xFFFFFFFFu},
                                   {0, 48, 0.5f, 1, 0xFFFFFFFFu}};
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(ScreenVertex)), D3D_OK);
    }
    if (c.clearAgain) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF804020u, 1.0f, 0);
    }
    device->EndScene();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(platform::ReadWindowPixels(window, rgba, width, height));
    ASSERT_EQ(width, 64);
    ASSERT_EQ(height, 48);
    std::filesystem::create_directories("frames");
    platform::WritePng((std::string("frames/GlDevice_Present_") + c.name + ".png").c_str(), width, height,
                       rgba.data());
    auto at = [&](int x, int y) {
        const std::uint8_t* q = &rgba[(static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)) * 4];
        return static_cast<D3DCOLOR>(q[0]) << 16 | static_cast<D3DCOLOR>(q[1]) << 8 | q[2];
    };
    EXPECT_EQ(at(4, 24), c.left & 0xFFFFFFu);
    EXPECT_EQ(at(60, 24), c.right & 0xFFFFFFu);
    SafeRelease(device);
    SafeRelease(d3d);
    DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Frames, GlPresentTest,
                         ::testing::Values(PresentCase{"cleared", false, false, 0x3060C0u, 0x3060C0u, 0},
                                           PresentCase{"drawn_over", true, false, 0xFFFFFFu, 0x3060C0u, 1},
                                           PresentCase{"cleared_after_drawing", true, true, 0x804020u,
                                                       0x804020u, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
