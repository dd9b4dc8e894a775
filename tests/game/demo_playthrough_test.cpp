// Every demo level played to its end by a scripted pilot, as a player would: each frame the craft
// is steered towards the next point of the level's route (Player::Accelerate) and fired when the
// route says so, then Level::Update and Level::Render run. The route touches the memory stones,
// pushes the crates up their channels, shoots the sentries, takes the teleporters and throws the
// switch; each level must end with a life left and within the time its route allows, which keeps
// the demo finishable after a change of a map or of the rules.

#include "core/asset.h"
#include "core/crc32.h"
#include "game/level.h"
#include "game/level_database.h"
#include "game/objects/enemy.h"
#include "game/objects/player.h"
#include "game/objects/vec3_math.h"
#include "level_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using namespace game::ingame::objects;

constexpr double kFrame = 1.0 / 60.0;

class Pilot {
public:
    Pilot(Level& level, int mapRows) : level_(level), craft_(*level.player), rows_(mapRows) {}

    // The centre of a map cell (column, row as Tiled shows it) in the level.
    Vec3 Cell(float column, float row) const {
        return {column * 32.0f + 16.0f, 0.0f, (static_cast<float>(rows_) - row) * 32.0f - 16.0f};
    }

    // One frame steering towards `target` at `speed`; fires when asked.
    void Fly(const Vec3& target, float speed, bool fire = false) {
        const Vec3 to = Sub(target, craft_.position);
        const Vec3 flat{to.x, 0.0f, to.z};
        const Vec3 wanted = Dot(flat, flat) > 1.0f ? Scale(Unit(flat), speed) : Vec3{0.0f, 0.0f, 0.0f};
        craft_.Accelerate(Scale(Sub(wanted, craft_.velocity), 0.2f / Player::kSteering));
        if (fire) {
            craft_.Fire();
        }
        Step();
    }
    void Step() {
        ended = ended || level_.Update(true, kFrame) != 0;
        level_.Render(kFrame);
        ++frames;
    }

    // Flies to a point (within `reach`).
    void Go(float column, float row, float speed = 220.0f, float reach = 14.0f) {
        const Vec3 target = Cell(column, row);
        for (int n = 0; n < 900 && !ended && !Near(target, reach); ++n) {
            Fly(target, speed);
        }
        Drive();
    }
    // Flies into something solid at a point until it throws the craft back.
    void Touch(float column, float row, float speed = 160.0f) {
        const Vec3 target = Cell(column, row);
        bool approaching = false;
        for (int n = 0; n < 600 && !ended; ++n) {
            Fly(target, speed);
            const float closing = Dot(craft_.velocity, Sub(target, craft_.position));
            if (approaching && closing < 0.0f) {
                break;
            }
            approaching = approaching || closing > 0.0f;
        }
        Drive();
    }
    // Flies towards a point until `done` holds.
    void Until(float column, float row, float speed, const std::function<bool()>& done, bool fire = false) {
        const Vec3 target = Cell(column, row);
        for (int n = 0; n < 1800 && !ended && !done(); ++n) {
            Fly(target, speed, fire && n % 12 == 0);
        }
    }
    // Waits while the craft is not the player's to steer (a teleport, a revival).
    void Drive() {
        for (int n = 0; n < 600 && !ended && (!craft_.controllable || craft_.IsTeleporting()); ++n) {
            Step();
        }
    }
    // Circles round a point until the level ends.
    void HoldOut(float column, float row) {
        const Vec3 centre = Cell(column, row);
        for (int n = 0; n < 60 * 60 && !ended; ++n) {
            const float a = static_cast<float>(n) * 0.03f;
            Fly(Add(centre, {std::cos(a) * 64.0f, 0.0f, std::sin(a) * 64.0f}), 180.0f, n % 20 == 0);
            Drive();
        }
    }
    bool Near(const Vec3& target, float distance) const {
        return GroundDistanceSquared(craft_.position, target) < distance * distance;
    }
    // The object of this name nearest to a cell.
    BaseObject* Find(const char* name, float column, float row) const {
        BaseObject* best = nullptr;
        float bestDistance = 1e9f;
        for (BaseObject* object : level_.objects) {
            if (object != nullptr && object->GetTypeName() == name) {
                const float d = GroundDistanceSquared(object->position, Cell(column, row));
                if (d < bestDistance) {
                    bestDistance = d;
                    best = object;
                }
            }
        }
        return best;
    }
    bool Gone(BaseObject* object) const {
        for (BaseObject* live : level_.objects) {
            if (live == object) {
                return object->IsDeadOrDying();
            }
        }
        return true;
    }

    Player& craft() { return craft_; }

    bool ended = false;
    int frames = 0;

private:
    Level& level_;
    Player& craft_;
    int rows_;
};

struct Route {
    const char* level;
    int mapRows;
    // The longest a player following the route should need, in seconds.
    int seconds;
    std::function<void(Pilot&)> play;
};

const Route kRoutes[] = {
    {"Level001", 14, 20,
     [](Pilot& p) {
         p.Go(12, 9);
         p.Go(20, 9);
         p.Go(20, 4);
         p.Go(20, 1);
     }},
    {"Level002", 16, 60,
     [](Pilot& p) {
         p.Go(6, 9);
         p.Touch(4, 9);
         p.Go(6, 6);
         p.Touch(4, 5);
         p.Go(6, 2);
         p.Touch(5, 1);
         p.Go(13, 2);
         p.Touch(15, 1);
         p.Go(15, 5);
         p.Touch(17, 5);
         p.Go(15, 9);
         p.Touch(17, 9);
     }},
    {"Level003", 14, 60,
     [](Pilot& p) {
         for (float column : {6.0f, 14.0f}) {
             BaseObject* crate = p.Find("Crate", column, 6);
             ASSERT_NE(crate, nullptr);
             p.Go(column, 9);
             p.Until(column, 1, 150.0f, [&] { return crate->IsCompleted(); });
             p.Go(column, 9);
         }
     }},
    {"Level004", 15, 40, [](Pilot& p) { p.HoldOut(10, 7); }},
    {"Level005", 16, 90,
     [](Pilot& p) {
         const float sentries[][2] = {{4, 5}, {9, 1}, {18, 5}, {11, 7}};
         const float stands[][2] = {{4, 9}, {9, 4}, {18, 9}, {15, 7}};
         for (int i = 0; i < 4; ++i) {
             BaseObject* sentry = p.Find("Enemy", sentries[i][0], sentries[i][1]);
             ASSERT_NE(sentry, nullptr);
             p.Go(stands[i][0], stands[i][1]);
             p.Until(
                 sentries[i][0], sentries[i][1], 40.0f, [&] { return p.Gone(sentry); }, true);
         }
     }},
    {"Level006", 16, 60,
     [](Pilot& p) {
         p.Go(6, 10);
         p.Go(14, 10);
         p.Go(17, 10, 160.0f);
         p.Go(5, 3);
         p.Touch(3, 4);
         p.Go(7, 3);
         p.Go(12, 3);
         p.Go(16, 2);
     }},
    {"Level007", 16, 50, [](Pilot& p) { p.HoldOut(10, 8); }},
    {"Level008", 16, 90,
     [](Pilot& p) {
         p.Touch(4, 12);
         p.Go(6, 9);
         p.Touch(4, 9);
         p.Go(8, 10);
         p.Go(15, 10, 300.0f);
         p.Go(17, 12);
         p.Touch(18, 12);
         p.Go(16, 10);
         p.Go(19, 10.5f);
         p.Touch(19, 9);
         p.Go(17.5f, 9);
         p.Go(17.5f, 4);
         p.Go(17, 3);
         p.Touch(17, 1);
         p.Go(19, 3);
         p.Touch(21, 3);
         p.Go(21, 2);
         p.Go(7, 3);
         p.Touch(8, 4);
         p.Go(6, 3);
         p.Touch(6, 1);
     }},
    {"Level009", 9, 15, [](Pilot& p) { p.Go(36, 3, 400.0f); }},
};

class DemoPlaythrough : public gametest::DemoBuildTest {};

TEST_F(DemoPlaythrough, EveryLevelCanBeFinished) {
    LevelDatabase db;
    ASSERT_TRUE(db.Load((bin_ + "/levels.xml").c_str()));
    ASSERT_EQ(db.GetLevelCount(), static_cast<int>(std::size(kRoutes)));
    gametest::TestDevice rig(true, 320, 240);
    int total = 0;
    for (const Route& route : kRoutes) {
        SCOPED_TRACE(route.level);
        LevelFile file;
        std::string error;
        ASSERT_TRUE(ReadLevelFile(bin_ + "/levels/" + route.level + ".lvl", file, error)) << error;
        const LevelRecord* record = db.FindOrNull(core::Crc32String(route.level));
        ASSERT_NE(record, nullptr);
        std::unique_ptr<Level> level(
            Level::Build(route.level, file, record, rig.device, (bin_ + "/objects.xml").c_str()));
        ASSERT_NE(level, nullptr);
        level->Update(true, 0.0);
        Pilot pilot(*level, route.mapRows);
        route.play(pilot);
        // Whatever the route leaves to finish (the end of a time limit, the craft's arrival).
        pilot.HoldOut(static_cast<float>(level->cellsX) * 0.5f, static_cast<float>(route.mapRows) * 0.5f);
        const Player& craft = pilot.craft();
        EXPECT_TRUE(pilot.ended);
        EXPECT_EQ(level->endState, 1);
        EXPECT_GT(craft.lives, 0);
        EXPECT_LE(pilot.frames, route.seconds * 60);
        std::printf("%s: %.1f s, score %d, coins %d, lives %d, health %.0f\n", route.level,
                    static_cast<double>(pilot.frames) / 60.0, craft.score, craft.coins, craft.lives,
                    static_cast<double>(craft.health));
        total += pilot.frames;
    }
    std::printf("the whole demo: %.1f s of play\n", static_cast<double>(total) / 60.0);
}

// Reef Watch's walker comes for a craft that waits at the start and sits on it; a player who
// then steers away in any direction (a thrust like a quick mouse move) gets away from it.
TEST_F(DemoPlaythrough, TheCraftFliesAwayFromAWalkerSittingOnIt) {
    LevelDatabase db;
    ASSERT_TRUE(db.Load((bin_ + "/levels.xml").c_str()));
    const LevelRecord* record = db.FindOrNull(core::Crc32String("Level005"));
    ASSERT_NE(record, nullptr);
    LevelFile file;
    std::string error;
    ASSERT_TRUE(ReadLevelFile(bin_ + "/levels/Level005.lvl", file, error)) << error;
    gametest::TestDevice rig(true, 320, 240);
    const Vec3 directions[] = {
        {1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}};
    for (const Vec3& direction : directions) {
        SCOPED_TRACE(testing::Message() << "steering " << direction.x << ", " << direction.z);
        std::unique_ptr<Level> level(
            Level::Build("Level005", file, record, rig.device, (bin_ + "/objects.xml").c_str()));
        ASSERT_NE(level, nullptr);
        level->Update(true, 0.0);
        Pilot pilot(*level, 16);
        Player& craft = pilot.craft();
        const auto walkerOnCraft = [&]() -> const Enemy* {
            for (const Enemy* enemy : EnemyList()) {
                if (enemy->state == kEnemyChooseCell &&
                    GroundDistanceSquared(enemy->position, craft.position) < 8.0f * 8.0f) {
                    return enemy;
                }
            }
            return nullptr;
        };
        for (int n = 0; n < 30 * 60 && walkerOnCraft() == nullptr; ++n) {
            pilot.Step();
        }
        const Enemy* walker = walkerOnCraft();
        ASSERT_NE(walker, nullptr) << "the walker reaches the waiting craft";
        craft.Accelerate(Scale(direction, 0.15f));
        float farthest = 0.0f;
        for (int n = 0; n < 90; ++n) {
            pilot.Step();
            farthest = std::max(farthest, std::sqrt(GroundDistanceSquared(craft.position, walker->position)));
        }
        EXPECT_GT(farthest, 48.0f) << "the craft stays under the walker";
        EXPECT_FALSE(pilot.ended);
    }
}

} // namespace
