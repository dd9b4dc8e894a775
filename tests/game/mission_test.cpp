// Missions ending a level: enemies shot, a crate pushed onto its goal, a level without crates, and
// the time limit (the winzone and memory stones are in touch_test.cpp). Each level is built on the
// recording device and run through Level::Update (and Level::Render, where deko objects move).

#include "game/level.h"
#include "game/objects/player.h"
#include "level_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace game::ingame::objects;
using gametest::Object;

class MissionTest : public testing::Test {
protected:
    std::unique_ptr<Level> Build(std::int32_t goal, std::vector<LevelObjectRecord> objects) {
        record.goal = goal;
        LevelFile file = MakeFlatLevelFile(16, 16);
        file.startX = 200;
        file.startZ = 200;
        file.objects = std::move(objects);
        file.objectCount = static_cast<std::int32_t>(file.objects.size());
        return gametest::BuildLevel(folder, file, &record, rig.device);
    }
    // Frames (updated and drawn) until the level ends; -1 when it does not within the limit.
    static int FramesToEnd(Level& level, int limit, double dt = 0.05) {
        for (int frame = 1; frame <= limit; ++frame) {
            const std::int32_t ended = level.Update(true, dt);
            level.Render(dt);
            if (ended != 0) {
                return frame;
            }
        }
        return -1;
    }

    gametest::TempFolder folder;
    gametest::TestDevice rig{true, 320, 240};
    LevelRecord record = gametest::MakeLevelRecord();
};

TEST_F(MissionTest, DestroyEnemyEndsWhenEveryEnemyIsShot) {
    std::unique_ptr<Level> level =
        Build(kGoalDestroyEnemy, {Object(gametest::kSentry, 300, 200), Object(gametest::kSentry, 200, 330)});
    ASSERT_EQ(level->missionTargets.size(), 2u);
    EXPECT_EQ(FramesToEnd(*level, 10), -1);
    Player& craft = *level->player;
    craft.facingFrame = 10; // fires along +x
    craft.Fire();
    EXPECT_EQ(FramesToEnd(*level, 20), -1) << "one of two is not enough";
    EXPECT_EQ(level->objects[0], nullptr);
    craft.facingFrame = 6; // along +z
    craft.Fire();
    EXPECT_GT(FramesToEnd(*level, 20), 0);
    EXPECT_EQ(craft.score, 60);
}

TEST_F(MissionTest, CompleteCratesEndsWhenThePushedCrateReachesItsGoal) {
    std::unique_ptr<Level> level = Build(
        kGoalCompleteCrates, {Object(gametest::kCrate, 150, 300), Object(gametest::kCrateGoal, 240, 300)});
    Player& craft = *level->player;
    craft.SetPosition({100.0f, 0.0f, 300.0f});
    craft.velocity = {150.0f, 0.0f, 0.0f};
    const int frames = FramesToEnd(*level, 100);
    EXPECT_GT(frames, 0);
    EXPECT_TRUE(level->objects[0]->IsCompleted());
    EXPECT_TRUE(level->objects[1]->IsCompleted());
    EXPECT_NEAR(level->objects[0]->position.x, 240.0f, 1e-3f) << "it sits on its goal";
    EXPECT_LT(craft.velocity.x, 0.0f) << "the craft bounced off the crate it pushed";
}

TEST_F(MissionTest, CompleteCratesWithoutCratesEndsAtOnce) {
    std::unique_ptr<Level> level = Build(kGoalCompleteCrates, {Object(gametest::kCrateGoal, 240, 300)});
    EXPECT_EQ(FramesToEnd(*level, 5), 1);
}

TEST_F(MissionTest, TheTimeLimitEndsTheLevelWhenItsTimeIsReached) {
    record.time = 10.0f;
    std::unique_ptr<Level> level = Build(kGoalTimeLimit, {});
    EXPECT_EQ(FramesToEnd(*level, 100, 0.5), 20) << "equality ends it";
    EXPECT_FALSE(level->running);
    EXPECT_EQ(level->Update(true, 0.5), 1) << "ended stays ended";
    EXPECT_EQ(level->elapsed, 10.0f) << "the clock stopped with the level";
}

} // namespace
