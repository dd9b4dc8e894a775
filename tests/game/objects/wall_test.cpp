// Walls: the faces a mask leaves, their texel rectangles, and the batch on the recording device
// (one draw of the visible faces; levels past 16-bit indices draw in several).

#include "game/level.h"
#include "game/objects/wall.h"
#include "game/objects/wall_batch.h"
#include "level_fixture.h"
#include "platform/d3d/recording_device.h"

#include <gtest/gtest.h>

namespace {

using namespace game::ingame::objects;
using gametest::Object;

// Each case pairs a mask with the vertex count it yields and the texel columns and rows of the
// first face and the top face; masks 5 and 15 leave only the top's 4 vertices, 1 and 3 drop the -x
// face for 8, and 0 and 8 keep all 12.
TEST(WallFaces, TheMaskChoosesFacesAndTextureRows) {
    const float flat[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    struct Case {
        std::int32_t mask;
        int vertices;
        // Texel rectangle of the first face: u0 u1 from columns, vt vb from rows.
        int c0, c1, r0, r1;
        // Of the top face.
        int tc0, tr0;
    };
    const Case cases[] = {
        {0, 12, 0, 32, 64, 128, 0, 128},  {5, 4, 160, 192, 128, 160, 160, 128},
        {8, 12, 0, 32, 0, 64, 0, 160},    {1, 8, 128, 160, 64, 128, 32, 128},
        {3, 8, 128, 160, 0, 64, 96, 128}, {15, 4, 224, 256, 160, 192, 224, 160},
    };
    for (const Case& c : cases) {
        WallVertex v[kWallMaxVertices] = {};
        // On flat ground every corner height is 0, so the top face must stand exactly kWallHeight
        // up.
        ASSERT_EQ(WriteWallVertices(100.0f, 200.0f, c.mask, flat, 256.0f, 256.0f, v), c.vertices) << c.mask;
        // The first face's vertex 1 carries u0/u1 and vb; vertex 2 vt. Faces of the sides start
        // (u1, vb) on -x and (u0, vb) on -z; the top (u0, vb).
        const bool minusX = (c.mask & 1) == 0;
        // The rectangle is inset by one texel on each edge: mask 0 gives columns 0..32, so u0 =
        // 1/256 and u1 = 31/256.
        const float u0 = static_cast<float>(c.c0 + 1) / 256.0f;
        const float u1 = static_cast<float>(c.c1 - 1) / 256.0f;
        const float vt = static_cast<float>(c.r0 + 1) / 256.0f;
        const float vb = static_cast<float>(c.r1 - 1) / 256.0f;
        EXPECT_FLOAT_EQ(v[0].u, minusX ? u1 : u0) << c.mask;
        EXPECT_FLOAT_EQ(v[0].v, vb) << c.mask;
        EXPECT_FLOAT_EQ(v[2].v, vt) << c.mask;
        // The top face is always the last four vertices, whatever faces come before it.
        const WallVertex* top = v + c.vertices - 4;
        EXPECT_FLOAT_EQ(top[0].u, static_cast<float>(c.tc0 + 1) / 256.0f) << c.mask;
        EXPECT_FLOAT_EQ(top[2].v, static_cast<float>(c.tr0 + 1) / 256.0f) << c.mask;
        EXPECT_FLOAT_EQ(top[0].y, kWallHeight) << c.mask;
    }
}

// Each corner takes its own ground height; in order these are (-,-) 1, (-,+) 2, (+,-) 3 and (+,+)
// 4.
TEST(WallFaces, CornersStandOnTheirOwnGround) {
    const float heights[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    WallVertex v[kWallMaxVertices] = {};
    ASSERT_EQ(WriteWallVertices(0.0f, 0.0f, 0, heights, 256.0f, 256.0f, v), 12);
    // -x face: (-,-) (-,+) and their tops.
    EXPECT_EQ(v[0].y, 1.0f);
    EXPECT_EQ(v[1].y, 2.0f);
    // The top of corner (-,+) is its ground 2 plus the 64-unit wall, giving 66.
    EXPECT_EQ(v[2].y, 66.0f);
    // A wall centred at the origin reaches 16 to each side.
    EXPECT_EQ(v[0].x, -16.0f);
    EXPECT_EQ(v[1].z, 16.0f);
    // -z face: (-,-) (+,-).
    EXPECT_EQ(v[5].y, 3.0f);
    // Top: (-,-) (+,-) (+,+) (-,+), all 64 up.
    EXPECT_EQ(v[10].y, 68.0f);
    // Top vertex 11 is corner (-,+), so it shares vertex 2's 66, while vertex 10 at (+,+) reaches
    // 4 + 64 = 68.
    EXPECT_EQ(v[11].y, 66.0f);
}

class WallBatchTest : public testing::Test {
protected:
    gametest::TempFolder folder;
    gametest::TestDevice rig{true, 320, 240};
    LevelRecord record = gametest::MakeLevelRecord();
};

// Masks 0, 1 and 5 give 12 + 8 + 4 = 24 vertices, which make six faces of two triangles each: 12
// triangles in all.
TEST_F(WallBatchTest, VisibleFacesGoOutInOneDraw) {
    rig.assets.AddTexture(record.wall, 256, 256, std::vector<std::uint32_t>(256 * 256, 0xFF808080u));
    LevelFile file = MakeFlatLevelFile(8, 8);
    file.objects = {Object(gametest::kWall, 16, 16, 0), Object(gametest::kWall, 48, 16, 1),
                    Object(gametest::kWall, 80, 16, 5)};
    file.objectCount = 3;
    std::unique_ptr<Level> level = gametest::BuildLevel(folder, file, &record, rig.device);
    platform::d3d::RecordingControl* recording = platform::d3d::AsRecording(rig.device->GetD3DDevice());
    // Clearing the log before building the batch means only the batch's own draws are counted.
    recording->ClearLog();
    BuildWallBatch(rig.device);
    EXPECT_EQ(WallBatchVertices(), 24u);
    EXPECT_EQ(WallBatchTriangles(), 12u);
    DrawWallBatch(rig.device);
    int draws = 0;
    for (const platform::d3d::DrawRecord& draw : recording->Draws()) {
        if (draw.kind == platform::d3d::DrawRecord::IndexedPrimitive) {
            ++draws;
            EXPECT_EQ(draw.primitiveCount, 12u);
            EXPECT_EQ(draw.fvf, kWallFvf);
            EXPECT_EQ(draw.renderStates[D3DRS_ZWRITEENABLE], 1u);
        }
    }
    EXPECT_EQ(draws, 1);
}

// A grid of 100 by 70 walls with all faces is 7000 × 12 = 84000 vertices, which is more than
// 16-bit indices can reach from a single base vertex.
TEST_F(WallBatchTest, MoreWallsThanSixteenBitIndicesReachDrawInSeveralBlocks) {
    rig.assets.AddTexture(record.wall, 256, 256, std::vector<std::uint32_t>(256 * 256, 0xFF808080u));
    LevelFile file = MakeFlatLevelFile(100, 70);
    for (int z = 0; z < 70; ++z) {
        for (int x = 0; x < 100; ++x) {
            // Adding 16 puts each wall at the centre of its 32-unit tile.
            file.objects.push_back(Object(gametest::kWall, static_cast<std::int16_t>(x * 32 + 16),
                                          static_cast<std::int16_t>(z * 32 + 16), 0));
        }
    }
    file.objectCount = static_cast<std::int32_t>(file.objects.size());
    std::unique_ptr<Level> level = gametest::BuildLevel(folder, file, &record, rig.device);
    platform::d3d::RecordingControl* recording = platform::d3d::AsRecording(rig.device->GetD3DDevice());
    recording->ClearLog();
    BuildWallBatch(rig.device);
    DrawWallBatch(rig.device);
    EXPECT_EQ(WallBatchVertices(), 7000u * 12u);
    std::uint32_t triangles = 0;
    std::vector<INT> bases;
    for (const platform::d3d::DrawRecord& draw : recording->Draws()) {
        if (draw.kind == platform::d3d::DrawRecord::IndexedPrimitive) {
            triangles += draw.primitiveCount;
            bases.push_back(draw.baseVertex);
            EXPECT_LE(draw.numVertices, 65536u);
        }
    }
    EXPECT_EQ(triangles, 7000u * 6u);
    ASSERT_EQ(bases.size(), 2u);
    // Each block starts kWallsPerDraw walls further on, at the maximum vertex stride, so the
    // second block's base vertex marks exactly where the first block ends.
    EXPECT_EQ(bases[1], kWallsPerDraw * kWallMaxVertices);
}

} // namespace
