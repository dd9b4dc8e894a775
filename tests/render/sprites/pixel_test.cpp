// Pixel tests on the OpenGL device (they need an X display): an upright object-space sprite under
// the isometric camera, a billboard, a 3-pixel line, a half-transparent quad, and centred text in
// both font paths. Every frame is saved as a PNG beside the test executable.

#include "render/camera.h"
#include "render/font.h"
#include "render/line3d.h"
#include "render/quad.h"
#include "render/sprite.h"
#include "tools/fontconv/font_builder.h"

#include "render_2d_fixture.h"

namespace {

using namespace renderengine::render;

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;
const core::Guid kSheet = kbtest::MakeGuid(0x600);

// A 32 × 32 texture: top half red, bottom half blue, with a transparent 4-texel border.
std::vector<std::uint32_t> UprightTexture() {
    std::vector<std::uint32_t> pixels(32 * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool border = x < 4 || y < 4 || x >= 28 || y >= 28;
            pixels[y * 32 + x] = border ? 0x00000000u : (y < 16 ? 0xFFFF0000u : 0xFF0000FFu);
        }
    }
    return pixels;
}

// The world direction that the camera's view maps onto its depth axis.
Vec3 LookDirection(const Camera& camera) {
    return {camera.view.m[0][2], camera.view.m[1][2], camera.view.m[2][2]};
}

class PixelTest : public kbtest::PixelFixture {
protected:
    void SetUp() override {
        PixelFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        assets.AddTexture(kSheet, 32, 32, UprightTexture());
    }
    void TearDown() override {
        ReleaseAllFonts();
        UnregisterFonts();
        PixelFixture::TearDown();
    }
    // Where a world point lands in back-buffer pixels under the device's camera.
    std::pair<int, int> Project(const Vec3& p) const {
        const Vec3 clip = TransformPoint(MultiplyMatrix(device->GetView(), device->GetProjection()), p);
        return {static_cast<int>((clip.x + 1.0f) * 0.5f * static_cast<float>(width)),
                static_cast<int>((1.0f - clip.y) * 0.5f * static_cast<float>(height))};
    }
    // Bounding box of the pixels that are not the background.
    RECT Ink(std::uint32_t background = 0) const {
        RECT box{static_cast<LONG>(width), static_cast<LONG>(height), -1, -1};
        for (UINT y = 0; y < height; ++y) {
            for (UINT x = 0; x < width; ++x) {
                if (At(static_cast<int>(x), static_cast<int>(y)) != background) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
            }
        }
        return box;
    }
    std::unique_ptr<Sprite> SheetSprite(std::uint32_t flags) {
        auto sprite = std::make_unique<Sprite>(device.get());
        sprite->SetTexture(kSheet);
        sprite->SetFrameGrid(1, 1);
        sprite->SetFrame(0);
        sprite->centre = {16, 16, 0};
        sprite->spriteFlags = flags;
        sprite->depthBatch = 0;
        // Engine sprites: turned 45 degrees about the vertical, stretched by 1.155 in y.
        sprite->scale = {1.0f, 1.155f, 1.0f};
        sprite->SetRotation({0.0f, 45.0f, 0.0f});
        return sprite;
    }
};

TEST_F(PixelTest, ObjectSpaceSpriteStandsUprightUnderTheIsoCamera) {
    CameraIso camera;
    camera.CreateProjection(160.0f, 120.0f, 1.0f, 2000.0f);
    // Looking down by 30 degrees, along the diagonal the engine turns its sprites to face.
    camera.SetAngles({-30.0f, -45.0f, 0.0f});
    const Vec3 look = LookDirection(camera);
    ASSERT_LT(look.y, 0.0f);
    camera.SetPosition({-look.x * 500.0f, -look.y * 500.0f, -look.z * 500.0f});
    device->SetCamera(&camera);
    BeginFrame(0xFF000000);
    auto sprite = SheetSprite(D3DXSPRITE_OBJECTSPACE | D3DXSPRITE_ALPHABLEND);
    sprite->Draw({0, 0, 0});
    EndFrame("render2d_iso_sprite");
    const auto [x, y] = Project({0, 0, 0});
    // 12 texels from the centre, doubled by the 2× zoom of the projection.
    EXPECT_EQ(At(x, y - 12), kRed);
    EXPECT_EQ(At(x, y + 12), kBlue);
    const RECT ink = Ink();
    EXPECT_NEAR((ink.left + ink.right) / 2, x, 2);
    // Seen from 30 degrees above, the 1.155 stretch gives back the sprite's own height.
    EXPECT_NEAR(ink.bottom - ink.top, 48, 3);
}

TEST_F(PixelTest, BillboardFacesTheViewer) {
    Camera3D camera;
    camera.CreateProjection(60.0f, 240.0f / 320.0f, 1.0f, 1000.0f);
    camera.SetAngles({-20.0f, 30.0f, 0.0f});
    camera.SetPosition({0.0f, 0.0f, 0.0f});
    device->SetCamera(&camera);
    const Vec3 look = LookDirection(camera);
    const Vec3 at{look.x * 100.0f, look.y * 100.0f, look.z * 100.0f};
    BeginFrame(0xFF000000);
    auto sprite = SheetSprite(D3DXSPRITE_OBJECTSPACE | D3DXSPRITE_BILLBOARD | D3DXSPRITE_ALPHABLEND);
    sprite->Draw(at);
    EndFrame("render2d_billboard");
    const auto [x, y] = Project(at);
    EXPECT_EQ(At(x, y - 6), kRed);
    EXPECT_EQ(At(x, y + 6), kBlue);
    const RECT ink = Ink();
    ASSERT_GT(ink.right, ink.left);
    // Facing the viewer: as wide as it is tall, before the 1.155 stretch.
    const double aspect = static_cast<double>(ink.bottom - ink.top) / (ink.right - ink.left);
    EXPECT_NEAR(aspect, 1.155, 0.12);
    EXPECT_NEAR((ink.left + ink.right) / 2, x, 2);
}

TEST_F(PixelTest, LineIsThreePixelsWide) {
    Camera2D camera;
    camera.CreateProjection(320.0f, 240.0f, 0.0f, 100.0f);
    camera.SetAngles({0, 0, 0});
    camera.SetPosition({0, 0, 0});
    device->SetCamera(&camera);
    BeginFrame(0xFF000000);
    RenderLine3D line;
    line.points = {{-100, 0, 10}, {100, 0, 10}};
    line.width = 3.0f;
    line.colour = 0xFF00FF00;
    line.Render(device.get());
    EndFrame("render2d_line");
    int lit = 0;
    for (UINT y = 0; y < height; ++y) {
        lit += At(160, static_cast<int>(y)) == 0x00FF00 ? 1 : 0;
    }
    EXPECT_EQ(lit, 3);
    EXPECT_EQ(At(160, 120), 0x00FF00u);
    EXPECT_EQ(At(40, 120), 0u); // past the end
    const RECT ink = Ink();
    EXPECT_EQ(ink.left, 60);
    EXPECT_EQ(ink.right, 260);
}

TEST_F(PixelTest, HalfTransparentQuadBlendsOverWhatIsBehind) {
    BeginFrame(0xFF0000FF);
    const QuadVertex2D v[4] = {{20, 20, 0.0f, 1, 0x80FF0000},
                               {120, 20, 0.0f, 1, 0x80FF0000},
                               {120, 120, 0.0f, 1, 0x80FF0000},
                               {20, 120, 0.0f, 1, 0x80FF0000}};
    RenderQuad2D quad(v);
    quad.Render(device.get(), nullptr);
    EndFrame("render2d_quad");
    const std::uint32_t mixed = At(70, 70);
    EXPECT_NEAR(static_cast<int>(mixed >> 16 & 0xFF), 0x80, 2);
    EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 0x7F, 2);
    EXPECT_EQ(At(10, 10), kBlue);
}

TEST_F(PixelTest, CentredTextInBothFontPaths) {
    // A D3DX font: a face name fontconfig maps to Liberation Sans.
    const core::Guid scalable = kbtest::MakeGuid(0x700);
    ASSERT_NE(CreateFontEntry(device.get(), "Arial", scalable, 32, 700, 0, 0), nullptr);
    // A bitmap font made by the font converter from the same family.
    const core::Guid bitmap = kbtest::MakeGuid(0x701);
    tools::BitmapFontOptions options;
    options.height = 32;
    tools::BitmapFont built;
    std::string error;
    ASSERT_TRUE(tools::BuildBitmapFont(
        options, [](int page) { return kbtest::MakeGuid(0x710 + page); }, &built, &error))
        << error;
    assets.Add(bitmap, core::FourCC("FONT"), built.fontData);
    for (std::size_t p = 0; p < built.pageData.size(); ++p) {
        assets.Add(built.pageGuids[p], core::FourCC("TEX"), built.pageData[p]);
    }

    struct Case {
        core::Guid font;
        DWORD format;
        const char* file;
    };
    for (const Case& c : {Case{scalable, DT_CENTER | DT_VCENTER | DT_SINGLELINE, "render2d_text_d3dx"},
                          Case{bitmap, DT_CENTER, "render2d_text_bitmap"}}) {
        BeginFrame(0xFF000000);
        RECT rect{0, 104, 320, 136};
        EXPECT_EQ(RenderTextOnDevice(device.get(), c.font, u"Kestrabol 2026", &rect, c.format, 0xFFFFFFFF),
                  S_OK);
        EndFrame(c.file);
        const RECT ink = Ink();
        ASSERT_GT(ink.right, ink.left) << c.file;
        EXPECT_NEAR((ink.left + ink.right) / 2, 160, 3) << c.file;
        EXPECT_GT(ink.right - ink.left, 120) << c.file;
        EXPECT_GE(ink.top, 104) << c.file;
        EXPECT_LE(ink.bottom, 136) << c.file;
        EXPECT_GT(ink.bottom - ink.top, 18) << c.file;
    }
}

} // namespace
