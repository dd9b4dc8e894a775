// Play on the OpenGL device with the demo archive's pictures, under the game camera:
// - the craft and the enemy face the way they move: the craft's muzzle flash (firing sheet) and
//   the enemy's pale mandibles lie, seen from above, along the velocity (within the 16 facings'
//   steps), and at the heading each sheet's frame was drawn for (craft frame k: 236.25 - 22.5 k
//   degrees, enemy frame k: 225 - 22.5 k, headings atan2(z, x)). Saved as play_facings.png.
// - a demo level in the middle of play: the craft flying and firing, enemies coming for it.
//   Saved as play_demo_level_midplay.png (and play_demo_level_hidden.png without the craft, the
//   enemies and the shots, which the test compares it with).
// - the craft behind what stands in front of it (a front wall, a reef rock) shows as much of
//   itself (its outline where it is covered) as in the open. Saved as play_craft_behind_*.png.
// Needs an X display and the built archive (KB_BIN_DIR).

#include "core/asset.h"
#include "core/crc32.h"
#include "game/level.h"
#include "game/level_database.h"
#include "game/objects/enemy.h"
#include "game/objects/player.h"
#include "game/objects/shot_base.h"
#include "game/objects/vec3_math.h"
#include "level_fixture.h"
#include "pixel_frame.h"
#include "render/sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using namespace game::ingame::objects;
using gametest::Object;

constexpr std::uint32_t kWidth = 800;
constexpr std::uint32_t kHeight = 600;
constexpr float kPi = 3.14159265f;

// The archive beside the game, opened for one test.
class PlayPixels : public testing::Test {
protected:
    void SetUp() override {
        bin = std::getenv("KB_BIN_DIR") != nullptr ? std::getenv("KB_BIN_DIR") : "";
        if (!gametest::HasDisplay() || bin.empty()) {
            GTEST_SKIP() << "needs an X display and KB_BIN_DIR";
        }
        setenv("LP_NUM_THREADS", "0", 0);
        core::AssetSystemInit("kestrabol", (bin + "/*.ast").c_str(), 0, 0, 0);
        rig = std::make_unique<gametest::TestDevice>(false, kWidth, kHeight);
    }
    void TearDown() override {
        level.reset();
        rig.reset();
        if (!bin.empty()) {
            core::AssetSystemShutdown();
        }
    }

    // The built demo level `name` with its record from the built levels.xml (the level keeps the
    // record, so the database lives as long as the fixture).
    void BuildDemoLevel(const char* name) {
        ASSERT_TRUE(demoLevels.Load((bin + "/levels.xml").c_str()));
        const LevelRecord* record = demoLevels.FindOrNull(core::Crc32String(name));
        ASSERT_NE(record, nullptr);
        LevelFile file;
        std::string error;
        ASSERT_TRUE(ReadLevelFile(bin + "/levels/" + name + ".lvl", file, error)) << error;
        level.reset(Level::Build(name, file, record, rig->device, (bin + "/objects.xml").c_str()));
    }

    std::string bin;
    gametest::TempFolder folder;
    std::unique_ptr<gametest::TestDevice> rig;
    LevelDatabase demoLevels;
    std::unique_ptr<Level> level;
};

bool Close(std::uint32_t pixel, int r, int g, int b, int slack) {
    return std::abs(static_cast<int>((pixel >> 16) & 0xFF) - r) <= slack &&
           std::abs(static_cast<int>((pixel >> 8) & 0xFF) - g) <= slack &&
           std::abs(static_cast<int>(pixel & 0xFF) - b) <= slack;
}

// The heading (degrees, atan2(z, x)) of the ground-plane direction from `ground` to the point at
// height `height` that shows at the centroid of the pixels matching `match` round the ground
// point's place on screen; nothing when too few pixels match.
template <typename Match>
std::optional<float> HeadingOfMark(const gametest::PixelFrame& frame, const Vec3& ground, float height,
                                   Match match) {
    int gx = 0;
    int gy = 0;
    frame.Project(ground, gx, gy);
    double sx = 0.0;
    double sy = 0.0;
    int count = 0;
    for (int y = gy - 56; y <= gy + 24; ++y) {
        for (int x = gx - 48; x <= gx + 48; ++x) {
            if (match(frame.Pixel(x, y))) {
                sx += x;
                sy += y;
                ++count;
            }
        }
    }
    if (count < 4) {
        return std::nullopt;
    }
    // Screen steps of one unit along x and z at the mark's height, solved for the ground offset.
    int ox = 0, oy = 0, xx = 0, xy = 0, zx = 0, zy = 0;
    const Vec3 lifted{ground.x, height, ground.z};
    frame.Project(Scale(lifted, 1.0f), ox, oy);
    frame.Project(Add(lifted, {100.0f, 0.0f, 0.0f}), xx, xy);
    frame.Project(Add(lifted, {0.0f, 0.0f, 100.0f}), zx, zy);
    const double ax = (xx - ox) / 100.0, ay = (xy - oy) / 100.0;
    const double bx = (zx - ox) / 100.0, by = (zy - oy) / 100.0;
    const double dx = sx / count - ox;
    const double dy = sy / count - oy;
    const double det = ax * by - bx * ay;
    const double wx = (dx * by - bx * dy) / det;
    const double wz = (ax * dy - dx * ay) / det;
    return static_cast<float>(std::atan2(wz, wx) * 180.0 / kPi);
}

float AngleBetween(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

TEST_F(PlayPixels, CraftAndEnemyFaceTheWayTheyMove) {
    LevelRecord record = gametest::MakeLevelRecord();
    record.startFigure = kFigurePat; // a green hull: nothing near the muzzle flash's colour
    std::vector<std::uint32_t> ground(64 * 64);
    for (std::size_t i = 0; i < ground.size(); ++i) {
        ground[i] = ((i % 64) / 16 + (i / 64) / 16) % 2 != 0 ? 0xFF8FB878u : 0xFF9CC286u;
    }
    rig->assets.AddTexture(record.groundTex[0], 64, 64, ground);
    LevelFile file = MakeFlatLevelFile(19, 19);
    file.startX = 9 * 32 + 16;
    file.startZ = 9 * 32 + 16;
    // Enemies six cells from the craft along each axis walk at it along that axis.
    const int spawns[4][2] = {{3, 9}, {15, 9}, {9, 3}, {9, 15}};
    for (const auto& cell : spawns) {
        file.objects.push_back(Object(gametest::kEnemySpawn, static_cast<std::int16_t>(cell[0] * 32 + 16),
                                      static_cast<std::int16_t>(cell[1] * 32 + 16)));
    }
    file.objectCount = static_cast<std::int32_t>(file.objects.size());
    level.reset(Level::Build("Facings", file, &record, rig->device, (bin + "/objects.xml").c_str()));
    for (int frame = 0; frame < 240; ++frame) {
        level->Update(true, 1.0 / 60.0);
        const bool walking = EnemyList().size() == 4 &&
                             std::all_of(EnemyList().begin(), EnemyList().end(), [](const Enemy* e) {
                                 return e->state == kEnemyGlide && e->glideProgress > 0.3f;
                             });
        if (walking) {
            break;
        }
    }
    ASSERT_EQ(EnemyList().size(), 4u);

    gametest::PixelFrame frame(rig->device, kWidth, kHeight);
    ASSERT_TRUE(frame.Begin(0xFF000000u, {304.0f, 0.0f, 304.0f}));
    level->Render(0.0);
    // Four crafts, one heading along each axis, firing (the sheet with the muzzle flash).
    Player& craft = *level->player;
    const Vec3 slots[4] = {{224, 0, 224}, {384, 0, 224}, {224, 0, 384}, {384, 0, 384}};
    const Vec3 headings[4] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    int craftFrames[4] = {};
    for (int i = 0; i < 4; ++i) {
        craft.SetPosition(slots[i]);
        craft.SetState(kPlayerAction);
        craft.velocity = Scale(headings[i], 100.0f);
        craft.Update(0.0);
        craftFrames[i] = craft.facingFrame;
        craft.DrawWithShots(0.0);
    }
    ASSERT_TRUE(frame.End("play_facings"));

    // The flash's pale yellow and white (the sheets are compressed, so no exact colour).
    const auto muzzle = [](std::uint32_t p) {
        const int r = static_cast<int>((p >> 16) & 0xFF);
        const int g = static_cast<int>((p >> 8) & 0xFF);
        const int b = static_cast<int>(p & 0xFF);
        return r >= 240 && g >= 190 && b >= 100 && b <= g;
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const float velocity = std::atan2(headings[i].z, headings[i].x) * 180.0f / kPi;
        const std::optional<float> seen = HeadingOfMark(frame, slots[i], 10.2f, muzzle);
        ASSERT_TRUE(seen.has_value()) << "no muzzle flash";
        std::printf("craft moving at %.1f, frame %d, flash seen at %.1f\n", velocity, craftFrames[i], *seen);
        EXPECT_LT(AngleBetween(*seen, 236.25f - 22.5f * static_cast<float>(craftFrames[i])), 6.0f)
            << "the sheet's frame " << craftFrames[i] << " shows " << *seen;
        EXPECT_LE(AngleBetween(*seen, velocity), 11.25f + 6.0f)
            << "moving at " << velocity << ", seen " << *seen;
    }
    // The mandibles show whole only while the head is on the viewer's side of the shell (the
    // camera looks along heading 45): the enemies walking along -x and -z.
    const auto mandible = [](std::uint32_t p) { return Close(p, 233, 215, 255, 24); };
    int checked = 0;
    for (const Enemy* enemy : EnemyList()) {
        SCOPED_TRACE(enemy->direction);
        const float walking = std::atan2(enemy->glideDeltaZ, enemy->glideDeltaX) * 180.0f / kPi;
        if (AngleBetween(walking, 225.0f) > 90.0f) {
            continue;
        }
        ++checked;
        const std::optional<float> seen = HeadingOfMark(frame, enemy->position, 6.0f, mandible);
        ASSERT_TRUE(seen.has_value()) << "no mandibles";
        std::printf("enemy walking at %.1f, frame %d, mandibles seen at %.1f\n", walking,
                    enemy->mainSprite->frame, *seen);
        ASSERT_NE(enemy->mainSprite, nullptr);
        EXPECT_LT(AngleBetween(*seen, 225.0f - 22.5f * static_cast<float>(enemy->mainSprite->frame)), 10.0f)
            << "frame " << enemy->mainSprite->frame << " shows " << *seen;
        EXPECT_LT(AngleBetween(*seen, walking), 10.0f) << "walking at " << walking << ", seen " << *seen;
    }
    EXPECT_EQ(checked, 2);
}

TEST_F(PlayPixels, ADemoLevelInTheMiddleOfPlay) {
    ASSERT_NO_FATAL_FAILURE(BuildDemoLevel("Level005"));
    Player& craft = *level->player;
    // Two seconds of play: the craft heads west below the reef rocks, firing now and then; the
    // walker comes out of its spawn point behind it.
    const Vec3 target{48.0f, 0.0f, 112.0f};
    for (int frame = 0; frame < 125; ++frame) {
        const Vec3 to = Sub(target, craft.position);
        craft.Accelerate(Scale(Sub(Scale(Unit({to.x, 0.0f, to.z}), 90.0f), craft.velocity), 0.0002f));
        if (frame == 30 || frame == 60 || frame == 90 || frame == 118) {
            craft.Fire();
        }
        level->Update(true, 1.0 / 60.0);
        level->Render(1.0 / 60.0);
    }
    const auto inFlight =
        std::find_if(craft.shots.begin(), craft.shots.end(), [](const CShotBase* s) { return !s->dead; });
    ASSERT_NE(inFlight, craft.shots.end()) << "a shot in flight";
    ASSERT_FALSE(EnemyList().empty());

    const Vec3 centre{craft.position.x + 64.0f, 0.0f, craft.position.z + 32.0f};
    gametest::PixelFrame frame(rig->device, kWidth, kHeight);
    ASSERT_TRUE(frame.Begin(0xFF000000u, centre));
    level->Render(0.0);
    ASSERT_TRUE(frame.End("play_demo_level_midplay"));
    // The same without the craft, the enemies and the shots.
    craft.SetAlpha(0.0f);
    for (Enemy* enemy : EnemyList()) {
        enemy->SetAlpha(0.0f);
    }
    for (CShotBase* shot : craft.shots) {
        shot->active = false;
    }
    gametest::PixelFrame hidden(rig->device, kWidth, kHeight);
    ASSERT_TRUE(hidden.Begin(0xFF000000u, centre));
    level->Render(0.0);
    ASSERT_TRUE(hidden.End("play_demo_level_hidden"));

    int magenta = 0;
    for (std::uint32_t p : frame.pixels) {
        magenta += (p & 0xFFFFFF) == 0xFF00FF ? 1 : 0;
    }
    EXPECT_EQ(magenta, 0) << "a picture fell back to the missing-texture colour";
    int x = 0;
    int y = 0;
    frame.Project(craft.position, x, y);
    EXPECT_GT(frame.DifferingPixels(hidden, x, y - 12, 20), 200) << "the craft";
    frame.Project((*inFlight)->position, x, y);
    EXPECT_GT(frame.DifferingPixels(hidden, x, y, 8), 10) << "a shot";
    int seen = 0;
    for (const Enemy* enemy : EnemyList()) {
        frame.Project(enemy->position, x, y);
        if (x > 0 && y > 0 && x < static_cast<int>(kWidth) && y < static_cast<int>(kHeight)) {
            EXPECT_GT(frame.DifferingPixels(hidden, x, y - 12, 20), 150) << "an enemy";
            ++seen;
        }
    }
    EXPECT_GE(seen, 1) << "an enemy on screen";
}

TEST_F(PlayPixels, TheCraftShowsThroughWhatStandsInFrontOfIt) {
    ASSERT_NO_FATAL_FAILURE(BuildDemoLevel("Level005"));
    level->Update(true, 0.0);
    Player& craft = *level->player;
    // The pixels that the craft (heading along +x+z) changes round its place on screen.
    const auto shown = [&](const char* name, const Vec3& place) {
        craft.SetPosition(place);
        craft.velocity = {10.0f, 0.0f, 10.0f};
        craft.Update(0.0);
        craft.SetAlpha(1.0f);
        gametest::PixelFrame frame(rig->device, kWidth, kHeight);
        EXPECT_TRUE(frame.Begin(0xFF000000u, place));
        level->Render(0.0);
        EXPECT_TRUE(frame.End(std::string("play_craft_behind_") + name));
        craft.SetAlpha(0.0f);
        gametest::PixelFrame hidden(rig->device, kWidth, kHeight);
        EXPECT_TRUE(hidden.Begin(0xFF000000u, place));
        level->Render(0.0);
        EXPECT_TRUE(hidden.End(std::string("play_craft_behind_") + name + "_hidden"));
        int x = 0;
        int y = 0;
        frame.Project(place, x, y);
        return frame.DifferingPixels(hidden, x, y - 12, 20);
    };
    const int open = shown("nothing", {336.0f, 0.0f, 112.0f});
    ASSERT_GT(open, 300);
    struct Case {
        const char* name;
        Vec3 place;
    };
    const Case cases[] = {
        {"south_wall", {200.0f, 0.0f, 46.0f}}, // touching the wall along the near side
        {"west_wall", {46.0f, 0.0f, 200.0f}},
        {"reef_rock", {224.0f, 0.0f, 420.0f}}, // just behind the pair of rocks at z 400
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(shown(c.name, c.place), open * 9 / 10) << "of " << open << " in the open";
    }
}

} // namespace
