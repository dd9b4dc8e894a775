// The player's craft in a small flat level on the recording device: the steered move (sub-steps,
// speed cap, dead zone, friction, floors acting for one frame), facing frames, and its timelines:
// damage, death and revival, teleports, specials, extra lives and firing.

#include "game/level.h"
#include "game/objects/deko_object.h"
#include "game/objects/player.h"
#include "game/objects/shot_base.h"
#include "level_fixture.h"
#include "render/particle_effect.h"
#include "render/sprite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace game::ingame::objects;
using gametest::Object;

class PlayerTest : public testing::Test {
protected:
    // Builds a 16 by 16 flat level holding the given objects. objectCount is set to the vector's
    // size because the file carries the count as a field of its own.
    void Build(std::vector<LevelObjectRecord> objects = {}) {
        LevelFile file = MakeFlatLevelFile(16, 16);
        file.objects = std::move(objects);
        file.objectCount = static_cast<std::int32_t>(file.objects.size());
        level = gametest::BuildLevel(folder, file, &record, rig.device);
    }
    // This dereferences level->player, so it is only valid once Build or a direct BuildLevel has
    // filled level.
    Player& Craft() { return *level->player; }
    // The craft at (x, z) with this velocity and no damping in the coming frame.
    void Place(float x, float z, Vec3 velocity) {
        Craft().SetPosition({x, 0.0f, z});
        Craft().velocity = velocity;
        Craft().friction = 0.0f;
    }
    // Frames of `dt` for `seconds`.
    void Run(double seconds, double dt = 0.05) {
        // The 1e-9 margin keeps the frame count at seconds / dt whatever rounding the summed t
        // picks up. Run(0.3) gives six frames of 0.05 and never a seventh from a sum that falls
        // just short of 0.3.
        for (double t = 0.0; t < seconds - 1e-9; t += dt) {
            level->Update(true, dt);
        }
    }

    gametest::TempFolder folder;
    gametest::TestDevice rig{true, 320, 240};
    LevelRecord record = gametest::MakeLevelRecord();
    // Declared last, so it is destroyed first, while the folder, device and record it was built
    // from still exist.
    std::unique_ptr<Level> level;
};

TEST_F(PlayerTest, TheMoveIsCutIntoSubStepsThatStopAtTheFirstTouch) {
    // The probe runs 12 ahead of the craft with a radius of 12; the block's -x face is at 130:
    // a probe at 116 stays clear of it, one at 118 or beyond touches it.
    Build({Object(gametest::kBlock, 146, 200)});
    struct Case {
        const char* what;
        float speed;
        float advanced;
    };
    // With dt 0.1 the moves are 7.9, 8 and 5.6. For 7.9 the single probe lands at 100 + 7.9 + 12 =
    // 119.9, past 118, so nothing moves. For 8 the first sub-step of 4 puts the probe at 116 and
    // is kept, while the second, at 120, is not. For 5.6 the probe is at 117.6 and is kept.
    const Case cases[] = {
        {"a move of 7.9 is one sub-step, which touches: no advance", 79.0f, 0.0f},
        {"a move of exactly 8 is two sub-steps of 4: the first is taken", 80.0f, 4.0f},
        {"a move of 5.6 is one sub-step and clear of the block", 56.0f, 5.6f},
    };
    for (const Case& c : cases) {
        Place(100.0f, 200.0f, {c.speed, 0.0f, 0.0f});
        level->Update(true, 0.1);
        EXPECT_NEAR(Craft().position.x, 100.0f + c.advanced, 1e-4f) << c.what;
        EXPECT_EQ(Craft().position.z, 200.0f) << c.what;
    }
    // This is the speed-80 case again, now checking velocity: the touch reverses the x velocity
    // and halves it, from 80 to -40.
    Place(100.0f, 200.0f, {80.0f, 0.0f, 0.0f});
    level->Update(true, 0.1);
    EXPECT_FLOAT_EQ(Craft().velocity.x, -40.0f) << "the block bounced the craft back at half speed";
}

TEST_F(PlayerTest, SpeedCapDeadZoneAndFriction) {
    Build();
    struct Case {
        const char* what;
        Vec3 velocity;
        float friction;
        float dt;
        Vec3 moved;
        Vec3 after;
    };
    // Case 1: (3000, 4000) has length 5000, so it is scaled by 1000/5000 to (600, 800) and moves
    // (6, 8) in 0.01 s. Case 2: x is inside the dead zone, so it keeps its velocity but does not
    // move, while z moves -50 × 0.1. Case 3: the velocity is first multiplied by 1 - 0.6 × 0.1 =
    // 0.94, giving 94 and a move of 9.4. Case 4: 30 × 0.1 = 3 exceeds 1, so the velocity is zeroed
    // rather than reversed.
    const Case cases[] = {
        {"capped at 1000 along its direction", {3000, 0, 4000}, 0.0f, 0.01f, {6, 0, 8}, {600, 0, 800}},
        {"0.04 or less moves nothing on its axis", {0.04f, 0, -50}, 0.0f, 0.1f, {0, 0, -5}, {0.04f, 0, -50}},
        {"friction damps before the move", {100, 0, 0}, 0.6f, 0.1f, {9.4f, 0, 0}, {94, 0, 0}},
        {"damping beyond the whole stops the craft", {100, 0, 0}, 30.0f, 0.1f, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Place(256.0f, 256.0f, c.velocity);
        Craft().friction = c.friction;
        level->Update(true, c.dt);
        EXPECT_NEAR(Craft().position.x - 256.0f, c.moved.x, 1e-3f) << c.what;
        EXPECT_NEAR(Craft().position.z - 256.0f, c.moved.z, 1e-3f) << c.what;
        EXPECT_NEAR(Craft().velocity.x, c.after.x, 1e-2f) << c.what;
        EXPECT_NEAR(Craft().velocity.z, c.after.z, 1e-2f) << c.what;
        EXPECT_EQ(Craft().friction, Player::kFriction) << c.what;
    }
}

TEST_F(PlayerTest, StandingStillOnASlopeThePullActsEveryOtherFrame) {
    LevelFile file = MakeFlatLevelFile(16, 16);
    // The loops set all 17 × 17 corner heights of the 16 × 16 tiles, stored row by row at 17 * z +
    // x. Each height is 2 × x, so the ground rises toward +x.
    for (int z = 0; z <= 16; ++z) {
        for (int x = 0; x <= 16; ++x) {
            file.heights[static_cast<std::size_t>(17 * z + x)] = static_cast<std::int8_t>(x * 2);
        }
    }
    level = gametest::BuildLevel(folder, file, &record, rig.device);
    Player& craft = Craft();
    std::vector<bool> pulled;
    for (int frame = 0; frame < 4; ++frame) {
        // The craft starts at rest, so any force comes from the slope. The recorded pattern shows
        // that force set on one frame and zero on the next.
        level->Update(true, 0.02);
        pulled.push_back(craft.slopeForce.x != 0.0f);
        EXPECT_LE(craft.slopeForce.x, 0.0f) << "downhill is -x";
    }
    EXPECT_EQ(pulled, (std::vector<bool>{true, false, true, false}));
    EXPECT_FLOAT_EQ(craft.position.y, level->GetHeightAt(craft.position.x, craft.position.z))
        << "on the ground";
}

TEST_F(PlayerTest, AFloorChangesControlAndFrictionForTheNextFrameOnly) {
    // The level has a slippery floor at (112, 112) and a sticky one at (176, 112). Place puts the
    // craft on each in turn at rest, so it stays on that floor for the frame.
    Build({Object(gametest::kSlippery, 112, 112), Object(gametest::kSticky, 176, 112)});
    Place(112.0f, 112.0f, {});
    level->Update(true, 0.05);
    EXPECT_FLOAT_EQ(Craft().friction, 0.1f);
    EXPECT_FLOAT_EQ(Craft().control, 0.25f);
    // The expected 25 equals 0.1 × 0.25 × 1000, so the quarter control scales the steering.
    Craft().Accelerate({0.1f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(Craft().velocity.x, 25.0f) << "steering at a quarter";
    Place(176.0f, 112.0f, {});
    level->Update(true, 0.05);
    EXPECT_FLOAT_EQ(Craft().friction, 3.0f);
    EXPECT_FLOAT_EQ(Craft().control, 0.4f);
    // (400, 400) is clear of both floors, and one frame there restores the defaults.
    Place(400.0f, 400.0f, {});
    level->Update(true, 0.05);
    EXPECT_EQ(Craft().control, 1.0f) << "restored the frame after the floor";
    EXPECT_EQ(Craft().friction, Player::kFriction);
}

TEST_F(PlayerTest, TheCraftFacesItsVelocity) {
    Build();
    struct Case {
        const char* what;
        Vec3 velocity;
        int frame;
    };
    // frame = trunc((247.5 - heading) / 22.5), heading = atan2(z, x) in degrees.
    const Case cases[] = {
        {"+x", {200, 0, 0}, 11},  {"+z", {0, 0, 200}, 7},     {"-x", {-200, 0, 0}, 3},
        {"-z", {0, 0, -200}, 15}, {"+x+z", {200, 0, 200}, 9}, {"a slow craft still turns", {0, 0, 0.03f}, 7},
    };
    for (const Case& c : cases) {
        Place(256.0f, 256.0f, c.velocity);
        level->Update(true, 0.02);
        EXPECT_EQ(Craft().facingFrame, c.frame) << c.what;
        ASSERT_NE(Craft().currentSprite, nullptr);
        EXPECT_EQ(Craft().currentSprite->frame, c.frame) << c.what;
    }
    // The previous case left facing 7, and a zero velocity leaves it there.
    Place(256.0f, 256.0f, {});
    level->Update(true, 0.02);
    EXPECT_EQ(Craft().facingFrame, 7) << "standing still keeps the facing";
}

TEST_F(PlayerTest, DamageDeathAndRevival) {
    Build();
    Player& craft = Craft();
    craft.TakeDamage(30.0f);
    EXPECT_EQ(craft.state, kPlayerHit);
    EXPECT_EQ(craft.health, 70.0f);
    Run(0.3);
    EXPECT_EQ(craft.state, kPlayerDrive) << "the hit state ends after 0.25 s, though \"hit\" has no sprites";
    // The next 70 lands exactly on 0, which counts as death: one of three lives is lost.
    craft.TakeDamage(70.0f);
    EXPECT_EQ(craft.state, kPlayerDeadLifeLost) << "exactly 0 health costs a life";
    EXPECT_EQ(craft.lives, 2);
    EXPECT_TRUE(craft.dead);
    EXPECT_FALSE(craft.controllable);
    craft.TakeDamage(10.0f);
    EXPECT_EQ(craft.lives, 2) << "a dead craft takes no damage";
    const Vec3 where = craft.position;
    // At 1.9 s after death the craft is still dead; 0.2 s more passes the 2 s revival point.
    Run(1.9);
    EXPECT_EQ(craft.state, kPlayerDeadLifeLost);
    Run(0.2);
    EXPECT_EQ(craft.state, kPlayerStart) << "revived after 2 s";
    EXPECT_EQ(craft.health, 100.0f);
    EXPECT_FALSE(craft.dead);
    EXPECT_EQ(craft.position.x, where.x) << "where it died";
    EXPECT_TRUE(craft.actionLocked);
    craft.TakeDamage(50.0f);
    EXPECT_EQ(craft.health, 100.0f) << "protected while it blinks";
    Run(0.1);
    ASSERT_NE(craft.mainSprite, nullptr);
    EXPECT_LT(craft.mainSprite->colour >> 24, 0xFFu) << "blinking";
    craft.Fire();
    EXPECT_EQ(craft.state, kPlayerStart) << "firing does not end the protection";
    // The start state ends between 0.1 and 3.1 s after revival. After it the craft drives again
    // and its sprite is opaque.
    Run(3.0);
    EXPECT_EQ(craft.state, kPlayerDrive);
    EXPECT_FALSE(craft.actionLocked);
    EXPECT_EQ(craft.mainSprite->colour >> 24, 0xFFu);
    // With one life left, death goes to the final state, which no timer leaves.
    craft.lives = 1;
    craft.TakeDamage(200.0f);
    EXPECT_EQ(craft.state, kPlayerDeadFinal);
    EXPECT_EQ(craft.lives, 0);
    Run(5.0);
    EXPECT_EQ(craft.state, kPlayerDeadFinal) << "the last life has no revival";
}

TEST_F(PlayerTest, ATeleportDrivesInFadesFliesAndFadesBackIn) {
    Build({Object(gametest::kTeleporter, 200, 100), Object(gametest::kTeleporterTarget, 400, 300)});
    Player& craft = Craft();
    // The craft starts 100 units in -x from the teleporter at (200, 100), so it drives in along
    // +x.
    craft.SetPosition({100.0f, 0.0f, 100.0f});
    craft.StartTeleport(level->objects[0], level->objects[1]);
    EXPECT_EQ(craft.state, kPlayerMoveToTarget);
    EXPECT_EQ(craft.teleportPhase, 1);
    EXPECT_FLOAT_EQ(craft.velocity.x, 250.0f) << "a quarter of the top speed";
    craft.TakeDamage(50.0f);
    EXPECT_EQ(craft.health, 100.0f) << "no damage during a teleport";
    EXPECT_EQ(craft.state, kPlayerMoveToTarget);
    craft.Fire();
    EXPECT_TRUE(craft.shots.empty()) << "no firing either";
    int frames = 0;
    // Each pass runs one 0.02 s frame. The state test comes first and short-circuits, so frames
    // ends equal to the number of frames run. At 5 units a frame the craft is 10 from the entry
    // after 18 frames and is snapped onto it.
    while (craft.state == kPlayerMoveToTarget && frames++ < 100) {
        level->Update(true, 0.02);
    }
    EXPECT_EQ(craft.state, kPlayerTeleportOut);
    EXPECT_EQ(craft.position.x, 200.0f) << "set onto the entry";
    EXPECT_EQ(frames, 18) << "100 units at 5 a frame, arriving within 10";
    // After 0.25 s the alpha is near half of 255, so the fade-out takes about 0.5 s.
    Run(0.25, 0.05);
    ASSERT_NE(craft.mainSprite, nullptr);
    EXPECT_NEAR(static_cast<float>(craft.mainSprite->colour >> 24), 0.5f * 255.0f, 2.0f) << "half faded";
    // At 0.55 s the fade-out is over, and phase 2 flies the invisible craft to the target.
    Run(0.3, 0.05);
    EXPECT_EQ(craft.state, kPlayerMoveToTarget);
    EXPECT_EQ(craft.teleportPhase, 2);
    EXPECT_EQ(craft.mainSprite->colour >> 24, 0u) << "invisible on the way";
    // Another 1.2 s puts the craft on the target at (400, 300), fading in with the source link
    // cleared.
    Run(1.2, 0.05);
    EXPECT_EQ(craft.state, kPlayerTeleportIn);
    EXPECT_EQ(craft.position.x, 400.0f);
    EXPECT_EQ(craft.position.z, 300.0f);
    EXPECT_EQ(craft.teleportSource, nullptr);
    Run(0.6, 0.05);
    EXPECT_EQ(craft.state, kPlayerDrive);
    EXPECT_EQ(craft.teleportPhase, 0);
    EXPECT_EQ(craft.teleportTarget, nullptr);
    EXPECT_TRUE(craft.controllable);
    EXPECT_EQ(craft.mainSprite->colour >> 24, 0xFFu);
}

TEST_F(PlayerTest, SpecialsRunOutRestartAndEndWithAFigureSwitch) {
    Build();
    Player& craft = Craft();
    // A special needs a time above zero; zero starts nothing.
    EXPECT_FALSE(craft.StartSpecial(0.0f));
    EXPECT_FALSE(craft.IsNeutralTo("boost")) << "neutral only while a special runs";
    ASSERT_TRUE(craft.StartSpecial(1.0f));
    EXPECT_TRUE(craft.IsNeutralTo("boost"));
    EXPECT_FALSE(craft.IsNeutralTo("oneway"));
    ASSERT_EQ(craft.effects.size(), 1u) << "the figure's glow";
    // The new sprite is handed to the craft, which sets ownTransform on it. The test never deletes
    // it and later finds the pointer cleared.
    craft.SetSpecialIcon(new renderengine::render::Sprite(rig.device));
    EXPECT_EQ(craft.specialIcon->ownTransform, 1);
    Run(0.6);
    // At 0.6 s into a 1 s special, a new start sets the time back to the full 1 s rather than
    // adding to it.
    ASSERT_TRUE(craft.StartSpecial(1.0f));
    EXPECT_EQ(craft.specialTime, 1.0f) << "a second special restarts the time";
    craft.SetFigure(craft.shapeType, true);
    EXPECT_TRUE(craft.specialActive) << "switching to the current figure changes nothing";
    // 1.05 s outlasts the restarted second. The special then ends and its icon and glow are
    // removed.
    Run(1.05);
    EXPECT_FALSE(craft.specialActive);
    EXPECT_EQ(craft.specialTime, 0.0f);
    EXPECT_EQ(craft.specialIcon, nullptr);
    EXPECT_TRUE(craft.effects.empty());
    ASSERT_TRUE(craft.StartSpecial(5.0f));
    craft.SetFigure(kFigureTim, false);
    EXPECT_FALSE(craft.specialActive) << "another figure ends it";
}

TEST_F(PlayerTest, ExtraLivesComeWithEachThousand) {
    Build();
    Player& craft = Craft();
    struct Case {
        std::int32_t from, add;
        int lives;
    };
    // At most one life comes per call: 0 + 2500 passes both 1000 and 2000 yet gives one. Reaching
    // exactly 1000 counts, and 1000 + 999 stays inside its thousand. Going from -50 to 10 counts
    // as passing 0, while -50 to -10 does not.
    const Case cases[] = {{990, 10, 1}, {1000, 999, 0}, {0, 2500, 1}, {-50, 40, 0}, {-50, 60, 1}};
    for (const Case& c : cases) {
        craft.score = c.from;
        const std::int32_t before = craft.lives;
        craft.AddScore(c.add);
        EXPECT_EQ(craft.score, c.from + c.add);
        EXPECT_EQ(craft.lives - before, c.lives) << c.from << " + " << c.add;
    }
    // 2147483000 + 1000 would pass the int32 maximum of 2147483647, so the score stops there.
    craft.score = 2147483000;
    craft.AddScore(1000);
    EXPECT_EQ(craft.score, 2147483647) << "the score is held within its range";
}

TEST_F(PlayerTest, FiringSendsAShotTheWayTheCraftFaces) {
    Build();
    Player& craft = Craft();
    craft.SetPosition({256.0f, 0.0f, 256.0f});
    // Both cases fit a shot heading of 225 - 22.5 × frame degrees: frame 6 gives 90, which is +z,
    // and frame 2 gives 180, which is -x.
    craft.facingFrame = 6;
    craft.Fire();
    EXPECT_EQ(craft.state, kPlayerAction);
    ASSERT_EQ(craft.shots.size(), 1u);
    CShotBase& shot = *craft.shots[0];
    EXPECT_NEAR(shot.direction.x, 0.0f, 1e-4f) << "frame 6 fires along +z";
    EXPECT_NEAR(shot.direction.z, 1.0f, 1e-6f);
    // The shot starts 20 along its direction from the craft, at height 12.
    EXPECT_NEAR(shot.position.x, 256.0f, 1e-3f);
    EXPECT_NEAR(shot.position.z, 276.0f, 1e-3f) << "from its muzzle, 20 ahead";
    EXPECT_EQ(shot.position.y, 12.0f);
    EXPECT_EQ(shot.speed, 400.0f);
    EXPECT_EQ(shot.firer, &craft);
    ASSERT_EQ(shot.renderers.size(), 1u);
    EXPECT_EQ(shot.effects.size(), 2u) << "its trail and its impact";
    craft.facingFrame = 2;
    craft.Fire();
    ASSERT_EQ(craft.shots.size(), 2u);
    EXPECT_NEAR(craft.shots[1]->direction.x, -1.0f, 1e-4f) << "frame 2 fires along -x";
    Run(0.3);
    EXPECT_EQ(craft.state, kPlayerDrive) << "the action state lasts 0.25 s";
    // 2.3 s at 400 carries each shot 920 units from its muzzle. Shots that leave the level are
    // taken out of shots.
    Run(2.0);
    EXPECT_TRUE(craft.shots.empty()) << "both left the level and were deleted";
}

} // namespace
