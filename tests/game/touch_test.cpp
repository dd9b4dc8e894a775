// The craft's touches: one object of each collision action in a small flat level, the craft driven
// into it for one frame at 100 units per second along +x, and what the touch did to the craft's
// velocity and move, its score, coins, lives, health, floor values and state, to the object, and
// to the level (removed objects, memory pairs, switch targets, teleport, level end).

#include "game/level.h"
#include "game/objects/deko_memory.h"
#include "game/objects/deko_object.h"
#include "game/objects/enemy_respawn.h"
#include "game/objects/player.h"
#include "level_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace game::ingame::objects;
using gametest::Object;

// The craft stands at (100, 200); its probe (12 ahead, radius 12) reaches x = 129 after the
// frame's move of 5, so an object centred at x = 136 (even a 16 wide pick-up) is touched in the
// first sub-step, with the probe's centre still outside it.
constexpr std::int16_t kAt = 136;
// The craft starts at this z and every touched object sits on it too, so each touch is head-on
// along +x.
constexpr std::int16_t kZ = 200;

// The fields are filled in declaration order, so a case lists values only up to the last one it
// changes. The defaults are a craft the touch left alone: 3 lives, the health of 50 that Run sets,
// Player::kFriction, full control and the drive state.
struct Expected {
    Vec3 velocity;
    // This is the x distance moved in the frame. 5.0 is 100 units/s x 0.05 s, and 0 means the
    // craft ends the frame back at x 100.
    float advanced = 0.0f;
    std::int32_t score = 0;
    std::int32_t coins = 0;
    std::int32_t lives = 3;
    float health = 50.0f;
    // This is the expected size of level->removedObjects after the frame.
    std::size_t removed = 0;
    float friction = Player::kFriction;
    float control = 1.0f;
    std::int32_t state = kPlayerDrive;
};

// Each case is one object layout, a starting velocity and the craft's values after one frame.
struct Case {
    const char* what;
    std::vector<LevelObjectRecord> objects;
    Vec3 velocity;
    Expected expected;
    // Further checks of the level after the frame; the first object is the one touched.
    std::function<void(Level&)> check = nullptr;
    // Done before the frame.
    std::function<void(Level&)> prepare = nullptr;
};

// Builds a velocity in the ground plane; y is always 0.
Vec3 Along(float x, float z = 0.0f) {
    return {x, 0.0f, z};
}

class TouchTest : public testing::Test {
protected:
    // Each call builds a fresh 12 x 12 flat level, so no touch carries over between cases. With
    // friction 0, the case's 100 units/s give exactly 5 units over the 0.05 s Update. prepare runs
    // after the craft is placed and before that Update.
    std::unique_ptr<Level> Run(const Case& c) {
        LevelFile file = MakeFlatLevelFile(12, 12);
        file.objects = c.objects;
        // The count is kept equal to the vector's size.
        file.objectCount = static_cast<std::int32_t>(file.objects.size());
        std::unique_ptr<Level> level = gametest::BuildLevel(folder, file, &record, rig.device);
        Player& craft = *level->player;
        craft.SetPosition({100.0f, 0.0f, static_cast<float>(kZ)});
        craft.velocity = c.velocity;
        craft.friction = 0.0f;
        craft.health = 50.0f;
        if (c.prepare) {
            c.prepare(*level);
        }
        level->Update(true, 0.05);
        return level;
    }

    // A new fixture, with its own folder, device and record, is made for each TEST_F.
    gametest::TempFolder folder;
    gametest::TestDevice rig{true, 320, 240};
    LevelRecord record = gametest::MakeLevelRecord();
};

TEST_F(TouchTest, EachCollisionActionDoesItsPart) {
    // This returns null once the object has been removed, as the coin case checks.
    const auto touched = [](Level& level) { return level.objects[0]; };
    const Case cases[] = {
        {"bounce: reflected at the block's factor",
         {Object(gametest::kBlock, kAt, kZ)},
         Along(100),
         {Along(-50)}},
        {"a coin is picked up and counted",
         {Object(gametest::kCoin, kAt, kZ)},
         Along(100),
         {Along(100), 5.0f, 10, 1, 3, 50.0f, 1},
         [&](Level& level) { EXPECT_EQ(touched(level), nullptr); }},
        {"an extra life",
         {Object(gametest::kExtraLife, kAt, kZ)},
         Along(100),
         {Along(100), 5.0f, 50, 0, 4, 50.0f, 1}},
        {"health", {Object(gametest::kHealth, kAt, kZ)}, Along(100), {Along(100), 5.0f, 5, 0, 3, 75.0f, 1}},
        {"the current figure's special starts; the object feigns death",
         {Object(gametest::kSpecial, kAt, kZ)},
         Along(100),
         {Along(100), 5.0f, 25},
         [&](Level& level) {
             // The special runs for 10 s after the touch.
             EXPECT_TRUE(level.player->specialActive);
             EXPECT_EQ(level.player->specialTime, 10.0f);
             EXPECT_TRUE(touched(level)->dying);
         }},
        {"a special for another figure stays",
         {Object(gametest::kSpecial, kAt, kZ)},
         Along(100),
         {Along(100), 5.0f},
         [&](Level& level) {
             // prepare switched the craft to kFigureTim, so the special is not for the current
             // figure and the object stays alive.
             EXPECT_FALSE(level.player->specialActive);
             EXPECT_FALSE(touched(level)->IsDeadOrDying());
         },
         [](Level& level) { level.player->SetFigure(kFigureTim, false); }},
        {"slippery floor",
         {Object(gametest::kSlippery, kAt, kZ)},
         Along(100),
         {Along(100), 5.0f, 0, 0, 3, 50.0f, 0, 0.1f, 0.25f}},
        {"sticky floor",
         {Object(gametest::kSticky, kAt, kZ)},
         Along(100),
         {Along(100), 5.0f, 0, 0, 3, 50.0f, 0, 3.0f, 0.4f}},
        {"boost at 90 degrees",
         {Object(gametest::kBoost, kAt, kZ, 1)},
         Along(100),
         {Along(200, 0.0296f), 5.0f}},
        {"boost passed by a craft neutral to it",
         {Object(gametest::kBoost, kAt, kZ, 1)},
         Along(100),
         {Along(100), 5.0f},
         nullptr,
         [](Level& level) { level.player->StartSpecial(5.0f); }},
        {"one-way at 0 degrees clears the move across it",
         {Object(gametest::kOneway, kAt, kZ)},
         Along(100),
         {Along(0), 0.0f}},
        {"one-way at 90 degrees keeps +x and clears z either way",
         {Object(gametest::kOneway, kAt, kZ, 1)},
         Along(100, 30),
         {Along(100), 5.0f}},
        {"level end: the craft is sent to it and the level stops",
         {Object(gametest::kLevelEnd, kAt, kZ)},
         Along(100),
         {Along(36), 0.0f, 0, 0, 3, 50.0f, 0, Player::kFriction, 1.0f, kPlayerMoveToTarget},
         [&](Level& level) {
             // The level-end object is dead and the level has stopped running, but the end is only
             // pending while the craft drives to it.
             EXPECT_TRUE(touched(level)->dead);
             EXPECT_FALSE(level.running);
             EXPECT_TRUE(level.player->levelEndPending);
         }},
        {"breakable bounces", {Object(gametest::kBreakable, kAt, kZ)}, Along(100), {Along(-60)}},
        {"violence hurts and bounces",
         {Object(gametest::kBarrier, kAt, kZ)},
         Along(100),
         {Along(-90), 0.0f, 0, 0, 3, 40.0f, 0, Player::kFriction, 1.0f, kPlayerHit}},
        {"bumper throws back harder", {Object(gametest::kBumper, kAt, kZ)}, Along(100), {Along(-150)}},
        {"stopper slows", {Object(gametest::kStopper, kAt, kZ)}, Along(100), {Along(30)}},
        {"teleport starts the drive to the entry",
         {Object(gametest::kTeleporter, kAt, kZ), Object(gametest::kTeleporterTarget, 300, 300)},
         Along(100),
         {Along(250), 0.0f, 0, 0, 3, 50.0f, 0, Player::kFriction, 1.0f, kPlayerMoveToTarget},
         [&](Level& level) {
             // Phase 1 is the drive to the entry. The source is the touched teleporter, and the
             // target is the second object.
             EXPECT_EQ(level.player->teleportPhase, 1);
             EXPECT_EQ(level.player->teleportSource, touched(level));
             EXPECT_EQ(level.player->teleportTarget, level.objects[1]);
         }},
        {"a teleporter without a target only stops the craft",
         {Object(gametest::kTeleporter, kAt, kZ)},
         Along(100),
         {Along(100)},
         [&](Level& level) { EXPECT_EQ(level.player->teleportPhase, 0); }},
        {"memory: the first stone of its pair shows its layer",
         {Object(gametest::kMemory, kAt, kZ, 2), Object(gametest::kMemory, 300, 300, 2)},
         Along(100),
         {Along(-90), 0.0f, 50},
         [&](Level& level) {
             // The stone's layer is 2, so the pairs run from index 0 to 2, and the pair at index 2
             // holds only this stone.
             ASSERT_EQ(level.memoryPairs.size(), 3u);
             EXPECT_EQ(level.memoryPairs[2].first, touched(level));
             EXPECT_EQ(level.memoryPairs[2].second, nullptr);
             EXPECT_TRUE(static_cast<DekoMemory*>(touched(level))->layerShown);
         }},
        {"move pushes the crate and bounces",
         {Object(gametest::kCrate, kAt, kZ)},
         Along(100),
         {Along(-50)},
         [&](Level& level) { EXPECT_EQ(touched(level)->velocity.x, 100.0f); }},
        {"a switch bounces and switches its targets off",
         {Object(gametest::kSwitchOff, kAt, kZ), Object(gametest::kBarrier, 300, 300)},
         Along(100),
         {Along(-90)},
         [&](Level& level) {
             // The barrier at (300, 300) is the switch's target and is turned off.
             EXPECT_FALSE(level.objects[1]->active);
             EXPECT_TRUE(touched(level)->IsCompleted());
         }},
        {"nothing", {Object(gametest::kTeleporterTarget, kAt, kZ)}, Along(100), {Along(100), 5.0f}},
        {"shotdead lets the craft pass", {Object(gametest::kHedge, kAt, kZ)}, Along(100), {Along(100), 5.0f}},
        {"an enemy hurts and bounces",
         {Object(gametest::kEnemySpawn, kAt, kZ)},
         Along(100),
         {Along(-90), 0.0f, 0, 0, 3, 40.0f, 0, Player::kFriction, 1.0f, kPlayerHit},
         nullptr,
         [](Level& level) { SpawnEnemy(*level.respawnList, 0); }},
    };
    // SCOPED_TRACE tags each failure with the case's text, because every case shares the same
    // assertions.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Level> level = Run(c);
        const Player& craft = *level->player;
        const Expected& e = c.expected;
        EXPECT_NEAR(craft.velocity.x, e.velocity.x, 1e-3f);
        EXPECT_NEAR(craft.velocity.z, e.velocity.z, 1e-3f);
        EXPECT_NEAR(craft.position.x, 100.0f + e.advanced, 1e-4f);
        // z is checked exactly: in every case the craft ends the frame on its starting z, even
        // where the boost gives it a small z velocity.
        EXPECT_EQ(craft.position.z, static_cast<float>(kZ));
        EXPECT_EQ(craft.score, e.score);
        EXPECT_EQ(craft.coins, e.coins);
        EXPECT_EQ(craft.lives, e.lives);
        // Health is compared exactly because the expected values (50, 75, 40) are whole numbers.
        EXPECT_EQ(craft.health, e.health);
        EXPECT_EQ(level->removedObjects.size(), e.removed);
        EXPECT_FLOAT_EQ(craft.friction, e.friction);
        EXPECT_FLOAT_EQ(craft.control, e.control);
        EXPECT_EQ(craft.state, e.state);
        if (c.check) {
            c.check(*level);
        }
    }
}

// The goal is set on the record before the level is built from it.
TEST_F(TouchTest, TheSecondStoneOfAPairCompletesBoth) {
    record.goal = kGoalCompleteMemoryStone;
    LevelFile file = MakeFlatLevelFile(12, 12);
    file.objects = {Object(gametest::kMemory, kAt, kZ), Object(gametest::kMemory, kAt, 300)};
    file.objectCount = 2;
    std::unique_ptr<Level> level = gametest::BuildLevel(folder, file, &record, rig.device);
    Player& craft = *level->player;
    // Each touch puts the craft back in front of the stone and returns Update's result, which is
    // nonzero once the mission ends.
    const auto touch = [&](float z) {
        craft.SetPosition({100.0f, 0.0f, z});
        craft.velocity = Along(100);
        return level->Update(true, 0.05);
    };
    EXPECT_EQ(touch(kZ), 0);
    EXPECT_EQ(touch(kZ), 0) << "the first stone again changes nothing";
    EXPECT_EQ(craft.score, 50);
    EXPECT_EQ(touch(300), 1) << "both complete: the mission is done";
    EXPECT_TRUE(level->objects[0]->IsCompleted());
    EXPECT_TRUE(level->objects[1]->IsCompleted());
    EXPECT_EQ(craft.score, 50 + 50 + 50) << "the first layer, then both stones complete";
}

TEST_F(TouchTest, AWinzoneLevelEndsWhenTheCraftArrivesAtTheLevelEnd) {
    LevelFile file = MakeFlatLevelFile(12, 12);
    file.objects = {Object(gametest::kLevelEnd, kAt, kZ)};
    file.objectCount = 1;
    std::unique_ptr<Level> level = gametest::BuildLevel(folder, file, &record, rig.device);
    // 40 idle frames of 0.05 s (2 s) with the craft away from the level end.
    for (int frame = 0; frame < 40; ++frame) {
        ASSERT_EQ(level->Update(true, 0.05), 0) << "a winzone level never ends by itself";
    }
    Player& craft = *level->player;
    craft.SetPosition({100.0f, 0.0f, static_cast<float>(kZ)});
    craft.velocity = Along(100);
    int frames = 0;
    // frames counts only the Updates that returned 0, so the Update that ends the level is not
    // counted. The bound of 100 stops the loop if the level never ends.
    while (level->Update(true, 0.05) == 0 && frames < 100) {
        ++frames;
    }
    EXPECT_TRUE(level->endFlag);
    EXPECT_EQ(level->endState, 1);
    EXPECT_EQ(craft.state, kPlayerMoveToTarget) << "it stays on the level end";
    EXPECT_NEAR(craft.position.x, kAt, 1e-3f);
    EXPECT_EQ(frames, 15) << "the touch, then 14 frames of 1.8 units to within 10 of the level end";
}

} // namespace
