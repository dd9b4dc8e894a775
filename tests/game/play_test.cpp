// A level played from start to end by scripted input, as the game session drives it: each frame
// the craft is steered (Player::Accelerate) and fired (Player::Fire), then Level::Update and
// Level::Render run. On its way the craft collects a row of coins, bounces off a wall, shoots the
// enemy that comes for it, goes round the wall and reaches the level end.

#include "game/level.h"
#include "game/objects/enemy.h"
#include "game/objects/enemy_respawn.h"
#include "game/objects/player.h"
#include "game/objects/vec3_math.h"
#include "level_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace game::ingame::objects;
using gametest::Object;

constexpr double kFrame = 1.0 / 60.0;

// Steers the craft towards a point at a chosen speed, a little each frame, as a hand on the
// mouse would.
class Pilot {
public:
    explicit Pilot(Level& level) : level_(level), craft_(*level.player) {}

    // One frame towards `target`; true when the level has ended.
    bool Fly(const Vec3& target, float speed, bool fire = false) {
        const Vec3 to = Sub(target, craft_.position);
        const Vec3 wanted = Scale(Unit({to.x, 0.0f, to.z}), speed);
        craft_.Accelerate(Scale(Sub(wanted, craft_.velocity), 0.2f / Player::kSteering));
        if (fire) {
            craft_.Fire();
        }
        const bool ended = level_.Update(true, kFrame) != 0;
        level_.Render(kFrame);
        ++frames;
        return ended;
    }
    bool Near(const Vec3& target, float distance) const {
        return GroundDistanceSquared(craft_.position, target) < distance * distance;
    }

    int frames = 0;

private:
    Level& level_;
    Player& craft_;
};

TEST(Play, TheCraftCollectsBouncesShootsAndReachesTheLevelEnd) {
    gametest::TempFolder folder;
    gametest::TestDevice rig(true, 320, 240);
    LevelRecord record = gametest::MakeLevelRecord();
    LevelFile file = MakeFlatLevelFile(20, 12);
    file.startX = 48;
    file.startZ = 160;
    file.objects = {Object(gametest::kCoin, 112, 160),    Object(gametest::kCoin, 144, 160),
                    Object(gametest::kCoin, 176, 160),    Object(gametest::kWall, 304, 112),
                    Object(gametest::kWall, 304, 144),    Object(gametest::kWall, 304, 176),
                    Object(gametest::kWall, 304, 208),    Object(gametest::kEnemySpawn, 144, 336),
                    Object(gametest::kLevelEnd, 560, 160)};
    file.objectCount = static_cast<std::int32_t>(file.objects.size());
    std::unique_ptr<Level> level = gametest::BuildLevel(folder, file, &record, rig.device);
    Player& craft = *level->player;
    Pilot pilot(*level);

    // Along the row of coins.
    while (!pilot.Near({200.0f, 0.0f, 160.0f}, 8.0f) && pilot.frames < 300) {
        pilot.Fly({200.0f, 0.0f, 160.0f}, 200.0f);
    }
    EXPECT_EQ(craft.coins, 3);
    EXPECT_EQ(craft.score, 30);

    // Into the wall, which throws the craft back.
    bool bounced = false;
    for (int frame = 0; frame < 120 && !bounced; ++frame) {
        const float before = craft.velocity.x;
        pilot.Fly({400.0f, 0.0f, 160.0f}, 300.0f);
        bounced = before > 0.0f && craft.velocity.x < 0.0f;
    }
    EXPECT_TRUE(bounced);
    EXPECT_LT(craft.position.x, 288.0f) << "the wall held";

    // The enemy has come out of its spawn point: face it and fire until it is dead.
    ASSERT_EQ(EnemyList().size(), 1u);
    Enemy* enemy = EnemyList().front();
    for (int frame = 0; frame < 600 && !enemy->IsDeadOrDying(); ++frame) {
        pilot.Fly(enemy->position, 40.0f, frame % 20 == 0);
    }
    EXPECT_TRUE(enemy->dead);
    EXPECT_EQ(craft.score, 130) << "the enemy's 100 points";

    // Round the wall to the level end.
    bool ended = false;
    const Vec3 route[] = {{240.0f, 0.0f, 48.0f}, {380.0f, 0.0f, 48.0f}, {560.0f, 0.0f, 160.0f}};
    for (const Vec3& point : route) {
        while (!ended && !pilot.Near(point, 16.0f) && pilot.frames < 3000) {
            ended = pilot.Fly(point, 250.0f);
        }
    }
    while (!ended && pilot.frames < 3000) {
        ended = pilot.Fly(route[2], 250.0f);
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(level->endState, 1);
    EXPECT_NEAR(craft.position.x, 560.0f, 1e-3f);
    EXPECT_NEAR(craft.position.z, 160.0f, 1e-3f);
    EXPECT_GT(craft.lives, 0);
}

} // namespace
