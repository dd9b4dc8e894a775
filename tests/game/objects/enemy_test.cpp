// Enemies in a flat level on the recording device: the walk along the path field towards the
// player, the 3 x 3 areas that keep enemies apart, the hit cooldown, death, the fade and the
// spawn points that bring them back only while the player is near.

#include "game/level.h"
#include "game/level_grid.h"
#include "game/objects/enemy.h"
#include "game/objects/enemy_respawn.h"
#include "game/objects/object_database.h"
#include "game/objects/player.h"
#include "level_fixture.h"
#include "render/sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using namespace game::ingame::objects;
using gametest::Object;

using Cell = std::pair<int, int>;

// Runs levels with enemy spawn points through the level's update loop at 0.05 s a frame, checking
// walking, spacing, damage, death and respawn. Centre turns a cell index into the coordinate of
// that cell's centre in a grid of 32-unit cells, so cell 2 gives 80 and cell 9 gives 304.
// EnemyTest builds a flat level with the player started at a cell centre. Spawned steps the level
// until a spawn record has its enemy. MarkedCells counts the grid cells that hold a given enemy's
// area.
std::int16_t Centre(int cell) {
    return static_cast<std::int16_t>(cell * 32 + 16);
}

// A ground point at the centre of cell (x, z), at height 0.
Vec3 At(int x, int z) {
    return {static_cast<float>(Centre(x)), 0.0f, static_cast<float>(Centre(z))};
}

class EnemyTest : public testing::Test {
protected:
    // Builds a flat level of width x height cells on the recording device, with the player
    // starting at the centre of the given cell. objectCount is set from the vector so the file's
    // count and list agree.
    void Build(std::int16_t width, std::int16_t height, Cell player, std::vector<LevelObjectRecord> objects) {
        LevelFile file = MakeFlatLevelFile(width, height);
        file.startX = Centre(player.first);
        file.startZ = Centre(player.second);
        file.objects = std::move(objects);
        file.objectCount = static_cast<std::int32_t>(file.objects.size());
        level = gametest::BuildLevel(folder, file, &record, rig.device);
    }
    // Frames until the first spawn point has its enemy (the path field must reach it first).
    Enemy& Spawned(std::size_t record = 0) {
        // Allows at most 40 frames, or 2 s of game time, for the path field to reach the spawn
        // point and for the spawn to fill its record.
        for (int frame = 0; frame < 40 && level->respawnList->records[record].liveEnemy == nullptr; ++frame) {
            level->Update(true, 0.05);
        }
        EXPECT_NE(level->respawnList->records[record].liveEnemy, nullptr);
        return *level->respawnList->records[record].liveEnemy;
    }
    std::size_t IndexOf(const BaseObject* object) const {
        return static_cast<std::size_t>(std::find(level->objects.begin(), level->objects.end(), object) -
                                        level->objects.begin());
    }
    // Counts, over the whole grid, the cells whose enemy slot holds this enemy. A placed enemy
    // holds a 3 x 3 area, so the count is 9; a dead one has 0.
    int MarkedCells(const Enemy& enemy) const {
        int count = 0;
        for (int z = 0; z < level->grid->Height(); ++z) {
            for (int x = 0; x < level->grid->Width(); ++x) {
                count += level->grid->EnemyAt(x, z) == &enemy ? 1 : 0;
            }
        }
        return count;
    }

    gametest::TempFolder folder;
    gametest::TestDevice rig{true, 320, 240};
    LevelRecord record = gametest::MakeLevelRecord();
    std::unique_ptr<Level> level;
};

TEST_F(EnemyTest, AnEnemyWalksCellByCellToThePlayerAndStopsInItsCell) {
    Build(12, 12, {9, 9}, {Object(gametest::kEnemySpawn, Centre(2), Centre(2))});
    Enemy& enemy = Spawned();
    EXPECT_EQ(enemy.state, kEnemyChooseCell) << "its appear effect (not in the store) ended at once";
    {
        // Without an appear effect an enemy never starts walking.
        Enemy still(level.get(), 48.0f, 48.0f, 0, level->objectDatabase->objects.at(gametest::kSentry).get(),
                    0, -1, nullptr);
        for (int frame = 0; frame < 20; ++frame) {
            still.Update(0.05);
        }
        EXPECT_EQ(still.state, kEnemyAppear);
    }
    std::vector<Cell> cells;
    std::vector<int> frames;
    // Over 400 frames (20 s), records each new cell entered while gliding, together with the
    // sprite frame shown there.
    for (int frame = 0; frame < 400; ++frame) {
        level->Update(true, 0.05);
        if (enemy.state == kEnemyGlide && (cells.empty() || cells.back() != Cell{enemy.cellX, enemy.cellZ})) {
            cells.emplace_back(enemy.cellX, enemy.cellZ);
            ASSERT_NE(enemy.mainSprite, nullptr);
            frames.push_back(enemy.mainSprite->frame);
        }
    }
    // From (2, 2) to the player at (9, 9) the path field leads straight along the diagonal, one
    // cell at a time, with (3, 3) entered first.
    const std::vector<Cell> diagonal = {{3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}};
    EXPECT_EQ(cells, diagonal);
    EXPECT_EQ(frames, std::vector<int>(7, 8)) << "direction 1 (+x+z) shows frame 2 x 1 + 6";
    EXPECT_EQ(enemy.state, kEnemyChooseCell) << "the player's cell has no direction: it waits";
    EXPECT_EQ(enemy.position.x, 9 * 32 + 16);
    EXPECT_EQ(enemy.position.z, 9 * 32 + 16);
    EXPECT_EQ(MarkedCells(enemy), 9);
}

TEST_F(EnemyTest, TwoEnemiesNeverHoldOverlappingAreas) {
    Build(12, 12, {9, 6},
          {Object(gametest::kEnemySpawn, Centre(2), Centre(5)),
           Object(gametest::kEnemySpawn, Centre(2), Centre(8))});
    Enemy& first = Spawned(0);
    Enemy& second = Spawned(1);
    for (int frame = 0; frame < 400; ++frame) {
        level->Update(true, 0.05);
        // Only enemies that have a direction are compared. Two 3 x 3 areas centred on two cells
        // share no cell exactly when the larger of the x and z distances is at least 3. For
        // example, the spawns (2, 5) and (2, 8) are 3 apart.
        if (first.direction >= 0 && second.direction >= 0) {
            const int apart =
                std::max(std::abs(first.cellX - second.cellX), std::abs(first.cellZ - second.cellZ));
            ASSERT_GE(apart, 3) << "frame " << frame;
        }
    }
    EXPECT_EQ(MarkedCells(first), 9);
    EXPECT_EQ(MarkedCells(second), 9);
    // At least one of the two must have reached the player's cell at (9, 6).
    const bool oneAtThePlayer =
        (first.cellX == 9 && first.cellZ == 6) || (second.cellX == 9 && second.cellZ == 6);
    EXPECT_TRUE(oneAtThePlayer);
}

TEST_F(EnemyTest, AGlidingEnemyHurtsThePlayerInItsCellOncePerTwoSeconds) {
    Build(12, 12, {6, 5}, {Object(gametest::kEnemySpawn, Centre(5), Centre(5))});
    Enemy& enemy = Spawned();
    enemy.maxSpeed = 10.0f; // ten seconds for the one cell
    std::vector<float> health;
    for (int frame = 0; frame < 180; ++frame) {
        level->Update(true, 0.05);
        // Health is recorded only when it changes, so the list holds the starting 100 plus one
        // entry for each hit.
        if (health.empty() || health.back() != level->player->health) {
            health.push_back(level->player->health);
        }
    }
    ASSERT_EQ(enemy.state, kEnemyGlide);
    EXPECT_EQ(enemy.cellX, 6);
    // 9 s in the player's cell: hit at 0, 2, 4, 6 and 8 s.
    EXPECT_EQ(health, (std::vector<float>{100, 90, 80, 70, 60, 50}));
}

TEST_F(EnemyTest, DeathFadeAndRespawnOnlyNearThePlayer) {
    // The spawn point at cell 1 and the player at cell 12 are 11 cells apart on a level 24 cells
    // wide. This leaves room to walk the player out of spawn distance later.
    Build(24, 12, {12, 6}, {Object(gametest::kEnemySpawn, Centre(1), Centre(6))});
    Enemy* enemy = &Spawned();
    for (int frame = 0; frame < 60; ++frame) {
        level->Update(true, 0.05);
    }
    ASSERT_NE(enemy->direction, -1);
    EXPECT_EQ(MarkedCells(*enemy), 9);
    // 3 damage takes the enemy's health to exactly 0, which must already count as death and free
    // its area at once.
    enemy->TakeDamage(3.0f);
    EXPECT_EQ(enemy->state, kEnemyDead) << "health exactly 0 kills";
    EXPECT_EQ(MarkedCells(*enemy), 0) << "its area is free";
    EXPECT_EQ(enemy->GetDamage(), 0.0f) << "the dead do no harm";
    // After the enemy leaves the level's object list it stays in the enemy list, which keeps
    // updating it through its dead time and fade.
    level->RemoveObject(IndexOf(enemy));
    const Vec3 where = enemy->position;
    // 41 frames is 2.05 s, just past the 2 s dead time.
    for (int frame = 0; frame < 41; ++frame) {
        level->Update(true, 0.05);
    }
    EXPECT_EQ(enemy->state, kEnemyFadeOut) << "after its 2 s dead time";
    EXPECT_EQ(enemy->position.x, where.x);
    for (int frame = 0; frame < 5; ++frame) {
        level->Update(true, 0.05);
    }
    ASSERT_NE(enemy->mainSprite, nullptr);
    // The top byte of the colour is alpha; below 0x80 after five more frames means it is more than
    // half faded.
    EXPECT_LT(enemy->mainSprite->colour >> 24, 0x80u) << "fading";
    // Once the fade ends, the enemy is swept from the enemy list within at most 10 more frames.
    for (int frame = 0; frame < 10 && !EnemyList().empty(); ++frame) {
        level->Update(true, 0.05);
    }
    EXPECT_TRUE(EnemyList().empty()) << "finished and swept";
    EnemyRespawnRecord& spawn = level->respawnList->records[0];
    EXPECT_EQ(spawn.liveEnemy, nullptr);
    EXPECT_NEAR(spawn.countdown, 6.0f, 0.1f);
    // The player walks off: 21 cells from the spawn point is beyond the spawn distance.
    level->player->SetPosition(At(22, 6));
    // 200 frames is 10 s, enough for the roughly 6 s countdown to run out.
    for (int frame = 0; frame < 200; ++frame) {
        level->Update(true, 0.05);
    }
    EXPECT_LE(spawn.countdown, 0.0f);
    EXPECT_EQ(spawn.liveEnemy, nullptr) << "the countdown has run out but the player is far";
    // Cell 10 is 9 cells from the spawn point, which is within spawn distance, so the spawn fills
    // within 12 frames.
    level->player->SetPosition(At(10, 6));
    for (int frame = 0; frame < 12 && spawn.liveEnemy == nullptr; ++frame) {
        level->Update(true, 0.05);
    }
    EXPECT_NE(spawn.liveEnemy, nullptr) << "back as soon as the player comes near";
}

} // namespace
