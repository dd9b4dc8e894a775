// The display object on the recording backend: device creation shows black at once, the frame
// clears before it begins, screen quads get their vertices and textures, text without a font fails.
#include "render_test_support.h"

#include "render/app_graphics.h"
#include "render/render_device.h"
#include "render/texture.h"

#include <cstring>
#include <memory>

namespace {

using namespace renderengine::render;
using platform::d3d::AsRecording;

// Fixture for the recording backend. Each test gets a new AppGraphics whose D3D device logs its
// calls and keeps its draws, so tests compare call strings and raw vertex bytes. The first test
// expects AppGraphics::Instance() to return this object as soon as it is built.
class AppGraphicsTest : public rtest::RecordingTest {
protected:
    void SetUp() override {
        rtest::RecordingTest::SetUp();
        display = new AppGraphics();
    }
    void TearDown() override {
        // Clears the texture cache before Destroy, so no cached texture, such as the substitute
        // the magenta test reads back, carries over into the next test.
        ClearTextureCache();
        display->Destroy();
        rtest::RecordingTest::TearDown();
    }
    // Reaches the recording control behind the display's D3D device. It dereferences GetDevice(),
    // so it is only usable after CreateDevice has succeeded.
    platform::d3d::RecordingControl* Rec() { return AsRecording(display->GetDevice()->GetD3DDevice()); }
    // Float and Word copy 4 bytes from a byte offset with memcpy, so vertex data can be read at
    // any offset without aliasing casts. The offset plus 4 must stay within v.
    static float Float(const std::vector<std::uint8_t>& v, std::size_t offset) {
        float f;
        std::memcpy(&f, v.data() + offset, 4);
        return f;
    }
    static std::uint32_t Word(const std::vector<std::uint8_t>& v, std::size_t offset) {
        std::uint32_t w;
        std::memcpy(&w, v.data() + offset, 4);
        return w;
    }
    AppGraphics* display = nullptr;
};

TEST_F(AppGraphicsTest, CreatingTheDeviceShowsBlackAtOnce) {
    EXPECT_EQ(AppGraphics::Instance(), display);
    // Creating the device already shows a whole frame. Clear uses flags 3, which is target plus
    // z-buffer, with opaque black, depth 0 and stencil 0 inside a scene, and then it presents.
    ASSERT_TRUE(display->CreateDevice(nullptr, 1024, 768, true));
    const std::vector<std::string> expected = {"BeginScene", "SetViewport 0 0 1024 768 0 1",
                                               "Clear 3 ff000000 0 0", "EndScene", "Present"};
    EXPECT_EQ(Rec()->Calls(), expected);
    EXPECT_TRUE(display->IsWindowed());
}

TEST_F(AppGraphicsTest, FrameClearsToTheColourWithFarDepthThenBegins) {
    // With no device yet, BeginFrame reports failure.
    EXPECT_FALSE(display->BeginFrame(0xFF000000u));
    ASSERT_TRUE(display->CreateDevice(nullptr, 640, 480, true));
    Rec()->ClearLog();
    // Unlike creation, BeginFrame clears with depth 1, the far value, before BeginScene, and then
    // sets a viewport over the whole 640x480 buffer.
    EXPECT_TRUE(display->BeginFrame(0xFF102030u));
    const std::vector<std::string> expected = {"Clear 3 ff102030 1 0", "BeginScene",
                                               "SetViewport 0 0 640 480 0 1"};
    EXPECT_EQ(Rec()->Calls(), expected);
}

TEST_F(AppGraphicsTest, DeviceCreationFailureLeavesNoDevice) {
    platform::d3d::RecordingConfig().failCreateDevice = true;
    EXPECT_FALSE(display->CreateDevice(nullptr, 640, 480, true));
    EXPECT_EQ(display->GetDevice(), nullptr);
}

TEST_F(AppGraphicsTest, UntexturedQuadWithoutColoursIsOpaqueWhiteFan) {
    ASSERT_TRUE(display->CreateDevice(nullptr, 640, 480, true));
    Rec()->ClearLog();
    // Null colours, an empty Guid and no source rectangle give no texture. The vertex is then 4
    // floats plus one colour word, which is 20 bytes.
    display->DrawQuad2D(10, 20, 100, 50, nullptr, core::Guid{}, nullptr);
    ASSERT_EQ(Rec()->Draws().size(), 1u);
    const platform::d3d::DrawRecord& d = Rec()->Draws()[0];
    EXPECT_EQ(d.type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(d.primitiveCount, 2u);
    EXPECT_EQ(d.fvf, D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    EXPECT_EQ(d.stride, 20u);
    // Corners come from x, y, width and height: (10,20) with width 100 and height 50 ends at
    // 110,70. The fan order is top-left, top-right, bottom-right, bottom-left.
    const float corners[4][2] = {{10, 20}, {110, 20}, {110, 70}, {10, 70}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Float(d.vertices, 20 * i), corners[i][0]);
        EXPECT_EQ(Float(d.vertices, 20 * i + 4), corners[i][1]);
        EXPECT_EQ(Float(d.vertices, 20 * i + 8), 0.5f);
        EXPECT_EQ(Float(d.vertices, 20 * i + 12), 1.0f);
        EXPECT_EQ(Word(d.vertices, 20 * i + 16), 0xFFFFFFFFu);
    }
    // renderStates holds the states as they were at draw time. They show blending on and depth
    // testing off during the quad.
    EXPECT_EQ(d.renderStates[D3DRS_ALPHABLENDENABLE], TRUE);
    EXPECT_EQ(d.renderStates[D3DRS_ZENABLE], FALSE);
    // blend starts at 1, so reading back FALSE proves that GetRenderState wrote the restored
    // value.
    DWORD blend = 1;
    display->GetDevice()->GetD3DDevice()->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, FALSE); // restored after the quad
}

TEST_F(AppGraphicsTest, SourceRectangleMapsToTextureCoordinates) {
    ASSERT_TRUE(display->CreateDevice(nullptr, 640, 480, true));
    const core::Guid g = rtest::MakeGuid(21);
    assets.Add(g, core::FourCC("TEX")).variants[0] =
        rtest::TexData(D3DFMT_L8, 128, 64, std::vector<std::uint8_t>(128 * 64, 0x80));
    const ColorArgb colours[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80FFFFFFu};
    // The source rectangle is in texels of the 128x64 texture: right 64 gives u = 64/128 = 0.5 and
    // bottom 32 gives v = 32/64 = 0.5.
    const float source[4] = {0, 64, 0, 32}; // left, right, top, bottom
    Rec()->ClearLog();
    display->DrawQuad2D(0, 0, 64, 32, colours, g, source);
    ASSERT_EQ(Rec()->Draws().size(), 1u);
    const platform::d3d::DrawRecord& d = Rec()->Draws()[0];
    EXPECT_EQ(d.fvf, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    // TEX1 adds two floats, so the stride grows to 28 bytes. The colour stays at offset 16 and u
    // and v follow at 20 and 24.
    EXPECT_EQ(d.stride, 28u);
    const float uv[4][2] = {{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Word(d.vertices, 28 * i + 16), colours[i]);
        EXPECT_EQ(Float(d.vertices, 28 * i + 20), uv[i][0]);
        EXPECT_EQ(Float(d.vertices, 28 * i + 24), uv[i][1]);
    }
    ASSERT_NE(d.textures[0], nullptr);
}

TEST_F(AppGraphicsTest, QuadWithoutTextureAssetUsesTheMagentaSubstitute) {
    ASSERT_TRUE(display->CreateDevice(nullptr, 640, 480, true));
    Rec()->ClearLog();
    // Guid 22 has no asset. The draw still gets an 8-wide texture, and the same texture object is
    // put in the cache under that Guid.
    display->DrawQuad2D(0, 0, 16, 16, nullptr, rtest::MakeGuid(22), nullptr);
    ASSERT_EQ(Rec()->Draws().size(), 1u);
    auto* texture = static_cast<IDirect3DTexture9*>(Rec()->Draws()[0].textures[0]);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 8u);
    TextureHandle cached;
    GetCachedTexture(rtest::MakeGuid(22), &cached);
    EXPECT_EQ(cached.D3D(), texture);
}

TEST_F(AppGraphicsTest, QuadIsSkippedWhenNoTextureCanBeMade) {
    ASSERT_TRUE(display->CreateDevice(nullptr, 640, 480, true));
    // When resource creation fails, not even a substitute texture can be made, so the quad is
    // dropped and no draw is recorded.
    platform::d3d::RecordingConfig().failCreateResources = true;
    Rec()->ClearLog();
    display->DrawQuad2D(0, 0, 16, 16, nullptr, rtest::MakeGuid(23), nullptr);
    EXPECT_TRUE(Rec()->Draws().empty());
}

TEST_F(AppGraphicsTest, MeasuringWithoutAFontFailsWithZeroSize) {
    ASSERT_TRUE(display->CreateDevice(nullptr, 640, 480, true));
    // The 99s are sentinels showing that a failed measure zeroes both outputs.
    int width = 99, height = 99;
    EXPECT_EQ(display->MeasureText(rtest::MakeGuid(24), u"w w", 0, &width, &height), E_FAIL);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    RECT rect{0, 0, 100, 20};
    EXPECT_EQ(display->RenderText(rtest::MakeGuid(24), u"text", &rect, 0, 0xFFFFFFFFu), E_FAIL);
    EXPECT_EQ(display->AddFont("", rtest::MakeGuid(25), 12, 400, 0, 0), nullptr);
}

TEST_F(AppGraphicsTest, FullScreenToggleResetsWithTheOtherMode) {
    ASSERT_TRUE(display->CreateDevice(nullptr, 640, 480, true));
    // ToggleFullscreen returns the new windowed state. The first toggle resets to full screen with
    // 3 back buffers, and the second returns to windowed with the width still 640.
    EXPECT_FALSE(display->ToggleFullscreen(nullptr));
    EXPECT_EQ(Rec()->Parameters().Windowed, FALSE);
    EXPECT_EQ(Rec()->Parameters().BackBufferCount, 3u);
    EXPECT_TRUE(display->ToggleFullscreen(nullptr));
    EXPECT_EQ(Rec()->Parameters().Windowed, TRUE);
    EXPECT_EQ(display->GetDevice()->GetWidth(), 640u);
}

} // namespace
