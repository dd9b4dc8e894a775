// Frames drawn by the display object on the OpenGL backend (needs an X display, Xvfb in CI).
// Every frame is saved as build/<config>/tests/frames/<test>.png for a look by eye.
#include "render_test_support.h"

#include "platform/d3d/d3dx9_2d.h"
#include "render/app_graphics.h"
#include "render/render_device.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using namespace renderengine::render;

// Each test gets a fresh 160 x 120 AppGraphics device on the OpenGL backend, with the fake asset
// store installed and an empty texture cache. The test begins a frame, draws, calls Finish, and
// then checks pixels through At.
class DisplayPixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without DISPLAY there is no X server for the OpenGL backend, so the test is skipped
        // rather than failed.
        if (!std::getenv("DISPLAY")) {
            GTEST_SKIP() << "no X display";
        }
        // Mesa's software rasteriser draws on the calling thread: its worker threads, still running
        // at exit, upset the leak checker of the sanitizer build.
        setenv("LP_NUM_THREADS", "0", 0);
        // The backend is chosen before CreateDevice, because the device is built on whichever
        // backend is current.
        platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
        // The store is installed before the cache is cleared, so any texture loaded from here on
        // comes from this fixture's assets and not from textures cached by an earlier test.
        SetAssetAccess(&assets);
        ClearTextureCache();
        display = new AppGraphics();
        // 160 x 120 is the size that ClearsToBlack expects to read back.
        ASSERT_TRUE(display->CreateDevice(nullptr, 160, 120, true));
    }
    void TearDown() override {
        // The cache is emptied while the device and the asset store still exist. Afterwards the
        // store is unset, so the next test starts with none.
        ClearTextureCache();
        if (display) {
            display->Destroy();
        }
        SetAssetAccess(nullptr);
    }
    // Ends the frame, reads it back and saves it under the test's name.
    void Finish() {
        IDirect3DDevice9* device = display->GetDevice()->GetD3DDevice();
        // The scene is ended before the readback, so the read covers every draw of the frame.
        device->EndScene();
        // Fills pixels row by row, width entries per row as At assumes, and sets width and height;
        // it runs before Present, so the pixels checked are the frame just drawn.
        ASSERT_TRUE(platform::d3d::ReadBackBuffer(device, pixels, width, height));
        device->Present(nullptr, nullptr, nullptr, nullptr);
        // The path is relative to the working directory.
        std::filesystem::create_directories("frames");
        const std::string name =
            std::string("frames/") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
        platform::d3d::SavePng(name.c_str(), pixels.data(), width, height);
    }
    std::uint32_t At(int x, int y) const {
        // Pixels are stored row-major, so At(10, 20) reads pixels[20 * 160 + 10] = pixels[3210].
        // The top byte is masked off, so the tests compare only 0xRRGGBB.
        return pixels[static_cast<std::size_t>(y) * width + x] & 0x00FFFFFFu;
    }
    // Shift 16 gives red, 8 gives green and 0 gives blue.
    static int Channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

    rtest::FakeAssets assets;
    AppGraphics* display = nullptr;
    std::vector<std::uint32_t> pixels;
    UINT width = 0, height = 0;
};

TEST_F(DisplayPixelTest, ClearsToBlack) {
    ASSERT_TRUE(display->BeginFrame(0xFF000000u));
    Finish();
    ASSERT_EQ(width, 160u);
    ASSERT_EQ(height, 120u);
    for (std::uint32_t p : pixels) {
        // The clear colour 0xFF000000 must leave every pixel with zero RGB.
        ASSERT_EQ(p & 0x00FFFFFFu, 0u);
    }
}

TEST_F(DisplayPixelTest, PretransformedQuadLandsOnExactPixels) {
    ASSERT_TRUE(display->BeginFrame(0xFF000000u));
    const ColorArgb green[4] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u};
    // The arguments are x, y, width and height, so the quad covers x 10..39 and y 20..59. With no
    // texture Guid, the four vertex colours are used.
    display->DrawQuad2D(10, 20, 30, 40, green, core::Guid{}, nullptr);
    Finish();
    struct Probe {
        int x, y;
        bool inside;
    };
    // The four inside corners, plus one pixel past each edge and the diagonals, catch a quad
    // shifted or grown by a row or column, as a half-pixel error in pre-transformed vertices would
    // cause.
    const Probe probes[] = {{10, 20, true},  {39, 20, true},  {10, 59, true},  {39, 59, true},
                            {9, 20, false},  {40, 20, false}, {10, 19, false}, {10, 60, false},
                            {40, 60, false}, {9, 19, false}};
    for (const Probe& p : probes) {
        EXPECT_EQ(At(p.x, p.y), p.inside ? 0x00FF00u : 0u) << p.x << "," << p.y;
    }
}

TEST_F(DisplayPixelTest, HalfTransparentQuadOverColouredQuad) {
    ASSERT_TRUE(display->BeginFrame(0xFF000000u));
    const ColorArgb red[4] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
    const ColorArgb halfWhite[4] = {0x80FFFFFFu, 0x80FFFFFFu, 0x80FFFFFFu, 0x80FFFFFFu};
    display->DrawQuad2D(0, 0, 100, 100, red, core::Guid{}, nullptr);
    // The half-white quad spans x 50..149 and y 50..109, so it lies partly over the red quad,
    // which ends at x 99, and partly over black.
    display->DrawQuad2D(50, 50, 100, 60, halfWhite, core::Guid{}, nullptr);
    Finish();
    EXPECT_EQ(At(20, 20), 0xFF0000u);
    // Alpha 0x80 is about one half. Red stays 255 (255/2 + 255/2), while green and blue come to
    // about 128 (0 + 255/2); the tolerance of 2 allows for rounding.
    const std::uint32_t mixed = At(70, 70);
    EXPECT_EQ(Channel(mixed, 16), 255);
    EXPECT_NEAR(Channel(mixed, 8), 128, 2);
    EXPECT_NEAR(Channel(mixed, 0), 128, 2);
    // At x 120 the quad lies over black, so each channel is about 255/2, or 128.
    const std::uint32_t overBlack = At(120, 70);
    EXPECT_NEAR(Channel(overBlack, 16), 128, 2);
    EXPECT_NEAR(Channel(overBlack, 8), 128, 2);
}

TEST_F(DisplayPixelTest, TexturedQuadWithSourceRectangle) {
    // A 4 x 2 texture of four colours in its top row; the source rectangle takes texels 2 and 3.
    const core::Guid g = rtest::MakeGuid(31);
    const std::uint32_t texels[8] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u,
                                     0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    std::vector<std::uint8_t> bytes(sizeof(texels));
    std::memcpy(bytes.data(), texels, sizeof(texels));
    auto& e = assets.Add(g, core::FourCC("TEX"));
    e.variants[0] = rtest::TexData(D3DFMT_A8R8G8B8, 4, 2, bytes);
    e.meta[core::FourCC("MIP")] = rtest::Words({0});
    // The source is read as texel edges 2..4 across and 0..1 down, so each of texels 2 (blue) and
    // 3 (yellow) stretches over 20 of the quad's 40 pixels: x 20..39 is blue, x 40..59 is yellow,
    // and x 60 is outside the quad.
    const float source[4] = {2, 4, 0, 1};
    ASSERT_TRUE(display->BeginFrame(0xFF000000u));
    display->DrawQuad2D(20, 30, 40, 20, nullptr, g, source);
    Finish();
    EXPECT_EQ(At(20, 30), 0x0000FFu);
    EXPECT_EQ(At(39, 49), 0x0000FFu);
    EXPECT_EQ(At(40, 30), 0xFFFF00u);
    EXPECT_EQ(At(59, 49), 0xFFFF00u);
    EXPECT_EQ(At(60, 30), 0u);
}

// Text leaves no filtering behind: a texture drawn at its size after it is copied texel for texel,
// as before any text was drawn.
TEST_F(DisplayPixelTest, QuadAfterTextCopiesItsTexels) {
    const core::Guid checker = rtest::MakeGuid(33), font = rtest::MakeGuid(34);
    std::vector<std::uint8_t> bytes(8 * 8 * 4);
    for (int i = 0; i < 64; ++i) {
        // With i = 8 * row + col, the value (i / 8 + i) & 1 equals (row + col) & 1, because 8 *
        // row is even. For example, i = 9 (row 1, col 1) gives 10, which is even, so that texel is
        // black; this matches the check below.
        const std::uint32_t texel = ((i / 8 + i) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
        std::memcpy(bytes.data() + 4 * i, &texel, 4);
    }
    auto& e = assets.Add(checker, core::FourCC("TEX"));
    e.variants[0] = rtest::TexData(D3DFMT_A8R8G8B8, 8, 8, bytes);
    e.meta[core::FourCC("MIP")] = rtest::Words({0});
    // Without the font, RenderText would have nothing to draw with.
    ASSERT_NE(display->AddFont("Arial", font, 16, 400, 0, 0), nullptr);
    ASSERT_TRUE(display->BeginFrame(0xFF000000u));
    // The same 8 x 8 quad is drawn before the text at y 10 and after it at y 30. The text
    // rectangle starts at y 60, so nothing overlaps.
    for (const bool afterText : {false, true}) {
        if (afterText) {
            RECT rect{0, 60, 160, 100};
            ASSERT_EQ(display->RenderText(font, u"Kestrabol", &rect, DT_CENTER, 0xFFFFFFFFu), S_OK);
        }
        const float y = afterText ? 30.0f : 10.0f;
        display->DrawQuad2D(20, y, 8, 8, nullptr, checker, nullptr);
    }
    Finish();
    // The texture is drawn at its own size, so any filtering left on by the text would blur the
    // black and white edges and fail the exact comparison.
    for (const int y0 : {10, 30}) {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                ASSERT_EQ(At(20 + x, y0 + y), ((x + y) & 1) ? 0xFFFFFFu : 0u)
                    << "quad at " << y0 << ": " << x << "," << y;
            }
        }
    }
    // The three points lie inside the centred text's rectangle, so at least one lit pixel shows
    // that the text was drawn.
    EXPECT_NE(At(80, 70) | At(60, 72) | At(100, 72), 0u); // the text is there
}

TEST_F(DisplayPixelTest, MissingTextureShowsMagenta) {
    ASSERT_TRUE(display->BeginFrame(0xFF000000u));
    // Guid 32 was never added to the store.
    display->DrawQuad2D(40, 40, 64, 32, nullptr, rtest::MakeGuid(32), nullptr);
    Finish();
    EXPECT_EQ(At(40, 40), 0xFF00FFu);
    // The last pixel of the quad is (40 + 64 - 1, 40 + 32 - 1) = (103, 71); (104, 72) lies
    // diagonally just past it.
    EXPECT_EQ(At(103, 71), 0xFF00FFu);
    EXPECT_EQ(At(104, 72), 0u);
}

} // namespace
