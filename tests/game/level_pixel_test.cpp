// The first demo level as the build compiled it from its Tiled map, with its record from
// levels.xml and the demo archive's ground and wall textures, loaded and drawn under the game
// camera on the OpenGL device: ground where the map has ground, its holes open, its walls
// standing with their faces and tops cut from the wall texture by their masks, so that runs of
// walls join without seams and only a run's own ends and back edges are outlined. Saved as
// level_demo_terrain_walls.png.

#include "core/asset.h"
#include "core/crc32.h"
#include "game/level.h"
#include "game/level_database.h"
#include "level_fixture.h"
#include "pixel_frame.h"
#include "platform/d3d/d3d_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

namespace {

constexpr std::uint32_t kWidth = 800;
constexpr std::uint32_t kHeight = 600;

int Channel(std::uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

int Luma(std::uint32_t pixel) {
    return (Channel(pixel, 16) * 3 + Channel(pixel, 8) * 6 + Channel(pixel, 0)) / 10;
}

// The wall texture the build rendered, as ARGB rows.
struct Picture {
    std::vector<std::uint32_t> argb;
    UINT width = 0;
    UINT height = 0;

    // The mean colour of the texels of a rectangle, per channel.
    std::uint32_t Mean(int x0, int y0, int x1, int y1) const {
        int sums[3] = {0, 0, 0};
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t p =
                    argb[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
                sums[0] += Channel(p, 16);
                sums[1] += Channel(p, 8);
                sums[2] += Channel(p, 0);
                ++count;
            }
        }
        return static_cast<std::uint32_t>(sums[0] / count) << 16 |
               static_cast<std::uint32_t>(sums[1] / count) << 8 | static_cast<std::uint32_t>(sums[2] / count);
    }
};

bool Near(std::uint32_t a, std::uint32_t b, int slack) {
    for (int shift : {16, 8, 0}) {
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > slack) {
            return false;
        }
    }
    return true;
}

class LevelPixels : public testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("KB_BIN_DIR");
        if (!gametest::HasDisplay() || bin == nullptr) {
            GTEST_SKIP() << "needs an X display and KB_BIN_DIR";
        }
        bin_ = bin;
        setenv("LP_NUM_THREADS", "0", 0);
        core::AssetSystemInit("kestrabol", (bin_ + "/*.ast").c_str(), 0, 0, 0);
        started_ = true;
    }
    void TearDown() override {
        if (started_) {
            core::AssetSystemShutdown();
        }
    }

    std::string bin_;
    bool started_ = false;
};

TEST_F(LevelPixels, TheDemoLevelsTerrainAndWalls) {
    gametest::TempFolder folder;
    LevelDatabase db;
    ASSERT_TRUE(db.Load((bin_ + "/levels.xml").c_str()));
    const LevelRecord* record = db.FindLevel(0);
    ASSERT_NE(record, nullptr);
    LevelFile file;
    std::string error;
    ASSERT_TRUE(ReadLevelFile(bin_ + "/levels/Level001.lvl", file, error)) << error;
    Picture wall;
    const std::string path =
        std::string(KB_CONTENT_BUILD_DIR) + "/textures/tex_wall_jungle_/tex_wall_jungle_.png";
    bool alpha = false;
    ASSERT_TRUE(platform::d3d::LoadImageFile(path.c_str(), wall.argb, wall.width, wall.height, alpha))
        << path;
    ASSERT_EQ(wall.width, 256u);

    gametest::TestDevice rig(false, kWidth, kHeight);
    std::unique_ptr<Level> level(
        Level::Build("Level001", file, record, rig.device, (bin_ + "/objects.xml").c_str()));
    gametest::PixelFrame frame(rig.device, kWidth, kHeight);
    // The level is 30 x 14 cells: look at the west half, where the hole and the wall block are.
    ASSERT_TRUE(frame.Begin(0xFF000000u, {288.0f, 0.0f, 224.0f}));
    level->Render(0.0);
    ASSERT_TRUE(frame.End("level_demo_terrain_walls"));

    // The walls of the file by cell.
    std::set<std::pair<int, int>> walls;
    for (const LevelObjectRecord& object : file.objects) {
        if (object.type == 23) {
            walls.insert({object.x / 32, object.z / 32});
        }
    }
    auto isWall = [&](int x, int z) { return walls.count({x, z}) != 0; };
    ASSERT_TRUE(isWall(10, 10) && isWall(11, 10) && isWall(10, 11) && !isWall(10, 8));

    int x = 0;
    int y = 0;
    // The map's rows run the other way in the level: map row r is level row 13 - r.
    // A ground cell in the open (map cell 4, 10): the jungle ground, green.
    frame.Project({4 * 32 + 16, 0.0f, 3 * 32 + 16}, x, y);
    const std::uint32_t ground = frame.Pixel(x, y);
    EXPECT_GT(Channel(ground, 8), Channel(ground, 16)) << std::hex << ground;
    EXPECT_GT(Channel(ground, 8), Channel(ground, 0)) << std::hex << ground;
    // The hole (cells 12-15 of the map's last row) shows the clear colour.
    frame.Project({13 * 32 + 16, 0.0f, 16.0f}, x, y);
    EXPECT_EQ(frame.Pixel(x, y) & 0xFFFFFFu, 0u);

    // The middle of a wall's top shows the middle of the top tile of its mask: the mask's bits
    // say which neighbours are walls (1 -x, 2 +x, 4 -z, 8 +z), and tile m lies at column m mod 8,
    // row 4 + m div 8 of 32-texel tiles.
    for (const auto& [cx, cz] : {std::pair{10, 10}, std::pair{12, 11}, std::pair{8, 12}, std::pair{19, 9}}) {
        SCOPED_TRACE(testing::Message() << "wall top at cell " << cx << ", " << cz);
        ASSERT_TRUE(isWall(cx, cz));
        const int mask = (isWall(cx - 1, cz) ? 1 : 0) | (isWall(cx + 1, cz) ? 2 : 0) |
                         (isWall(cx, cz - 1) ? 4 : 0) | (isWall(cx, cz + 1) ? 8 : 0);
        frame.Project({cx * 32 + 16.0f, 64.0f, cz * 32 + 16.0f}, x, y);
        const int tx = (mask % 8) * 32 + 16;
        const int ty = (4 + mask / 8) * 32 + 16;
        const std::uint32_t expected = wall.Mean(tx - 6, ty - 6, tx + 6, ty + 6);
        const std::uint32_t seen = gametest::MeanPixel(frame, x, y, 4);
        EXPECT_TRUE(Near(seen, expected, 24)) << std::hex << seen << " " << expected;
    }
    // Where two tops meet there is no outline; a run's back edge (+x or +z with no wall behind it)
    // has the dark outline of the silhouette.
    struct Edge {
        float x, z;
        bool acrossX; // the edge runs along z, so it is crossed along x
        bool outlined;
        const char* what;
    };
    const Edge edges[] = {{11 * 32, 10 * 32 + 16, true, false, "seam between two tops along x"},
                          {10 * 32 + 16, 11 * 32, false, false, "seam between two tops along z"},
                          {20 * 32, 10 * 32 + 16, true, true, "the block's back edge on +x"},
                          {4 * 32 + 16, 14 * 32, false, true, "the outer wall's back edge on +z"}};
    for (const Edge& edge : edges) {
        int darkest = 255;
        for (float d = -3.0f; d <= 3.0f; d += 0.5f) {
            frame.Project({edge.x + (edge.acrossX ? d : 0.0f), 64.0f, edge.z + (edge.acrossX ? 0.0f : d)}, x,
                          y);
            darkest = std::min(darkest, Luma(frame.Pixel(x, y)));
        }
        if (edge.outlined) {
            EXPECT_LT(darkest, 60) << edge.what;
        } else {
            EXPECT_GT(darkest, 70) << edge.what;
        }
    }
    // The block's -z face and its -x face, a quarter up: the stone of the face rows the mask
    // picks (0-64 where the face runs on into a neighbour's, 64-128 where it ends, with the end
    // outlined), shaded lighter on the -x side than on the -z side.
    frame.Project({10 * 32 + 16, 16.0f, 9 * 32}, x, y);
    const std::uint32_t faceZ = gametest::MeanPixel(frame, x, y, 3);
    frame.Project({8 * 32, 16.0f, 10 * 32 + 16}, x, y);
    const std::uint32_t faceX = gametest::MeanPixel(frame, x, y, 3);
    EXPECT_TRUE(Near(faceZ, wall.Mean(132, 90, 156, 110), 30)) << std::hex << faceZ;
    EXPECT_TRUE(Near(faceX, wall.Mean(4, 90, 28, 110), 30)) << std::hex << faceX;
    EXPECT_GT(Luma(faceX), Luma(faceZ));
}

} // namespace
