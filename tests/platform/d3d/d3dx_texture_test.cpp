// D3DX texture calls on the recording backend: loading with conversion and scaling, filling,
// filtering, image files.
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/d3dx9.h"
#include "platform/d3d/pixel_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Fixture with a 64x64 device on the recording backend. The backend is chosen before
// Direct3DCreate9 and set back to OpenGL after both objects are released.
class D3DXTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::d3d::SetBackend(platform::d3d::Backend::Recording);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 64;
        p.BackBufferHeight = 64;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &device), D3D_OK);
    }
    void TearDown() override {
        SafeRelease(device);
        SafeRelease(d3d);
        platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
    }
    // Reads one 32-bit texel by locking the level read-only, stepping y rows by the returned Pitch
    // and x texels of 4 bytes each. It fits only 4-byte formats and ignores the lock result.
    static std::uint32_t Texel(IDirect3DTexture9* t, UINT level, int x, int y) {
        D3DLOCKED_RECT r;
        t->LockRect(level, &r, nullptr, D3DLOCK_READONLY);
        std::uint32_t v;
        std::memcpy(&v, static_cast<std::uint8_t*>(r.pBits) + y * r.Pitch + x * 4, 4);
        t->UnlockRect(level);
        return v;
    }
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

TEST_F(D3DXTextureTest, LoadConvertsAndScalesWithPointFilter) {
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    // 2 x 2 R5G6B5 source: red, green / blue, white, with a padded pitch of 6 bytes.
    const std::uint16_t src[6] = {0xF800, 0x07E0, 0xBEEF, 0x001F, 0xFFFF, 0xBEEF};
    IDirect3DSurface9* s = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(0, &s), D3D_OK);
    const RECT rect{0, 0, 2, 2};
    // A pitch of 6 bytes makes each source row three 16-bit values, so the third value in each row
    // is padding that must be skipped. Stretching 2x2 onto 4x4 with point filtering gives each
    // source pixel a 2x2 block: (0,0) and (1,1) are red, (3,0) is green, (0,3) is blue and (3,3)
    // is white. The 565 source has no alpha, so every texel gets 0xFF.
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, nullptr, src, D3DFMT_R5G6B5, 6, nullptr, &rect,
                                        D3DX_FILTER_POINT, 0),
              D3D_OK);
    s->Release();
    EXPECT_EQ(Texel(t, 0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Texel(t, 0, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(Texel(t, 0, 3, 0), 0xFF00FF00u);
    EXPECT_EQ(Texel(t, 0, 0, 3), 0xFF0000FFu);
    EXPECT_EQ(Texel(t, 0, 3, 3), 0xFFFFFFFFu);
    t->Release();
}

TEST_F(D3DXTextureTest, DxtTexturesKeepTheirBlocksUntilGivenPixels) {
    // Two DXT1 blocks side by side: red, and green with its last row transparent (c0 < c1, index 3).
    const std::uint8_t blocks[16] = {0x00, 0xF8, 0x00, 0xF8, 0,    0,    0,    0,
                                     0xE0, 0x07, 0xE1, 0x07, 0x00, 0x00, 0x00, 0xFF};
    const RECT whole{0, 0, 8, 4};
    // Each case loads the same image either as DXT1 blocks, as blocks with a colour key, or as
    // decoded pixels. It also names the format the level should report after the load.
    struct Case {
        const char* what;
        D3DFORMAT source;
        D3DCOLOR colorKey;
        D3DFORMAT stored; // what the texture reports afterwards
    };
    for (const Case& c : {Case{"blocks of its own format", D3DFMT_DXT1, 0, D3DFMT_DXT1},
                          Case{"blocks with a colour key", D3DFMT_DXT1, 0xFFFF0000u, D3DFMT_A8R8G8B8},
                          Case{"pixels", D3DFMT_A8R8G8B8, 0, D3DFMT_A8R8G8B8}}) {
        IDirect3DTexture9* t = nullptr;
        // Before any load the level reports DXT1 in every case; the load then decides whether it
        // stays that way.
        ASSERT_EQ(D3DXCreateTexture(device, 8, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t), D3D_OK);
        D3DSURFACE_DESC desc{};
        t->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, D3DFMT_DXT1) << c.what;
        // The pixels case loads what the blocks decode to.
        std::vector<std::uint32_t> pixels;
        // The blocks are decoded in every case, so the pixels case and the colour-key checks
        // compare against the same texels.
        ASSERT_TRUE(platform::d3d::DecodePixels(D3DFMT_DXT1, blocks, 16, 0, 0, 8, 4, nullptr, pixels));
        const void* source = c.source == D3DFMT_DXT1 ? static_cast<const void*>(blocks) : pixels.data();
        IDirect3DSurface9* s = nullptr;
        t->GetSurfaceLevel(0, &s);
        // The source pitch is one row of blocks for DXT1, 2 blocks of 8 bytes = 16. For A8R8G8B8
        // it is one row of 8 pixels of 4 bytes = 32.
        ASSERT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, nullptr, source, c.source,
                                            c.source == D3DFMT_DXT1 ? 16 : 32, nullptr, &whole,
                                            D3DX_FILTER_NONE, c.colorKey),
                  D3D_OK)
            << c.what;
        s->Release();
        t->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, c.stored) << c.what;
        D3DLOCKED_RECT r;
        ASSERT_EQ(t->LockRect(0, &r, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Blocks loaded unchanged keep the level in DXT1, with 16 bytes per block row and the
        // exact source bytes. A colour key or a pixel source turns the level into A8R8G8B8.
        if (c.stored == D3DFMT_DXT1) {
            EXPECT_EQ(r.Pitch, 16);
            EXPECT_EQ(std::memcmp(r.pBits, blocks, 16), 0) << c.what;
        } else {
            // (1,1) lies in the red block, which the red colour key makes fully transparent. (5,0)
            // lies in the second block and must match the decoded pixel.
            EXPECT_EQ(Texel(t, 0, 1, 1), c.colorKey == 0 ? 0xFFFF0000u : 0u) << c.what;
            EXPECT_EQ(Texel(t, 0, 5, 0), pixels[5]) << c.what;
            EXPECT_EQ(Texel(t, 0, 5, 3), 0u) << c.what; // transparent black
        }
        t->UnlockRect(0);
        t->Release();
    }
    // Blocks lock whole: a rectangle starts on a block.
    IDirect3DTexture9* t = nullptr;
    // An 8x8 DXT5 level is 2x2 blocks of 16 bytes each, so a block row has a pitch of 32.
    D3DXCreateTexture(device, 8, 8, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &t);
    D3DLOCKED_RECT r;
    const RECT inside{2, 0, 6, 4}, second{4, 4, 8, 8};
    // x = 2 does not fall on a 4-pixel block edge, so this rectangle is refused.
    EXPECT_EQ(t->LockRect(0, &r, &inside, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(t->LockRect(0, &r, &second, 0), D3D_OK);
    D3DLOCKED_RECT all;
    t->LockRect(0, &all, nullptr, D3DLOCK_READONLY);
    // The rectangle from (4,4) starts one block row (32 bytes) plus one block (16 bytes) into the
    // level.
    EXPECT_EQ(static_cast<std::uint8_t*>(r.pBits) - static_cast<std::uint8_t*>(all.pBits), 32 + 16);
    // Both locks taken above are undone before the release.
    t->UnlockRect(0);
    t->UnlockRect(0);
    t->Release();
}

TEST_F(D3DXTextureTest, LoadRefusesUnknownSourceFormats) {
    IDirect3DTexture9* t = nullptr;
    D3DXCreateTexture(device, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t);
    IDirect3DSurface9* s = nullptr;
    t->GetSurfaceLevel(0, &s);
    const std::uint32_t src[4] = {};
    const RECT rect{0, 0, 2, 2};
    // YUY2 is not a source format the load converts from, so the load fails.
    EXPECT_TRUE(FAILED(D3DXLoadSurfaceFromMemory(s, nullptr, nullptr, src, D3DFMT_YUY2, 8, nullptr, &rect,
                                                 D3DX_FILTER_LINEAR, 0)));
    s->Release();
    t->Release();
}

TEST_F(D3DXTextureTest, FillThenFilterAveragesBoxes) {
    IDirect3DTexture9* t = nullptr;
    // D3DX_DEFAULT builds the whole mip chain, which for 2x2 is two levels: 2x2 and 1x1.
    ASSERT_EQ(D3DXCreateTexture(device, 2, 2, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    ASSERT_EQ(t->GetLevelCount(), 2u);
    // The callback gets texel centres, 0.25 and 0.75 on a 2x2 level. So (0,0) and (1,1) are white
    // and the other two texels are black.
    auto checker = [](D3DXVECTOR4* out, const D3DXVECTOR2* uv, const D3DXVECTOR2*, void*) {
        const bool white = (uv->x < 0.5f) == (uv->y < 0.5f);
        *out = white ? D3DXVECTOR4(1, 1, 1, 1) : D3DXVECTOR4(0, 0, 0, 1);
    };
    ASSERT_EQ(D3DXFillTexture(t, checker, nullptr), D3D_OK);
    EXPECT_EQ(Texel(t, 0, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Texel(t, 0, 1, 0), 0xFF000000u);
    // Box filtering level 1 from level 0 averages two white and two black texels, giving 0x80 per
    // colour channel with alpha kept at 0xFF.
    ASSERT_EQ(D3DXFilterTexture(t, nullptr, 0, D3DX_FILTER_BOX), D3D_OK);
    EXPECT_EQ(Texel(t, 1, 0, 0), 0xFF808080u);
    // A two-level texture has no level 2, so level 2 cannot be the filter source.
    EXPECT_EQ(D3DXFilterTexture(t, nullptr, 2, D3DX_FILTER_BOX), D3DERR_INVALIDCALL);
    t->Release();
}

TEST_F(D3DXTextureTest, ImageFileRoundTrip) {
    const std::uint32_t pixels[4] = {0xFFFF0000u, 0x8000FF00u, 0xFF0000FFu, 0x00000000u};
    const char* path = "d3dx_texture_test_image.png";
    // The second pixel has alpha 0x80, so the round trip shows that partial alpha survives the
    // file.
    ASSERT_TRUE(platform::d3d::SavePng(path, pixels, 2, 2));
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(device, path, &t), D3D_OK);
    // Loading from a file builds the full chain, which is two levels for a 2x2 image.
    EXPECT_EQ(t->GetLevelCount(), 2u);
    EXPECT_EQ(Texel(t, 0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Texel(t, 0, 1, 0), 0x8000FF00u);
    t->Release();
    // The image is deleted once loaded, so the test leaves no file behind.
    std::remove(path);
    EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileA(device, "no/such/file.png", &t)));
    // A failed load leaves the out pointer null.
    EXPECT_EQ(t, nullptr);
}

} // namespace
