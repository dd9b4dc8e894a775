// Shots in a flat level on the recording device: the step (flight, impact frame, the impact effect
// that keeps a shot alive), and the level's shot collision: the level edge, the nearest hit, what
// each shot action does and who fired.

#include "core/fourcc.h"
#include "game/level.h"
#include "game/objects/deko_object.h"
#include "game/objects/enemy.h"
#include "game/objects/enemy_respawn.h"
#include "game/objects/player.h"
#include "game/objects/shot_base.h"
#include "level_fixture.h"
#include "render/particle_effect.h"
#include "tools/partc/part_compiler.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace game::ingame::objects;
using gametest::Object;

// A burst whose particles all live exactly 0.5 s.
constexpr const char* kHalfSecondBurst = R"(emitter
  mode additive
  limit 8
  rate 1000
  max-live 8
  lifetime 0.5
  size 2
end
)";

class ShotTest : public testing::Test {
protected:
    void Build(std::vector<LevelObjectRecord> objects) {
        LevelFile file = MakeFlatLevelFile(16, 16);
        file.objects = std::move(objects);
        file.objectCount = static_cast<std::int32_t>(file.objects.size());
        level = gametest::BuildLevel(folder, file, &record, rig.device);
    }
    void AddHitEffect() {
        std::vector<std::uint8_t> data;
        std::string error;
        ASSERT_TRUE(tools::partc::CompilePartText(kHalfSecondBurst, data, error)) << error;
        rig.assets.Add(gametest::TestGuid(gametest::kFxShotHit), core::FourCC("PART"), data);
    }
    // A shot of the player flying along +x from (x, z).
    CShotBase* FireFrom(float x, float z) {
        Player& craft = *level->player;
        craft.SetPosition({x, 0.0f, z - 20.0f});
        craft.facingFrame = 6; // along +z, the muzzle 20 ahead
        craft.CreateShot();
        CShotBase* shot = craft.shots.back();
        shot->direction = {1.0f, 0.0f, 0.0f};
        return shot;
    }

    gametest::TempFolder folder;
    gametest::TestDevice rig{true, 320, 240};
    LevelRecord record = gametest::MakeLevelRecord();
    std::unique_ptr<Level> level;
};

TEST_F(ShotTest, AShotFliesUntilItsImpactAndEndsTheFrameAfter) {
    Build({Object(gametest::kHedge, 300, 100)});
    CShotBase shot(level.get(), 100.0f, 100.0f, 12.0f, level->player.get());
    EXPECT_EQ(shot.speed, CShotBase::kDefaultSpeed);
    shot.direction = {1.0f, 0.0f, 0.0f};
    int frames = 0;
    while (!shot.dead && frames < 100) {
        EXPECT_TRUE(CShotBase::Step(&shot, 0.05));
        ++frames;
    }
    ASSERT_TRUE(shot.dead);
    // 25 a frame from 100: the step from 275 to 300 crosses the hedge's face at 284.
    EXPECT_EQ(frames, 8);
    EXPECT_EQ(shot.position.x, 275.0f) << "the impact frame does not move";
    EXPECT_FALSE(CShotBase::Step(&shot, 0.05)) << "no impact effect: done on the next frame";
    CShotBase inside(level.get(), 300.0f, 100.0f, 12.0f, level->player.get());
    inside.direction = {1.0f, 0.0f, 0.0f};
    EXPECT_TRUE(CShotBase::Step(&inside, 0.05));
    EXPECT_TRUE(inside.dead) << "a shot that starts inside is hit at once";
    EXPECT_EQ(inside.position.x, 300.0f);
}

TEST_F(ShotTest, TheImpactEffectKeepsTheShotAliveWhileItsParticlesLive) {
    AddHitEffect();
    Build({Object(gametest::kHedge, 300, 100)});
    CShotBase* shot = FireFrom(250.0f, 100.0f);
    ASSERT_EQ(shot->effects.size(), 2u);
    renderengine::render::ParticleEffect* hit = shot->effects[1];
    ASSERT_NE(hit->instances, nullptr) << "the impact effect was built";
    int flying = 0;
    while (!shot->dead && flying < 20) {
        ASSERT_TRUE(CShotBase::Step(shot, 0.05));
        ++flying;
    }
    ASSERT_TRUE(shot->dead);
    EXPECT_FALSE(hit->IsFinished()) << "the impact frame started the burst";
    int after = 0;
    while (CShotBase::Step(shot, 0.05) && after < 40) {
        ++after;
    }
    EXPECT_GE(after, 9) << "alive for the burst's half second";
    EXPECT_LE(after, 11);
    EXPECT_EQ(hit->transform.m[3][0], shot->position.x) << "the burst sits where the shot ended";
}

TEST_F(ShotTest, TheLevelEdgeEndsAShotBeyondItNotOnIt) {
    Build({});
    CShotBase shot(level.get(), 500.0f, 100.0f, 12.0f, level->player.get());
    Vec3 hit;
    EXPECT_FALSE(level->CollideShot({500.0f, 0.0f, 100.0f}, {12.0f, 0.0f, 0.0f}, &shot, hit))
        << "ends on 512";
    EXPECT_TRUE(level->CollideShot({500.0f, 0.0f, 100.0f}, {12.5f, 0.0f, 0.0f}, &shot, hit));
    EXPECT_TRUE(level->CollideShot({10.0f, 0.0f, 10.0f}, {0.0f, 0.0f, -10.5f}, &shot, hit));
    EXPECT_FALSE(level->CollideShot({10.0f, 0.0f, 10.0f}, {-10.0f, 0.0f, 0.0f}, &shot, hit));
}

TEST_F(ShotTest, WhatAHitDoesDependsOnTheObjectAndTheFirer) {
    Build({Object(gametest::kHedge, 200, 100), Object(gametest::kHedge, 160, 100),
           Object(gametest::kBreakable, 200, 200), Object(gametest::kSwitchOff, 200, 300),
           Object(gametest::kBarrier, 400, 400), Object(gametest::kCoin, 150, 400),
           Object(gametest::kTeleporter, 100, 450), Object(gametest::kEnemySpawn, 300, 450)});
    Player& craft = *level->player;
    CShotBase mine(level.get(), 0.0f, 0.0f, 12.0f, &craft);
    CShotBase foreign(level.get(), 0.0f, 0.0f, 12.0f, nullptr);
    Vec3 hit;
    // The nearer of two hedges in one long step.
    ASSERT_TRUE(level->CollideShot({100.0f, 0.0f, 100.0f}, {200.0f, 0.0f, 0.0f}, &mine, hit));
    EXPECT_FLOAT_EQ(hit.x, 144.0f);
    // The breakable: 10 health. Another firer's shot deals 10, which leaves it at 0 and alive.
    ASSERT_TRUE(level->CollideShot({100.0f, 0.0f, 200.0f}, {100.0f, 0.0f, 0.0f}, &foreign, hit));
    ASSERT_NE(level->objects[2], nullptr);
    EXPECT_EQ(level->objects[2]->health, 0.0f);
    ASSERT_TRUE(level->CollideShot({100.0f, 0.0f, 200.0f}, {100.0f, 0.0f, 0.0f}, &foreign, hit));
    EXPECT_EQ(level->objects[2], nullptr) << "the second hit destroys it";
    EXPECT_EQ(level->removedObjects.size(), 1u);
    EXPECT_EQ(craft.score, 0) << "no points for another's shot";
    // A switch is hit within 48 of its box and throws its switch.
    ASSERT_TRUE(level->CollideShot({100.0f, 0.0f, 340.0f}, {200.0f, 0.0f, 0.0f}, &mine, hit));
    EXPECT_FALSE(level->objects[4]->active) << "the barrier is off";
    // Coins and teleporters let shots pass.
    EXPECT_FALSE(level->CollideShot({100.0f, 0.0f, 400.0f}, {100.0f, 0.0f, 0.0f}, &mine, hit));
    EXPECT_FALSE(level->CollideShot({50.0f, 0.0f, 450.0f}, {100.0f, 0.0f, 0.0f}, &mine, hit));
    // The player's shot deals the player's damage (5) to the enemy (3 health) and scores.
    SpawnEnemy(*level->respawnList, 0);
    Enemy* enemy = level->respawnList->records[0].liveEnemy;
    ASSERT_NE(enemy, nullptr);
    ASSERT_TRUE(level->CollideShot({200.0f, 0.0f, 450.0f}, {50.0f, 0.0f, 0.0f}, &mine, hit));
    EXPECT_TRUE(enemy->dead);
    EXPECT_EQ(craft.score, 100);
    EXPECT_EQ(level->objects.back(), nullptr) << "taken out of play";
}

TEST_F(ShotTest, ALongStepDoesNotJumpAThinObject) {
    Build({Object(gametest::kHedge, 200, 100)});
    CShotBase shot(level.get(), 0.0f, 0.0f, 12.0f, level->player.get());
    Vec3 hit;
    // The hedge is 16 deep along z; a step of 60 starts and ends outside it.
    ASSERT_TRUE(level->CollideShot({200.0f, 0.0f, 60.0f}, {0.0f, 0.0f, 60.0f}, &shot, hit));
    EXPECT_FLOAT_EQ(hit.z, 92.0f);
}

} // namespace
