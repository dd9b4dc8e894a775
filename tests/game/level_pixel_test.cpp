// The first demo level as the build compiled it from its Tiled map, loaded and drawn under the
// game camera on the OpenGL device: ground where the map has ground, its holes open, its walls
// standing with their faces and tops from the wall texture. Saved as level_demo_terrain_walls.png.

#include "game/level.h"
#include "level_fixture.h"
#include "pixel_frame.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr std::uint32_t kWidth = 800;
constexpr std::uint32_t kHeight = 600;
constexpr std::uint32_t kGround = 0xFF4C9A3Cu;
constexpr std::uint32_t kSideX = 0xFFB04A2Cu; // -x faces, rows 64-128
constexpr std::uint32_t kSideZ = 0xFF2C6AB0u; // -z faces, rows 64-128
constexpr std::uint32_t kTop = 0xFFE8D070u;   // the top tiles, rows 128-192

// 256 x 256: columns 0-32 the -x faces, 128-160 the -z faces, rows 128-192 the top tiles; a dark
// frame round each 32 x 32 tile of the tops shows their edges.
std::vector<std::uint32_t> WallTexture() {
    std::vector<std::uint32_t> pixels(256 * 256, 0xFF202020u);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            std::uint32_t& p = pixels[static_cast<std::size_t>(y * 256 + x)];
            if (y >= 128 && y < 192) {
                p = (x % 32 == 0 || y % 32 == 0) ? 0xFF806020u : kTop;
            } else if (y < 128 && x < 32) {
                p = kSideX;
            } else if (y < 128 && x >= 128 && x < 160) {
                p = kSideZ;
            }
        }
    }
    return pixels;
}

std::vector<std::uint32_t> GroundTexture() {
    std::vector<std::uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            pixels[static_cast<std::size_t>(y * 64 + x)] = ((x / 8 + y / 8) % 2) != 0 ? kGround : 0xFF56A446u;
        }
    }
    return pixels;
}

int Channel(std::uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// Dominant hue of a pixel: which of the four colours it is nearest to (shading darkens them).
bool Near(std::uint32_t pixel, std::uint32_t colour, int slack) {
    for (int shift : {16, 8, 0}) {
        if (std::abs(Channel(pixel, shift) - Channel(colour, shift)) > slack) {
            return false;
        }
    }
    return true;
}

TEST(LevelPixels, TheDemoLevelsTerrainAndWalls) {
    const char* bin = std::getenv("KB_BIN_DIR");
    if (!gametest::HasDisplay() || bin == nullptr) {
        GTEST_SKIP() << "needs an X display and KB_BIN_DIR";
    }
    setenv("LP_NUM_THREADS", "0", 0);
    gametest::TempFolder folder;
    LevelFile file;
    std::string error;
    ASSERT_TRUE(ReadLevelFile(std::string(bin) + "/levels/Level001.lvl", file, error)) << error;
    gametest::TestDevice rig(false, kWidth, kHeight);
    LevelRecord record = gametest::MakeLevelRecord();
    rig.assets.AddTexture(record.groundTex[0], 64, 64, GroundTexture());
    rig.assets.AddTexture(record.wall, 256, 256, WallTexture());
    // The demo objects stand in the level too; without the archive their pictures are missing
    // and only their lines and quads show.
    std::unique_ptr<Level> level(
        Level::Build("Level001", file, &record, rig.device, (std::string(bin) + "/objects.xml").c_str()));
    gametest::PixelFrame frame(rig.device, kWidth, kHeight);
    // The level is 30 x 14 cells: look at the west half, where the hole and the wall block are.
    ASSERT_TRUE(frame.Begin(0xFF000000u, {288.0f, 0.0f, 224.0f}));
    level->Render(0.0);
    ASSERT_TRUE(frame.End("level_demo_terrain_walls"));

    int x = 0;
    int y = 0;
    // The map's rows run the other way in the level: map row r is level row 13 - r.
    // A ground cell in the open (map cell 4, 10).
    frame.Project({4 * 32 + 16, 0.0f, 3 * 32 + 16}, x, y);
    EXPECT_TRUE(Near(frame.Pixel(x, y), kGround, 40) || Near(frame.Pixel(x, y), 0xFF56A446u, 40))
        << std::hex << frame.Pixel(x, y);
    // The hole (cells 12-15 of the map's last row) shows the clear colour.
    frame.Project({13 * 32 + 16, 0.0f, 16.0f}, x, y);
    EXPECT_EQ(frame.Pixel(x, y) & 0xFFFFFFu, 0u);
    // The top of the wall block (map cells 8-19, rows 1-4: level rows 9-12) at wall height.
    frame.Project({12 * 32 + 16, 64.0f, 10 * 32 + 16}, x, y);
    EXPECT_TRUE(Near(frame.Pixel(x, y), kTop, 30)) << std::hex << frame.Pixel(x, y);
    // The block's -z face, a quarter up.
    frame.Project({10 * 32 + 16, 16.0f, 9 * 32}, x, y);
    EXPECT_TRUE(Near(frame.Pixel(x, y), kSideZ, 30)) << std::hex << frame.Pixel(x, y);
    // Its -x face, a quarter up.
    frame.Project({8 * 32, 16.0f, 10 * 32 + 16}, x, y);
    EXPECT_TRUE(Near(frame.Pixel(x, y), kSideX, 30)) << std::hex << frame.Pixel(x, y);
}

} // namespace
