// Deko objects in a level: floors (boost by angle, bumper and stopper from standing still,
// one-way floors), a guided crate arriving on its goal and its rewards, death and revival, and
// switches that can bring a disabled object back.

#include "game/level.h"
#include "game/objects/deko_memory.h"
#include "game/objects/deko_object.h"
#include "game/objects/object_database.h"
#include "game/objects/player.h"
#include "level_fixture.h"
#include "render/sprite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace game::ingame::objects;
using gametest::Object;

// Builds a 16 x 16 flat level from a list of object records and hands out its objects as deko
// objects, so the tests can drive floors, crates, switches, memory stones and teleporter targets
// directly. Build must run before Deko, which casts the object at an index without checking its
// class, so a test must pass only deko records where it calls Deko. Tests address objects by the
// position they had in the list passed to Build. The record exists before Build, so a test can
// change it first, as the memory stone test does with its goal.
class DekoTest : public testing::Test {
protected:
    void Build(std::vector<LevelObjectRecord> objects) {
        LevelFile file = MakeFlatLevelFile(16, 16);
        file.objects = std::move(objects);
        file.objectCount = static_cast<std::int32_t>(file.objects.size());
        level = gametest::BuildLevel(folder, file, &record);
    }
    DekoObject& Deko(std::size_t index) { return *static_cast<DekoObject*>(level->objects[index]); }

    gametest::TempFolder folder;
    LevelRecord record = gametest::MakeLevelRecord();
    std::unique_ptr<Level> level;
};

TEST_F(DekoTest, FloorsChangeTheVelocityOfWhatTouchesThem) {
    Build({Object(gametest::kBoost, 48, 48, 0), Object(gametest::kBoost, 80, 48, 1),
           Object(gametest::kBumper, 112, 48), Object(gametest::kStopper, 144, 48),
           Object(gametest::kOneway, 176, 48)});
    // k is 1/√2, so a speed s along the +x+z diagonal has components s·k each.
    const float k = 1.0f / std::sqrt(2.0f);
    struct Case {
        const char* what;
        std::size_t object;
        bool oneway;
        Vec3 before, after;
    };
    // Boost at 0 degrees sets z to 100 and keeps x. A bumper adds 300 along the current velocity,
    // or along the diagonal when standing still, so -50 on z becomes -350. A stopper sets the
    // speed to 40: (300, 0, 400) has length 500, so it is scaled by 40/500 to (24, 0, 32). A
    // one-way floor at 0 degrees keeps only a positive z.
    const Case cases[] = {
        {"boost at 0 degrees pushes along +z", 0, false, {10, 0, 0}, {10, 0, 100}},
        {"boost at 90 degrees pushes along +x", 1, false, {0, 0, 0}, {100, 0, 0.0296f}},
        {"bumper from standing still", 2, false, {0, 0, 0}, {300 * k, 0, 300 * k}},
        {"bumper along the velocity", 2, false, {0, 0, -50}, {0, 0, -350}},
        {"stopper from standing still", 3, false, {0, 0, 0}, {40 * k, 0, 40 * k}},
        {"stopper sets the speed", 3, false, {300, 0, 400}, {24, 0, 32}},
        {"one-way at 0 degrees clears x and a negative z", 4, true, {5, 0, -3}, {0, 0, 0}},
        {"one-way at 0 degrees keeps a positive z", 4, true, {5, 0, 3}, {0, 0, 3}},
        {"a boost floor is no one-way floor", 0, true, {5, 0, -3}, {5, 0, -3}},
    };
    // Each case starts from its own copy of the velocity, so results do not carry from one case to
    // the next.
    for (const Case& c : cases) {
        Vec3 v = c.before;
        if (c.oneway) {
            Deko(c.object).OnOneway(&v);
        } else {
            Deko(c.object).OnBoost(&v);
        }
        EXPECT_NEAR(v.x, c.after.x, 1e-3f) << c.what;
        EXPECT_NEAR(v.z, c.after.z, 1e-3f) << c.what;
    }
    EXPECT_EQ(Deko(1).FootprintDepth(), 16.0f) << "the quad of variant 1 is 32 x 16";
    EXPECT_EQ(Deko(1).box->half.x, 8.0f) << "turned a quarter for an odd variant";
}

TEST_F(DekoTest, FloorChangeAndSpecialsComeFromTheLogicData) {
    Build({Object(gametest::kSlippery, 48, 48, 3, 2), Object(gametest::kSpecial, 112, 48),
           Object(gametest::kSpecial, 144, 48, 4, 12)});
    float friction = -1.0f;
    float control = -1.0f;
    // The slippery object's logic data supplies the floor change, which is written through the two
    // pointers.
    Deko(0).GetFloorChange(&friction, &control);
    EXPECT_FLOAT_EQ(friction, 0.1f);
    EXPECT_FLOAT_EQ(control, 0.25f);
    EXPECT_EQ(Deko(0).FootprintWidth(), 96.0f) << "a 3 x 2 cell floor";
    EXPECT_EQ(Deko(0).FootprintDepth(), 64.0f);
    EXPECT_EQ(Deko(0).shapeType, 0);
    // Sizing this instance to 3 x 2 cells (96 x 64) leaves the database entry at its width of 32.
    EXPECT_EQ(level->objectDatabase->objects.at(gametest::kSlippery)->sizeX, 32) << "the shared data stays";
    float duration = 0.0f;
    float feign = -1.0f;
    EXPECT_EQ(Deko(1).GetSpecial(&duration, &feign), 2);
    EXPECT_EQ(duration, 10.0f);
    EXPECT_EQ(feign, 3.0f);
    // -5 is a marker: the failing lookup must return -1 without writing the duration.
    duration = -5.0f;
    EXPECT_EQ(Deko(2).GetSpecial(&duration, &feign), -1) << "shape type 12 reaches no logic list";
    EXPECT_EQ(duration, -5.0f);
}

TEST_F(DekoTest, AGuidedCrateArrivesOnItsGoalAndBothAreRewarded) {
    Build({Object(gametest::kCrate, 48, 48), Object(gametest::kCrateGoal, 48, 160)});
    DekoObject& crate = Deko(0);
    DekoObject& goal = Deko(1);
    // MoveTo aims the crate at the goal at 50 per second. From z 48 to 160 is 112, about 2.24 s or
    // 45 frames of 0.05 s, well within the 200-frame limit.
    crate.MoveTo(&goal);
    EXPECT_FLOAT_EQ(crate.velocity.z, 50.0f);
    for (int frame = 0; frame < 200 && !crate.completed; ++frame) {
        crate.Update(0.05);
    }
    ASSERT_TRUE(crate.completed);
    EXPECT_TRUE(goal.completed);
    EXPECT_FALSE(crate.guided);
    EXPECT_EQ(crate.position.x, 48.0f);
    // The crate stops just short of the goal's z, at 159.9, while its x, which never moved, stays
    // exactly 48.
    EXPECT_FLOAT_EQ(crate.position.z, 159.9f);
    EXPECT_EQ(crate.state, kDekoCompleted);
    // Arrival rewards the crate 20 and the goal 5. Setting the crate complete again adds another
    // 20, which gives 45.
    EXPECT_EQ(level->player->score, 20 + 5);
    crate.SetCompleted(true);
    EXPECT_EQ(level->player->score, 45) << "completing again rewards again";
}

TEST_F(DekoTest, ACrateOnTopOfItsGoalArrivesAtOnce) {
    Build({Object(gametest::kCrate, 48, 48), Object(gametest::kCrateGoal, 48, 48)});
    // With the goal already under it, MoveTo completes both at once, with no update.
    Deko(0).MoveTo(&Deko(1));
    EXPECT_TRUE(Deko(0).completed);
    EXPECT_TRUE(Deko(1).completed);
}

TEST_F(DekoTest, DeathAndRevival) {
    Build({Object(gametest::kCoin, 48, 48), Object(gametest::kBlock, 112, 48),
           Object(gametest::kCoin, 144, 48)});
    DekoObject& coin = Deko(0);
    coin.Kill();
    EXPECT_EQ(coin.state, kDekoDead);
    // The coin finishes somewhere between 0.5 s and 1.1 s after death, the span covered by the two
    // updates.
    EXPECT_FALSE(coin.IsFinished()) << "its dead animation has an effect";
    coin.Update(0.5);
    EXPECT_FALSE(coin.IsFinished());
    coin.Update(0.6);
    EXPECT_TRUE(coin.IsFinished());
    DekoObject& block = Deko(1);
    block.Kill();
    EXPECT_TRUE(block.IsFinished()) << "no dead animation: finished at once";
    DekoObject& other = Deko(2);
    // KillAfter starts a one-second dying state. The update that takes it past 1.0 (0.6 + 0.6)
    // brings the object back idle rather than dead.
    other.KillAfter(1.0f);
    EXPECT_TRUE(other.dying);
    EXPECT_EQ(other.state, kDekoDying);
    other.Update(0.6);
    EXPECT_TRUE(other.dying);
    other.Update(0.6);
    EXPECT_FALSE(other.dying);
    EXPECT_EQ(other.state, kDekoIdle);
    EXPECT_NE(other.mainSprite, nullptr) << "back with its idle animation";
}

TEST_F(DekoTest, SwitchesDisableEnableAndToggleTheirTargets) {
    Build({Object(gametest::kBarrier, 48, 48), Object(gametest::kBarrier, 80, 48, 0, 1),
           Object(gametest::kSwitchOff, 112, 48), Object(gametest::kSwitchOn, 144, 48),
           Object(gametest::kSwitchToggle, 176, 48), Object(gametest::kSwitchToggle, 208, 48)});
    BaseObject& barrier = *level->objects[0];
    BaseObject& otherShape = *level->objects[1];
    // A switch returns true only the first time it fires. The off switch disables barriers of its
    // own shape type only.
    EXPECT_TRUE(Deko(2).TriggerSwitch());
    EXPECT_FALSE(barrier.active);
    EXPECT_TRUE(otherShape.active) << "another shape type is not a target";
    EXPECT_FALSE(Deko(2).TriggerSwitch()) << "a switch fires once";
    EXPECT_TRUE(Deko(3).TriggerSwitch());
    EXPECT_TRUE(barrier.active) << "enable brings a disabled object back";
    // The two toggles flip the barrier: the first turns it off from active, and the second turns
    // it back on.
    Deko(4).TriggerSwitch();
    EXPECT_FALSE(barrier.active);
    Deko(5).TriggerSwitch();
    EXPECT_TRUE(barrier.active) << "toggle switches an inactive object on";
}

TEST_F(DekoTest, MemoryStonesShowTheirLayerThenCompleteInPairs) {
    // The goal is set on the record before Build, which reads it.
    record.goal = kGoalCompleteMemoryStone;
    Build({Object(gametest::kMemory, 48, 48, 1), Object(gametest::kMemory, 112, 48, 1)});
    auto& first = static_cast<DekoMemory&>(Deko(0));
    auto& second = static_cast<DekoMemory&>(Deko(1));
    // Each stone has two renderers. The second is the layer, which stays hidden until the stone is
    // touched.
    ASSERT_EQ(first.renderers.size(), 2u);
    EXPECT_EQ(first.renderers[1]->enabled, 0);
    // The first touch shows the layer and scores 50. The pair completes when the second stone is
    // touched, which hides both renderers of each stone and completes the mission.
    level->TouchMemoryStone(&first);
    EXPECT_TRUE(first.layerShown);
    EXPECT_EQ(first.renderers[1]->enabled, 1);
    EXPECT_EQ(level->player->score, 50);
    level->TouchMemoryStone(&first);
    EXPECT_FALSE(first.completed) << "touching the first stone again changes nothing";
    EXPECT_FALSE(level->IsMissionComplete());
    level->TouchMemoryStone(&second);
    EXPECT_TRUE(first.completed);
    EXPECT_TRUE(second.completed);
    EXPECT_EQ(first.renderers[0]->enabled, 0);
    EXPECT_EQ(first.renderers[1]->enabled, 0);
    EXPECT_TRUE(level->IsMissionComplete());
}

TEST_F(DekoTest, TeleporterTargetsAreFoundByVariant) {
    Build({Object(gametest::kTeleporterTarget, 48, 48, 2), Object(gametest::kTeleporterTarget, 80, 48, 0)});
    BaseObject* target = nullptr;
    // Targets are matched by variant. Variant 0 belongs to the second object, and no object has
    // variant 1, so that lookup fails.
    ASSERT_TRUE(level->FindTeleportTarget(0, target));
    EXPECT_EQ(target, level->objects[1]);
    EXPECT_FALSE(level->FindTeleportTarget(1, target));
}

} // namespace
