// Pixels of the terrain and of an additive effect on the OpenGL device. Needs an X display;
// each frame is saved as a PNG under the build folder's tests/frames.

#include "fx_test_support.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/sys/crt_rand.h"
#include "render/camera.h"
#include "render/particle_effect.h"
#include "render/terrain_grid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kSize = 256;

class FxPixelTest : public fxtest::DeviceTest {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no X display";
        }
        // The software rasteriser's worker threads, still running at exit, upset the leak checker.
        setenv("LP_NUM_THREADS", "0", 0);
        OpenDevice(false, kSize, kSize);
    }

    // Clears, begins the frame and sets the game's isometric camera looking at `centre`.
    void BeginFrame(D3DCOLOR clear, const renderengine::render::Vec3& centre) {
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
        ASSERT_TRUE(device->BeginFrame());
        camera.CreateProjection(static_cast<float>(kSize), static_cast<float>(kSize), -1000.0f, 1000.0f);
        camera.SetAngles({-30.0f, -45.0f, 0.0f});
        camera.SetPosition(centre);
        device->SetCamera(&camera);
    }

    // Ends the scene and reads the frame back, saving it as name.png.
    void EndFrame(const char* name) {
        d3d->EndScene();
        UINT width = 0;
        UINT height = 0;
        ASSERT_TRUE(platform::d3d::ReadBackBuffer(d3d, pixels, width, height));
        ASSERT_EQ(width, kSize);
        ASSERT_EQ(height, kSize);
        std::filesystem::create_directories(KB_FRAME_DIR);
        const std::string path = std::string(KB_FRAME_DIR) + "/" + name + ".png";
        EXPECT_TRUE(platform::d3d::SavePng(path.c_str(), pixels.data(), width, height)) << path;
        d3d->Present(nullptr, nullptr, nullptr, nullptr);
    }

    std::uint32_t Pixel(std::uint32_t x, std::uint32_t y) const { return pixels[y * kSize + x]; }

    static void ExpectRgbNear(std::uint32_t pixel, int r, int g, int b, const char* where) {
        EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), r, 2) << where;
        EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), g, 2) << where;
        EXPECT_NEAR(static_cast<int>(pixel & 0xFF), b, 2) << where;
    }

    renderengine::render::CameraIso camera;
    std::vector<std::uint32_t> pixels;
};

TEST_F(FxPixelTest, FlatTerrainIsDrawnInItsGrey) {
    renderengine::render::TerrainGrid grid(device);
    ASSERT_TRUE(grid.Init(8, 8));
    for (int z = 0; z < 8; ++z) {
        for (int x = 0; x < 8; ++x) {
            grid.SetCellFlag(x, z, 1);
        }
    }
    BeginFrame(0xFF000000, {128.0f, 0.0f, 128.0f});
    grid.Render();
    EndFrame("terrain_flat_iso");
    ExpectRgbNear(Pixel(kSize / 2, kSize / 2), 0xDF, 0xDF, 0xDF, "centre");
    ExpectRgbNear(Pixel(kSize / 2 + 40, kSize / 2 + 20), 0xDF, 0xDF, 0xDF, "inside the patch");
    ExpectRgbNear(Pixel(2, 2), 0, 0, 0, "the corner outside the diamond of ground");
}

TEST_F(FxPixelTest, AdditiveEffectAddsToTheBackground) {
    // One particle, 40 units square, colour 50% grey on the 8 x 8 magenta texture that stands in
    // for the missing texture: (128, 0, 128) added to the (64, 64, 64) background.
    const core::Guid guid = fxtest::MakeGuid(0xADD);
    assets.Add(
        guid, renderengine::render::kPartAssetType,
        fxtest::CompileEffect("emitter\n mode additive\n rate 1000\n limit 1\n lifetime 100\n size 20\n"
                              " red 0.5\n green 0.5\n blue 0.5\nend\n"));
    renderengine::render::ParticleEffect effect(device);
    effect.instances =
        renderengine::render::CreateParticleEffect(device->GetParticleSystem(), device, guid, false, 1.0f);
    ASSERT_NE(effect.instances, nullptr);
    effect.assetGuid = guid;
    effect.Update(0.02);
    ASSERT_EQ((*effect.instances)[0].count, 1);

    BeginFrame(0xFF404040, {0.0f, 0.0f, 0.0f});
    renderengine::render::QueueParticleEffect(&effect);
    renderengine::render::RenderQueuedParticleEffects(device);
    EndFrame("particles_additive");
    ExpectRgbNear(Pixel(kSize / 2, kSize / 2), 192, 64, 192, "centre of the particle");
    ExpectRgbNear(Pixel(kSize / 2 + 15, kSize / 2 - 15), 192, 64, 192, "inside the particle");
    ExpectRgbNear(Pixel(kSize / 2 + 30, kSize / 2), 64, 64, 64, "beside the particle");
}

} // namespace
