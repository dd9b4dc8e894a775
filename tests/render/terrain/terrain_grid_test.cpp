// The terrain grid: heights, the split and colour rule, chunks and their draws.

#include "render/terrain_grid.h"

#include "fx_test_support.h"
#include "render/camera.h"
#include "render/terrain_chunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using renderengine::render::TerrainGrid;
using renderengine::render::TerrainVertex;

// A 2 x 2 grid with the level's cell size and height scale.
struct SmallGrid : ::testing::Test {
    // Two by two cells means three by three vertex heights, so indices 0 to 2 are valid for
    // SetHeight; each height unit is 13.07 world units and each cell is 32 by 32.
    void SetUp() override {
        ASSERT_TRUE(grid.Init(2, 2));
        grid.SetCellSize(32.0f, 32.0f);
        grid.SetHeightScale(13.07f);
    }
    // No device: heights, chunk counts and the written vertex and index data all work without one.
    TerrainGrid grid{nullptr};
};

// Heights set: (1, 0) = 2, (1, 1) = 4 and the far corner (2, 2) = -3; every other vertex stays 0.
TEST_F(SmallGrid, HeightAtVerticesEdgesAndClampedPoints) {
    grid.SetHeight(1, 0, 2);
    grid.SetHeight(1, 1, 4);
    grid.SetHeight(2, 2, -3);
    const struct {
        const char* name;
        float x, z;
        float expected;
    } cases[] = {
        {"a grid vertex", 32.0f, 32.0f, 4 * 13.07f},
        {"the origin", 0.0f, 0.0f, 0.0f},
        {"half way along an edge from 0 to 2", 16.0f, 0.0f, 13.07f},
        {"half way along an edge from 2 to 4", 32.0f, 16.0f, 3 * 13.07f},
        {"a cell centre", 16.0f, 16.0f, 13.07f * (0.0f * 0.25f + 2 * 0.25f + 0 * 0.25f + 4 * 0.25f)},
        {"steps of whole units", 16.9f, 0.0f, 13.07f},
        {"negative coordinates clamp to 0", -50.0f, -1.0f, 0.0f},
        {"negative x on the edge with height", -5.0f, 32.0f, 0.0f},
        {"beyond the far edges clamp to 63", 500.0f, 500.0f,
         13.07f * (4 * (1 - 31.0f / 32) * (1 - 31.0f / 32) + 0 + 0 + -3 * (31.0f / 32) * (31.0f / 32))},
    };
    // In the sixth row, 16.9 gives the same as 16, so positions drop to whole units before
    // interpolating; in the last row, 500 clamps to 63 = 2 x 32 - 1, inside cell (1, 1) at
    // fraction 31/32 on both axes, blending 4, 0, 0 and -3 by their bilinear weights.
    for (const auto& c : cases) {
        // The tolerance of 1e-4 absorbs float rounding in the scaled sums.
        EXPECT_NEAR(grid.HeightAt(c.x, c.z), c.expected, 1e-4f) << c.name;
    }
}

// Before a successful Init there are no chunks, and HeightAt gives 0 anywhere.
TEST(TerrainGrid, InitRefusesEmptySizes) {
    TerrainGrid grid(nullptr);
    EXPECT_FALSE(grid.Init(0, 4));
    EXPECT_FALSE(grid.Init(4, -1));
    EXPECT_EQ(grid.ChunkCount(), 0u);
    EXPECT_EQ(grid.HeightAt(10.0f, 10.0f), 0.0f);
    ASSERT_TRUE(grid.Init(3, 3));
    // A zero size is refused even after a good Init.
    EXPECT_FALSE(grid.Init(0, 0));
    EXPECT_EQ(grid.CellsX(), 3); // a refused size leaves the grid as it was
}

// Chunks cover 16 cells each, and the count is cells / 16 + 1 on each axis: 15 gives 1, 16 and 17
// give 2, 32 and 33 give 3, so an exact multiple of 16 still gets a trailing chunk past the grid.
TEST(TerrainGrid, ChunkCounts) {
    const struct {
        int cellsX, cellsZ;
        int chunksX, chunksZ;
    } cases[] = {{32, 8, 3, 1}, {15, 16, 1, 2}, {17, 33, 2, 3}, {1, 1, 1, 1}};
    for (const auto& c : cases) {
        TerrainGrid grid(nullptr);
        ASSERT_TRUE(grid.Init(c.cellsX, c.cellsZ));
        EXPECT_EQ(grid.ChunksX(), c.chunksX) << c.cellsX;
        EXPECT_EQ(grid.ChunksZ(), c.chunksZ) << c.cellsZ;
        EXPECT_EQ(grid.ChunkCount(), static_cast<std::uint32_t>(c.chunksX * c.chunksZ));
    }
}

// 32 x 2 cells make three chunks across, the third wholly outside the grid; every cell has ground
// except (3, 1).
TEST(TerrainGrid, EmptyCellsAndTheChunkBeyondTheGrid) {
    TerrainGrid grid(nullptr);
    ASSERT_TRUE(grid.Init(32, 2));
    for (int z = 0; z < 2; ++z) {
        for (int x = 0; x < 32; ++x) {
            // Flag 1 marks a cell as having ground; a cell left at 0 is skipped when indices are
            // written.
            grid.SetCellFlag(x, z, 1);
        }
    }
    grid.SetCellFlag(3, 1, 0);
    grid.SetHeight(4, 1, 5); // a corner shared by the empty cell and its neighbour
    // Room for a full chunk: 16 x 16 cells of six indices each.
    std::vector<std::uint16_t> indices(6 * 256);
    // The return is two triangles per drawn cell: chunk 0 draws its 2 x 16 cells minus the empty
    // one, 31, giving 62, and chunk 1 draws all 32.
    EXPECT_EQ(grid.WriteChunkIndices(0, 0, indices.data()), 2u * (32 - 1));
    EXPECT_EQ(grid.WriteChunkIndices(1, 0, indices.data()), 2u * 32);
    EXPECT_EQ(grid.WriteChunkIndices(2, 0, indices.data()), 0u);
    // The first cell of the second row follows the 16 of the first: its slots start at 16 * 6.
    grid.WriteChunkIndices(0, 0, indices.data());
    EXPECT_EQ(indices[16 * 6], 16 * 6);
    // Cell (3, 1) is skipped: after cells 0..2 of row 1 comes cell 4 of row 1, slot (16 + 4) * 6.
    EXPECT_EQ(indices[(16 + 3) * 6], (16 + 4) * 6);

    std::vector<TerrainVertex> vertices(renderengine::render::kTerrainChunkVertices);
    grid.WriteChunkVertices(0, 0, vertices.data());
    const TerrainVertex& neighbourCorner = vertices[(16 + 4) * 6]; // cell (4, 1), its corner (4, 1)
    // The empty cell does not keep its shared corner's height from reaching the neighbouring cell.
    EXPECT_FLOAT_EQ(neighbourCorner.y, 5 * 13.07f);
}

// Heights of a cell's corners -> its two triangles and their colours.
struct SplitCase {
    const char* name;
    int h00, h10, h01, h11;
    std::uint32_t colourA, colourB;
};

// main splits the cell along the diagonal from (0, 0) to (1, 1), other along the one from (1, 0)
// to (0, 1); each lists the expected vertices of both triangles in order.
TEST(TerrainGrid, SplitAndColourRule) {
    constexpr std::uint32_t flat = 0xFFDFDFDF, dark = 0xFFBFBFBF, light = 0xFFFFFFFF;
    constexpr int main[6][2] = {{0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 0}};
    constexpr int other[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
    const SplitCase cases[] = {
        {"flat", 0, 0, 0, 0, flat, flat},
        {"ridge along the diagonal", 0, 3, 3, 0, flat, flat},
        {"rising far corner, h11 = h10", 0, 2, 2, 2, light, dark},
        {"rising far corner, h11 != h10", 0, 1, 1, 4, dark, dark},
        {"falling far corner, h11 != h10", 4, 1, 1, 0, light, light},
        {"falling far corner, h11 = h10", 4, 2, 2, 2, dark, light},
        {"rising far corner, h00 = h01", 1, 1, 1, 4, dark, light},
        {"falling far corner, h00 = h01", 2, 2, 2, 0, light, dark},
        {"other diagonal, h01 > h10", 0, 0, 3, 0, dark, dark},
        {"other diagonal, h01 < h10", 0, 3, 0, 0, light, light},
    };
    for (const SplitCase& c : cases) {
        TerrainGrid grid(nullptr);
        ASSERT_TRUE(grid.Init(1, 1));
        // Heights are stored as signed bytes.
        grid.SetHeight(0, 0, static_cast<std::int8_t>(c.h00));
        grid.SetHeight(1, 0, static_cast<std::int8_t>(c.h10));
        grid.SetHeight(0, 1, static_cast<std::int8_t>(c.h01));
        grid.SetHeight(1, 1, static_cast<std::int8_t>(c.h11));
        // A 1 x 1 grid writes its single cell into the first six vertices.
        std::vector<TerrainVertex> v(renderengine::render::kTerrainChunkVertices);
        grid.WriteChunkVertices(0, 0, v.data());
        // Equal heights at (1, 0) and (0, 1) choose the main split; any difference chooses the
        // other, as in the last two rows.
        const auto& corners = c.h10 == c.h01 ? main : other;
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(v[i].x, corners[i][0] * 32.0f) << c.name << " vertex " << i;
            EXPECT_EQ(v[i].z, corners[i][1] * 32.0f) << c.name << " vertex " << i;
            // Vertices 0 to 2 form the first triangle and take colourA, 3 to 5 the second and take
            // colourB.
            EXPECT_EQ(v[i].colour, i < 3 ? c.colourA : c.colourB) << c.name << " vertex " << i;
        }
    }
}

// 20 x 20 cells put chunk (1, 1)'s first cell at (16, 16), so row 2, column 3 of that chunk is
// cell (19, 18).
TEST(TerrainGrid, TextureCoordinatesRepeatEveryEightCells) {
    TerrainGrid grid(nullptr);
    ASSERT_TRUE(grid.Init(20, 20));
    std::vector<TerrainVertex> v(renderengine::render::kTerrainChunkVertices);
    grid.WriteChunkVertices(1, 1, v.data());
    const TerrainVertex* cell = &v[(2 * 16 + 3) * 6]; // row 2, col 3: absolute z = 18
    // u steps by 0.125 per cell: 3/8 on the cell's first x edge, 4/8 on the next.
    EXPECT_FLOAT_EQ(cell[0].u, 3 * 0.125f);
    EXPECT_FLOAT_EQ(cell[1].u, 4 * 0.125f);
    // v falls by 0.125 per cell in z: -2/8 at z = 18 and -3/8 at z = 19, the far corner, which on
    // flat ground is vertex 2.
    EXPECT_FLOAT_EQ(cell[0].v, (16 - 18) * 0.125f);
    EXPECT_FLOAT_EQ(cell[2].v, (15 - 18) * 0.125f);
}

// Fixture with a recording device, for tests that need the chunks' device buffers and their draws.
class TerrainOnDevice : public fxtest::RecordingDeviceTest {
protected:
    // Every cell of a cellsX x cellsZ grid has ground.
    void Fill(TerrainGrid& grid, int cellsX, int cellsZ, std::int8_t height) {
        ASSERT_TRUE(grid.Init(cellsX, cellsZ));
        // Heights run over cellsX + 1 by cellsZ + 1 vertices, while only the cellsX by cellsZ
        // cells get the ground flag.
        for (int z = 0; z <= cellsZ; ++z) {
            for (int x = 0; x <= cellsX; ++x) {
                grid.SetHeight(x, z, height);
                if (x < cellsX && z < cellsZ) {
                    grid.SetCellFlag(x, z, 1);
                }
            }
        }
    }

    std::vector<TerrainVertex> ChunkVertices(const renderengine::render::TerrainChunk& chunk) {
        std::vector<TerrainVertex> out(renderengine::render::kTerrainChunkVertices);
        void* data = nullptr;
        // Locks the chunk's whole vertex buffer and copies out one full chunk of vertices.
        EXPECT_TRUE(SUCCEEDED(chunk.VertexBuffer()->Lock(0, 0, &data, 0)));
        std::memcpy(out.data(), data, out.size() * sizeof(TerrainVertex));
        chunk.VertexBuffer()->Unlock();
        return out;
    }
};

// 20 x 20 cells make 2 x 2 chunks; corner (0, 0) lies only in chunk 0, yet changing it must
// refresh all four.
TEST_F(TerrainOnDevice, OneHeightChangeRebuildsEveryChunk) {
    TerrainGrid grid(device);
    Fill(grid, 20, 20, 0);
    grid.Render();
    ASSERT_FALSE(grid.IsDirty());
    ASSERT_EQ(grid.ChunkCount(), 4u);
    for (std::uint32_t i = 0; i < grid.ChunkCount(); ++i) {
        // Spoil what the first build wrote, so only a rebuild can restore it.
        void* data = nullptr;
        ASSERT_TRUE(SUCCEEDED(grid.Chunk(static_cast<int>(i))->VertexBuffer()->Lock(0, 0, &data, 0)));
        std::memset(data, 0xAB, renderengine::render::TerrainChunk::kVertexBytes);
        grid.Chunk(static_cast<int>(i))->VertexBuffer()->Unlock();
    }
    grid.SetHeight(0, 0, 1);
    // SetHeight marks the grid dirty; Render rebuilds and clears the flag, as the check after the
    // first Render shows.
    EXPECT_TRUE(grid.IsDirty());
    grid.Render();
    for (int cz = 0; cz < 2; ++cz) {
        for (int cx = 0; cx < 2; ++cx) {
            std::vector<TerrainVertex> expected(renderengine::render::kTerrainChunkVertices);
            grid.WriteChunkVertices(cx, cz, expected.data());
            // Chunks are numbered row by row, so chunk (cx, cz) is index 2 x cz + cx.
            const std::vector<TerrainVertex> actual = ChunkVertices(*grid.Chunk(2 * cz + cx));
            EXPECT_EQ(std::memcmp(actual.data(), expected.data(), actual.size() * sizeof(TerrainVertex)), 0)
                << "chunk " << cx << ", " << cz;
        }
    }
}

// 32 x 16 cells make 3 x 2 chunks, and only two of them hold ground.
TEST_F(TerrainOnDevice, DrawsEachChunkWithGroundOnceWithoutDepth) {
    TerrainGrid grid(device);
    Fill(grid, 32, 16, 0);
    recording->ClearLog();
    grid.Render();
    const auto draws = fxtest::IndexedDraws(*recording);
    // Chunk columns 0 and 1 of row 0 hold ground; column 2 and row 1 lie beyond the grid.
    ASSERT_EQ(draws.size(), 2u);
    for (const auto* draw : draws) {
        EXPECT_EQ(draw->type, static_cast<D3DPRIMITIVETYPE>(D3DPT_TRIANGLELIST));
        // A full chunk draws 16 x 16 = 256 cells at six vertices each, 1536, and two triangles
        // each, 512; the flat fill leaves no cell empty.
        EXPECT_EQ(draw->numVertices, 1536u);
        EXPECT_EQ(draw->primitiveCount, 512u);
        EXPECT_EQ(draw->fvf, 0x142u);
        EXPECT_EQ(draw->stride, 24u);
        // During the terrain draw, depth testing and depth writes are off and blending is on.
        EXPECT_EQ(draw->renderStates[D3DRS_ZENABLE], 0u);
        EXPECT_EQ(draw->renderStates[D3DRS_ZWRITEENABLE], 0u);
        EXPECT_EQ(draw->renderStates[D3DRS_ALPHABLENDENABLE], 1u);
        EXPECT_EQ(draw->stageStates[0][D3DTSS_COLOROP], D3DTOP_SELECTARG2);
    }
    DWORD zEnable = 0;
    d3d->GetRenderState(D3DRS_ZENABLE, &zEnable);
    EXPECT_EQ(zEnable, static_cast<DWORD>(D3DZB_TRUE)); // the device state is restored
}

TEST_F(TerrainOnDevice, RaisedGroundIsNotCulled) {
    // Ground at the highest height, 127 x 13.07 = 1660 units up, seen from straight above by an
    // orthographic camera whose depth range reaches from 1160 to 3160.
    TerrainGrid grid(device);
    Fill(grid, 16, 16, 127);
    renderengine::render::Camera2D camera;
    // 512 units across covers the grid's 16 cells x 32 units; near -1000 and far 1000 around the
    // camera's height of 2160 give the 1160 to 3160 range.
    camera.CreateProjection(512.0f, 512.0f, -1000.0f, 1000.0f);
    // An angle of -90 turns the view straight down.
    camera.SetAngles({-90.0f, 0.0f, 0.0f});
    camera.SetPosition({256.0f, 2160.0f, 256.0f});
    device->SetCamera(&camera);
    recording->ClearLog();
    grid.Render();
    EXPECT_EQ(fxtest::IndexedDraws(*recording).size(), 1u);

    // Moved far off to the side, the camera sees nothing and the chunk is culled.
    camera.SetPosition({5000.0f, 2160.0f, 256.0f});
    device->SetCamera(&camera);
    recording->ClearLog();
    grid.Render();
    EXPECT_EQ(fxtest::IndexedDraws(*recording).size(), 0u);
}

TEST_F(TerrainOnDevice, ReInitReleasesTheOldChunksAndReleaseClearsTheCurrentTerrain) {
    TerrainGrid grid(device);
    renderengine::render::SetCurrentTerrain(&grid);
    Fill(grid, 20, 20, 0);
    grid.Render();
    // The live device resources with four built chunks of two buffers each.
    const int withFourChunks = recording->LiveResourceCount();
    // Re-Init to 4 x 4 cells, one chunk: the four old chunks and their 8 buffers are released at
    // once, before any Render.
    Fill(grid, 4, 4, 0);
    EXPECT_EQ(recording->LiveResourceCount(), withFourChunks - 8); // two buffers in each chunk
    grid.Render();
    // Render builds the new chunk's two buffers: -8 + 2 = -6.
    EXPECT_EQ(recording->LiveResourceCount(), withFourChunks - 6);
    EXPECT_EQ(renderengine::render::GetCurrentTerrain(), &grid);
    grid.Release();
    // Release clears the current-terrain pointer and frees the chunk's two buffers, back to -8.
    EXPECT_EQ(renderengine::render::GetCurrentTerrain(), nullptr);
    EXPECT_EQ(recording->LiveResourceCount(), withFourChunks - 8);
}

} // namespace
