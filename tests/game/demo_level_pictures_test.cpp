// Every demo level as the build compiled it, drawn whole under the game camera on the OpenGL
// device with the demo archive's pictures and its stage's background: a frame each,
// demo_level_LevelNNN.png, for a designer to look over. Each picture draws without the
// missing-texture colour, and the craft stands on its start point.

#include "core/asset.h"
#include "game/level.h"
#include "game/level_database.h"
#include "game/objects/player.h"
#include "level_fixture.h"
#include "pixel_frame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr std::uint32_t kWidth = 1024;
constexpr std::uint32_t kHeight = 768;

class DemoLevelPictures : public testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("KB_BIN_DIR");
        if (!gametest::HasDisplay() || bin == nullptr) {
            GTEST_SKIP() << "needs an X display and KB_BIN_DIR";
        }
        bin_ = bin;
        setenv("LP_NUM_THREADS", "0", 0);
        core::AssetSystemInit("kestrabol", (bin_ + "/*.ast").c_str(), 0, 0, 0);
        started_ = true;
    }
    void TearDown() override {
        if (started_) {
            core::AssetSystemShutdown();
        }
    }

    std::string bin_;
    bool started_ = false;
};

TEST_F(DemoLevelPictures, EveryLevelDrawnWhole) {
    gametest::TempFolder folder;
    LevelDatabase db;
    ASSERT_TRUE(db.Load((bin_ + "/levels.xml").c_str()));
    ASSERT_GT(db.GetLevelCount(), 0);
    gametest::TestDevice rig(false, kWidth, kHeight);
    for (int i = 0; i < db.GetLevelCount(); ++i) {
        const std::string name = LevelDatabase::LevelName(i);
        SCOPED_TRACE(name);
        LevelFile file;
        std::string error;
        ASSERT_TRUE(ReadLevelFile(bin_ + "/levels/" + name + ".lvl", file, error)) << error;
        std::unique_ptr<Level> level(
            Level::Build(name, file, db.FindLevel(i), rig.device, (bin_ + "/objects.xml").c_str()));
        ASSERT_NE(level, nullptr);
        const float centreX = static_cast<float>(level->cellsX) * 16.0f;
        const float centreZ = static_cast<float>(level->cellsZ) * 16.0f;

        // Without the craft, then with it.
        level->player->SetAlpha(0.0f);
        gametest::PixelFrame bare(rig.device, kWidth, kHeight);
        ASSERT_TRUE(bare.Begin(0xFF000000u, {centreX, 0.0f, centreZ}));
        level->Render(0.0);
        ASSERT_TRUE(bare.End("demo_level_" + name + "_bare"));
        level->player->SetAlpha(1.0f);
        gametest::PixelFrame frame(rig.device, kWidth, kHeight);
        ASSERT_TRUE(frame.Begin(0xFF000000u, {centreX, 0.0f, centreZ}));
        level->Render(0.0);
        ASSERT_TRUE(frame.End("demo_level_" + name));

        int magenta = 0;
        for (std::uint32_t p : frame.pixels) {
            magenta += (p & 0xFFFFFF) == 0xFF00FF ? 1 : 0;
        }
        EXPECT_EQ(magenta, 0) << "a picture fell back to the missing-texture colour";
        int x = 0;
        int y = 0;
        frame.Project(level->player->position, x, y);
        EXPECT_GT(frame.DifferingPixels(bare, x, y - 12, 20), 150) << "the craft at its start";
    }
}

} // namespace
