// Numbers of objects.xml and of a level file where they meet arithmetic: anywhere in their range
// (a damaged or careless file), they give values held at the ends of int32 instead of overflowing,
// and counts that drive work are held to what a level can use.

#include "game/level.h"
#include "game/level_grid.h"
#include "game/objects/deko_object.h"
#include "game/objects/player.h"
#include "game/objects/renderer_records.h"
#include "game/saturating.h"
#include "game_test_support.h"
#include "level_fixture.h"
#include "render/sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace game::ingame::objects;

// Feeds extreme numbers into the conversion helpers and into code that reads level and object
// data, checking that each result is held at the int32 ends rather than wrapping. TruncateToInt
// and SaturatingAdd are checked directly. A line renderer's segment count is checked through its
// XML reader. A FarOut level checks an object's tile range and a HUD sprite's placement at far
// values. kMost and kLeast name the int32 ends used as expected results.
constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();

TEST(DataNumbers, FloatsBecomeInt32HeldAtTheEnds) {
    struct Case {
        float value;
        std::int32_t want;
    };
    // Truncation goes toward zero, so 7.9 gives 7 and -7.9 gives -7. 2147483520 is 2^31 - 128, the
    // largest float below 2^31, so it still converts exactly. 3.0e9 and infinity are held at kMost
    // and their negatives at kLeast. NaN gives 0. -2147483648 is exactly kLeast as a float.
    const Case cases[] = {
        {0.0f, 0},
        {7.9f, 7},
        {-7.9f, -7},
        {2147483520.0f, 2147483520},
        {3.0e9f, kMost},
        {-3.0e9f, kLeast},
        {-2147483648.0f, kLeast},
        {INFINITY, kMost},
        {-INFINITY, kLeast},
        {NAN, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::TruncateToInt(c.value), c.want) << c.value;
    }
    EXPECT_EQ(SaturatingAdd(kMost, 1), kMost);
    EXPECT_EQ(SaturatingAdd(kLeast, -1), kLeast);
    // 0 - kLeast is 2^31, worked out in 64 bits because it does not fit int32; the sum is held at
    // kMost.
    EXPECT_EQ(SaturatingAdd(0, static_cast<std::int64_t>(0) - kLeast), kMost);
    EXPECT_EQ(SaturatingAdd(5, -3), 2);
}

TEST(DataNumbers, ALineIsCutIntoAtMostSoManyPieces) {
    struct Case {
        const char* segment;
        std::int32_t want;
    };
    // The segment count is held to 1..1024: zero and negatives become 1, and anything above 1024
    // becomes 1024.
    const Case cases[] = {{"8", 8}, {"1024", 1024}, {"2147483647", 1024}, {"0", 1}, {"-5", 1}};
    for (const Case& c : cases) {
        const std::string xml = std::string("<line segment=\"") + c.segment + "\"/>";
        xmlDocPtr document = gametest::ParseXml(xml);
        ASSERT_NE(document, nullptr);
        const RendererLine line = ReadRendererLine(core::XmlNodeRef(xmlDocGetRootElement(document)));
        EXPECT_EQ(line.segment, c.want) << c.segment;
        // Each document is freed in the same pass, after the line has been read from it.
        xmlFreeDoc(document);
    }
}

class FarOut : public testing::Test {
protected:
    // Builds a 12 x 12 flat level with the given objects. objectCount is set from the vector so
    // the file's count and list agree. objectsXml is passed to BuildLevel as the object data.
    std::unique_ptr<Level> Build(const std::string& objectsXml, std::vector<LevelObjectRecord> objects = {}) {
        LevelFile file = MakeFlatLevelFile(12, 12);
        file.objects = std::move(objects);
        file.objectCount = static_cast<std::int32_t>(file.objects.size());
        return gametest::BuildLevel(folder, file, &record, rig.device, objectsXml);
    }

    gametest::TempFolder folder;
    gametest::TestDevice rig{true, 320, 240};
    LevelRecord record = gametest::MakeLevelRecord();
};

TEST_F(FarOut, ObjectsFarOutHaveTheirTilesAtTheEndsAndLeaveTheGridAlone) {
    std::unique_ptr<Level> level =
        Build(gametest::kTestObjectsXml, {gametest::Object(gametest::kCrate, 100, 100)});
    ASSERT_EQ(level->objects.size(), 1u);
    BaseObject& crate = *level->objects[0];
    for (const float far : {3.0e38f, -3.0e38f, NAN}) {
        // The crate leaves the grid before it moves, so removal uses the tiles it was inserted at;
        // it is inserted again afterwards at its new tiles.
        level->grid->RemoveObject(&crate);
        crate.SetPosition({far, 0.0f, far});
        // Tile bounds follow the position's sign: +3e38 gives kMost and -3e38 gives kLeast. NaN is
        // neither above nor below zero, so it gives 0.
        const std::int32_t want = far > 0.0f ? kMost : far < 0.0f ? kLeast : 0;
        EXPECT_EQ(crate.GetTileMinX(), want) << far;
        EXPECT_EQ(crate.GetTileMaxZ(), want) << far;
        // Far out of the grid: nothing of it is blocked.
        level->grid->InsertObject(&crate);
        for (std::int32_t z = 0; z < 12; ++z) {
            for (std::int32_t x = 0; x < 12; ++x) {
                if (far != far) {
                    continue; // NaN reads as tile 0, which is in the grid
                }
                EXPECT_EQ(level->grid->Blocker(x, z), nullptr) << far << " " << x << "," << z;
            }
        }
        crate.SetAlpha(far);
    }
    level->grid->RemoveObject(&crate);
}

TEST_F(FarOut, TheHudIconOfTheFileStandsAtItsScreenPointHoweverFar) {
    const std::string xml = R"(<objects>
  <player name="Player" sizeX="24" sizeY="24" maxHealth="100">
    <renderer name="animatedSprite" type="hud" texSplittX="4" screenX="-2147483648" screenY="2147483647">
      <shape type="2"><anim name="icon"><asset asset="104-0-0-7e57"/></anim></shape>
    </renderer>
  </player>
</objects>)";
    std::unique_ptr<Level> level = Build(xml);
    ASSERT_NE(level->player->hudSprite, nullptr);
    const renderengine::render::Matrix4x4& place = level->player->hudSprite->ownTransformMatrix;
    // Row 3 holds the translation. screenX and screenY at the int32 ends give a translation beyond
    // ±2e9 with the signs kept, so the extreme values reach the sprite without wrapping.
    EXPECT_LT(place.m[3][0], -2.0e9f);
    EXPECT_GT(place.m[3][1], 2.0e9f);
}

} // namespace
