// Level loading: what each record type makes, mission targets, the terrain from the file, files
// that cannot be loaded, the frame sweep, tear-down, ground queries and moving objects.

#include "game/level.h"
#include "game/level_grid.h"
#include "game/objects/deko_memory.h"
#include "game/objects/deko_object.h"
#include "game/objects/enemy.h"
#include "game/objects/enemy_respawn.h"
#include "game/objects/player.h"
#include "game/objects/wall.h"
#include "level_fixture.h"
#include "render/particle_effect.h"
#include "render/sprite.h"
#include "render/terrain_grid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using namespace game::ingame::objects;
using gametest::Object;

class LevelTest : public testing::Test {
protected:
    // Every level is built through the fixture's folder and the shared record, so tests that
    // change record must do so before calling this.
    std::unique_ptr<Level> Build(const LevelFile& file) {
        return gametest::BuildLevel(folder, file, &record);
    }

    gametest::TempFolder folder;
    LevelRecord record = gametest::MakeLevelRecord();
};

TEST_F(LevelTest, EachRecordTypeMakesItsObject) {
    LevelFile file = MakeFlatLevelFile(8, 8);
    // The optional fifth and sixth arguments of Object set the variant and the shape type, as the
    // checks on the wall and on the respawn record show. Type 99 has no object data.
    file.objects = {Object(gametest::kMemory, 48, 48),
                    Object(17, 80, 48),
                    Object(gametest::kWall, 112, 48, 5),
                    Object(28, 48, 80),
                    Object(gametest::kEnemySpawn, 80, 80, 1, 2),
                    Object(gametest::kBlock, 112, 112),
                    Object(99, 16, 16)};
    file.objectCount = static_cast<std::int32_t>(file.objects.size());
    std::unique_ptr<Level> level = Build(file);
    // Size is asserted before objects is indexed. The enemy spawn gives a respawn record and adds
    // to spawnPointCount rather than to objects.
    ASSERT_EQ(level->objects.size(), 3u);
    EXPECT_EQ(level->objects[0]->GetKind(), kKindDekoMemory);
    EXPECT_NE(dynamic_cast<Wall*>(level->objects[1]), nullptr);
    EXPECT_EQ(level->objects[1]->variant, 5);
    EXPECT_EQ(level->objects[2]->GetKind(), kKindDeko);
    EXPECT_EQ(level->spawnPointCount, 1);
    ASSERT_EQ(level->respawnList->records.size(), 1u);
    EXPECT_EQ(level->respawnList->records[0].variant, 1);
    EXPECT_EQ(level->respawnList->records[0].shapeType, 2);
    // WallList, DekoList and EnemyList are global lists filled while the level is built; the
    // tear-down test expects them to be empty again once the level is destroyed.
    EXPECT_EQ(WallList().size(), 1u);
    EXPECT_EQ(DekoList().size(), 2u);
    EXPECT_TRUE(EnemyList().empty());
    ASSERT_NE(level->player, nullptr);
    EXPECT_EQ(level->player->position.x, 128.0f);
    EXPECT_EQ(level->player->shapeType, kFigureSpo);
    // A record type without data is skipped and written to the trace file with its coordinates.
    EXPECT_NE(folder.TraceText().find("object type 99 at (16, 16) has no data"), std::string::npos);
}

TEST_F(LevelTest, MissionTargetsAreTheObjectsTheGoalCounts) {
    struct Case {
        std::int32_t goal;
        std::vector<std::int32_t> targets;
    };
    // Targets are indices into objects. The memory stones are records 0 and 3, the crate is 1 and
    // the sentry is 2, while the enemy spawn makes no object and so no index. The winzone and
    // time-limit goals list nothing.
    const Case cases[] = {{kGoalWinzone, {}},
                          {kGoalCompleteMemoryStone, {0, 3}},
                          {kGoalCompleteCrates, {1}},
                          {kGoalDestroyEnemy, {2}},
                          {kGoalTimeLimit, {}}};
    for (const Case& c : cases) {
        LevelFile file = MakeFlatLevelFile(8, 8);
        file.objects = {Object(gametest::kMemory, 48, 48), Object(gametest::kCrate, 80, 48),
                        Object(gametest::kSentry, 112, 48), Object(gametest::kMemory, 48, 112),
                        Object(gametest::kEnemySpawn, 80, 112)};
        file.objectCount = 5;
        // Setting record.goal before each Build changes the goal of the level that this case
        // builds.
        record.goal = c.goal;
        std::unique_ptr<Level> level = Build(file);
        EXPECT_EQ(level->missionTargets, c.targets) << c.goal;
    }
}

TEST_F(LevelTest, TheFileGivesTheTerrainItsHeightsAndGround) {
    LevelFile file = MakeFlatLevelFile(4, 3);
    // Heights are per vertex and row-major, (cellsX + 1) = 5 wide, so index 5 * 2 + 3 is vertex
    // (3, 2). Cell flags are cellsX = 4 wide, so 4 * 1 + 2 is cell (2, 1).
    file.heights[5 * 2 + 3] = -7;
    file.heights[5 * 3 + 4] = 100;
    file.cellFlags[4 * 1 + 2] = 0;
    file.cellFlags[4 * 2 + 3] = 9;
    std::unique_ptr<Level> level = Build(file);
    EXPECT_EQ(level->terrain->VertexHeight(3, 2), -7);
    EXPECT_EQ(level->terrain->VertexHeight(4, 3), 100);
    EXPECT_EQ(level->terrain->CellFlag(2, 1), 0);
    // A flag of 9 in the file reads back as 1.
    EXPECT_EQ(level->terrain->CellFlag(3, 2), 1);
    // The bounds are the cell counts times 32: 4 * 32 = 128 and 3 * 32 = 96.
    EXPECT_EQ(level->maxX, 128.0f);
    EXPECT_EQ(level->maxZ, 96.0f);
    EXPECT_EQ(renderengine::render::GetCurrentTerrain(), level->terrain.get());
    // World (96, 64) lies exactly on vertex (3, 2), so the height is that vertex's -7 scaled by
    // 13.07 with nothing interpolated.
    EXPECT_FLOAT_EQ(level->GetHeightAt(96.0f, 64.0f), -7.0f * 13.07f);
    level.reset();
    EXPECT_EQ(renderengine::render::GetCurrentTerrain(), nullptr);
}

TEST_F(LevelTest, LoadReadsTheLevelsFolderAndRefusesWhatItCannotUse) {
    gametest::WriteBytes(
        folder.File("objects.xml"),
        std::vector<std::uint8_t>(gametest::kTestObjectsXml,
                                  gametest::kTestObjectsXml + std::strlen(gametest::kTestObjectsXml)));
    // Before the levels folder exists, Load finds no file and returns null.
    EXPECT_EQ(Level::Load("Level001", &record, nullptr), nullptr);
    std::filesystem::create_directory(folder.File("levels"));
    std::vector<std::uint8_t> bytes = WriteLevelFile(MakeFlatLevelFile(6, 5));
    gametest::WriteBytes(folder.File("levels/Level001.lvl"), bytes);
    std::unique_ptr<Level> level(Level::Load("Level001", &record, nullptr));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->cellsX, 6);
    EXPECT_EQ(level->name, "Level001");
    level.reset();
    // With two bytes cut off, the file ends inside its trailer; Load returns null and traces the
    // path with a backslash separator.
    bytes.resize(bytes.size() - 2);
    gametest::WriteBytes(folder.File("levels/Level001.lvl"), bytes);
    EXPECT_EQ(Level::Load("Level001", &record, nullptr), nullptr);
    EXPECT_NE(folder.TraceText().find("level: levels\\Level001.lvl: file ends inside the trailer"),
              std::string::npos);
}

TEST_F(LevelTest, TearDownEmptiesTheGlobalLists) {
    LevelFile file = MakeFlatLevelFile(8, 8);
    file.objects = {Object(gametest::kWall, 16, 16), Object(gametest::kCrate, 80, 80),
                    Object(gametest::kCrateGoal, 48, 80), Object(gametest::kEnemySpawn, 176, 176)};
    file.objectCount = 4;
    std::unique_ptr<Level> level = Build(file);
    // Spawning twice from respawn record 0 still leaves a single enemy.
    SpawnEnemy(*level->respawnList, 0);
    SpawnEnemy(*level->respawnList, 0);
    EXPECT_EQ(EnemyList().size(), 1u);
    EXPECT_EQ(level->objects.size(), 4u);
    // The level has created particle effects by this point, and destroying it must release all of
    // them along with every sprite.
    EXPECT_GT(renderengine::render::ParticleEffectCount(), 0u);
    level.reset();
    EXPECT_TRUE(WallList().empty());
    EXPECT_TRUE(DekoList().empty());
    EXPECT_TRUE(EnemyList().empty());
    EXPECT_EQ(renderengine::render::ParticleEffectCount(), 0u);
    EXPECT_EQ(renderengine::render::Sprite::First(), nullptr);
}

TEST_F(LevelTest, TheSweepDeletesFinishedObjectsAfterTheyLeaveTheGrid) {
    LevelFile file = MakeFlatLevelFile(8, 8);
    file.objects = {Object(gametest::kBlock, 80, 80), Object(gametest::kBlock, 176, 176)};
    file.objectCount = 2;
    std::unique_ptr<Level> level = Build(file);
    // The block at (80, 80) sits on cell (2, 2), and the one at (176, 176) on cell (5, 5).
    EXPECT_EQ(level->grid->Cell(2, 2), nullptr);
    // RemoveObject moves objects[i] into removedObjects in call order and leaves a null slot, so
    // removedObjects[1] is the block on (5, 5).
    level->RemoveObject(0);
    level->RemoveObject(1);
    EXPECT_EQ(level->objects[0], nullptr);
    level->removedObjects[1]->Kill();
    // The sweep in Update deletes only the finished object and clears its cells. The unfinished
    // one stays in removedObjects and still blocks (2, 2), so removal alone frees no cells.
    level->Update(false, 0.0);
    ASSERT_EQ(level->removedObjects.size(), 1u);
    EXPECT_FALSE(level->removedObjects[0]->IsFinished());
    EXPECT_EQ(level->grid->Blocker(5, 5), nullptr);
    EXPECT_NE(level->grid->Cell(5, 5), nullptr);
    EXPECT_NE(level->grid->Blocker(2, 2), nullptr);
}

TEST_F(LevelTest, TheGroundNormalLeansAwayFromTheSlope) {
    LevelFile file = MakeFlatLevelFile(4, 4);
    std::unique_ptr<Level> flat = Build(file);
    const Level::Vec3 up = flat->GetNormalAt(64.0f, 64.0f);
    EXPECT_EQ(up.x, 0.0f);
    EXPECT_EQ(up.y, 1.0f);
    EXPECT_EQ(up.z, 0.0f);
    flat.reset();
    for (int z = 0; z <= 4; ++z) {
        for (int x = 0; x <= 4; ++x) {
            // Each vertex height is x * 2, so the ground rises along +x and is level along z.
            file.heights[static_cast<std::size_t>(5 * z + x)] = static_cast<std::int8_t>(x * 2);
        }
    }
    std::unique_ptr<Level> slope = Build(file);
    const Level::Vec3 n = slope->GetNormalAt(64.0f, 64.0f);
    // With the ground rising towards +x, the unit normal leans towards -x, and its x part
    // outweighs its z part.
    EXPECT_LT(n.x, 0.0f);
    EXPECT_LT(n.x, n.z) << "the slope runs along x";
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f);
}

TEST_F(LevelTest, AMovingObjectIsBlockedOrSentToItsGoal) {
    LevelFile file = MakeFlatLevelFile(10, 10);
    file.objects = {Object(gametest::kCrate, 48, 48), Object(gametest::kBlock, 112, 48),
                    Object(gametest::kCrateGoal, 48, 112, 0, 0),
                    Object(gametest::kCrateGoal, 112, 176, 0, 1)};
    file.objectCount = 4;
    std::unique_ptr<Level> level = Build(file);
    BaseObject* crate = level->objects[0];
    Level::Vec3 velocity{100.0f, 0.0f, 0.0f};
    Level::Vec3 contact;
    // The probe at x 90 with radius 14 reaches 104, which crosses the contact at x 96 in front of
    // the block at 112. The x velocity is reversed at half its size, from 100 to -50.
    ASSERT_TRUE(level->CollideObject({90.0f, 0.0f, 48.0f}, 14.0f, crate, velocity, contact));
    EXPECT_FLOAT_EQ(velocity.x, -50.0f);
    EXPECT_FLOAT_EQ(contact.x, 96.0f);
    velocity = {0.0f, 0.0f, 100.0f};
    // Moving along +z into the crate goal at (48, 112), which has the crate's shape type, marks
    // the crate guided with that goal as its target.
    ASSERT_TRUE(level->CollideObject({48.0f, 0.0f, 90.0f}, 14.0f, crate, velocity, contact));
    EXPECT_TRUE(static_cast<DekoObject*>(crate)->guided);
    EXPECT_EQ(static_cast<DekoObject*>(crate)->target, level->objects[2]);
    velocity = {0.0f, 0.0f, 100.0f};
    // The goal at (112, 176) has shape type 1, so the probe at z 150 gets no collision and the
    // velocity is left alone.
    EXPECT_FALSE(level->CollideObject({112.0f, 0.0f, 150.0f}, 14.0f, crate, velocity, contact))
        << "a goal of another shape type lets the crate pass";
}

} // namespace
