// The heads-up display and the in-level pages with the game's own "menu.xml": number formats,
// the life bar, the volume points, the figures, the timers, the end messages, the pause page's
// results, and a level without tutorial pages.

#include "session_fixture.h"

#include "game/ingame_menu.h"
#include "game/level.h"
#include "game/objects/player.h"
#include "game/profile_store.h"
#include "menus/control.h"
#include "menus/element.h"
#include "platform/win/virtual_keys.h"

namespace gametest {
namespace {

using game::ingame::InGameMenu;

// Adds shortcuts to the running session's in-level menu and to text controls on its "ingame_menu"
// page.
class InGameMenuTest : public SessionFixture {
protected:
    // Level 2 (a time-limit mission of 60 s) running.
    void PlaySecondLevel() {
        StartSession();
        MakeProfile(100, 0, 1, 1);
        PlayCurrentLevel();
    }
    // Dereferences without a check, so it is only valid once a level has built the menu.
    InGameMenu& Hud() { return *session->GetInGameMenu(); }
    std::u16string HudText(const char* name) { return Text("ingame_menu", name); }
};

TEST_F(InGameMenuTest, NumbersAndTheLifeBar) {
    PlaySecondLevel();
    game::ingame::objects::Player& player = *session->GetPlayer();
    const menusystem::CControl* bar = Control("ingame_menu", "id_livebar");
    ASSERT_NE(bar, nullptr);
    // Bar width in pixels at full health. Its texture crop is 256 texels wide at full health.
    const std::int32_t fullWidth = 260;
    menusystem::CElement* element =
        const_cast<menusystem::CControl*>(bar)->GetElement(core::Crc32String("livebar"));
    ASSERT_NE(element, nullptr);
    struct Case {
        std::int32_t coins, score, lives;
        float health;
        const char16_t* wantCoins;
        const char16_t* wantScore;
        const char16_t* wantLives;
        std::int32_t wantWidth, wantTextureWidth;
    };
    // The craft's maximum health is 100.
    const Case cases[] = {
        {42, 1234, 2, 100.0f, u"0042", u"0001234", u"2", fullWidth, 256},
        {0, 0, 0, 50.0f, u"0000", u"0000000", u"0", fullWidth / 2, 128},
        {12345, 98765432, 11, -5.0f, u"12345", u"98765432", u"11", 0, 0},
        {7, 7, 1, 1.0f, u"0007", u"0000007", u"1", 2, 2},
    };
    // Health scales the width and truncates: 50 gives 130 and 128, 1 gives 2.6 and 2.56, both
    // shown as 2. Health below zero gives 0. Coins pad to four digits and the score to seven, and
    // longer numbers show in full.
    for (const Case& c : cases) {
        player.coins = c.coins;
        player.score = c.score;
        player.lives = c.lives;
        player.health = c.health;
        // A zero time step refreshes the display from the player's fields without running any
        // timers.
        Hud().UpdateHud(0.0);
        EXPECT_EQ(HudText("id_coins"), c.wantCoins);
        EXPECT_EQ(HudText("id_score"), c.wantScore);
        EXPECT_EQ(HudText("id_lives"), c.wantLives);
        EXPECT_EQ(bar->width, c.wantWidth) << c.health;
        EXPECT_EQ(Hud().GetShownLifeBarWidth(), c.wantWidth);
        EXPECT_EQ(element->textureRect.right - element->textureRect.left, c.wantTextureWidth) << c.health;
        EXPECT_EQ(bar->height, 24);
    }
}

TEST_F(InGameMenuTest, TimersVolumeFiguresAndExtraLife) {
    PlaySecondLevel();
    // The mission clock: 60 s less the time the level ran, to the nearest second.
    struct Timer {
        float elapsed;
        const char16_t* want;
    };
    // The remaining time rounds half up. 60 - 50.6 = 9.4 shows "9", 60 - 50.5 = 9.5 shows "10",
    // and 60 - 59.6 = 0.4 shows "0".
    for (const Timer t : {Timer{50.6f, u"9"}, Timer{50.5f, u"10"}, Timer{0.0f, u"60"}, Timer{59.6f, u"0"}}) {
        session->GetLevel()->elapsed = t.elapsed;
        Hud().UpdateHud(0.0);
        EXPECT_EQ(HudText("id_timer"), t.want) << t.elapsed;
        EXPECT_TRUE(Visible("ingame_menu", "id_timer"));
    }
    // The special timer is hidden when switched off, whatever the time. When shown, 9.4 s rounds
    // down to "9".
    Hud().ShowSpecialTimer(false, 3.0f);
    EXPECT_FALSE(Visible("ingame_menu", "id_sptimer"));
    Hud().ShowSpecialTimer(true, 9.4f);
    EXPECT_EQ(HudText("id_sptimer"), u"9");
    EXPECT_TRUE(Visible("ingame_menu", "id_sptimer"));

    // Volume points: one from 1 on, then at 63, 127, 191 and 255.
    struct Volume {
        std::int32_t volume, points;
    };
    // Each threshold is checked on both sides: 62 shows one point, 63 two, 126 two and 127 three.
    for (const Volume v : {Volume{0, 0}, Volume{1, 1}, Volume{62, 1}, Volume{63, 2}, Volume{126, 2},
                           Volume{127, 3}, Volume{191, 4}, Volume{254, 4}, Volume{255, 5}}) {
        Hud().ShowVolume(v.volume);
        // Counting the points as well as checking each index confirms that the total matches.
        int shown = 0;
        for (int i = 0; i < 5; ++i) {
            const bool visible = Visible("ingame_menu", ("id_vpoints" + std::to_string(i)).c_str());
            EXPECT_EQ(visible, i < v.points) << v.volume << " point " << i;
            shown += visible ? 1 : 0;
        }
        EXPECT_EQ(shown, v.points) << v.volume;
    }

    // Figures: the level allows tim, spo and dan (mask 101001).
    for (int i = 0; i < 6; ++i) {
        // The mask's digits, read from the left, give indexes 0, 2 and 5. id_char counts from 0
        // and id_figur from 1.
        const bool allowed = i == 0 || i == 2 || i == 5;
        EXPECT_EQ(Visible("ingame_menu", ("id_char" + std::to_string(i)).c_str()), allowed) << i;
        EXPECT_EQ(Visible("ingame_menu", ("id_figur" + std::to_string(i + 1)).c_str()), allowed) << i;
    }

    // The craft's extra life blinks on the display for 2 s.
    const std::int32_t lives = session->GetPlayer()->lives;
    session->GetPlayer()->AddLife();
    EXPECT_EQ(session->GetPlayer()->lives, lives + 1);
    EXPECT_TRUE(Visible("ingame_menu", "id_extralife"));
    // 19 steps of 0.1 s reach about 1.9 s, so the sign still shows. The 0.15 s step then passes 2
    // s with some margin over float drift, and the sign goes out with its timer back at zero.
    for (int i = 0; i < 19; ++i) {
        Hud().UpdateHud(0.1);
    }
    EXPECT_TRUE(Visible("ingame_menu", "id_extralife"));
    Hud().UpdateHud(0.15);
    EXPECT_FALSE(Visible("ingame_menu", "id_extralife"));
    EXPECT_EQ(Hud().GetExtraLifeTimer(), 0.0f);

    std::int32_t x = 0;
    std::int32_t y = 0;
    // The place comes back through the two references, and this level's layout puts it at 64, 164.
    ASSERT_TRUE(Hud().GetSpecialIconPlace(x, y));
    EXPECT_EQ(x, 64);
    EXPECT_EQ(y, 164);
}

TEST_F(InGameMenuTest, EndMessages) {
    PlaySecondLevel();
    struct Case {
        std::int32_t kind;
        bool gameOver;
        const char* want;
    };
    const Case cases[] = {
        {GameSession::kLevelComplete, false, "id_lvcompl"},
        {GameSession::kStageComplete, false, "id_stcompl"},
        {GameSession::kGameComplete, false, "id_winner"},
        {GameSession::kLevelComplete, true, "id_gameover"},
        {GameSession::kGameComplete, true, "id_gameover"},
    };
    for (const Case& c : cases) {
        // All four messages are hidden before each case, so only what this case shows can pass the
        // visibility check.
        for (const char* name : {"id_lvcompl", "id_stcompl", "id_winner", "id_gameover"}) {
            Control("ingame_menu", name)->SetVisible(false);
        }
        // An extra life taken just before the end: its sign goes with the message.
        Hud().ShowExtraLife();
        // Game over wins over the kind: both game-over cases expect "id_gameover".
        Hud().ShowEndPage(c.kind, c.gameOver);
        EXPECT_EQ(Hud().GetEndPageControl(), Control("ingame_menu", c.want)) << c.want;
        EXPECT_TRUE(Visible("ingame_menu", c.want));
        EXPECT_FALSE(Visible("ingame_menu", "id_extralife")) << c.want;
        EXPECT_EQ(Hud().GetExtraLifeTimer(), 0.0f);
    }

    // The session dims the message in the last second of the craft's fade.
    session->GetInGameMenu()->SetResult(InGameMenu::kResultLevelEnded);
    Frame();
    menusystem::CControl* message = Hud().GetEndPageControl();
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->GetEnabled());
    ASSERT_TRUE(FramesUntil([this] { return session->GetEndTimer() < 1.0f; }));
    EXPECT_FALSE(message->GetEnabled());
}

TEST_F(InGameMenuTest, ContinueResumesAtOnceQuitOnlyAfterTheFade) {
    PlaySecondLevel();
    // Escape opens the pause page on the following frame.
    Press(VK_ESCAPE);
    Frame();
    ClickControl("ingame_pause", "id_continue");
    // Continue takes effect as soon as it is clicked.
    EXPECT_EQ(Hud().GetResult(), InGameMenu::kResultResume);
    Frame();

    Press(VK_ESCAPE);
    Frame();
    ClickControl("ingame_pause", "id_quit");
    // Quit sets no result yet. Input stays blocked while the page fades out.
    EXPECT_EQ(Hud().GetResult(), InGameMenu::kResultNone);
    EXPECT_TRUE(manager->IsInputBlocked());
    // Moving the clock 0.3 s on and rendering finishes the fade, and only then does the quit
    // result appear.
    clock.Advance(0.3);
    manager->Render(0.0);
    EXPECT_EQ(Hud().GetResult(), InGameMenu::kResultQuit);
    // The display went out with the fade; the frame that acts on the quit must not touch it.
    EXPECT_EQ(Hud().GetDisplayMenu(), nullptr);
    Frame();
    // The frame that handles the quit returns the session to the outer menu.
    EXPECT_EQ(session->GetState(), GameSession::kOuterMenu);
}

TEST_F(InGameMenuTest, ALevelWithoutTutorialPagesBuildsTheDisplayAtOnce) {
    StartSession();
    MakeProfile(100, 0, 4, 3); // the bonus level has no tutorial pages
    PassLoadingPage();
    ClickControl("main_menu", "id_continue");
    // Waits until the level menu exists and takes input, since the click below would not register
    // earlier.
    ASSERT_TRUE(FramesUntil([this] { return Menu("level_menu") != nullptr && !manager->IsInputBlocked(); }));
    ClickControl("level_menu", "id_start");
    ASSERT_TRUE(FramesUntil([this] { return session->GetState() == GameSession::kLevelIntro; }));
    ASSERT_NE(session->GetInGameMenu(), nullptr);
    EXPECT_NE(Menu("ingame_menu"), nullptr);
    // Without tutorial pages the display is built straight away, with mouse input off.
    EXPECT_EQ(Hud().GetPageMode(), InGameMenu::kDisplay);
    EXPECT_EQ(Menu("ingame_menu")->mouseInput, 0);
    EXPECT_EQ(HudText("id_leveldisplay"), u"Bonus");
    Frame();
    // One more frame moves the session from the intro to settling.
    EXPECT_EQ(session->GetState(), GameSession::kSettle);
}

} // namespace
} // namespace gametest
