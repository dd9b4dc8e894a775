// Entries written by the texture converter read back through the texture cache.
#include "render_test_support.h"

#include "platform/d3d/pixel_format.h"
#include "render/render_device.h"
#include "render/render_system.h"
#include "render/texture.h"
#include "tools/texconv/tex_builder.h"

#include <memory>

namespace {

using namespace renderengine::render;

// Fixture with a 64 x 64 device from a fresh RenderSystem and a 4 x 2 image of eight distinct
// colours, stored row by row.
class TexconvRoundTripTest : public rtest::RecordingTest {
protected:
    void SetUp() override {
        rtest::RecordingTest::SetUp();
        system = std::make_unique<RenderSystem>();
        device.reset(system->CreateDevice(nullptr, 64, 64, true));
        ASSERT_NE(device, nullptr);
        image.width = 4;
        image.height = 2;
        image.argb = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu,
                      0xFF000000u, 0xFF808080u, 0xFFFFFF00u, 0xFF00FFFFu};
    }
    void TearDown() override {
        // The cache is emptied before the device and the system are destroyed, the reverse of
        // their creation order.
        ClearTextureCache();
        device.reset();
        system.reset();
        rtest::RecordingTest::TearDown();
    }
    // The texel as ARGB, whatever format the texture is stored in.
    std::uint32_t Texel(IDirect3DTexture9* t, UINT level, int x, int y) {
        D3DSURFACE_DESC desc;
        t->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT r;
        t->LockRect(level, &r, nullptr, D3DLOCK_READONLY);
        std::vector<std::uint32_t> argb;
        platform::d3d::DecodePixels(desc.Format, r.pBits, static_cast<UINT>(r.Pitch), static_cast<UINT>(x),
                                    static_cast<UINT>(y), 1, 1, nullptr, argb);
        t->UnlockRect(level);
        return argb[0];
    }
    std::unique_ptr<RenderSystem> system;
    std::unique_ptr<RenderDevice> device;
    tools::TexImage image;
};

// Each format is read at a texel whose colour it keeps without loss: full-strength channels
// survive 565 and 4444, and white survives l8.
TEST_F(TexconvRoundTripTest, SingleLevelEntryInEveryFormatLoads) {
    struct Case {
        const char* format;
        int x, y;
        std::uint32_t expected;
    } const cases[] = {{"argb", 1, 0, 0xFF00FF00u}, {"xrgb", 2, 1, 0xFFFFFF00u}, {"rgb", 3, 1, 0xFF00FFFFu},
                       {"565", 0, 0, 0xFFFF0000u},  {"l8", 3, 0, 0xFFFFFFFFu},   {"4444", 2, 0, 0xFF0000FFu}};
    // Each case gets its own guid, counting up from 41.
    std::uint32_t id = 40;
    for (const Case& c : cases) {
        const core::Guid g = rtest::MakeGuid(++id);
        auto& e = assets.Add(g, core::FourCC("TEX"));
        e.variants[0] = tools::BuildTexData(image, tools::TexFormatByName(c.format));
        // A mip meta of false asks for a single level, checked just below.
        e.meta[core::FourCC("MIP")] = tools::MipMeta(false);
        TextureHandle handle;
        ASSERT_EQ(GetTextureByGuid(device.get(), g, &handle), S_OK);
        // A guid that is not null shows that the entry itself loaded, not the magenta substitute.
        ASSERT_FALSE(handle.Get()->guid.IsNull()) << c.format;
        EXPECT_EQ(handle.D3D()->GetLevelCount(), 1u);
        EXPECT_EQ(Texel(handle.D3D(), 0, c.x, c.y), c.expected) << c.format;
    }
}

TEST_F(TexconvRoundTripTest, MipVariantsAndSizeMetadata) {
    // A 4 x 2 image halves to 2 x 1 and then to 1 x 1, three images in all.
    const std::vector<tools::TexImage> chain = tools::BuildMipChain(image);
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[2].width, 1u);
    const core::Guid g = rtest::MakeGuid(60);
    auto& e = assets.Add(g, core::FourCC("TEX"));
    for (std::size_t level = 0; level < chain.size(); ++level) {
        // Level n is stored as the variant MIP0 + n.
        e.variants[core::FourCC("MIP0") + static_cast<std::uint32_t>(level)] =
            tools::BuildTexData(chain[level], D3DFMT_A8R8G8B8);
    }
    e.meta[core::FourCC("MIP")] = tools::MipMeta(true);
    // The size meta makes the texture 8 x 4, larger than the image, so it gets four levels, 8 x 4,
    // 4 x 2, 2 x 1 and 1 x 1, one more than the chain supplies.
    e.meta[core::FourCC("SIZE")] = tools::SizeMeta(8, 4);
    TextureHandle handle;
    ASSERT_EQ(GetTextureByGuid(device.get(), g, &handle), S_OK);
    std::uint32_t w = 0, h = 0;
    handle.Get()->GetSize(w, h);
    EXPECT_EQ(w, 8u);
    EXPECT_EQ(h, 4u);
    EXPECT_EQ(handle.D3D()->GetLevelCount(), 4u);
    EXPECT_EQ(Texel(handle.D3D(), 0, 0, 0), 0xFFFF0000u);
}

} // namespace
