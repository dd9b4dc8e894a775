// The demo's pictures on the OpenGL device under the game camera: object sprites, set up the way
// the game sets them up (turned 45 degrees, stretched 1.155 in height, lying in object space),
// show their pictures pixel for pixel, upright and not mirrored; and a small scene of ground,
// objects, the craft and an enemy draws without a texture falling back to magenta. Needs an X
// display; the frames are saved as PNG in the build folder's tests/frames.

#include "core/asset.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/d3dx9_2d.h"
#include "render/camera.h"
#include "render/render_device.h"
#include "render/render_system.h"
#include "render/sprite.h"
#include "render/terrain_grid.h"
#include "render/texture_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using renderengine::render::Sprite;
using renderengine::render::Vec3;

constexpr std::uint32_t kSize = 256;

class DemoArtPixel : public testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("KB_BIN_DIR");
        if (std::getenv("DISPLAY") == nullptr || bin == nullptr) {
            GTEST_SKIP() << "needs an X display and KB_BIN_DIR";
        }
        setenv("LP_NUM_THREADS", "0", 0);
        core::AssetSystemInit("kestrabol", (std::string(bin) + "/*.ast").c_str(), 0, 0, 0);
        platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
        system_ = std::make_unique<renderengine::render::RenderSystem>();
        device_ = system_->CreateDevice(nullptr, kSize, kSize, true);
        ASSERT_NE(device_, nullptr);
        d3d_ = device_->GetD3DDevice();
        // Once: a camera keeps (and leaks) every projection it is given.
        camera_.CreateProjection(static_cast<float>(kSize), static_cast<float>(kSize), -1000.0f, 1000.0f);
        camera_.SetAngles({-30.0f, -45.0f, 0.0f});
    }

    void TearDown() override {
        sprites_.clear();
        renderengine::render::ClearTextureCache();
        delete device_;
        system_.reset();
        core::AssetSystemShutdown();
    }

    void BeginFrame(D3DCOLOR clear) {
        d3d_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
        ASSERT_TRUE(device_->BeginFrame());
        camera_.SetPosition({0.0f, 0.0f, 0.0f});
        device_->SetCamera(&camera_);
    }

    void EndFrame(const char* name) {
        d3d_->EndScene();
        UINT width = 0, height = 0;
        ASSERT_TRUE(platform::d3d::ReadBackBuffer(d3d_, pixels_, width, height));
        ASSERT_EQ(width, kSize);
        std::filesystem::create_directories(KB_FRAME_DIR);
        const std::string path = std::string(KB_FRAME_DIR) + "/" + name + ".png";
        EXPECT_TRUE(platform::d3d::SavePng(path.c_str(), pixels_.data(), width, height)) << path;
        d3d_->Present(nullptr, nullptr, nullptr, nullptr);
    }

    // A sprite of an archive picture, set up as the game sets up an object's sprite; drawn at
    // once (not queued).
    Sprite* MakeSprite(const char* name, int columns, float cx, float cy, int frame) {
        core::Guid guid;
        EXPECT_TRUE(core::AssetFindByName(name, &guid)) << name;
        sprites_.push_back(std::make_unique<Sprite>(device_));
        Sprite* sprite = sprites_.back().get();
        sprite->SetTexture(guid);
        sprite->SetFrameGrid(columns, 1);
        sprite->centre = {cx, cy, 0.0f};
        sprite->SetFrame(frame);
        sprite->spriteFlags &= ~D3DXSPRITE_BILLBOARD;
        sprite->scale = {1.0f, 1.155f, 1.0f};
        sprite->SetRotation({0.0f, 45.0f, 0.0f});
        sprite->depthBatch = 0;
        return sprite;
    }

    renderengine::render::RenderDevice* device_ = nullptr;
    std::unique_ptr<renderengine::render::RenderSystem> system_;
    IDirect3DDevice9* d3d_ = nullptr;
    renderengine::render::CameraIso camera_;
    std::vector<std::unique_ptr<Sprite>> sprites_;
    std::vector<std::uint32_t> pixels_;
};

// The picture the build rendered for an entry, as ARGB rows.
std::vector<std::uint32_t> SourcePicture(const std::string& base, UINT& width, UINT& height) {
    const std::string path = std::string(KB_CONTENT_BUILD_DIR) + "/textures/" + base + "/" + base + ".png";
    std::vector<std::uint32_t> argb;
    bool alpha = false;
    EXPECT_TRUE(platform::d3d::LoadImageFile(path.c_str(), argb, width, height, alpha)) << path;
    return argb;
}

// Mean difference per channel between a screen rectangle and picture pixels blended over the
// background colour; `mirror` reads the picture right to left.
double Difference(const std::vector<std::uint32_t>& screen, int sx, int sy,
                  const std::vector<std::uint32_t>& picture, UINT pictureWidth, int px, int py, int w, int h,
                  std::uint32_t background, bool mirror) {
    double sum = 0.0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = picture[(py + y) * pictureWidth + px + (mirror ? w - 1 - x : x)];
            const std::uint32_t s = screen[(sy + y) * kSize + sx + x];
            const double a = ((p >> 24) & 0xFF) / 255.0;
            for (int shift : {16, 8, 0}) {
                const double expected =
                    ((p >> shift) & 0xFF) * a + ((background >> shift) & 0xFF) * (1.0 - a);
                sum += std::abs(expected - static_cast<double>((s >> shift) & 0xFF));
            }
        }
    }
    return sum / (w * h * 3);
}

TEST_F(DemoArtPixel, ObjectSpritesShowTheirPicturesPixelForPixel) {
    const std::uint32_t grey = 0xFF708070;
    struct Case {
        const char* name;
        const char* base;
        int columns, frame, frameWidth, frameHeight;
        float cx, cy;
    };
    // The tree, and the craft heading to the right (frame 12) from its 16-facing sheet: neither
    // looks the same mirrored.
    for (const Case& c : {Case{"tex/tree#", "tex_tree_", 1, 0, 64, 128, 32, 118},
                          Case{"tex/craft_tak#", "tex_craft_tak_", 16, 12, 64, 64, 32, 40}}) {
        SCOPED_TRACE(c.name);
        BeginFrame(grey);
        Sprite* sprite = MakeSprite(c.name, c.columns, c.cx, c.cy, c.frame);
        sprite->Draw({0.0f, 0.0f, 0.0f});
        EndFrame((std::string("demo_art_") + c.base + "sprite").c_str());
        UINT width = 0, height = 0;
        const std::vector<std::uint32_t> picture = SourcePicture(c.base, width, height);
        ASSERT_FALSE(picture.empty());
        // The ground point is the middle of the screen; the frame's top left lies centre pixels
        // up and to the left of it (give or take the half pixel of the device's convention).
        const int sx = static_cast<int>(kSize / 2 - c.cx), sy = static_cast<int>(kSize / 2 - c.cy);
        const int px = c.frameWidth * c.frame;
        double straight = 1e9, mirrored = 1e9;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                straight = std::min(straight, Difference(pixels_, sx + dx, sy + dy, picture, width, px, 0,
                                                         c.frameWidth, c.frameHeight, grey, false));
                mirrored = std::min(mirrored, Difference(pixels_, sx + dx, sy + dy, picture, width, px, 0,
                                                         c.frameWidth, c.frameHeight, grey, true));
            }
        }
        EXPECT_LT(straight, 6.0);
        EXPECT_GT(mirrored, straight + 4.0);
    }
}

TEST_F(DemoArtPixel, ASceneOfTheStageDrawsEveryPicture) {
    BeginFrame(0xFF000000);
    renderengine::render::TerrainGrid grid(device_);
    ASSERT_TRUE(grid.Init(8, 8));
    grid.SetCellSize(32.0f, 32.0f);
    for (int z = 0; z < 8; ++z) {
        for (int x = 0; x < 8; ++x) {
            grid.SetCellFlag(x, z, 1);
        }
    }
    core::Guid ground;
    ASSERT_TRUE(core::AssetFindByName("tex/ground_jungle2#", &ground));
    grid.SetChunkTexture(0, ground);
    // The grid runs from (0, 0) to (256, 256); the camera looks at the origin, so shift the view.
    camera_.SetPosition({128.0f, 0.0f, 128.0f});
    device_->SetCamera(&camera_);
    grid.Render();
    struct Thing {
        const char* name;
        int columns, frame;
        float cx, cy, x, z;
    };
    const Thing things[] = {
        {"tex/tree#", 1, 0, 32, 118, 208, 208},      {"tex/crate#", 1, 0, 32, 44, 176, 112},
        {"tex/coin#", 16, 0, 16, 24, 112, 112},      {"tex/coin#", 16, 4, 16, 24, 80, 112},
        {"tex/extralife#", 16, 0, 16, 24, 112, 80},  {"tex/health#", 16, 0, 16, 24, 80, 80},
        {"tex/enemy#", 16, 2, 32, 40, 176, 176},     {"tex/craft_tim#", 16, 6, 32, 40, 112, 160},
        {"tex/teleporter#", 16, 0, 32, 40, 48, 176}, {"tex/memory_stone#", 1, 0, 32, 44, 208, 48}};
    for (const Thing& t : things) {
        MakeSprite(t.name, t.columns, t.cx, t.cy, t.frame)->Draw({t.x, 0.0f, t.z});
    }
    EndFrame("demo_art_scene");
    int magenta = 0, black = 0;
    for (std::uint32_t p : pixels_) {
        magenta += (p & 0xFFFFFF) == 0xFF00FF;
        black += (p & 0xFFFFFF) == 0;
    }
    EXPECT_EQ(magenta, 0) << "a picture fell back to the missing-texture colour";
    // The ground's diamond fills the middle of the screen.
    EXPECT_NE(pixels_[(kSize / 2) * kSize + kSize / 2] & 0xFFFFFF, 0u);
    EXPECT_LT(black, static_cast<int>(kSize * kSize * 3 / 4));
}

} // namespace
