// Textures from 'TEX' assets through the cache: format choice, pitches, levels, palettes, the
// magenta substitute and the cache's reference rules. Recording device, in-memory asset store.
#include "render_test_support.h"

#include "platform/d3d/pixel_format.h"
#include "render/render_device.h"
#include "render/render_system.h"
#include "render/texture.h"
#include "render/texture_cache.h"
#include "render/texture_format.h"

#include <memory>

namespace {

using namespace renderengine::render;
using rtest::MakeGuid;
using rtest::TexData;
using rtest::Words;

// Asset type codes built from short tags; MIP0 + n names the variant for mip level n.
constexpr std::uint32_t kTex = core::FourCC("TEX");
constexpr std::uint32_t kMip0 = core::FourCC("MIP0");

// One format choice: the stored format, an optional reduced format list, and the format expected.
struct FormatCase {
    const char* name;
    std::uint32_t block;
    std::vector<std::uint32_t> reduced;
    bool hasReduced;
    std::uint32_t chosen;
};

class FormatChoiceTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatChoiceTest, Chooses) {
    const FormatCase& c = GetParam();
    // The reduced list is passed only when the case has one.
    EXPECT_EQ(ChooseTextureFormat(c.block, c.hasReduced ? &c.reduced : nullptr), c.chosen);
}

// A true-colour block with no reduced list becomes DXT3; a reduced list is searched for a format
// below 16 bits, so A4R4G4B4 at 16 is skipped and A8 is taken, while a list holding only R5G6B5
// keeps the block's own format.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatChoiceTest,
    ::testing::Values(
        FormatCase{"TrueColourBecomesDxt3", D3DFMT_A8R8G8B8, {}, false, D3DFMT_DXT3},
        FormatCase{
            "SixteenBitsIsNotBelowSixteen", D3DFMT_A8R8G8B8, {D3DFMT_A4R4G4B4, D3DFMT_A8}, true, D3DFMT_A8},
        FormatCase{"NoReducedFormatKeepsOwn", D3DFMT_A8R8G8B8, {D3DFMT_R5G6B5}, true, D3DFMT_A8R8G8B8},
        FormatCase{"Dxt1Stays", D3DFMT_DXT1, {}, false, D3DFMT_DXT1},
        FormatCase{"EightBitsStays", D3DFMT_L8, {}, false, D3DFMT_L8},
        FormatCase{"PaletteCodeBecomesP8", core::FourCC("P8"), {}, false, D3DFMT_P8},
        FormatCase{"PaletteAlphaCodeBecomesP8", core::FourCC("P8A"), {}, false, D3DFMT_P8}),
    [](const auto& info) { return std::string(info.param.name); });

// Formats without a fixed per-pixel size, such as YUY2, the multi-element format, the P8 code and
// an unlisted number, report 0.
TEST(TextureFormat, BitsPerPixelAndPitch) {
    const std::pair<std::uint32_t, std::uint32_t> bits[] = {
        {D3DFMT_R8G8B8, 24},      {D3DFMT_A8R8G8B8, 32},   {D3DFMT_X8R8G8B8, 32},       {D3DFMT_R5G6B5, 16},
        {D3DFMT_A8, 8},           {D3DFMT_P8, 8},          {D3DFMT_A16B16G16R16, 64},   {D3DFMT_DXT1, 4},
        {D3DFMT_DXT3, 8},         {D3DFMT_DXT5, 8},        {D3DFMT_RGBG, 16},           {D3DFMT_YUY2, 0},
        {D3DFMT_MULTI2_ARGB8, 0}, {core::FourCC("P8"), 0}, {D3DFMT_A32B32G32R32F, 128}, {19, 0}};
    for (const auto& [format, expected] : bits) {
        EXPECT_EQ(FormatBitsPerPixel(format), expected) << format;
    }
    EXPECT_EQ(LevelRowPitch(D3DFMT_DXT1, 64), 128u); // width x 2: a row of 4 x 4 blocks
    // DXT3 blocks are 16 bytes: 64 / 4 = 16 blocks x 16 = 256.
    EXPECT_EQ(LevelRowPitch(D3DFMT_DXT3, 64), 256u);
    // Two bytes per pixel: 10 x 2 = 20.
    EXPECT_EQ(LevelRowPitch(D3DFMT_R5G6B5, 10), 20u);
}

class TextureCacheTest : public rtest::RecordingTest {
protected:
    void SetUp() override {
        rtest::RecordingTest::SetUp();
        system = std::make_unique<RenderSystem>();
        // A 320 x 240 device made through a fresh RenderSystem for each test.
        device.reset(system->CreateDevice(nullptr, 320, 240, true));
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override {
        // The cache is emptied before the device and system go, the reverse of creation.
        ClearTextureCache();
        device.reset();
        system.reset();
        rtest::RecordingTest::TearDown();
    }
    // A solid ARGB image in A8R8G8B8.
    static std::vector<std::uint8_t> Solid(std::uint32_t argb, std::uint32_t w, std::uint32_t h) {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
        for (std::size_t i = 0; i < px.size(); i += 4) {
            std::memcpy(px.data() + i, &argb, 4);
        }
        return px;
    }
    // A texel as 0xAARRGGBB, read in the level's own format (DXT textures lock as blocks).
    static std::uint32_t Texel(IDirect3DTexture9* t, UINT level, int x, int y) {
        D3DSURFACE_DESC desc{};
        D3DLOCKED_RECT r;
        if (FAILED(t->GetLevelDesc(level, &desc)) ||
            FAILED(t->LockRect(level, &r, nullptr, D3DLOCK_READONLY))) {
            return 0;
        }
        std::vector<std::uint32_t> argb;
        platform::d3d::DecodePixels(desc.Format, r.pBits, static_cast<UINT>(r.Pitch), static_cast<UINT>(x),
                                    static_cast<UINT>(y), 1, 1, nullptr, argb);
        t->UnlockRect(level);
        return argb.empty() ? 0 : argb[0];
    }
    std::unique_ptr<RenderSystem> system;
    std::unique_ptr<RenderDevice> device;
};

// A null guid gives the substitute: 8 x 8, one level, every texel opaque magenta.
TEST_F(TextureCacheTest, NullGuidGivesEightByEightOpaqueMagenta) {
    TextureHandle handle;
    EXPECT_EQ(GetTextureByGuid(device.get(), core::Guid{}, &handle), S_OK);
    ASSERT_NE(handle.D3D(), nullptr);
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(handle.Get()->GetSize(w, h));
    EXPECT_EQ(w, 8u);
    EXPECT_EQ(h, 8u);
    EXPECT_EQ(handle.D3D()->GetLevelCount(), 1u);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            ASSERT_EQ(Texel(handle.D3D(), 0, x, y), 0xFFFF00FFu);
        }
    }
}

// Two lookups of one guid share one Texture.
TEST_F(TextureCacheTest, TrueColourAssetLoadsAndIsShared) {
    const core::Guid g = MakeGuid(1);
    auto& e = assets.Add(g, kTex);
    e.variants[0] = TexData(D3DFMT_A8R8G8B8, 4, 4, Solid(0x80102030u, 4, 4));
    TextureHandle a, b;
    EXPECT_EQ(GetTextureByGuid(device.get(), g, &a), S_OK);
    EXPECT_EQ(GetTextureByGuid(device.get(), g, &b), S_OK);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(a.Get()->guid, g);
    EXPECT_EQ(a.Get()->refCount, 3);         // cache + two handles
    EXPECT_EQ(a.D3D()->GetLevelCount(), 3u); // full chain: 4, 2, 1
    EXPECT_EQ(Texel(a.D3D(), 0, 3, 3), 0x80102030u);
    // Level 2 of a solid image keeps the same colour after filtering.
    EXPECT_EQ(Texel(a.D3D(), 2, 0, 0), 0x80102030u); // filtered down
}

// The cache holds its own reference, so the texture outlives every handle.
TEST_F(TextureCacheTest, DroppingTheLastHandleLeavesTheCachedTexture) {
    const core::Guid g = MakeGuid(2);
    assets.Add(g, kTex).variants[0] = TexData(D3DFMT_A8R8G8B8, 2, 2, Solid(0xFF00FF00u, 2, 2));
    Texture* texture = nullptr;
    {
        TextureHandle handle;
        GetTextureByGuid(device.get(), g, &handle);
        texture = handle.Get();
    }
    // Only the cache's reference remains.
    EXPECT_EQ(texture->refCount, 1);
    TextureHandle again;
    // GetCachedTexture only looks up and does not load, so an unknown guid gives the fallback.
    GetCachedTexture(g, &again);
    EXPECT_EQ(again.Get(), texture);
    TextureHandle untouched;
    GetCachedTexture(MakeGuid(99), &untouched);
    EXPECT_TRUE(untouched.IsFallback());
}

// An entry listed as a texture with no loadable data: both lookups get magenta, but the trace
// appears once.
TEST_F(TextureCacheTest, MissingBlockTracesOnceAndStaysMagenta) {
    rtest::TraceCapture trace;
    core::debug::AddTracePattern("#err", true, 0);
    const core::Guid g = MakeGuid(3);
    assets.Add(g, kTex); // listed as a texture, but no data loads
    TextureHandle a, b;
    EXPECT_EQ(GetTextureByGuid(device.get(), g, &a), S_OK);
    EXPECT_EQ(GetTextureByGuid(device.get(), g, &b), S_OK);
    // The placeholder carries a null guid, not the requested one.
    EXPECT_TRUE(a.Get()->guid.IsNull());
    EXPECT_EQ(Texel(a.D3D(), 0, 0, 0), 0xFFFF00FFu);
    EXPECT_EQ(trace.Count("display.dx: texture 00000003.0.0.7e57 not found"), 1);
    // Both lookups share one cache entry.
    EXPECT_EQ(TextureCacheSize(), 1u);
}

// A failure case: the block's format, whether device creation is forced to fail, and the one trace
// expected.
struct FailureTraceCase {
    const char* name;
    std::uint32_t format;
    bool failCreation;
    const char* trace;
};

class FailureTraceTest : public TextureCacheTest, public ::testing::WithParamInterface<FailureTraceCase> {};

TEST_P(FailureTraceTest, NamesTheTextureOnce) {
    rtest::TraceCapture trace;
    core::debug::AddTracePattern("#err", true, 0);
    const FailureTraceCase& c = GetParam();
    const core::Guid g = MakeGuid(0x2A);
    assets.Add(g, kTex).variants[0] = TexData(c.format, 2, 2, std::vector<std::uint8_t>(16));
    // Makes the recording device refuse to create resources for the rest of this test.
    platform::d3d::RecordingConfig().failCreateResources = c.failCreation;
    TextureHandle a;
    GetTextureByGuid(device.get(), g, &a);
    // On failure the whole captured text is printed, to show what was traced instead.
    EXPECT_EQ(trace.Count(c.trace), 1) << trace.Text();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureTraceTest,
    ::testing::Values(
        // The chosen format goes through the formatter's "%o": a four-character code written from
        // its most significant byte, so the device's 'DXT3' reads backwards.
        FailureTraceCase{"CreationFails", D3DFMT_A8R8G8B8, true,
                         "display.dx: texture 0000002a.0.0.7e57 (format 3TXD) could not be created"},
        // A format with no pixel layout creates a texture, but its data cannot be converted.
        FailureTraceCase{"UploadFails", D3DFMT_YUY2, false,
                         "display.dx: texture 0000002a.0.0.7e57 could not be uploaded"}),
    [](const auto& info) { return std::string(info.param.name); });

// A guid whose asset is not a texture gives magenta and traces nothing.
TEST_F(TextureCacheTest, OtherAssetTypeGivesMagentaWithoutTrace) {
    rtest::TraceCapture trace;
    core::debug::AddTracePattern("#err", true, 0);
    const core::Guid g = MakeGuid(4);
    assets.Add(g, core::FourCC("DATA")).variants[0] = {1, 2, 3};
    TextureHandle a;
    GetTextureByGuid(device.get(), g, &a);
    EXPECT_EQ(Texel(a.D3D(), 0, 0, 0), 0xFFFF00FFu);
    EXPECT_EQ(trace.Text(), "");
}

// A damaged entry: its data, an optional meta id (0 for none) and that meta's bytes.
struct BadEntryCase {
    const char* name;
    std::vector<std::uint8_t> data;
    std::uint32_t metaId;
    std::vector<std::uint8_t> meta;
};

class BadEntryTest : public TextureCacheTest, public ::testing::WithParamInterface<BadEntryCase> {};

TEST_P(BadEntryTest, TracesAndGivesMagenta) {
    rtest::TraceCapture trace;
    core::debug::AddTracePattern("#err", true, 0);
    const core::Guid g = MakeGuid(5);
    auto& e = assets.Add(g, kTex);
    e.variants[0] = GetParam().data;
    // A meta id of 0 attaches no meta.
    if (GetParam().metaId) {
        e.meta[GetParam().metaId] = GetParam().meta;
    }
    TextureHandle a;
    GetTextureByGuid(device.get(), g, &a);
    // Even a damaged entry yields a bound device texture, the magenta substitute.
    ASSERT_NE(a.D3D(), nullptr);
    EXPECT_EQ(Texel(a.D3D(), 0, 0, 0), 0xFFFF00FFu);
    EXPECT_EQ(trace.Count("texture 00000005.0.0.7e57 is damaged"), 1);
}

// PixelsCut declares 16 x 16 ARGB, which needs 1024 bytes, and supplies 100; SizeMetaShort gives
// three bytes where the size meta elsewhere is two words.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadEntryTest,
    ::testing::Values(
        BadEntryCase{"HeaderCut", {1, 2, 3, 4, 5, 6, 7, 8}, 0, {}},
        BadEntryCase{"PixelsCut", TexData(D3DFMT_A8R8G8B8, 16, 16, std::vector<std::uint8_t>(100)), 0, {}},
        BadEntryCase{"OffsetPastEnd", Words({D3DFMT_A8R8G8B8, 1, 1, 0, 4000, 0}), 0, {}},
        BadEntryCase{
            "SizeMetaShort", TexData(D3DFMT_L8, 2, 2, {1, 2, 3, 4}), core::FourCC("SIZE"), {1, 0, 0}},
        BadEntryCase{"ReducedListLongerThanItem", TexData(D3DFMT_L8, 2, 2, {1, 2, 3, 4}),
                     core::FourCC("RDN2"), Words({3, D3DFMT_A8, 0})},
        // A 2 x 2 DXT1 level has a pitch of 4 bytes but is one whole 8-byte block.
        BadEntryCase{"DxtBlockCut", TexData(D3DFMT_DXT1, 2, 2, std::vector<std::uint8_t>(4)), 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A MIP meta of 0 forces one level, and the SIZE meta sets 8 x 2 in place of the data's 4 x 4.
TEST_F(TextureCacheTest, SingleLevelWhenMipMetaIsZeroAndSizeFromMeta) {
    const core::Guid g = MakeGuid(6);
    auto& e = assets.Add(g, kTex);
    e.variants[0] = TexData(D3DFMT_A8R8G8B8, 4, 4, Solid(0xFF123456u, 4, 4));
    e.meta[core::FourCC("MIP")] = Words({0});
    e.meta[core::FourCC("SIZE")] = Words({8, 2});
    TextureHandle a;
    GetTextureByGuid(device.get(), g, &a);
    EXPECT_EQ(a.D3D()->GetLevelCount(), 1u);
    std::uint32_t w, h;
    a.Get()->GetSize(w, h);
    EXPECT_EQ(w, 8u);
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(Texel(a.D3D(), 0, 7, 1), 0xFF123456u); // scaled into the larger size
}

// A 4 x 4 DXT1 block of one colour (c0 = c1, all indices 0).
std::vector<std::uint8_t> DxtBlock(std::uint16_t color565) {
    std::vector<std::uint8_t> b(8, 0);
    std::memcpy(b.data(), &color565, 2);
    std::memcpy(b.data() + 2, &color565, 2);
    return b;
}

// An 8 x 8 DXT1 texture has four levels, 8, 4, 2 and 1, each loaded from its own MIP variant; the
// MIP4 variant lies past the last level.
TEST_F(TextureCacheTest, DxtMipVariantsLoadEachLevelWithoutTouchingFreedBlocks) {
    const core::Guid g = MakeGuid(7);
    auto& e = assets.Add(g, kTex);
    // 8 x 8 level 0 red (4 blocks), 4 x 4 level 1 green, 2 x 2 (one block) level 2 blue.
    std::vector<std::uint8_t> red;
    // 8 x 8 texels is 2 x 2 blocks of 4 x 4, so four blocks.
    for (int i = 0; i < 4; ++i) {
        const auto b = DxtBlock(0xF800);
        red.insert(red.end(), b.begin(), b.end());
    }
    e.variants[kMip0] = TexData(D3DFMT_DXT1, 8, 8, red);
    e.variants[kMip0 + 1] = TexData(D3DFMT_DXT1, 4, 4, DxtBlock(0x07E0));
    e.variants[kMip0 + 2] = TexData(D3DFMT_DXT1, 2, 2, DxtBlock(0x001F));
    e.variants[kMip0 + 3] = TexData(D3DFMT_DXT1, 1, 1, DxtBlock(0xFFFF));
    e.variants[kMip0 + 4] = TexData(D3DFMT_DXT1, 1, 1, DxtBlock(0x0000)); // past the level count: unread
    TextureHandle a;
    GetTextureByGuid(device.get(), g, &a);
    ASSERT_EQ(a.D3D()->GetLevelCount(), 4u);
    // Every level came as blocks of the texture's format: it keeps them, compressed.
    D3DSURFACE_DESC desc{};
    a.D3D()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_DXT1);
    EXPECT_EQ(Texel(a.D3D(), 0, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(Texel(a.D3D(), 1, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(Texel(a.D3D(), 2, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(Texel(a.D3D(), 3, 0, 0), 0xFFFFFFFFu);
}

// Only DXT1, DXT3 and DXT5 take level 1 from the MIP1 variant; DXT2 and DXT4 fill it from level 0,
// so it stays red.
TEST_F(TextureCacheTest, OnlyDxt1Dxt3AndDxt5LoadTheirMipVariants) {
    struct Case {
        std::uint32_t format;
        bool variantsLoaded;
    };
    const Case cases[] = {{D3DFMT_DXT1, true},
                          {D3DFMT_DXT2, false},
                          {D3DFMT_DXT3, true},
                          {D3DFMT_DXT4, false},
                          {D3DFMT_DXT5, true}};
    std::uint32_t id = 30;
    for (const Case& c : cases) {
        // One 4 x 4 block of red as level 0 and one of green as the 'MIP1' variant; the alpha half
        // of a 16-byte block is opaque in both of its encodings.
        auto block = [&](std::uint16_t color565) {
            std::vector<std::uint8_t> b;
            if (c.format != D3DFMT_DXT1) {
                // A DXT1 block is colour only; the other formats put eight alpha bytes before the
                // colour half.
                b.assign(8, 0xFF);
            }
            const auto colour = DxtBlock(color565);
            b.insert(b.end(), colour.begin(), colour.end());
            return b;
        };
        const core::Guid g = MakeGuid(id++);
        auto& e = assets.Add(g, kTex);
        e.variants[kMip0] = TexData(c.format, 4, 4, block(0xF800));
        e.variants[kMip0 + 1] = TexData(c.format, 2, 2, block(0x07E0));
        TextureHandle a;
        GetTextureByGuid(device.get(), g, &a);
        // 4 x 4 gives three levels: 4, 2 and 1.
        ASSERT_EQ(a.D3D()->GetLevelCount(), 3u) << c.format;
        EXPECT_EQ(Texel(a.D3D(), 0, 0, 0), 0xFFFF0000u) << c.format;
        EXPECT_EQ(Texel(a.D3D(), 1, 0, 0), c.variantsLoaded ? 0xFF00FF00u : 0xFFFF0000u) << c.format;
    }
}

// A P8 image of indices 0 and 1, its PAL meta holding the palette's guid as 16 bytes, and a
// palette asset of 256 entries at four bytes each.
TEST_F(TextureCacheTest, PalettisedTextureUsesItsPaletteAndNumbersPalettes) {
    const core::Guid g = MakeGuid(8), palGuid = MakeGuid(9);
    auto& e = assets.Add(g, kTex);
    e.variants[0] = TexData(D3DFMT_P8, 2, 1, {0, 1});
    std::vector<std::uint8_t> guidBytes(16);
    std::memcpy(guidBytes.data(), palGuid.w, 16);
    e.meta[core::FourCC("PAL")] = guidBytes;
    std::vector<std::uint8_t> palette(1024, 0);
    // Entry bytes are red, green, blue, alpha: {0x10, 0x20, 0x30, 0xFF} reads back as 0xFF102030.
    const std::uint8_t first[4] = {0x10, 0x20, 0x30, 0xFF}, second[4] = {0xFF, 0x00, 0x00, 0x80};
    std::memcpy(palette.data(), first, 4);
    std::memcpy(palette.data() + 4, second, 4);
    assets.Add(palGuid, core::FourCC("PAL")).variants[0] = palette;

    TextureHandle a;
    GetTextureByGuid(device.get(), g, &a);
    // The first palette registered is number 0.
    EXPECT_EQ(a.Get()->palette, 0);
    EXPECT_EQ(Texel(a.D3D(), 0, 0, 0), 0xFF102030u);
    EXPECT_EQ(Texel(a.D3D(), 0, 1, 0), 0x80FF0000u);
    PALETTEENTRY entries[256];
    ASSERT_EQ(device->GetD3DDevice()->GetPaletteEntries(0, entries), D3D_OK);
    EXPECT_EQ(entries[1].peRed, 0xFF);
    // A palette is found by its own guid; an unknown guid gives -1.
    EXPECT_EQ(GetPaletteForTexture(palGuid, device->GetD3DDevice()), 0);
    EXPECT_EQ(GetPaletteForTexture(MakeGuid(77), device->GetD3DDevice()), -1);
}

// A file that cannot be read still returns S_OK, with magenta cached under the guid the caller
// gave.
TEST_F(TextureCacheTest, MissingImageFileIsMagentaUnderTheCallersGuid) {
    const core::Guid g = MakeGuid(10);
    TextureHandle a;
    EXPECT_EQ(GetTextureByFile(device.get(), g, "no/such/picture.png", &a), S_OK);
    EXPECT_EQ(Texel(a.D3D(), 0, 0, 0), 0xFFFF00FFu);
    TextureHandle b;
    GetCachedTexture(g, &b);
    EXPECT_EQ(b.Get(), a.Get());
}

// With resource creation failing, even the substitute cannot be made, so the call fails and binds
// the fallback.
TEST_F(TextureCacheTest, NoTextureAtAllBindsTheFallbackAndFails) {
    platform::d3d::RecordingConfig().failCreateResources = true;
    TextureHandle a;
    EXPECT_EQ(GetTextureByGuid(device.get(), MakeGuid(11), &a), E_FAIL);
    EXPECT_TRUE(a.IsFallback());
    std::uint32_t w = 1, h = 1;
    // With no device texture, GetSize returns false and zeroes the width.
    EXPECT_FALSE(a.Get()->GetSize(w, h)); // no device texture: no size
    EXPECT_EQ(w, 0u);
}

} // namespace

namespace {

// A file and an asset: the file wins when a name is given, and an empty name falls back to the
// guid's asset.
TEST_F(TextureCacheTest, ByNameOrGuidTakesTheFileFirst) {
    rtest::TraceCapture folder; // a private folder for the image file
    const std::uint32_t pixels[4] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u};
    // Writes a 2 x 2 green PNG into the capture's folder.
    ASSERT_TRUE(platform::d3d::SavePng("green.png", pixels, 2, 2));
    const core::Guid fromFile = MakeGuid(12), fromAsset = MakeGuid(13);
    assets.Add(fromAsset, kTex).variants[0] = TexData(D3DFMT_A8R8G8B8, 2, 2, Solid(0xFFFF0000u, 2, 2));
    TextureHandle a, b;
    EXPECT_EQ(GetTextureByNameOrGuid(device.get(), fromFile, "green.png", &a), S_OK);
    EXPECT_EQ(a.Get()->fileName, "green.png");
    EXPECT_EQ(a.Get()->guid, fromFile);
    EXPECT_EQ(Texel(a.D3D(), 0, 1, 1), 0xFF00FF00u);
    EXPECT_EQ(GetTextureByNameOrGuid(device.get(), fromAsset, "", &b), S_OK);
    EXPECT_EQ(Texel(b.D3D(), 0, 0, 0), 0xFFFF0000u);
    // Deletes the file written above.
    std::remove("green.png");
}

} // namespace
