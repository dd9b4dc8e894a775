// The craft's counts start from numbers of the saved profile and of levels.xml, which a damaged or
// edited file can put anywhere in the int32 range: carried into the craft and counted on (a coin
// and an extra life picked up, a life lost) they stay within that range instead of overflowing.

#include "core/crc32.h"
#include "game/game_session.h"
#include "game/level.h"
#include "game/level_database.h"
#include "game/objects/player.h"
#include "game/profile_store.h"
#include "game_test_support.h"
#include "level_fixture.h"
#include "session_fixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using namespace game::ingame::objects;
using gametest::Object;

constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();

TEST(Counts, ProfileAndPriceNumbersNeverOverflowTheCraftsCounts) {
    struct Case {
        const char* what;
        std::int32_t coins, lives, score;
        float energy;
        const char* price; // as levels.xml writes it
        // After the carry, a coin (10 points) and an extra life (50 points) picked up.
        std::int32_t wantCoins, wantLives, wantScore;
        float wantHealth;
    };
    const Case cases[] = {
        {"an ordinary profile", 5, 3, 100, 40.0f, "2", 4, 4, 160, 40.0f},
        {"coins at the top", kMost, 3, 0, 0.0f, "0", kMost, 4, 60, 100.0f},
        // A price beyond the int range is read as the dearest one, never as a gift of coins.
        {"a price of 2147483648 paid from the most coins", kMost, 3, 0, 0.0f, "2147483648", 1, 4, 60, 100.0f},
        {"a price of 99999999999999999999 from no coins", 0, 3, 0, 0.0f, "99999999999999999999", kLeast + 2,
         4, 60, 100.0f},
        {"the dearest price from the fewest coins", kLeast, 3, 0, 0.0f, "2147483647", kLeast + 1, 4, 60,
         100.0f},
        {"a price below the int range", 0, 3, 0, 0.0f, "-2147483649", kMost, 4, 60, 100.0f},
        {"lives and score at the top", 0, kMost, kMost, 0.0f, "0", 1, kMost, kMost, 100.0f},
        {"energy above the craft's most", 0, 3, 0, 1.0e30f, "0", 1, 4, 60, 100.0f},
    };
    gametest::TempFolder folder;
    gametest::TestDevice rig{true, 320, 240};
    const LevelRecord record = gametest::MakeLevelRecord();
    for (const Case& c : cases) {
        LevelFile file = MakeFlatLevelFile(12, 12);
        file.objects = {Object(gametest::kCoin, 136, 200), Object(gametest::kExtraLife, 136, 200)};
        file.objectCount = 2;
        std::unique_ptr<Level> level = gametest::BuildLevel(folder, file, &record, rig.device);
        Player& craft = *level->player;
        ProfileSlot profile{};
        profile.coins = c.coins;
        profile.lives = c.lives;
        profile.score = c.score;
        profile.energy = c.energy;
        LevelDatabase levels;
        ASSERT_TRUE(levels.LoadDocument(
            gametest::ParseXml(std::string("<levels><level editorID=\"Level001\" price=\"") + c.price +
                               "\"><terrain><groundTex asset=\"1-0-0-0\"/></terrain></level></levels>")));
        const LevelRecord* priced = levels.FindOrNull(core::Crc32String("Level001"));
        ASSERT_NE(priced, nullptr) << c.what;
        CarryProfileIntoCraft(profile, priced->price, craft);
        EXPECT_EQ(craft.health, c.wantHealth) << c.what;
        craft.SetPosition({100.0f, 0.0f, 200.0f});
        craft.velocity = {100.0f, 0.0f, 0.0f};
        craft.friction = 0.0f;
        level->Update(true, 0.05);
        ASSERT_EQ(level->removedObjects.size(), 2u) << c.what << ": both picked up";
        EXPECT_EQ(craft.coins, c.wantCoins) << c.what;
        EXPECT_EQ(craft.lives, c.wantLives) << c.what;
        EXPECT_EQ(craft.score, c.wantScore) << c.what;
    }

    // Lives at the bottom (an objects.xml's initLifes) lose one more without overflowing.
    LevelFile file = MakeFlatLevelFile(12, 12);
    std::unique_ptr<Level> level = gametest::BuildLevel(folder, file, &record, rig.device);
    Player& craft = *level->player;
    craft.lives = kLeast;
    craft.health = 1.0f;
    craft.state = kPlayerDrive;
    craft.TakeDamage(10.0f);
    EXPECT_EQ(craft.lives, kLeast);
}

class CountsOnScreen : public gametest::SessionFixture {};

// A hit of negative damage (objects.xml) can raise the craft's health beyond its most; the life
// bar shows it full, not beyond.
TEST_F(CountsOnScreen, TheLifeBarIsNeverBeyondFull) {
    StartSession();
    MakeProfile(100, 0, 1, 1);
    PlayCurrentLevel();
    Frame();
    const menusystem::CControl* bar = Control("ingame_menu", "id_livebar");
    ASSERT_NE(bar, nullptr);
    const std::int32_t full = bar->width;
    EXPECT_GT(full, 0);
    session->GetPlayer()->health = 1.0e30f;
    Frame();
    EXPECT_EQ(bar->width, full);
}

} // namespace
