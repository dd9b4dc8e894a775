// The level grid: cells blocked by solid objects, the path field towards the player (followed
// from any reached cell it leads to the player; it reaches 30 cells; a blocked player cell gives
// nothing), spawn and area queries.

#include "game/level.h"
#include "game/level_grid.h"
#include "game/objects/player.h"
#include "level_fixture.h"

#include <gtest/gtest.h>

namespace {

using gametest::Object;

// Direction indices 0 to 7 map to (dx, dz) steps running clockwise from +z: 0 is +z, 2 is +x, 4 is
// -z and 6 is -x, with the diagonals in between; the path walk adds these steps to the cell
// coordinates.
constexpr int kStep[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};

class LevelGridTest : public testing::Test {
protected:
    // Positions are in world units at 32 per cell, so x * 32 + 16 is the centre of cell x. The
    // path field is recomputed after the player is moved, so the directions lead to this player
    // cell.
    std::unique_ptr<Level> Build(std::int16_t width, std::int16_t height,
                                 std::vector<LevelObjectRecord> objects, float playerX, float playerZ) {
        LevelFile file = MakeFlatLevelFile(width, height);
        file.objects = std::move(objects);
        file.objectCount = static_cast<std::int32_t>(file.objects.size());
        std::unique_ptr<Level> level = gametest::BuildLevel(folder, file, &record);
        level->player->position = {playerX, 0.0f, playerZ};
        level->grid->UpdatePathField();
        return level;
    }

    gametest::TempFolder folder;
    LevelRecord record = gametest::MakeLevelRecord();
};

TEST_F(LevelGridTest, FollowingTheDirectionsFromAnyReachedCellReachesThePlayer) {
    // A wall of blocks across the middle with a gap on the left.
    std::vector<LevelObjectRecord> blocks;
    // Blocks sit at cells 6, 9, 12, 15 and 18 of row 10. A block blocks its own cell and its two x
    // neighbours (see the removal test), so the wall covers cells 5 to 19 and leaves the gap at 0
    // to 4.
    for (int x = 6; x < 20; x += 3) {
        blocks.push_back(Object(gametest::kBlock, static_cast<std::int16_t>(x * 32 + 16), 10 * 32 + 16));
    }
    // The player stands in cell (17, 3), on the near side of the wall.
    std::unique_ptr<Level> level = Build(20, 20, blocks, 17 * 32 + 16, 3 * 32 + 16);
    const LevelGrid& grid = *level->grid;
    int reached = 0;
    for (int z = 0; z < 20; ++z) {
        for (int x = 0; x < 20; ++x) {
            const GridCell* cell = grid.Cell(x, z);
            // A null cell is blocked, and a negative direction marks a cell the search did not
            // reach or the player's own cell; neither has a path to follow.
            if (cell == nullptr || cell->direction < 0) {
                continue;
            }
            ++reached;
            int cx = x;
            int cz = z;
            // The 400-step cap equals the number of cells in the 20 x 20 grid, so a cycle in the
            // field fails the expectation below instead of hanging the test.
            for (int steps = 0; steps < 400 && !(cx == 17 && cz == 3); ++steps) {
                const GridCell* at = grid.Cell(cx, cz);
                ASSERT_NE(at, nullptr) << "from (" << x << ", " << z << ") the path enters a blocked cell";
                ASSERT_GE(at->direction, 0);
                cx += kStep[at->direction][0];
                cz += kStep[at->direction][1];
            }
            EXPECT_TRUE(cx == 17 && cz == 3) << "from (" << x << ", " << z << ")";
        }
    }
    EXPECT_GT(reached, 200);
    EXPECT_EQ(grid.Cell(6, 10), nullptr);
    EXPECT_NE(grid.Cell(1, 15), nullptr);
    EXPECT_GE(grid.Cell(1, 15)->direction, 0) << "behind the wall, through the gap";
}

TEST_F(LevelGridTest, TheSearchReachesThirtyCells) {
    // In a corridor 80 cells long and 3 deep, with the player in cell (10, 1), distances along row
    // 1 are plain column differences.
    std::unique_ptr<Level> level = Build(80, 3, {}, 10 * 32 + 16, 1 * 32 + 16);
    const LevelGrid& grid = *level->grid;
    EXPECT_EQ(grid.Cell(10, 1)->direction, -1) << "the player's own cell";
    EXPECT_GE(grid.Cell(39, 1)->direction, 0);
    // Cell 40 is 40 - 10 = 30 cells from the player and is still reached; cell 41, at 31, is not.
    EXPECT_GE(grid.Cell(40, 1)->direction, 0) << "30 cells away: reached";
    EXPECT_EQ(grid.Cell(41, 1)->direction, -1) << "31 cells away: nothing passed on";
    // CanSpawnAt takes world coordinates, so 20 * 32 is cell 20, inside the reach, and 50 * 32 is
    // cell 50, beyond it.
    EXPECT_TRUE(level->grid->CanSpawnAt(20 * 32, 48.0f));
    EXPECT_FALSE(level->grid->CanSpawnAt(50 * 32, 48.0f));
}

TEST_F(LevelGridTest, APlayerOnABlockedCellGivesNoDirections) {
    std::unique_ptr<Level> level =
        Build(10, 10, {Object(gametest::kBlock, 5 * 32 + 16, 5 * 32 + 16)}, 5 * 32 + 16, 5 * 32 + 16);
    for (int z = 0; z < 10; ++z) {
        for (int x = 0; x < 10; ++x) {
            const GridCell* cell = level->grid->Cell(x, z);
            EXPECT_TRUE(cell == nullptr || cell->direction == -1) << x << ", " << z;
        }
    }
    // World (32, 32) is cell (1, 1), which is free but got no direction.
    EXPECT_FALSE(level->grid->CanSpawnAt(32.0f, 32.0f));
}

TEST_F(LevelGridTest, RemovingASolidObjectFreesOnlyTheCellsNoOtherObjectBlocks) {
    // The blocks at cells 3 and 5 of row 3 each cover x - 1 to x + 1, so cells 2 to 6 are blocked
    // and cell 4 is covered by both.
    std::unique_ptr<Level> level = Build(10, 10,
                                         {Object(gametest::kBlock, 3 * 32 + 16, 3 * 32 + 16),
                                          Object(gametest::kBlock, 5 * 32 + 16, 3 * 32 + 16)},
                                         16.0f, 300.0f);
    LevelGrid& grid = *level->grid;
    for (int x = 2; x <= 6; ++x) {
        EXPECT_EQ(grid.Cell(x, 3), nullptr) << x;
    }
    grid.RemoveObject(level->objects[0]);
    EXPECT_NE(grid.Cell(2, 3), nullptr);
    EXPECT_NE(grid.Cell(3, 3), nullptr);
    EXPECT_EQ(grid.Cell(4, 3), nullptr) << "still the second object's";
    // The field is recomputed before the freed cell's direction is checked.
    grid.UpdatePathField();
    EXPECT_GE(grid.Cell(3, 3)->direction, 0);
}

TEST_F(LevelGridTest, AreasAtTheEdgeAreNeverFree) {
    std::unique_ptr<Level> level = Build(6, 6, {}, 16.0f, 16.0f);
    LevelGrid& grid = *level->grid;
    game::ingame::objects::BaseObject* me = level->player.get();
    EXPECT_FALSE(grid.IsAreaFree(0, 3, me));
    // The same area counts as free when asked for the player but not when no object is given.
    EXPECT_TRUE(grid.IsAreaFree(1, 3, me));
    EXPECT_FALSE(grid.IsAreaFree(1, 3, nullptr));
    grid.MarkArea(3, 3, me);
    // After MarkArea, the player's own mark does not make an area unfree for the player, while
    // another object's mark at (4, 4) does.
    EXPECT_TRUE(grid.IsAreaFree(2, 2, me));
    game::ingame::objects::BaseObject other(nullptr, 0.0f, 0.0f, 0, nullptr, 0);
    grid.MarkArea(4, 4, &other);
    EXPECT_FALSE(grid.IsAreaFree(2, 2, me));
}

} // namespace
