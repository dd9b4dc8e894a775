// The game session on the recording device: a scripted run from the front end through a level's
// tutorial pages, settle frames and countdown into play and back; the play keys; the bookkeeping
// at a level's end; the profile helpers; levels that cannot be loaded; the saved files.

#include "session_fixture.h"

#include "game/highscore_table.h"
#include "game/ingame_menu.h"
#include "game/level.h"
#include "game/objects/player.h"
#include "game/options.h"
#include "game/outer_game_menu.h"
#include "game/profile_store.h"
#include "level_fixture.h"
#include "menus/control.h"
#include "menus/intro_loader.h"
#include "platform/win/virtual_keys.h"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace gametest {
namespace {

using game::ingame::InGameMenu;
using outerGameMenu::OuterGameMenu;

// Adds nothing to SessionFixture; each test uses its folder, recording sound and app, and the
// helpers StartSession, Frame, Press, ClickControl and FramesUntil.
class GameSessionTest : public SessionFixture {};

TEST_F(GameSessionTest, ScriptedRunFromTheFrontEndThroughALevelAndBack) {
    // The run walks the states in order: outer menu, level intro, settle, countdown, play, end
    // tally, then the outer menu again.
    StartSession();
    // No "intro.xml": the front end at once, on its loading page.
    EXPECT_EQ(session->GetState(), GameSession::kOuterMenu);
    EXPECT_EQ(session->GetIntro(), nullptr);
    // The input listener is whichever object owns the screen at the moment (intro, outer menu or
    // in-game menu), and it is compared as a MsgListener pointer.
    EXPECT_EQ(app->inputListener, static_cast<menusystem::MsgListener*>(session->GetOuterMenu()));
    MakeProfile();
    PassLoadingPage();
    EXPECT_EQ(session->GetOuterMenu()->GetPage(), OuterGameMenu::kMainMenu);

    // A fresh profile has nothing to lose: "New game" goes straight to the level selection.
    ClickControl("main_menu", "id_game1");
    // The test waits until the page exists and input is no longer blocked, so that the click lands
    // on a page that takes input.
    ASSERT_TRUE(FramesUntil([this] { return Menu("level_menu") != nullptr && !manager->IsInputBlocked(); }));
    ClickControl("level_menu", "id_start");
    ASSERT_TRUE(FramesUntil([this] { return session->GetState() == GameSession::kLevelIntro; }));
    EXPECT_EQ(session->GetLevelKey(), u"Level001");
    // On entering the level intro, the outer menu object is gone and input passes to the in-game
    // menu.
    EXPECT_EQ(session->GetOuterMenu(), nullptr);
    EXPECT_EQ(app->inputListener, static_cast<menusystem::MsgListener*>(session->GetInGameMenu()));

    // Level 1 has two tutorial pages; the level loads when they are done.
    ASSERT_TRUE(FramesUntil([this] { return Menu("tut_0_0") != nullptr && !manager->IsInputBlocked(); }));
    // No level is built while the tutorial pages are shown.
    EXPECT_EQ(session->GetLevel(), nullptr);
    ClickControl("tut_0_0", "id_next");
    ASSERT_TRUE(FramesUntil([this] { return Menu("tut_0_1") != nullptr && !manager->IsInputBlocked(); }));
    ClickControl("tut_0_1", "id_start");
    ASSERT_TRUE(FramesUntil([this] { return session->GetState() != GameSession::kLevelIntro; }));
    ASSERT_EQ(session->GetState(), GameSession::kSettle);
    ASSERT_NE(session->GetLevel(), nullptr);
    EXPECT_FALSE(session->IsCursorShown());
    EXPECT_EQ(sound->music.Last(), kTuneLevel);

    // Six settle frames (the seventh update leaves), then the countdown: 3, 2, 1, GO for 1.2 s
    // each, with dt held to 0.1 s however long a frame was.
    int settle = 0;
    // The cap of 20 frames turns a session that never leaves settle into a wrong count instead of
    // a hang; the half-second frames show that settling is counted in frames, not in time.
    while (session->GetState() == GameSession::kSettle && settle < 20) {
        Frame(0.5);
        ++settle;
    }
    EXPECT_EQ(settle, 7);
    ASSERT_EQ(session->GetState(), GameSession::kCountdown);
    double counted = 0.0;
    std::vector<int> shown;
    // Each frame adds 0.1 s because dt is held to 0.1 s even though Frame is given 0.5 s; four
    // signs of 1.2 s each come to 4.8 s, that is 48 frames.
    while (session->GetState() == GameSession::kCountdown && counted < 10.0) {
        Frame(0.5);
        counted += 0.1;
        for (int i = 0; i < 4; ++i) {
            const std::string name = "id_lvstart_" + std::to_string(i);
            // A sign is recorded only when it differs from the last one recorded, so shown lists
            // the order of the signs, not how many frames each was visible.
            if (Visible("ingame_menu", name.c_str()) && (shown.empty() || shown.back() != i)) {
                shown.push_back(i);
            }
        }
    }
    EXPECT_EQ(shown, (std::vector<int>{3, 2, 1, 0}));
    // A tolerance of 0.15 s allows one frame of 0.1 s either way.
    EXPECT_NEAR(counted, 4.8, 0.15);
    ASSERT_EQ(session->GetState(), GameSession::kPlay);
    EXPECT_TRUE(session->IsInputEnabled());

    // The mission ends: tally, then back to the level selection.
    session->GetInGameMenu()->SetResult(InGameMenu::kResultLevelEnded);
    // One frame is enough for the session to see the result and enter the tally.
    Frame();
    EXPECT_EQ(session->GetState(), GameSession::kEndTally);
    EXPECT_TRUE(Visible("ingame_menu", "id_lvcompl"));
    ASSERT_TRUE(FramesUntil([this] { return session->GetState() == GameSession::kOuterMenu; }));
    EXPECT_EQ(session->GetOuterMenu()->GetPage(), OuterGameMenu::kLevelSelection);
    EXPECT_EQ(session->GetLevel(), nullptr);
    EXPECT_TRUE(session->IsCursorShown());
    // Finishing level index 0 leaves the played list as exactly {0, 1} and moves the profile's
    // current level on to 1.
    EXPECT_EQ(session->GetLevelsPlayed(), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(session->GetProfiles()->slots[0].currentLevel, 1);
}

// Writing intro.xml into the folder before StartSession makes the session begin in the intro state
// rather than the front end.
TEST_F(GameSessionTest, TheIntroPlaysFirstAndEscCutsItsPageShort) {
    // Two pages of 1 s fade-in, 2 s shown, 1 s fade-out.
    const std::string intro = R"(<intros>
        <intro name="first" fadeIn="1" showtime="2" fadeOut="1"/>
        <intro name="second" fadeIn="1" showtime="2" fadeOut="1"/>
      </intros>)";
    // The file holds two pages, each with 1 s fade-in, 2 s shown and 1 s fade-out.
    WriteBytes(folder->File("intro.xml"), std::vector<std::uint8_t>(intro.begin(), intro.end()));
    StartSession();
    ASSERT_NE(session->GetIntro(), nullptr);
    EXPECT_EQ(session->GetState(), GameSession::kIntro);
    EXPECT_EQ(app->inputListener, static_cast<menusystem::MsgListener*>(session->GetIntro()));
    EXPECT_EQ(session->GetOuterMenu(), nullptr);

    // Esc during the first fade-in: that page fades out at once; the second plays whole.
    Frame(0.5);
    // The listener reports the Esc key as handled.
    EXPECT_TRUE(app->inputListener->MsgProc(nullptr, WM_KEYDOWN, VK_ESCAPE, 0, 0.0f, 0.0f));
    // played starts at 0.5 to count the frame that ran before Esc.
    double played = 0.5;
    while (session->GetState() == GameSession::kIntro && played < 20.0) {
        Frame(0.1);
        played += 0.1;
    }
    // A phase ends on the frame its time runs out in: each of the four changes may add a frame.
    EXPECT_GE(played, 0.5 + 1.0 + 4.0 - 0.05);
    EXPECT_LE(played, 0.5 + 1.0 + 4.0 + 0.45);
    EXPECT_EQ(session->GetIntro(), nullptr);
    ASSERT_NE(session->GetOuterMenu(), nullptr);
    // After the intro the front end opens on its loading page, the same as when there is no intro.
    EXPECT_EQ(session->GetOuterMenu()->GetPage(), OuterGameMenu::kLoading);
    EXPECT_EQ(app->inputListener, static_cast<menusystem::MsgListener*>(session->GetOuterMenu()));
}

// The keys of the play state, one at a time.
TEST_F(GameSessionTest, PauseHelpFreezeAndTheirWayBack) {
    StartSession();
    // As the calls below read, MakeProfile takes coins, score, highest level and current level in
    // that order.
    MakeProfile(100);
    PlayCurrentLevel();

    // Esc: the pause overlay, the cursor, no steering; "Continue" gives play back at once.
    Press(VK_ESCAPE);
    // Each key press in this test is followed by a Frame before its effect is checked.
    Frame();
    EXPECT_FALSE(session->IsInputEnabled());
    EXPECT_TRUE(session->IsCursorShown());
    ASSERT_NE(Menu("ingame_pause"), nullptr);
    // While the pause page is up, the heads-up page takes no input.
    EXPECT_EQ(Menu("ingame_menu")->inputEnabled, 0);
    ClickControl("ingame_pause", "id_continue");
    Frame();
    EXPECT_TRUE(session->IsInputEnabled());
    EXPECT_FALSE(session->IsCursorShown());
    EXPECT_EQ(Menu("ingame_pause"), nullptr);
    // Pausing and continuing leaves the level tune as the last music played.
    EXPECT_EQ(sound->music.Last(), kTuneLevel);

    // P freezes with the "paused" sign; P again goes on.
    Press('P');
    Frame();
    EXPECT_EQ(session->GetState(), GameSession::kPaused);
    EXPECT_TRUE(Visible("ingame_menu", "id_gpaused"));
    EXPECT_EQ(session->GetInGameMenu()->GetPageMode(), InGameMenu::kPaused);
    // A second frame with no key press shows the frozen state persists.
    Frame();
    EXPECT_EQ(session->GetState(), GameSession::kPaused);
    Press(VK_PAUSE);
    Frame();
    EXPECT_EQ(session->GetState(), GameSession::kPlay);
    EXPECT_FALSE(Visible("ingame_menu", "id_gpaused"));
    EXPECT_EQ(session->GetInGameMenu()->GetPageMode(), InGameMenu::kDisplay);

    // H: the help pages, next, next (the last one only closes), then play.
    Press('H');
    Frame();
    EXPECT_EQ(session->GetState(), GameSession::kHelpShown);
    ASSERT_NE(Menu("tut_help_1"), nullptr);
    // Clicking a help page's "id_next" swaps pages with no frame in between.
    ClickControl("tut_help_1", "id_next");
    ASSERT_NE(Menu("tut_help_2"), nullptr);
    EXPECT_EQ(Menu("tut_help_1"), nullptr);
    ClickControl("tut_help_2", "id_next");
    ASSERT_NE(Menu("tut_help_3"), nullptr);
    EXPECT_EQ(Control("tut_help_3", "id_next"), nullptr);
    ClickControl("tut_help_3", "id_start");
    Frame();
    EXPECT_EQ(session->GetState(), GameSession::kPlay);
    EXPECT_TRUE(session->IsInputEnabled());
    EXPECT_EQ(Menu("tut_help_3"), nullptr);

    // Quit from the pause page: back to the level list without any bookkeeping.
    const ProfileSlot before = session->GetProfiles()->slots[0];
    // X opens the same pause page as Esc did.
    Press('X');
    Frame();
    ClickControl("ingame_pause", "id_quit");
    ASSERT_TRUE(FramesUntil([this] { return session->GetState() == GameSession::kOuterMenu; }));
    EXPECT_EQ(session->GetOuterMenu()->GetPage(), OuterGameMenu::kLevelSelection);
    EXPECT_EQ(session->GetLevel(), nullptr);
    EXPECT_EQ(std::memcmp(&before, &session->GetProfiles()->slots[0], sizeof before), 0);
    EXPECT_TRUE(session->GetLevelsPlayed().empty());
}

TEST_F(GameSessionTest, VolumeKeysStepBothVolumesWithinRange) {
    StartSession();
    MakeProfile(100);
    PlayCurrentLevel();
    struct Case {
        int key;
        std::int32_t effects, music;
        std::int32_t wantEffects, wantMusic;
    };
    // M raises both volumes by 5 and L lowers both by 5, each clamped to 0..255; for example 253
    // becomes 255 rather than 258, and 3 becomes 0 rather than -2.
    const Case cases[] = {
        {'M', 253, 100, 255, 105},
        {'M', 255, 252, 255, 255},
        {'L', 3, 100, 0, 95},
        {'L', 100, 2, 95, 0},
    };
    for (const Case& c : cases) {
        session->GetOptions()->effectsVolume = c.effects;
        session->GetOptions()->musicVolume = c.music;
        Press(c.key);
        Frame();
        EXPECT_EQ(session->GetOptions()->effectsVolume, c.wantEffects) << char(c.key) << c.effects;
        EXPECT_EQ(session->GetOptions()->musicVolume, c.wantMusic) << char(c.key) << c.music;
        // The new values also reach the sound device's sample and music volumes and the app's
        // effects volume.
        EXPECT_EQ(sound->samples.volume, c.wantEffects);
        EXPECT_EQ(sound->music.volume, c.wantMusic);
        EXPECT_EQ(app->effectsVolume, c.wantEffects);
        // id_vpoints4 is expected to be visible exactly in the cases that end with effects at 255.
        EXPECT_EQ(Visible("ingame_menu", "id_vpoints4"), c.wantEffects == 255);
        EXPECT_EQ(session->GetState(), GameSession::kPlay);
    }
}

TEST_F(GameSessionTest, DigitsAndTheWheelSwitchOnlyToAllowedFigures) {
    StartSession();
    // The player starts on level 2 as spo.
    MakeProfile(100, 0, 1, 1); // level 2 allows tim (0), spo (2) and dan (5)
    PlayCurrentLevel();
    game::ingame::objects::Player* player = session->GetPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->shapeType, kFigureSpo);
    struct Case {
        std::vector<int> keys;
        std::int16_t wheel;
        std::int32_t from, want;
    };
    // Digit n picks figure n - 1, so '1' gives tim and '3' gives spo; a wheel step of +120 moves
    // up to the next allowed figure and -120 moves down, so spo goes up to dan with 3 and 4
    // skipped.
    const Case cases[] = {
        {{'1'}, 0, kFigureSpo, kFigureTim},
        {{'2'}, 0, kFigureTim, kFigureTim},      // tak is not allowed here
        {{'6', '3'}, 0, kFigureTim, kFigureSpo}, // two digits: the lower one decides
        {{'2', '6'}, 0, kFigureSpo, kFigureSpo}, // the lower is not allowed: no digit switches
        {{'2'}, 120, kFigureSpo, kFigureDan},    // ... and the wheel still may
        {{}, -120, kFigureDan, kFigureSpo},      // down from dan: elt and pat skipped
        {{}, -120, kFigureSpo, kFigureTim},
        {{}, -120, kFigureTim, kFigureTim}, // nothing below tim
        {{}, 120, kFigureTim, kFigureSpo},
    };
    for (const Case& c : cases) {
        player->SetFigure(c.from, false);
        for (int key : c.keys) {
            Press(key);
        }
        // Keys and the wheel are given in the same frame, so the fifth case shows the wheel still
        // switching after the digits failed to.
        app->input.wheelDelta = c.wheel;
        Frame();
        EXPECT_EQ(player->shapeType, c.want) << "from " << c.from << " wheel " << c.wheel;
    }
}

TEST_F(GameSessionTest, RestartRebuildsTheLevelFromTheUnchangedProfile) {
    // The display shows the rebuilt craft's numbers, also where they are the zeros a new craft
    // starts from.
    struct Case {
        std::int32_t coins, score;
        std::int32_t wantCoins;
        const char16_t* wantCoinsText;
        const char16_t* wantScoreText;
    };
    // 40 coins minus level 2's price of 5 leaves 35, shown as "0035"; with exactly 5 coins the
    // price leaves 0, and a zero score still shows padded to seven digits.
    const Case cases[] = {
        {40, 700, 35, u"0035", u"0000700"}, // level 2 costs 5
        {5, 0, 0, u"0000", u"0000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        // The saved files are forgotten before each case, so the previous case's EndSession does
        // not feed its profile into this one.
        ForgetSavedFiles();
        StartSession();
        ProfileSlot& profile = MakeProfile(c.coins, c.score, 1, 1);
        // The profile's energy reappears as the rebuilt craft's health.
        profile.energy = 60.0f;
        PlayCurrentLevel();
        EXPECT_EQ(session->GetPlayer()->coins, c.wantCoins);
        // These values change the craft mid-level; the "0099" check shows the display followed
        // them, so finding the original numbers after R proves the display is refreshed.
        session->GetPlayer()->coins = 99;
        session->GetPlayer()->score = 12345;
        Frame();
        ASSERT_EQ(Text("ingame_menu", "id_coins"), u"0099");
        Press('R');
        Frame();
        // R rebuilds the level at once and the session goes back to settle, not straight to play.
        EXPECT_EQ(session->GetState(), GameSession::kSettle);
        ASSERT_NE(session->GetLevel(), nullptr);
        EXPECT_EQ(session->GetPlayer()->coins, c.wantCoins);
        EXPECT_EQ(session->GetPlayer()->score, c.score);
        EXPECT_FLOAT_EQ(session->GetPlayer()->health, 60.0f);
        // The profile still holds the coins from before the price, so the rebuild charges the
        // price again from the same unchanged numbers.
        EXPECT_EQ(profile.coins, c.coins);
        EXPECT_EQ(Text("ingame_menu", "id_coins"), c.wantCoinsText);
        EXPECT_EQ(Text("ingame_menu", "id_score"), c.wantScoreText);
        // The case only ends once play has resumed after the rebuild.
        ASSERT_TRUE(FramesUntil([this] { return session->GetState() == GameSession::kPlay; }));
        EndSession();
    }
}

// What a level's end does to the profile, the highscores and the tune, and how long the game
// waits before it leaves the level.
TEST_F(GameSessionTest, LevelEndBookkeeping) {
    struct Case {
        const char* name;
        bool gameRecord;
        std::int32_t current, highest;
        bool lastLifeLost;
        bool missionEnded;
        std::uint32_t tuneMs;
        // Expected.
        std::int32_t wantCurrent, wantHighest;
        GameSession::EndKind wantKind;
        std::uint32_t wantTune;
        bool wantInserted;
        float wantWait;
        GameSession::State wantNext;
    };
    // Examples: a stage end moves current from 2 to 4, skipping bonus level 3; a game complete
    // wraps current to 0. The wait follows the tune length (2000 ms gives 2.0 s, 3000 ms gives 3.0
    // s), and a 12000 ms tune gives 7.0 s.
    const Case cases[] = {
        {"first level", true, 0, 0, false, true, 2000, 1, 1, GameSession::kLevelComplete, kTuneLevelComplete,
         false, 2.0f, GameSession::kOuterMenu},
        {"replayed level", true, 0, 2, false, true, 2000, 0, 2, GameSession::kLevelComplete,
         kTuneLevelComplete, false, 2.0f, GameSession::kOuterMenu},
        {"stage end skips the bonus", true, 2, 2, false, true, 12000, 4, 4, GameSession::kStageComplete,
         kTuneStageComplete, false, 7.0f, GameSession::kOuterMenu},
        {"bonus level", true, 3, 4, false, true, 2000, 4, 4, GameSession::kLevelComplete, kTuneLevelComplete,
         false, 2.0f, GameSession::kOuterMenu},
        {"game complete", true, 4, 4, false, true, 0, 0, 4, GameSession::kGameComplete, kTuneGameComplete,
         true, 7.0f, GameSession::kHighscorePage},
        {"game over", true, 1, 1, true, false, 3000, 0, 0, GameSession::kGameOver, kTuneGameOver, true, 3.0f,
         GameSession::kHighscorePage},
        {"game over as the mission ends", true, 1, 1, true, true, 3000, 0, 0, GameSession::kGameOver,
         kTuneGameOver, true, 3.0f, GameSession::kHighscorePage},
        {"no game record", false, 0, 0, false, true, 2000, 1, 1, GameSession::kLevelComplete, 0, false, 0.0f,
         GameSession::kOuterMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetSavedFiles();
        // gameRecord selects a levels description with or without a game record; without one, no
        // end tune plays and the wait is 0.
        StartSession(SessionLevelsXml(c.gameRecord));
        // Every end tune is given the case's length on the recording music device, and the wait is
        // derived from that length.
        sound->music.lengthsMs = {{kTuneLevelComplete, c.tuneMs},
                                  {kTuneStageComplete, c.tuneMs},
                                  {kTuneGameComplete, c.tuneMs},
                                  {kTuneGameOver, c.tuneMs}};
        MakeProfile(100, 0, c.highest, c.current);
        PlayCurrentLevel();
        game::ingame::objects::Player* player = session->GetPlayer();
        ASSERT_NE(player, nullptr);
        // These numbers are set before the end, so the profile checks can tell whether they were
        // saved or reset; the velocity shows how the craft is slowed at the tally.
        player->score = 3000;
        player->coins = 77;
        player->velocity = {100.0f, 0.0f, -50.0f};
        if (c.lastLifeLost) {
            player->lives = 0;
        }
        if (c.missionEnded) {
            session->GetInGameMenu()->SetResult(InGameMenu::kResultLevelEnded);
        }
        const std::size_t tunesBefore = sound->music.played.size();
        // One short frame is enough to enter the tally.
        Frame(0.02);
        ASSERT_EQ(session->GetState(), GameSession::kEndTally);
        const ProfileSlot& profile = session->GetProfiles()->slots[0];
        EXPECT_EQ(profile.currentLevel, c.wantCurrent);
        EXPECT_EQ(profile.highestLevel, c.wantHighest);
        EXPECT_EQ(session->GetEndKind(), c.wantKind);
        // At the tally the craft's x velocity drops from 100 to 10 and its friction is set to 1.5.
        EXPECT_FLOAT_EQ(player->velocity.x, 10.0f);
        EXPECT_FLOAT_EQ(player->friction, 1.5f);
        // A game over resets the profile to 0 score, 0 coins and 3 lives, whatever the craft held.
        if (c.wantKind == GameSession::kGameOver) {
            EXPECT_EQ(profile.score, 0);
            EXPECT_EQ(profile.coins, 0);
            EXPECT_EQ(profile.lives, 3);
            EXPECT_TRUE(Visible("ingame_menu", "id_gameover"));
        } else {
            EXPECT_EQ(profile.score, 3000);
            EXPECT_EQ(profile.coins, 77);
        }
        if (c.wantTune != 0) {
            ASSERT_EQ(sound->music.played.size(), tunesBefore + 1);
            EXPECT_EQ(sound->music.Last(), c.wantTune);
            // The end tune is played once, without the loop flag.
            EXPECT_EQ(sound->music.played.back().flags & sound::kMusicLoop, 0u);
        } else {
            EXPECT_EQ(sound->music.played.size(), tunesBefore);
        }
        const HighscoreTable& table = *session->GetHighscores();
        // Row 1 of the table holds "Wren" exactly in the cases that expect a highscore insert.
        EXPECT_EQ(table.Name(1) == u"Wren", c.wantInserted);
        EXPECT_NEAR(session->GetEndWait(), c.wantWait, 1e-4);

        // The level is left when the tune has played (at most 7 s), the craft faded after 3 s.
        double waited = 0.0;
        // The test steps 0.05 s frames, for up to 10 s, until the session frees the level.
        while (session->GetLevel() != nullptr && waited < 10.0) {
            Frame(0.05);
            waited += 0.05;
        }
        // The level is freed on the frame after the wait runs out, hence the extra 0.05 s; the
        // 0.11 s tolerance allows about two frames either way.
        EXPECT_NEAR(waited, c.wantWait + 0.05, 0.11);
        EXPECT_EQ(session->GetState(), c.wantNext);
        // A game complete or a game over leads to the highscore page; every other end leads to the
        // level selection.
        EXPECT_EQ(session->GetOuterMenu()->GetPage(), c.wantNext == GameSession::kHighscorePage
                                                          ? OuterGameMenu::kHighscores
                                                          : OuterGameMenu::kLevelSelection);
        EndSession();
    }
}

// Pick-ups may award negative points. The score a level ends with is the player's own even below
// 0: saved, and loaded back as it is, with no report and no damaged copy.
TEST_F(GameSessionTest, ANegativeScoreIsSavedAndLoadedBackAsItIs) {
    StartSession();
    // The test's objects description is copied with the coin's points changed from 10 to -50; the
    // ASSERT makes sure the text to replace is there before find's result is used.
    std::string objects = kTestObjectsXml;
    const std::string coinPoints = R"(collAction="destroy" points="10")";
    ASSERT_NE(objects.find(coinPoints), std::string::npos);
    objects.replace(objects.find(coinPoints), coinPoints.size(), R"(collAction="destroy" points="-50")");
    WriteBytes(folder->File("objects.xml"), std::vector<std::uint8_t>(objects.begin(), objects.end()));
    // An 8 by 8 flat level holding only that coin is written as the file of level index 0.
    LevelFile level = MakeFlatLevelFile(8, 8);
    level.objects = {Object(kCoin, 128, 128)};
    level.objectCount = 1;
    WriteBytes(folder->File("levels/" + LevelDatabase::LevelName(0) + ".lvl"), WriteLevelFile(level));
    // The profile starts with score 20, so picking up the coin gives 20 - 50 = -30.
    MakeProfile(0, 20);
    PlayCurrentLevel();
    // The coin lies on the start point.
    ASSERT_TRUE(FramesUntil([this] { return session->GetPlayer()->score != 20; }, 200));
    EXPECT_EQ(session->GetPlayer()->score, -30);
    session->GetInGameMenu()->SetResult(InGameMenu::kResultLevelEnded);
    ASSERT_TRUE(FramesUntil([this] { return session->GetState() == GameSession::kOuterMenu; }));
    EXPECT_EQ(session->GetProfiles()->slots[0].score, -30);
    EndSession();

    // The saved profile file is read back with a separate ProfileStore, independent of the
    // session.
    const std::string profile = folder->File("profile.bin");
    ProfileStore saved;
    ASSERT_EQ(saved.Load(profile), 0);
    EXPECT_EQ(saved.slots[0].score, -30);
    StartSession();
    ASSERT_NE(session->GetCurrentProfile(), nullptr);
    EXPECT_EQ(session->GetCurrentProfile()->score, -30);
    EndSession();
    // The file keeps exactly the size of ProfileStore, with no damaged copy and no range-repair
    // message, so the negative score is not treated as invalid data.
    EXPECT_EQ(ReadBytes(profile).size(), sizeof(ProfileStore));
    EXPECT_FALSE(std::filesystem::exists(profile + ".damaged"));
    const std::string trace = folder->TraceText();
    EXPECT_EQ(trace.find("put back in range"), std::string::npos) << trace;
    EXPECT_EQ(trace.find(".damaged"), std::string::npos) << trace;
}

TEST_F(GameSessionTest, HighscorePageLeadsBackToTheFrontEnd) {
    StartSession();
    MakeProfile(100, 0, 1, 1);
    PlayCurrentLevel();
    // With no lives left, the session ends the level as a game over and then shows the highscore
    // page.
    session->GetPlayer()->lives = 0;
    ASSERT_TRUE(FramesUntil([this] { return session->GetState() == GameSession::kHighscorePage; }));
    ASSERT_TRUE(FramesUntil([this] { return !manager->IsInputBlocked(); }));
    // The top row is the default entry "Ada".
    EXPECT_EQ(Text("highscore_menu", "id_name0"), u"Ada");
    ClickControl("highscore_menu", "id_back");
    Frame();
    // Back from the highscores, the session opens the main menu rather than the level selection.
    EXPECT_EQ(session->GetState(), GameSession::kOuterMenu);
    EXPECT_EQ(session->GetOuterMenu()->GetPage(), OuterGameMenu::kMainMenu);
}

TEST_F(GameSessionTest, ALevelThatCannotBeLoadedGoesBackToTheLevelList) {
    StartSession();
    // The current level is index 2, whose file Level003 is removed, so "Continue" followed by
    // "id_start" tries to build a level that has no file.
    MakeProfile(100, 0, 2, 2);
    std::filesystem::remove(folder->File("levels/Level003.lvl"));
    PassLoadingPage();
    ClickControl("main_menu", "id_continue");
    ASSERT_TRUE(FramesUntil([this] { return Menu("level_menu") != nullptr && !manager->IsInputBlocked(); }));
    ClickControl("level_menu", "id_start");
    ASSERT_TRUE(FramesUntil([this] { return session->GetState() == GameSession::kLevelIntro; }));
    // The level's tutorial page is clicked from inside the wait, whenever it is up and takes
    // input, until the session leaves the level intro.
    ASSERT_TRUE(FramesUntil([this] {
        if (Control("tut_2_0", "id_start") != nullptr && !manager->IsInputBlocked()) {
            ClickControl("tut_2_0", "id_start");
        }
        return session->GetState() != GameSession::kLevelIntro;
    }));
    EXPECT_EQ(session->GetState(), GameSession::kOuterMenu);
    EXPECT_EQ(session->GetLevel(), nullptr);
    EXPECT_EQ(session->GetInGameMenu(), nullptr);
    EXPECT_EQ(session->GetOuterMenu()->GetPage(), OuterGameMenu::kLevelSelection);
    EXPECT_TRUE(session->IsCursorShown());
    // The trace names the level that failed to load.
    EXPECT_NE(folder->TraceText().find("Level003"), std::string::npos);
    // Frames go on without a level.
    for (int i = 0; i < 5; ++i) {
        // Further frames with no level or in-game menu must still run.
        Frame();
    }
}

TEST_F(GameSessionTest, ProfileHelpers) {
    StartSession();
    // With no profile, the helpers give current 0, highest -1, no stages and nothing affordable.
    EXPECT_EQ(session->GetCurrentLevel(), 0);
    EXPECT_EQ(session->GetHighestLevel(), -1);
    EXPECT_FALSE(session->CanAffordCurrentLevel());
    EXPECT_EQ(session->CountStagesReached(), 0);

    ProfileSlot& profile = MakeProfile(7, 0, 0, 1);
    struct Case {
        std::int32_t coins, current, highest;
        std::int32_t wantCurrent, wantHighest, wantStages;
        bool wantAffordable;
    };
    // Level index 1 costs 5, so 7 coins afford it and 4 do not; index 2 needs 10, so 10 afford it
    // and 9 do not. A highest of 4 is past bonus level 3 and counts one stage.
    const Case cases[] = {
        {7, 1, 0, 1, 0, 0, true},                               // level 2 costs 5
        {4, 1, 1, 1, 1, 0, false},   {10, 2, 3, 2, 3, 0, true}, // up to the bonus level 4
        {9, 2, 4, 2, 4, 1, false},                              // past it: the second stage
        {0, 9, 61, 0, 5, 1, false}, // out of range: level 0, highest at most the level count
        {0, -1, -3, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        profile.coins = c.coins;
        profile.currentLevel = c.current;
        profile.highestLevel = c.highest;
        EXPECT_EQ(session->GetCurrentLevel(), c.wantCurrent) << c.current;
        EXPECT_EQ(session->GetHighestLevel(), c.wantHighest) << c.highest;
        EXPECT_EQ(session->CountStagesReached(), c.wantStages) << c.highest;
        EXPECT_EQ(session->CanAffordCurrentLevel(), c.wantAffordable) << c.coins << " " << c.current;
    }

    // Indices outside 0..4 (-1, 5, 1000) leave the current level at 2 and are never bonus levels;
    // 4 is accepted.
    for (std::int32_t index : {-1, 5, 1000}) {
        profile.currentLevel = 2;
        session->SetCurrentLevel(index);
        EXPECT_EQ(profile.currentLevel, 2) << index;
        EXPECT_FALSE(session->IsBonusLevel(index));
    }
    session->SetCurrentLevel(4);
    EXPECT_EQ(profile.currentLevel, 4);
    EXPECT_TRUE(session->IsBonusLevel(3));
    EXPECT_FALSE(session->IsBonusLevel(2));
    // The next regular level after 3 is 4, any negative index gives 0, and 5 is past the last
    // level, giving -1.
    EXPECT_EQ(session->NextRegularLevel(3), 4);
    EXPECT_EQ(session->NextRegularLevel(-7), 0);
    EXPECT_EQ(session->NextRegularLevel(5), -1);

    // Slots -1, 5 and 99 are out of range, so resetting them leaves every profile byte as it was.
    const ProfileStore before = *session->GetProfiles();
    for (std::int32_t slot : {-1, 5, 99}) {
        session->ResetProfileProgress(slot);
    }
    EXPECT_EQ(std::memcmp(&before, session->GetProfiles(), sizeof before), 0);
    profile.score = 10;
    profile.energy = 50.0f;
    profile.lives = 1;
    // A reset zeroes the level, score, coins and energy and gives 3 lives, but leaves the raw
    // highestLevel at -3; GetHighestLevel still reads such a value as 0.
    session->ResetProfileProgress(0);
    EXPECT_EQ(profile.currentLevel, 0);
    EXPECT_EQ(profile.score, 0);
    EXPECT_EQ(profile.coins, 0);
    EXPECT_EQ(profile.energy, 0.0f);
    EXPECT_EQ(profile.lives, 3);
    EXPECT_EQ(profile.highestLevel, -3);
}

TEST_F(GameSessionTest, TheEndSavesProfilesAndOptionsAndTheStartReadsThemBack) {
    StartSession();
    MakeProfile(12, 345, 2, 1);
    session->GetOptions()->effectsVolume = 10;
    session->GetOptions()->musicVolume = 20;
    EndSession();
    // options.bin is 12 bytes; the effects volume sits in byte 0 and the music volume in byte 4,
    // and both values fit in one byte.
    const std::vector<std::uint8_t> options = ReadBytes(folder->File("options.bin"));
    ASSERT_EQ(options.size(), 12u);
    EXPECT_EQ(options[0], 10);
    EXPECT_EQ(options[4], 20);

    *Options::Get() = Options{};
    // The options object is cleared first, so the volumes checked below can only come from the
    // file.
    Options::Get()->Load(folder->File("options.bin"));
    StartSession();
    ASSERT_NE(session->GetCurrentProfile(), nullptr);
    EXPECT_EQ(session->GetCurrentProfile()->coins, 12);
    EXPECT_EQ(session->GetCurrentProfile()->score, 345);
    // The session starts by applying the options' volumes.
    EXPECT_EQ(sound->samples.volume, 10);
    // The music volume is applied from the options at the start of the session, the same as the
    // effects volume.
    EXPECT_EQ(sound->music.volume, 20);
    // Without "highscores.bin" the table holds the game record's defaults.
    EXPECT_EQ(session->GetHighscores()->Name(0), u"Ada");
    // Row 1 of the default table holds 100 points.
    EXPECT_EQ(session->GetHighscores()->points[1], 100);
}

} // namespace
} // namespace gametest
