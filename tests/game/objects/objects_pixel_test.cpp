// One of each object kind of the demo's objects.xml standing on a flat level under the game
// camera, with the player's craft and an enemy, drawn on the OpenGL device with the demo
// archive's pictures and effects. A picture the archive does not hold shows as the engine's
// magenta stand-in. Saved as objects_every_kind.png (and objects_ground_only.png, the same level
// without its objects, which the test compares it with).

#include "core/asset.h"
#include "game/level.h"
#include "game/objects/enemy_respawn.h"
#include "game/objects/player.h"
#include "level_fixture.h"
#include "pixel_frame.h"
#include "render/sprite.h"
#include "tools/lib/ast_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

namespace {

using gametest::Object;

// The demo objects.xml with every asset name written as the Guid the archive gives that name,
// so that a picture the archive lacks still has a Guid (and shows as the magenta stand-in).
std::string ObjectsXmlWithGuids(const std::string& path) {
    const std::vector<std::uint8_t> bytes = gametest::ReadBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    static const std::regex name("=\"((tex|fx|sfx)/[^\"]+#)\"");
    std::string out;
    std::size_t last = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it) {
        const core::Guid guid = tools::GuidFromName((*it)[1].str());
        char written[64];
        std::snprintf(written, sizeof(written), "=\"%08x-%08x-%08x-%08x\"", guid.w[0], guid.w[1], guid.w[2],
                      guid.w[3]);
        out += text.substr(last, static_cast<std::size_t>(it->position()) - last) + written;
        last = static_cast<std::size_t>(it->position() + it->length());
    }
    return out + text.substr(last);
}

struct Kind {
    std::uint8_t editorID;
    std::uint8_t variant;
    const char* name;
};

const Kind kKinds[] = {{1, 0, "tree"},        {2, 0, "flower"},     {24, 0, "hedge"},     {3, 0, "coin"},
                       {4, 0, "extra life"},  {5, 0, "health"},     {6, 2, "special"},    {7, 0, "slippery"},
                       {8, 0, "sticky"},      {9, 1, "boost"},      {10, 0, "one-way"},   {11, 0, "bumper"},
                       {12, 0, "stopper"},    {13, 0, "memory"},    {14, 0, "level end"}, {15, 0, "crate"},
                       {16, 0, "crate goal"}, {18, 0, "breakable"}, {19, 0, "barrier"},   {20, 0, "switch"},
                       {21, 0, "teleporter"}, {22, 0, "target"},    {23, 0, "wall"},      {33, 0, "sentry"}};

constexpr std::uint32_t kWidth = 960;
constexpr std::uint32_t kHeight = 720;

TEST(ObjectPixels, EveryKindStandsOnAFlatLevel) {
    const char* bin = std::getenv("KB_BIN_DIR");
    if (!gametest::HasDisplay() || bin == nullptr) {
        GTEST_SKIP() << "needs an X display and KB_BIN_DIR";
    }
    setenv("LP_NUM_THREADS", "0", 0);
    gametest::TempFolder folder;
    core::AssetSystemInit("kestrabol", (std::string(bin) + "/*.ast").c_str(), 0, 0, 0);
    {
        gametest::TestDevice rig(false, kWidth, kHeight);
        LevelRecord record = gametest::MakeLevelRecord();
        std::vector<std::uint32_t> ground(64 * 64);
        for (std::size_t i = 0; i < ground.size(); ++i) {
            ground[i] = ((i % 64) / 16 + (i / 64) / 16) % 2 != 0 ? 0xFF8FB878u : 0xFF9CC286u;
        }
        rig.assets.AddTexture(record.groundTex[0], 64, 64, ground);
        rig.assets.AddTexture(record.wall, 256, 256, std::vector<std::uint32_t>(256 * 256, 0xFFA08060u));
        const std::string objectsXml = ObjectsXmlWithGuids(std::string(bin) + "/objects.xml");

        LevelFile file = MakeFlatLevelFile(20, 14);
        file.startX = 17 * 32;
        file.startZ = 2 * 32;
        const LevelFile empty = file;
        std::vector<renderengine::render::Vec3> places;
        for (std::size_t i = 0; i < std::size(kKinds); ++i) {
            const int column = static_cast<int>(i % 6);
            const int row = static_cast<int>(i / 6);
            const auto x = static_cast<std::int16_t>((2 + 3 * column) * 32 + 16);
            const auto z = static_cast<std::int16_t>((2 + 3 * row) * 32 + 16);
            file.objects.push_back(Object(kKinds[i].editorID, x, z, kKinds[i].variant));
            places.push_back({static_cast<float>(x), 0.0f, static_cast<float>(z)});
        }
        file.objects.push_back(Object(32, 17 * 32 + 16, 8 * 32 + 16));
        file.objectCount = static_cast<std::int32_t>(file.objects.size());

        const renderengine::render::Vec3 centre{320.0f, 0.0f, 224.0f};
        gametest::PixelFrame groundOnly(rig.device, kWidth, kHeight);
        {
            std::unique_ptr<Level> level =
                gametest::BuildLevel(folder, empty, &record, rig.device, objectsXml);
            ASSERT_TRUE(groundOnly.Begin(0xFF000000u, centre));
            level->Render(0.0);
            ASSERT_TRUE(groundOnly.End("objects_ground_only"));
        }
        std::unique_ptr<Level> level = gametest::BuildLevel(folder, file, &record, rig.device, objectsXml);
        game::ingame::objects::SpawnEnemy(*level->respawnList, 0);
        gametest::PixelFrame frame(rig.device, kWidth, kHeight);
        // A few frames let the effects emit; the last one is kept.
        for (int i = 0; i < 4; ++i) {
            level->Update(true, 0.1);
            ASSERT_TRUE(frame.Begin(0xFF000000u, centre));
            level->Render(0.1);
            ASSERT_TRUE(frame.End("objects_every_kind"));
        }
        for (std::size_t i = 0; i < places.size(); ++i) {
            int x = 0;
            int y = 0;
            frame.Project(places[i], x, y);
            EXPECT_GT(frame.DifferingPixels(groundOnly, x, y - 16, 40), 0)
                << kKinds[i].name << " is not drawn";
        }
        level.reset();
    }
    core::AssetSystemShutdown();
}

} // namespace
