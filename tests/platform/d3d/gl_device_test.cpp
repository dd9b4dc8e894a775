// The OpenGL backend against Direct3D's conventions, checked on the pixels (needs an X display).
// Frames are saved as build/<config>/tests/frames/GlDevice_<test>.png.
#include "platform/d3d/d3d9.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/d3dx9.h"
#include "platform/d3d/d3dx9_2d.h"
#include "platform/win/letterbox.h"
#include "platform/win/screenshot.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Layout of a pre-transformed vertex for D3DFVF_XYZRHW | D3DFVF_DIFFUSE: a pixel position with
// depth and reciprocal w, then the colour. The device reads the fields in FVF order at the stride
// it is given, so their order must not change.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
};

// Layout for D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1. These positions pass through the world,
// view and projection transforms; u and v fill the TEX1 slot even where no texture is read.
struct WorldVertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

// Layout for D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, used by TexturedQuad. Several tests
// declare a local struct of the same name and layout that hides this one.
struct TexturedVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};

// A texture of one level holding the bytes (rows of pixels, or rows of blocks).
IDirect3DTexture9* MakeTexture(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                               const void* bytes, UINT pitch) {
    // The caller owns the returned texture and must Release it. The result is nullptr when
    // CreateTexture fails.
    IDirect3DTexture9* t = nullptr;
    if (FAILED(device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr))) {
        return nullptr;
    }
    D3DLOCKED_RECT r;
    t->LockRect(0, &r, nullptr, 0);
    // Compressed formats are copied one row of 4 x 4 blocks at a time, so the count rounds up. A
    // 16-high DXT texture copies 4 rows, and a 6-high one copies 2. Other formats copy one row per
    // pixel row.
    const UINT rows =
        format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5 ? (height + 3) / 4 : height;
    // pitch is both the source stride and the number of bytes copied per row. The destination
    // advances by the locked Pitch, which may be wider than the data.
    for (UINT y = 0; y < rows; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(r.pBits) + y * static_cast<UINT>(r.Pitch),
                    static_cast<const std::uint8_t*>(bytes) + y * pitch, pitch);
    }
    t->UnlockRect(0);
    return t;
}

// Draws the texture over (x, y, w, h) with white vertices; u and v run 0..1.
void TexturedQuad(IDirect3DDevice9* device, float x, float y, float w, float h,
                  D3DCOLOR colour = 0xFFFFFFFFu) {
    // Corners go top-left, top-right, bottom-right, bottom-left as a fan, so v = 0 (the texture's
    // first row) lands on the top edge. z is 0.5 and rhw is 1 for every corner.
    const TexturedVertex v[4] = {{x, y, 0.5f, 1, colour, 0, 0},
                                 {x + w, y, 0.5f, 1, colour, 1, 0},
                                 {x + w, y + h, 0.5f, 1, colour, 1, 1},
                                 {x, y + h, 0.5f, 1, colour, 0, 1}};
    // Only the FVF is set here. Texture, stage and blend state stay as the caller left them, so
    // each caller must set up stage 0 first.
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexturedVertex));
}

// SetUp gives every test a 64 x 48 OpenGL-backed device with a depth buffer, cleared to opaque
// black and inside an open scene. A test draws, then calls Finish, which ends the scene, reads the
// back buffer into pixels, saves it as a PNG and presents. At reads only from pixels, so it is
// meaningful only after Finish.
class GlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) {
            // GTEST_SKIP inside SetUp skips the test body too, because no device can be made
            // without an X server.
            GTEST_SKIP() << "no X display";
        }
        // Mesa's software rasteriser draws on the calling thread: its worker threads, still running
        // at exit, upset the leak checker of the sanitizer build.
        setenv("LP_NUM_THREADS", "0", 0);
        // The backend is chosen before any Direct3D object is created for this test.
        platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        // The value-initialised struct leaves every other field zero, including the back buffer
        // format and count.
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 64;
        p.BackBufferHeight = 48;
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = TRUE;
        // The depth-and-stencil buffer is what lets the depth test in
        // TransformedTrianglesUseRowVectorsAndDepth keep the nearer square.
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        ASSERT_EQ(
            d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
            D3D_OK);
        // With lighting on, the untransformed vertices of the world-space test would take their
        // colour from lighting rather than from their diffuse value.
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        // Depth is cleared to 1.0, the far end, so the first depth-tested draw always passes. The
        // black colour reads back as 0 once At has masked the alpha.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        // Tests that open their own scene, such as the DXT one, must end this scene first.
        device->BeginScene();
    }
    void TearDown() override {
        // The device is released before the Direct3D object that created it.
        SafeRelease(device);
        SafeRelease(d3d);
    }
    // ASSERT_TRUE in a void helper returns only from Finish, not from the calling test. A failed
    // read therefore leaves pixels as it was, and the test's later At checks run on those stale
    // contents.
    void Finish() {
        device->EndScene();
        // The back buffer is read before Present, so the checks see the drawn frame and not
        // whatever Present leaves behind.
        ASSERT_TRUE(platform::d3d::ReadBackBuffer(device, pixels, width, height));
        std::filesystem::create_directories("frames");
        // Each frame is named after the running test and written under frames/ relative to the
        // working directory.
        const std::string name = std::string("frames/GlDevice_") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
        platform::d3d::SavePng(name.c_str(), pixels.data(), width, height);
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    std::uint32_t At(int x, int y) const {
        // Pixels are row-major with width per row. Only the low 24 bits are kept, so expected
        // colours are written as 0xRRGGBB. x and y are not range-checked.
        return pixels[static_cast<std::size_t>(y) * width + x] & 0x00FFFFFFu;
    }
    // Draws an axis-aligned rectangle in colour c. Stage 0 passes the diffuse value through for
    // both colour and alpha, so the alpha test and blending see the vertex alpha.
    void Quad(float x0, float y0, float x1, float y1, D3DCOLOR c, float z = 0.5f) {
        const ScreenVertex v[4] = {
            {x0, y0, z, 1, c}, {x1, y0, z, 1, c}, {x1, y1, z, 1, c}, {x0, y1, z, 1, c}};
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        // Like the one in Finish, this ASSERT returns only from Quad, and the calling test goes
        // on.
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(ScreenVertex)), D3D_OK);
    }
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    // Filled by Finish with width * height pixels, as read back from the device.
    std::vector<std::uint32_t> pixels;
    UINT width = 0, height = 0;
};

TEST_F(GlDeviceTest, ClearColourAndViewportRectangle) {
    // The first clear covers the whole target, because the viewport still spans the full 64 x 48.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
    // The fields are X, Y, Width and Height, followed by the z range. The rectangle therefore
    // covers pixels 8..23 across and 4..11 down.
    const D3DVIEWPORT9 vp{8, 4, 16, 8, 0.0f, 1.0f};
    device->SetViewport(&vp);
    // A clear with no rectangles covers only the current viewport, so only the 16 x 8 area turns
    // white.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    Finish();
    EXPECT_EQ(At(0, 0), 0x204060u);
    EXPECT_EQ(At(8, 4), 0xFFFFFFu);
    // (23, 11) is the last pixel inside the viewport. (24, 11) lies one column to its right and
    // (8, 12) one row below it, and both keep the first colour.
    EXPECT_EQ(At(23, 11), 0xFFFFFFu);
    EXPECT_EQ(At(24, 11), 0x204060u);
    EXPECT_EQ(At(8, 12), 0x204060u);
}

TEST_F(GlDeviceTest, TransformedTrianglesUseRowVectorsAndDepth) {
    // An orthographic camera of 64 x 48 units looking down +z: world x right, y up.
    D3DXMATRIX projection, identity;
    // Maps x -32..32 and y -24..24 onto the whole target, one unit per pixel, and z 0..10 onto
    // depth 0..1.
    D3DXMatrixOrthoLH(&projection, 64, 48, 0, 10);
    D3DXMatrixIdentity(&identity);
    D3DXMATRIX world;
    // Direct3D multiplies row vectors by the matrix, so the translation sits in the fourth row.
    // World x 0 becomes -16, which lands at screen x 32 - 16 = 16.
    D3DXMatrixTranslation(&world, -16, 0, 0); // moves the geometry a quarter of the screen left
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    // Colour comes from the diffuse value alone. The u and v of the vertices are never sampled,
    // and no texture is bound.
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
    // Green spans world x -12..12, which becomes screen x 4..28 after the shift, while red covers
    // only 8..24. Pixel 5 is therefore green.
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
    // D3DCULL_CCW removes triangles whose vertices run counter-clockwise on screen.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(ScreenVertex));
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(ScreenVertex));
    Finish();
    EXPECT_EQ(At(8, 8), 0xFFFFFFu); // clockwise kept
    // (40, 8) lies inside the right triangle, whose corners are (36,4), (36,40) and (60,4).
    EXPECT_EQ(At(40, 8), 0u);       // counter-clockwise culled
}

TEST_F(GlDeviceTest, VerticesWithoutColourAreWhiteAndWideStridesAreHonoured) {
    // The stride is 28 bytes against 16 bytes of position, so the device must step over the 9s.
    // Reading them as the next vertex would misplace the quad.
    struct Padded {
        float x, y, z, rhw;
        float padding[3];
    } v[4] = {{10, 10, 0.5f, 1, {9, 9, 9}},
              {30, 10, 0.5f, 1, {9, 9, 9}},
              {30, 30, 0.5f, 1, {9, 9, 9}},
              {10, 30, 0.5f, 1, {9, 9, 9}}};
    // The FVF has no diffuse component, and Direct3D then treats the vertex colour as opaque
    // white.
    device->SetFVF(D3DFVF_XYZRHW);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Padded));
    Finish();
    EXPECT_EQ(At(20, 20), 0xFFFFFFu);
    // The quad spans x 10..30, so pixel 31 lies outside it.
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
        // Each row copies 8 bytes, two texels. The destination steps by the locked Pitch, not by
        // 8.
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
    // Pixel row 5 of 48 samples near v = 0.11, which is texel row 0 under the default point
    // filter, so it shows the first row's red halved. Row 40 samples texel row 1, the blue one.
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
    // _31 is the third row's first column. With u and v extended to (u, v, 1), u' = u + 0.5 and v
    // is unchanged.
    shift._31 = 0.5f;
    device->SetTransform(D3DTS_TEXTURE0, &shift);
    // TEXTURETRANSFORMFLAGS is still at its default, disabled, so the matrix set above is ignored:
    // x 4 samples red and x 28 samples blue.
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexturedVertex)); // flags off: no effect
    // D3DTTFF_COUNT2 turns the transform on for two-dimensional coordinates.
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
    // At x 60 on the second quad, u is about 28/32 + 0.5 = 1.375. The default wrap addressing
    // turns that into 0.375, back in the red texel. At x 36, u is about 0.625, which is blue.
    EXPECT_EQ(At(60, 20), 0xFF0000u); // wrapped round
}

TEST_F(GlDeviceTest, AlphaTestAndBlending) {
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // With D3DCMP_GREATER, alpha 0x50 fails against 0x60 and alpha 0x70 passes.
    device->SetRenderState(D3DRS_ALPHAREF, 0x60);
    Quad(0, 0, 32, 48, 0x50FFFFFFu);  // below the reference: discarded
    Quad(32, 0, 64, 48, 0x70FFFFFFu); // kept, no blending: full white
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // ONE plus ONE adds the source to the target. Each 0x40 red adds to the black left behind by
    // the discarded quad, giving 0x80 after two draws.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    Quad(0, 0, 16, 16, 0xFF400000u);
    Quad(0, 0, 16, 16, 0xFF400000u); // additive
    Finish();
    // (20, 30) lies under the discarded quad and outside the 16 x 16 blended square, so it stays
    // black.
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
    // 6 * 2 bytes holds six 16-bit indices, the two triangles of one quad.
    ASSERT_EQ(
        device->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr),
        D3D_OK);
    ScreenVertex* v = nullptr;
    // Offset 0 with size 0 locks the whole buffer.
    vb->Lock(0, 0, reinterpret_cast<void**>(&v), 0);
    const ScreenVertex quads[8] = {{0, 0, 0.5f, 1, 0xFFFF0000u},   {10, 0, 0.5f, 1, 0xFFFF0000u},
                                   {10, 10, 0.5f, 1, 0xFFFF0000u}, {0, 10, 0.5f, 1, 0xFFFF0000u},
                                   {20, 20, 0.5f, 1, 0xFF00FF00u}, {40, 20, 0.5f, 1, 0xFF00FF00u},
                                   {40, 40, 0.5f, 1, 0xFF00FF00u}, {20, 40, 0.5f, 1, 0xFF00FF00u}};
    std::memcpy(v, quads, sizeof(quads));
    vb->Unlock();
    std::uint16_t* idx = nullptr;
    ib->Lock(0, 0, reinterpret_cast<void**>(&idx), 0);
    // The indices name vertices 0..3. The base vertex passed to the draw decides which quad they
    // reach.
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(idx, indices, sizeof(indices));
    ib->Unlock();
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
    device->SetIndices(ib);
    // The arguments are the base vertex 4, minimum index 0, 4 vertices used, start index 0 and 2
    // primitives. Each index has 4 added, so 0,1,2,0,2,3 reaches vertices 4..7, the green quad at
    // 20..40, and the red quad is never drawn.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2), D3D_OK); // the second quad
    // The buffers are unbound before they are released, so the device no longer refers to them.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    vb->Release();
    ib->Release();
    Finish();
    EXPECT_EQ(At(5, 5), 0u);
    EXPECT_EQ(At(30, 30), 0x00FF00u);
}

TEST_F(GlDeviceTest, BackBufferOfSizeZeroTakesTheWindowsSizeAndReportsIt) {
    // Finish ends the scene SetUp opened and presents the fixture's frame before a second device
    // is made.
    Finish();
    // Width and height stay zero. CreateDevice must pick a size itself and write it back into p,
    // which the two checks below read.
    D3DPRESENT_PARAMETERS p{};
    p.Windowed = TRUE;
    IDirect3DDevice9* sized = nullptr;
    // No focus window and no device window are given. This second device exists beside the
    // fixture's own, both made by the same Direct3D object.
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &sized),
              D3D_OK);
    EXPECT_NE(p.BackBufferWidth, 0u);
    EXPECT_NE(p.BackBufferHeight, 0u);
    std::vector<std::uint32_t> frame;
    UINT w = 0, h = 0;
    ASSERT_TRUE(platform::d3d::ReadBackBuffer(sized, frame, w, h));
    // The back buffer that is actually read back must have the same size that CreateDevice
    // reported.
    EXPECT_EQ(w, p.BackBufferWidth);
    EXPECT_EQ(h, p.BackBufferHeight);
    SafeRelease(sized);
}

// Colours as r, g, b, a in 0..1, and the texture stage operations on them.
using Rgba = std::array<float, 4>;

// Splits 0xAARRGGBB into r, g, b, a. For example, 0x9F4080C0 gives r 0x40/255 = 0.251, g 0.502, b
// 0.753 and a 159/255 = 0.624.
Rgba Of(D3DCOLOR c) {
    return {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
}

// Applies f to each channel, alpha included, and clamps the result to 0..1 as the stage unit
// saturates. For example, add on red: tex 0x80/255 = 0.502 plus diffuse 0.251 gives 0.753, while
// 0.502 + 0.9 would clamp to 1.
template <typename F> Rgba Each(const Rgba& a, const Rgba& b, F f) {
    Rgba r;
    for (int i = 0; i < 4; ++i) {
        r[i] = std::clamp(f(a[i], b[i]), 0.0f, 1.0f);
    }
    return r;
}

TEST_F(GlDeviceTest, StageOperationsCombineAsDirect3D) {
    // Both textures are fully opaque. The diffuse alpha 0x9F and the factor alpha 0x80 are the
    // ones that matter in the blended cases.
    constexpr D3DCOLOR kTexture0 = 0xFF806040u, kTexture1 = 0xFF80A0FFu, kDiffuse = 0x9F4080C0u;
    constexpr D3DCOLOR kFactor = 0x80C0E020u;
    IDirect3DTexture9* t0 = MakeTexture(device, 1, 1, D3DFMT_A8R8G8B8, &kTexture0, 4);
    IDirect3DTexture9* t1 = MakeTexture(device, 1, 1, D3DFMT_A8R8G8B8, &kTexture1, 4);
    const Rgba tex = Of(kTexture0), tex1 = Of(kTexture1), dif = Of(kDiffuse), fac = Of(kFactor);
    // mul(k) builds a * b * k for MODULATE, 2X and 4X. With 4X on blue, 0.251 * 0.753 * 4 = 0.756,
    // which stays under the clamp.
    auto mul = [](float k) { return [k](float a, float b) { return a * b * k; }; };
    struct Stage {
        DWORD op, arg1, arg2;
    };
    struct Case {
        const char* what;
        Stage color0, alpha0, color1;
        // With SRCALPHA over INVSRCALPHA on black, the screen shows colour * alpha, which is how
        // the alpha operation becomes visible in rgb.
        bool blend;       // source alpha over the black background: the alpha operation shows
        D3DCOLOR diffuse; // 0: vertices without a colour (opaque white)
        Rgba expected;    // the colour on screen (blended ones already weighed by their alpha)
    };
    // none disables stage 1's colour, which ends the cascade after stage 0. keepAlpha takes alpha
    // from texture 0, which is opaque.
    const Stage none{D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT};
    const Stage keepAlpha{D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT};
    // The cases are drawn into 8 x 8 cells, eight to a row, each read back at its centre. The
    // sixteen cases fill rows y 0..8 and 8..16.
    const Case cases[] = {
        {"texture", {D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0}, keepAlpha, none, false, kDiffuse, tex},
        {"second argument",
         {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE},
         keepAlpha,
         none,
         false,
         kDiffuse,
         dif},
        {"modulate",
         {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},
         keepAlpha,
         none,
         false,
         kDiffuse,
         Each(tex, dif, mul(1))},
        {"modulate 2x",
         {D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE},
         keepAlpha,
         none,
         false,
         kDiffuse,
         Each(tex, dif, mul(2))},
        {"modulate 4x",
         {D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_DIFFUSE},
         keepAlpha,
         none,
         false,
         kDiffuse,
         Each(tex, dif, mul(4))},
        {"add",
         {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE},
         keepAlpha,
         none,
         false,
         kDiffuse,
         Each(tex, dif, [](float a, float b) { return a + b; })},
        {"add signed",
         {D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_DIFFUSE},
         keepAlpha,
         none,
         false,
         kDiffuse,
         Each(tex, dif, [](float a, float b) { return a + b - 0.5f; })},
        {"subtract",
         {D3DTOP_SUBTRACT, D3DTA_DIFFUSE, D3DTA_TEXTURE},
         keepAlpha,
         none,
         false,
         kDiffuse,
         Each(dif, tex, [](float a, float b) { return a - b; })},
        {"texture factor", {D3DTOP_SELECTARG1, D3DTA_TFACTOR, 0}, keepAlpha, none, false, kDiffuse, fac},
        {"complement",
         {D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, 0},
         keepAlpha,
         none,
         false,
         kDiffuse,
         Each(tex, tex, [](float a, float) { return 1.0f - a; })},
        {"alpha replicate",
         {D3DTOP_SELECTARG1, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE, 0},
         keepAlpha,
         none,
         false,
         kDiffuse,
         Rgba{dif[3], dif[3], dif[3], 1}},
        {"stage 1 modulates",
         {D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0},
         keepAlpha,
         {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT},
         false,
         kDiffuse,
         Each(tex, tex1, mul(1))},
        {"stage 1 adds the diffuse",
         {D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0},
         keepAlpha,
         {D3DTOP_ADD, D3DTA_CURRENT, D3DTA_DIFFUSE},
         false,
         kDiffuse,
         Each(tex, dif, [](float a, float b) { return a + b; })},
        {"alpha from the factor",
         {D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0},
         {D3DTOP_SELECTARG1, D3DTA_TFACTOR, 0},
         none,
         true,
         kDiffuse,
         Each(tex, fac, [&](float a, float) { return a * fac[3]; })},
        {"disabled alpha keeps the diffuse",
         {D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0},
         {D3DTOP_DISABLE, 0, 0},
         none,
         true,
         kDiffuse,
         Each(tex, tex, [&](float a, float) { return a * dif[3]; })},
        {"no vertex colour is white",
         {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},
         {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},
         none,
         true,
         0,
         tex},
    };
    device->SetTexture(0, t0);
    device->SetTexture(1, t1);
    // The factor, texture bindings and blend functions are set once for all cases. Only the blend
    // switch and the stage operations change per case.
    device->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    int index = 0;
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend);
        // Entries 0 and 1 write stage 0's colour and alpha. Entry 2 writes stage 1's colour. All
        // three writes happen for every case, so no case inherits an operation from the one before
        // it.
        const Stage* stages[3] = {&c.color0, &c.alpha0, &c.color1};
        const D3DTEXTURESTAGESTATETYPE ops[3] = {D3DTSS_COLOROP, D3DTSS_ALPHAOP, D3DTSS_COLOROP};
        const D3DTEXTURESTAGESTATETYPE arg1s[3] = {D3DTSS_COLORARG1, D3DTSS_ALPHAARG1, D3DTSS_COLORARG1};
        const D3DTEXTURESTAGESTATETYPE arg2s[3] = {D3DTSS_COLORARG2, D3DTSS_ALPHAARG2, D3DTSS_COLORARG2};
        for (int k = 0; k < 3; ++k) {
            const DWORD stage = k == 2 ? 1 : 0;
            device->SetTextureStageState(stage, ops[k], stages[k]->op);
            device->SetTextureStageState(stage, arg1s[k], stages[k]->arg1);
            device->SetTextureStageState(stage, arg2s[k], stages[k]->arg2);
        }
        // Stage 1's alpha is always disabled, so the alpha leaving stage 0 is the one that reaches
        // blending.
        device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        // Case 9 lands at x 8, y 8, the second cell of the second row.
        const float x = static_cast<float>(index % 8 * 8), y = static_cast<float>(index / 8 * 8);
        if (c.diffuse != 0) {
            TexturedQuad(device, x, y, 8, 8, c.diffuse);
        } else {
            // Position and one set of coordinates, 24 bytes with no colour, matching D3DFVF_XYZRHW
            // | D3DFVF_TEX1.
            const struct {
                float x, y, z, rhw, u, v;
            } v[4] = {{x, y, 0.5f, 1, 0, 0},
                      {x + 8, y, 0.5f, 1, 1, 0},
                      {x + 8, y + 8, 0.5f, 1, 1, 1},
                      {x, y + 8, 0.5f, 1, 0, 1}};
            device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
            device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(v[0]));
        }
        ++index;
    }
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    t0->Release();
    t1->Release();
    Finish();
    index = 0;
    for (const Case& c : cases) {
        // The +4 puts the read at the cell's centre, away from its edges.
        const std::uint32_t got = At(index % 8 * 8 + 4, index / 8 * 8 + 4);
        ++index;
        for (int i = 0; i < 3; ++i) {
            // Expected values are rounded onto the 0..255 scale. A tolerance of 1 absorbs rounding
            // in the device's arithmetic. Alpha is not compared.
            const int want = static_cast<int>(std::lround(c.expected[i] * 255.0f));
            // i = 0, 1 and 2 shift by 16, 8 and 0, selecting red, green and blue.
            const int have = static_cast<int>((got >> (16 - 8 * i)) & 0xFF);
            EXPECT_NEAR(have, want, 1) << c.what << " channel " << i;
        }
    }
}

// Sprites in screen space put texel centres on pixel centres: drawn at their size they copy their
// texels exactly, although the sprite filters linearly.
TEST_F(GlDeviceTest, ScreenSpaceSpritesCopyTheirTexels) {
    std::uint32_t texels[8 * 8];
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Odd x + y texels are white. The even ones carry x * 32 in red, y * 32 in green and
            // 0x40 in blue, so every texel differs from its neighbours and a sample that mixes two
            // texels would not match. Since | binds tighter than ?:, the whole OR expression is
            // the else branch.
            texels[y * 8 + x] =
                ((x + y) & 1) ? 0xFFFFFFFFu : 0xFF000000u | (x * 32u) << 16 | (y * 32u) << 8 | 0x40;
        }
    }
    // The pitch is 8 texels * 4 bytes.
    IDirect3DTexture9* t = MakeTexture(device, 8, 8, D3DFMT_A8R8G8B8, texels, 32);
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
    struct Placed {
        float x, y;
        RECT source;
    };
    // All positions are whole pixels. The third sprite copies the 5 x 5 source rectangle that
    // starts at texel (2, 1).
    const Placed placed[] = {{3, 5, {0, 0, 8, 8}}, {20, 13, {0, 0, 8, 8}}, {41, 30, {2, 1, 7, 6}}};
    // Every texel has alpha 0xFF, so alpha blending over black leaves the texel colours exact.
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    for (const Placed& p : placed) {
        const D3DXVECTOR3 position(p.x, p.y, 0.0f);
        sprite->Draw(t, &p.source, nullptr, &position, 0xFFFFFFFFu);
    }
    sprite->End();
    sprite->Release();
    t->Release();
    Finish();
    for (const Placed& p : placed) {
        const int x0 = static_cast<int>(p.x), y0 = static_cast<int>(p.y);
        const int w = p.source.right - p.source.left, h = p.source.bottom - p.source.top;
        // Each sprite is checked along with a one-pixel ring around it. The ring must stay black,
        // so a sprite shifted by a pixel fails as well.
        for (int y = -1; y <= h; ++y) {
            for (int x = -1; x <= w; ++x) {
                const bool inside = x >= 0 && y >= 0 && x < w && y < h;
                const std::uint32_t want =
                    inside ? texels[(p.source.top + y) * 8 + p.source.left + x] & 0x00FFFFFFu : 0u;
                // ASSERT_EQ ends the test at the first wrong pixel instead of reporting every
                // pixel of a shifted sprite.
                ASSERT_EQ(At(x0 + x, y0 + y), want)
                    << "sprite at " << x0 << "," << y0 << " texel " << x << "," << y;
            }
        }
    }
}

// Deterministic blocks of every kind: random bytes give both DXT1 modes and every alpha form.
std::vector<std::uint8_t> Blocks(std::size_t bytes, std::uint32_t seed) {
    std::vector<std::uint8_t> out(bytes);
    for (std::uint8_t& b : out) {
        // A linear congruential step. The top byte is used because the low bits of such a
        // generator repeat quickly. The same seed always gives the same bytes, so both devices in
        // the DXT test get identical blocks.
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    return out;
}

// Draws three 16 x 16 DXT textures (1, 3 and 5) at their size and magnified with linear
// filtering, blended over grey; returns the frame, and checks that each texture still locks as the
// blocks it was given.
std::vector<std::uint32_t> DrawDxt(IDirect3DDevice9* device, platform::d3d::GlDeviceStats& stats) {
    // Each call draws on the device it is given and opens its own scene and states, so it serves
    // the default device and the decoding one alike.
    const D3DFORMAT formats[3] = {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5};
    // A grey background makes blending show the decoded alpha: a texel of alpha 0 shows grey, and
    // an opaque one shows its own colour.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    std::vector<IDirect3DTexture9*> textures;
    std::vector<std::vector<std::uint8_t>> blocks;
    for (int i = 0; i < 3; ++i) {
        // A 16-wide texture is 4 blocks across. DXT1 blocks are 8 bytes and DXT3 and DXT5 blocks
        // are 16, giving 32 or 64 bytes per block row and 4 rows in all.
        const UINT pitch = formats[i] == D3DFMT_DXT1 ? 32 : 64;
        blocks.push_back(Blocks(pitch * 4, 77 + i));
        textures.push_back(MakeTexture(device, 16, 16, formats[i], blocks.back().data(), pitch));
        device->SetTexture(0, textures.back());
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        // Point filtering at 16 x 16 shows each texel as a pixel. The 20 x 30 quad below it
        // magnifies the texture with linear filtering. With x at i * 21 the three columns do not
        // overlap; the last ends at 62.
        TexturedQuad(device, static_cast<float>(i * 21), 0, 16, 16);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        TexturedQuad(device, static_cast<float>(i * 21), 18, 20, 30);
    }
    device->SetTexture(0, nullptr);
    device->EndScene();
    std::vector<std::uint32_t> frame;
    UINT w = 0, h = 0;
    // The frame is read without Present, so the caller compares back buffers directly.
    EXPECT_TRUE(platform::d3d::ReadBackBuffer(device, frame, w, h));
    for (int i = 0; i < 3; ++i) {
        D3DLOCKED_RECT r;
        // A read-only lock must return exactly the bytes given, whether the texture went to GL
        // compressed or decoded.
        EXPECT_EQ(textures[static_cast<std::size_t>(i)]->LockRect(0, &r, nullptr, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(std::memcmp(r.pBits, blocks[static_cast<std::size_t>(i)].data(),
                              blocks[static_cast<std::size_t>(i)].size()),
                  0)
            << "format " << formats[i];
        textures[static_cast<std::size_t>(i)]->UnlockRect(0);
        // The textures are released here. Only the device outlives the call.
        textures[static_cast<std::size_t>(i)]->Release();
    }
    // Stats are read after the draws, so they include the three uploads.
    EXPECT_TRUE(platform::d3d::GetGlDeviceStats(device, stats));
    return frame;
}

TEST_F(GlDeviceTest, DxtTexturesDrawTheSameCompressedAsDecoded) {
    // DrawDxt calls BeginScene itself, so the scene SetUp opened is closed first.
    device->EndScene();
    platform::d3d::GlDeviceStats compressedStats, decodedStats;
    const std::vector<std::uint32_t> compressed = DrawDxt(device, compressedStats);
    // The test expects this choice to be fixed when a device is made. It is switched back on right
    // after CreateDevice, before the ASSERT, so a failed creation cannot leave it off for later
    // tests. The decoding device must still report no compressed textures afterwards.
    platform::d3d::AllowCompressedTextures(false);
    // This device has no depth buffer, because DrawDxt draws without depth testing.
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 64;
    p.BackBufferHeight = 48;
    p.Windowed = TRUE;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    IDirect3DDevice9* decoding = nullptr;
    const HRESULT made =
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &decoding);
    platform::d3d::AllowCompressedTextures(true);
    ASSERT_EQ(made, D3D_OK);
    const std::vector<std::uint32_t> decoded = DrawDxt(decoding, decodedStats);
    SafeRelease(decoding);
    EXPECT_TRUE(compressedStats.compressedTextures) << "the driver offers no S3TC";
    // All three textures must go up compressed on the first device, and none on the decoding one.
    EXPECT_EQ(compressedStats.compressedUploads, 3u);
    EXPECT_FALSE(decodedStats.compressedTextures);
    EXPECT_EQ(decodedStats.compressedUploads, 0u);
    ASSERT_EQ(compressed.size(), decoded.size());
    // Both frames are 64 pixels wide, so i % 64 and i / 64 give the pixel's column and row. Only
    // rgb is compared.
    for (std::size_t i = 0; i < compressed.size(); ++i) {
        EXPECT_EQ(compressed[i] & 0x00FFFFFFu, decoded[i] & 0x00FFFFFFu)
            << "pixel " << i % 64 << "," << i / 64;
    }
    // The compressed frame is stored in the fixture's fields and saved directly, without going
    // through Finish.
    pixels = compressed;
    width = 64;
    height = 48;
    std::filesystem::create_directories("frames");
    platform::d3d::SavePng("frames/GlDevice_DxtTexturesDrawTheSameCompressedAsDecoded.png", pixels.data(), 64,
                           48);
    // Reopens a scene, leaving the device as SetUp left it.
    device->BeginScene();
}

// What GL is told: states it already has are not sent again, a program per fixed-function state is
// made once, and buffers go to GL when they are unlocked, not at every draw.
TEST_F(GlDeviceTest, UnchangedStatesProgramsAndBuffersAreNotSentAgain) {
    using platform::d3d::GlDeviceStats;
    // Each call takes a fresh snapshot of the counters. Differences between snapshots are what the
    // checks compare.
    auto stats = [&] {
        GlDeviceStats s;
        EXPECT_TRUE(platform::d3d::GetGlDeviceStats(device, s));
        return s;
    };
    const std::uint32_t red = 0xFFFF0000u;
    IDirect3DTexture9* t = MakeTexture(device, 1, 1, D3DFMT_A8R8G8B8, &red, 4);
    device->SetTexture(0, t);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    TexturedQuad(device, 0, 0, 8, 8);
    // The baseline is taken after the first draw, so the state and program that draw needed are
    // already counted.
    const GlDeviceStats first = stats();
    // The same state again, set again, and brought back by a state block after changes.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    TexturedQuad(device, 8, 0, 8, 8);
    IDirect3DStateBlock9* block = nullptr;
    // D3DSBT_ALL records the whole current state. Apply later sets all of it back, including the
    // three changes made just after.
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    block->Apply();
    TexturedQuad(device, 16, 0, 8, 8);
    const GlDeviceStats same = stats();
    EXPECT_EQ(same.draws, first.draws + 2);
    // Setting a state to the value it already has, or restoring it with a block, must not add to
    // stateCalls as long as the draw state matches.
    EXPECT_EQ(same.stateCalls, first.stateCalls);
    EXPECT_EQ(same.programs, first.programs);
    // A second fixed-function state makes one program more, once.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    TexturedQuad(device, 24, 0, 8, 8);
    block->Apply();
    TexturedQuad(device, 32, 0, 8, 8);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    TexturedQuad(device, 40, 0, 8, 8);
    EXPECT_EQ(stats().programs, first.programs + 1);
    block->Release();
    device->SetTexture(0, nullptr);
    t->Release();
    // With the texture unbound, stage 0 selects the diffuse value for the untextured quads that
    // follow. Blending is still on, but their alpha is 0xFF.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);

    // A managed buffer written once and drawn three times goes to GL once.
    IDirect3DVertexBuffer9* still = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                         &still, nullptr),
              D3D_OK);
    ScreenVertex* v = nullptr;
    still->Lock(0, 0, reinterpret_cast<void**>(&v), 0);
    const ScreenVertex quad[4] = {{0, 10, 0.5f, 1, 0xFF00FF00u},
                                  {8, 10, 0.5f, 1, 0xFF00FF00u},
                                  {8, 18, 0.5f, 1, 0xFF00FF00u},
                                  {0, 18, 0.5f, 1, 0xFF00FF00u}};
    std::memcpy(v, quad, sizeof(quad));
    // The count is taken between Lock and Unlock, so the check below shows the upload happens at
    // Unlock.
    const std::uint64_t beforeUnlock = stats().bufferUploads;
    still->Unlock();
    EXPECT_EQ(stats().bufferUploads, beforeUnlock + 1);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->SetStreamSource(0, still, 0, sizeof(ScreenVertex));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
    }
    // Three draws from the unchanged buffer add no upload.
    EXPECT_EQ(stats().bufferUploads, beforeUnlock + 1);

    // A dynamic buffer appended to without overwriting: every quad drawn keeps its own vertices.
    IDirect3DVertexBuffer9* dynamic = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(12 * sizeof(ScreenVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                         D3DPOOL_DEFAULT, &dynamic, nullptr),
              D3D_OK);
    device->SetStreamSource(0, dynamic, 0, sizeof(ScreenVertex));
    const D3DCOLOR colours[4] = {0xFFFF0000u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu};
    // Twelve vertices make three slots of four. Slots go 0, 1, 2, 0. DISCARD comes on the first
    // lock and when slot 0 comes round again, and NOOVERWRITE is used in between.
    for (UINT i = 0; i < 4; ++i) {
        // The fourth wraps to the start, discarding.
        const UINT slot = i % 3;
        const DWORD flags = i == 0 || slot == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
        // The offset and the draw's start vertex both come from slot. Quad 3 reuses slot 0's
        // bytes, yet quad 0, drawn before the discard, must still show red.
        dynamic->Lock(slot * 4 * sizeof(ScreenVertex), 4 * sizeof(ScreenVertex), reinterpret_cast<void**>(&v),
                      flags);
        const float x = static_cast<float>(i * 10), y = 30;
        const ScreenVertex q[4] = {{x, y, 0.5f, 1, colours[i]},
                                   {x + 8, y, 0.5f, 1, colours[i]},
                                   {x + 8, y + 8, 0.5f, 1, colours[i]},
                                   {x, y + 8, 0.5f, 1, colours[i]}};
        std::memcpy(v, q, sizeof(q));
        dynamic->Unlock();
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, slot * 4, 2), D3D_OK);
    }
    device->SetStreamSource(0, nullptr, 0, 0);
    still->Release();
    dynamic->Release();
    Finish();
    for (int x : {4, 12, 20, 36}) {
        // Quads at x 0, 8 and 16 use the first program, and so does the one at 32 after Apply.
        // TexturedQuad's white vertices times the red texture leave red.
        EXPECT_EQ(At(x, 4), 0xFF0000u) << x; // the red texture
    }
    for (int x : {28, 44}) {
        // The quads at x 24 and 40 use ADD: the red texture plus the white diffuse clamps to
        // white.
        EXPECT_EQ(At(x, 4), 0xFFFFFFu) << x; // red added to white
    }
    EXPECT_EQ(At(4, 14), 0x00FF00u);
    for (UINT i = 0; i < 4; ++i) {
        // Each of the four dynamic quads shows its own colour at its centre, x = i * 10 + 4, row
        // 34.
        EXPECT_EQ(At(static_cast<int>(i * 10 + 4), 34), colours[i] & 0x00FFFFFFu) << i;
    }
}

// A texture that GL holds an exact copy of drops its own bytes; locking brings them back, and a
// write goes up again, whichever texture unit GL last worked on. A texture that outlives its device
// keeps its contents.
TEST_F(GlDeviceTest, TexturesLockedAfterDrawingKeepTheirContents) {
    struct Case {
        D3DFORMAT format;
        // For R5G6B5, first holds four 16-bit texels in two 32-bit words. 0xF800 is full red
        // there.
        std::uint32_t first[4], second; // texels as stored (2 x 2), then texel 0 rewritten
        std::uint32_t shownFirst, shownSecond;
    };
    const Case cases[] = {
        {D3DFMT_A8R8G8B8,
         {0xFF102030u, 0x80405060u, 0xFF708090u, 0x00A0B0C0u},
         0xFF00FF00u,
         0x102030u,
         0x00FF00u},
        {D3DFMT_R5G6B5, {0xF800F800u, 0xF800F800u}, 0x001F001Fu, 0xFF0000u, 0x0000FFu},
    };
    const std::uint32_t grey = 0xFF808080u;
    // A second texture, never checked, whose only purpose is to be bound on unit 1.
    IDirect3DTexture9* other = MakeTexture(device, 1, 1, D3DFMT_A8R8G8B8, &grey, 4);
    // COLORARG1 keeps its default, the texture, so each quad shows texel colours unmodulated.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    int row = 0;
    IDirect3DTexture9* kept = nullptr;
    for (const Case& c : cases) {
        // Each row of 2 texels takes 8 bytes at 4 bytes per texel, or 4 bytes at 2 bytes per
        // texel.
        const UINT pitch = c.format == D3DFMT_R5G6B5 ? 4 : 8;
        IDirect3DTexture9* t = MakeTexture(device, 2, 2, c.format, c.first, pitch);
        device->SetTexture(0, t);
        device->SetTexture(1, other); // bound last: its unit is the one GL last worked on
        const float y = static_cast<float>(row * 20);
        // The first quad draws the texture, so GL holds it before the lock below.
        TexturedQuad(device, 0, y, 16, 16);
        D3DLOCKED_RECT r;
        ASSERT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
        EXPECT_EQ(std::memcmp(r.pBits, c.first, pitch), 0) << c.format;
        // The second row is found at the locked Pitch in the texture and pitch / 4 words on in
        // first: first + 2 for the 32-bit format, first + 1 for R5G6B5.
        EXPECT_EQ(std::memcmp(static_cast<std::uint8_t*>(r.pBits) + r.Pitch, c.first + pitch / 4, pitch), 0)
            << c.format;
        std::memcpy(r.pBits, &c.second, c.format == D3DFMT_R5G6B5 ? 2 : 4);
        t->UnlockRect(0);
        // The second quad must show the rewritten texel 0. The write has to reach GL even though
        // unit 1 was bound last.
        TexturedQuad(device, 16, y, 16, 16);
        if (c.format == D3DFMT_A8R8G8B8) {
            // The 32-bit texture is kept past the device's release. The other is released now.
            kept = t;
        } else {
            t->Release();
        }
        ++row;
    }
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    other->Release();
    Finish();
    row = 0;
    for (const Case& c : cases) {
        // Pixel (4, 4) of a 16 x 16 quad over 2 x 2 texels samples texel 0. Its alpha is dropped
        // by At, leaving 0x102030 for the first case.
        EXPECT_EQ(At(4, row * 20 + 4), c.shownFirst) << c.format;
        EXPECT_EQ(At(20, row * 20 + 4), c.shownSecond) << c.format;
        ++row;
    }
    // The device goes away while kept still holds a reference. The lock below must still see the
    // green texel 0 written after drawing and the untouched texel 1.
    SafeRelease(device);
    D3DLOCKED_RECT r;
    ASSERT_EQ(kept->LockRect(0, &r, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<std::uint32_t*>(r.pBits)[0], 0xFF00FF00u);
    EXPECT_EQ(static_cast<std::uint32_t*>(r.pBits)[1], cases[0].first[1]);
    kept->UnlockRect(0);
    kept->Release();
}

struct PresentCase {
    const char* name;
    bool drawQuad;   // a white quad over the left half after the clear
    bool clearAgain; // then the whole target cleared once more
    D3DCOLOR left;   // what the window shows then, left and right
    D3DCOLOR right;
    // The window's left edge is the screen width minus 64 * (slot + 1), so slots 0, 1 and 2 sit
    // side by side.
    int slot; // where on the screen's bottom edge the window goes (cases run side by side)
};

// Makes its own window and device instead of using GlDeviceTest, because it reads what the display
// shows rather than the back buffer.
class GlPresentTest : public ::testing::TestWithParam<PresentCase> {};

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Default handling for every message, enough for a window that is only drawn into and read.
    return DefWindowProcW(window, message, wParam, lParam);
}

// What reaches the window: a back buffer holding only a clear colour is shown by clearing the
// window, one with drawing on it by copying it; either way the window shows the back buffer.
TEST_P(GlPresentTest, WindowShowsTheBackBuffer) {
    if (!std::getenv("DISPLAY")) {
        GTEST_SKIP() << "no X display";
    }
    const PresentCase& c = GetParam();
    // Same environment and backend choices as GlDeviceTest::SetUp, needed here because this test
    // does not use that fixture.
    setenv("LP_NUM_THREADS", "0", 0);
    platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.lpszClassName = u"GlPresentTest";
    // Both the window class name and the window title are UTF-16 literals, as the W functions take
    // them.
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
    // Cleared before BeginScene. With neither option set, the back buffer holds only this colour,
    // which exercises the clear-only way of presenting.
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
        // A full clear after the quad makes the back buffer a single colour again, even though it
        // was drawn on.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF804020u, 1.0f, 0);
    }
    device->EndScene();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
    // Reads what the display shows in the window, not the back buffer, as 4 bytes per pixel.
    ASSERT_TRUE(platform::ReadWindowPixels(window, rgba, width, height));
    ASSERT_EQ(width, 64);
    ASSERT_EQ(height, 48);
    std::filesystem::create_directories("frames");
    platform::WritePng((std::string("frames/GlDevice_Present_") + c.name + ".png").c_str(), width, height,
                       rgba.data());
    // Builds 0xRRGGBB from bytes 0, 1 and 2, skipping the fourth byte. The row length is fixed at
    // 64, matching the width asserted above.
    auto at = [&](int x, int y) {
        const std::uint8_t* q = &rgba[(static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)) * 4];
        return static_cast<D3DCOLOR>(q[0]) << 16 | static_cast<D3DCOLOR>(q[1]) << 8 | q[2];
    };
    EXPECT_EQ(at(4, 24), c.left & 0xFFFFFFu);
    // x 4 and x 60 fall on either side of the quad's edge at x 32.
    EXPECT_EQ(at(60, 24), c.right & 0xFFFFFFu);
    SafeRelease(device);
    SafeRelease(d3d);
    DestroyWindow(window);
}

// The name generator uses each case's name, so frames and failures are told apart by case rather
// than by index.
INSTANTIATE_TEST_SUITE_P(Frames, GlPresentTest,
                         ::testing::Values(PresentCase{"cleared", false, false, 0x3060C0u, 0x3060C0u, 0},
                                           PresentCase{"drawn_over", true, false, 0xFFFFFFu, 0x3060C0u, 1},
                                           PresentCase{"cleared_after_drawing", true, true, 0x804020u,
                                                       0x804020u, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window's pixels as read from the display, saved as frames/GlDevice_FullScreen_<name>.png.
struct WindowFrame {
    // Bytes as read from the display, 4 per pixel, row by row.
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;

    // Fills rgba, width and height, then saves them. It returns false without writing a file if
    // the read fails.
    bool Read(HWND window, const char* name) {
        if (!platform::ReadWindowPixels(window, rgba, width, height)) {
            return false;
        }
        std::filesystem::create_directories("frames");
        platform::WritePng((std::string("frames/GlDevice_FullScreen_") + name + ".png").c_str(), width,
                           height, rgba.data());
        return true;
    }
    // Row-major with width pixels per row, returning 0xRRGGBB. p must lie inside the frame,
    // because nothing is range-checked.
    D3DCOLOR At(POINT p) const {
        const std::uint8_t* q = &rgba[(static_cast<std::size_t>(p.y) * static_cast<std::size_t>(width) +
                                       static_cast<std::size_t>(p.x)) *
                                      4];
        return static_cast<D3DCOLOR>(q[0]) << 16 | static_cast<D3DCOLOR>(q[1]) << 8 | q[2];
    }
};

// Presents a frame of a white top-left quarter and a red bottom-right one over a blue clear colour.
void DrawQuarters(IDirect3DDevice9* device, int width, int height) {
    // For 1024 x 768, white covers x 0..511 and y 0..383, and red covers x 512..1023 and y
    // 384..767. The other two quarters keep the clear colour.
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const ScreenVertex white[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu},
                                   {w / 2, 0, 0.5f, 1, 0xFFFFFFFFu},
                                   {w / 2, h / 2, 0.5f, 1, 0xFFFFFFFFu},
                                   {0, h / 2, 0.5f, 1, 0xFFFFFFFFu}};
    const ScreenVertex red[4] = {{w / 2, h / 2, 0.5f, 1, 0xFFFF0000u},
                                 {w, h / 2, 0.5f, 1, 0xFFFF0000u},
                                 {w, h, 0.5f, 1, 0xFFFF0000u},
                                 {w / 2, h, 0.5f, 1, 0xFFFF0000u}};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF3060C0u, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, white, sizeof(ScreenVertex));
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, red, sizeof(ScreenVertex));
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

// Full screen on a display larger than the back buffer: the whole back buffer scaled to fit,
// centred, black bars around; windowed again, the window shows it 1:1. Both ways of presenting
// are seen: a back buffer holding only a clear colour, and one with drawing on it.
TEST(GlFullScreen, BackBufferIsScaledToFitTheDisplayBetweenBlackBars) {
    if (!std::getenv("DISPLAY")) {
        GTEST_SKIP() << "no X display";
    }
    setenv("LP_NUM_THREADS", "0", 0);
    platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.lpszClassName = u"GlFullScreen";
    RegisterClassW(&windowClass);
    const int displayWidth = GetSystemMetrics(SM_CXSCREEN);
    const int displayHeight = GetSystemMetrics(SM_CYSCREEN);
    constexpr int kWidth = 1024;
    constexpr int kHeight = 768;
    // The display must be strictly larger than the back buffer in both directions, so the picture
    // is scaled up.
    if (displayWidth <= kWidth || displayHeight <= kHeight) {
        GTEST_SKIP() << "the display is not larger than the back buffer";
    }
    // The window starts at the back buffer's size at the origin. In full screen the readback below
    // must still cover the whole display.
    HWND window = CreateWindowExW(0, u"GlFullScreen", u"full screen", WS_VISIBLE, 0, 0, kWidth, kHeight,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    p.Windowed = FALSE;
    p.hDeviceWindow = window;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
              D3D_OK);
    // The test takes Shown() as the picture's rectangle on the display and ToArea() as the display
    // point where a back-buffer pixel appears.
    const platform::Letterbox box(displayWidth, displayHeight, kWidth, kHeight);
    const RECT shown = box.Shown();
    // Points of the back buffer, and of the bars (or the display's edge where there is no bar).
    const POINT topLeft = box.ToArea(POINT{0, 0});
    const POINT bottomRight = box.ToArea(POINT{kWidth - 1, kHeight - 1});
    const POINT topRight = box.ToArea(POINT{kWidth - 1, 0});
    // One row above the picture, at the middle column. With no bars above, the clamp to 0 puts the
    // point on the picture's top row.
    const POINT barAbove{displayWidth / 2, std::max<LONG>(shown.top - 1, 0)};
    // shown.bottom is taken as the first row below the picture. The clamp keeps the point on the
    // display when there is no bar there.
    const POINT barBelow{displayWidth / 2, std::min<LONG>(shown.bottom, displayHeight - 1)};
    // One column left of the picture, three quarters down, beside the bottom-left quarter that
    // keeps the clear colour.
    const POINT barLeft{std::max<LONG>(shown.left - 1, 0), displayHeight * 3 / 4};
    const bool barsAboveAndBelow = shown.top > 0;
    const bool barsAtTheSides = shown.left > 0;
    // For example, as the test expects, a 1920 x 1080 display fits the 1024 x 768 picture as 1440
    // x 1080, with bars 240 wide at the sides: only barsAtTheSides holds. At least one pair of
    // bars is needed, or the bar checks show nothing.
    ASSERT_TRUE(barsAboveAndBelow || barsAtTheSides);

    // Only a clear colour: the picture's area is cleared to it, the bars to black.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF3060C0u, 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    WindowFrame cleared;
    ASSERT_TRUE(cleared.Read(window, "cleared"));
    // In full screen the window covers the whole display.
    ASSERT_EQ(cleared.width, displayWidth);
    ASSERT_EQ(cleared.height, displayHeight);
    EXPECT_EQ(cleared.At(topLeft), 0x3060C0u);
    EXPECT_EQ(cleared.At(bottomRight), 0x3060C0u);
    // Where there is no bar, the point falls inside the picture and shows the clear colour like
    // everything else.
    EXPECT_EQ(cleared.At(barAbove), barsAboveAndBelow ? 0u : 0x3060C0u);
    EXPECT_EQ(cleared.At(barBelow), barsAboveAndBelow ? 0u : 0x3060C0u);
    EXPECT_EQ(cleared.At(barLeft), barsAtTheSides ? 0u : 0x3060C0u);

    // Drawn: a white top-left quarter and a red bottom-right one over the clear colour.
    DrawQuarters(device, kWidth, kHeight);
    WindowFrame drawn;
    ASSERT_TRUE(drawn.Read(window, "drawn"));
    ASSERT_EQ(drawn.width, displayWidth);
    EXPECT_EQ(drawn.At(topLeft), 0xFFFFFFu);
    // The points sit 4 pixels either side of the centre so that they stay clear of the seam
    // between quarters once the picture is scaled.
    EXPECT_EQ(drawn.At(box.ToArea(POINT{kWidth / 2 - 4, kHeight / 2 - 4})), 0xFFFFFFu);
    EXPECT_EQ(drawn.At(box.ToArea(POINT{kWidth / 2 + 4, kHeight / 2 + 4})), 0xFF0000u);
    EXPECT_EQ(drawn.At(bottomRight), 0xFF0000u);
    // The top-right quarter is never drawn, so it keeps the clear colour.
    EXPECT_EQ(drawn.At(topRight), 0x3060C0u);
    // Without bars, the clamped points sit inside the picture at its top, bottom and left edges,
    // showing the quarter there: white, red, and the undrawn bottom-left.
    EXPECT_EQ(drawn.At(barAbove), barsAboveAndBelow ? 0u : 0xFFFFFFu);
    EXPECT_EQ(drawn.At(barBelow), barsAboveAndBelow ? 0u : 0xFF0000u);
    EXPECT_EQ(drawn.At(barLeft), barsAtTheSides ? 0u : 0x3060C0u);

    // Windowed again: the window of the back buffer's size shows it pixel for pixel.
    p.Windowed = TRUE;
    // The same parameters with Windowed set, so the back buffer stays 1024 x 768 and the window
    // returns to that size.
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    DrawQuarters(device, kWidth, kHeight);
    WindowFrame windowed;
    ASSERT_TRUE(windowed.Read(window, "windowed_again"));
    ASSERT_EQ(windowed.width, kWidth);
    ASSERT_EQ(windowed.height, kHeight);
    EXPECT_EQ(windowed.At(POINT{0, 0}), 0xFFFFFFu);
    EXPECT_EQ(windowed.At(POINT{kWidth / 2 - 1, kHeight / 2 - 1}), 0xFFFFFFu);
    // (512, 383) is the first column of the top-right quarter, which is undrawn. (512, 384) below
    // it starts the red quarter, so the boundaries must fall exactly there at 1:1.
    EXPECT_EQ(windowed.At(POINT{kWidth / 2, kHeight / 2 - 1}), 0x3060C0u);
    EXPECT_EQ(windowed.At(POINT{kWidth / 2, kHeight / 2}), 0xFF0000u);
    EXPECT_EQ(windowed.At(POINT{kWidth - 1, kHeight - 1}), 0xFF0000u);

    SafeRelease(device);
    SafeRelease(d3d);
    DestroyWindow(window);
}

} // namespace
