// The front end with the game's own pages: making a profile, the main menu and its new-game
// question, the level selection and what a profile may choose there, the options, the
// highscores, the saved notice and the quit. Driven by clicks and typed characters through the
// application's listener, as the window procedure hands them on.

#include "session_fixture.h"

#include "core/crc32.h"
#include "game/highscore_table.h"
#include "game/ingame_menu.h"
#include "game/options.h"
#include "game/outer_game_menu.h"
#include "game/profile_store.h"
#include "menus/check_box.h"
#include "menus/edit_box.h"
#include "menus/menu.h"
#include "menus/slider.h"

#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace gametest {
namespace {

using outerGameMenu::OuterGameMenu;

class OuterMenuTest : public SessionFixture {
protected:
    OuterGameMenu& Outer() { return *session->GetOuterMenu(); }
    // Frames until the page's transition is over.
    void Settle() {
        ASSERT_TRUE(FramesUntil([this] { return !manager->IsInputBlocked(); }));
        Frame();
    }
    void Type(const char16_t* text) {
        for (const char16_t* c = text; *c != 0; ++c) {
            app->inputListener->MsgProc(nullptr, WM_CHAR, *c, 0, 0.0f, 0.0f);
        }
    }
    // Focus on the edit by a click, then its text replaced by typing.
    void TypeName(int slot, const char16_t* text) {
        const std::string edit = "id_text" + std::to_string(slot);
        ClickControl("profiles_menu", edit.c_str());
        app->inputListener->MsgProc(nullptr, WM_CHAR, 1, 0, 0.0f, 0.0f); // Ctrl+A
        Type(text);
    }
    bool ButtonShown(const char* name) { return Visible("profiles_menu", name); }
    menusystem::CControl* LevelButton(int n) {
        return Control("level_menu", ("id_start" + std::to_string(n)).c_str());
    }
    void ToLevelSelection() {
        PassLoadingPage();
        ClickControl("main_menu", "id_continue");
        Settle();
        ASSERT_EQ(Outer().GetPage(), OuterGameMenu::kLevelSelection);
    }
};

TEST_F(OuterMenuTest, AFirstStartMakesAProfileAndStartsTheFirstLevel) {
    StartSession();
    PassLoadingPage();
    ASSERT_EQ(Outer().GetPage(), OuterGameMenu::kProfiles);
    Settle();
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(ButtonShown(("id_profile" + std::to_string(i) + "_select").c_str())) << i;
    }
    // Without a profile "Back" leads nowhere.
    ClickControl("profiles_menu", "id_back");
    Frame();
    EXPECT_EQ(Outer().GetPage(), OuterGameMenu::kProfiles);

    // Blanks and the prompt are not names; a name shows the slot's buttons.
    TypeName(0, u"   ");
    EXPECT_FALSE(ButtonShown("id_profile0_select"));
    TypeName(0, u"Your name");
    EXPECT_FALSE(ButtonShown("id_profile0_select"));
    TypeName(0, u"Wren");
    EXPECT_TRUE(ButtonShown("id_profile0_select"));
    EXPECT_TRUE(ButtonShown("id_profile0_delete"));
    ClickControl("profiles_menu", "id_profile0_select");
    const ProfileSlot* profile = session->GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(std::u16string(profile->name), u"Wren");
    EXPECT_TRUE(std::filesystem::exists(folder->File("profile.bin")));
    EXPECT_EQ(Outer().GetPage(), OuterGameMenu::kMainMenu);
    Settle();

    // Nothing to lose: "Continue" is off and "New game" goes straight to the levels.
    EXPECT_EQ(Control("main_menu", "id_continue")->enabled, 0);
    ClickControl("main_menu", "id_game1");
    EXPECT_EQ(Outer().GetPage(), OuterGameMenu::kLevelSelection);
    EXPECT_EQ(Menu("on_newgame"), nullptr);
    Settle();
    EXPECT_TRUE(LevelButton(1)->visible);
    for (int n = 2; n <= 5; ++n) {
        EXPECT_FALSE(LevelButton(n)->visible) << n;
    }
    EXPECT_EQ(Text("level_menu", "id_leveldisplay"), u"First Flight");
    EXPECT_EQ(Text("level_menu", "id_price"), u"0");
    EXPECT_EQ(Text("level_menu", "id_coins"), u"0000");
    EXPECT_EQ(Text("level_menu", "id_score"), u"0000000");

    ClickControl("level_menu", "id_start");
    EXPECT_EQ(Outer().GetChosenLevel(), u"Level001");
    ASSERT_TRUE(FramesUntil([this] { return session->GetState() == GameSession::kLevelIntro; }));
    EXPECT_EQ(session->GetLevelKey(), u"Level001");
}

TEST_F(OuterMenuTest, TheLevelSelectionOffersWhatTheProfileReachedAndCanAfford) {
    StartSession();
    MakeProfile(7, 0, 2, 0);
    ToLevelSelection();
    // Levels up to highest + 1, and the bonus level once its level is reached.
    const bool shown[] = {true, true, true, true, false};
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(LevelButton(n)->visible != 0, shown[n - 1]) << n;
    }
    auto* first = dynamic_cast<menusystem::CRadioButton*>(LevelButton(1));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GetChecked());
    EXPECT_EQ(first->userData, 1u);

    // The mouse over a button shows its level.
    const menusystem::CControl* third = LevelButton(3);
    app->inputListener->MsgProc(nullptr, WM_MOUSEMOVE, 0, 0, (third->x + 10) / 1024.0f,
                                (third->y + 10) / 768.0f);
    Frame();
    EXPECT_EQ(Text("level_menu", "id_leveldisplay"), u"Stage End");
    EXPECT_EQ(Text("level_menu", "id_difficulty"), u"hard");
    EXPECT_EQ(Text("level_menu", "id_price"), u"10");
    menusystem::CControl* price = Control("level_menu", "id_price");
    EXPECT_EQ(price->GetTextColor(menusystem::STATE_NORMAL), price->GetTextColor(menusystem::STATE_PRESSED));

    // Level 3 costs 10 of the 7 coins: chosen, not selected, and "Start" does nothing.
    ClickControl("level_menu", "id_start3");
    EXPECT_EQ(session->GetCurrentProfile()->currentLevel, 2);
    EXPECT_EQ(LevelButton(3)->userData, 0u);
    EXPECT_EQ(first->userData, 0u);
    EXPECT_FALSE(first->GetChecked());
    ClickControl("level_menu", "id_start");
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    EXPECT_EQ(session->GetState(), GameSession::kOuterMenu);
    EXPECT_NE(Menu("level_menu"), nullptr);

    // Level 2 costs 5: the first click selects it, the second starts it.
    ClickControl("level_menu", "id_start2");
    EXPECT_EQ(session->GetCurrentProfile()->currentLevel, 1);
    EXPECT_EQ(LevelButton(2)->userData, 2u);
    Frame();
    EXPECT_EQ(Text("level_menu", "id_leveldisplay"), u"Against the Clock");
    EXPECT_EQ(price->GetTextColor(menusystem::STATE_NORMAL), price->GetTextColor(menusystem::STATE_FOCUS));
    for (int i = 1; i <= 6; ++i) {
        // Level 2 allows tim, spo and dan.
        EXPECT_EQ(Visible("level_menu", ("id_figur" + std::to_string(i)).c_str()), i == 1 || i == 3 || i == 6)
            << i;
    }
    ClickControl("level_menu", "id_start2");
    ASSERT_TRUE(FramesUntil([this] { return session->GetState() == GameSession::kLevelIntro; }));
    EXPECT_EQ(session->GetLevelKey(), u"Level002");
}

TEST_F(OuterMenuTest, TheUnlockNameOffersEveryLevelButNoButtonWithoutOne) {
    StartSession();
    session->GetProfiles()->SetName(0, u"k82opn", folder->File("profile.bin"));
    session->GetProfiles()->slots[0].coins = 1;
    ToLevelSelection();
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(LevelButton(n)->visible != 0, n <= 5) << n;
    }
}

TEST_F(OuterMenuTest, AfterTheUnlockNameWonABonusLevelTheFirstLevelShownStarts) {
    // A won bonus level hands the profile its highest level as the next one, which for the unlock
    // name lies beyond the list: the level selection shows the first level, and Start as well as
    // a click on its checked button must start that level.
    for (const char* way : {"id_start", "id_start1"}) {
        SCOPED_TRACE(way);
        ForgetSavedFiles();
        StartSession();
        ProfileStore& profiles = *session->GetProfiles();
        profiles.SetName(0, u"k82opn", session->GetFiles().profiles);
        profiles.slots[0].coins = 20;
        profiles.slots[0].currentLevel = 3; // the bonus level
        PlayCurrentLevel();
        session->GetInGameMenu()->SetResult(game::ingame::InGameMenu::kResultLevelEnded);
        ASSERT_TRUE(FramesUntil(
            [this] { return session->GetState() == GameSession::kOuterMenu && !manager->IsInputBlocked(); }));
        ASSERT_EQ(Outer().GetPage(), OuterGameMenu::kLevelSelection);
        auto* first = dynamic_cast<menusystem::CRadioButton*>(LevelButton(1));
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->GetChecked());
        EXPECT_EQ(session->GetCurrentProfile()->currentLevel, 0);
        ClickControl("level_menu", way);
        ASSERT_TRUE(FramesUntil([this] { return session->GetState() == GameSession::kLevelIntro; }));
        EXPECT_EQ(session->GetLevelKey(), u"Level001");
        EndSession();
    }
}

TEST_F(OuterMenuTest, NewGameAsksFirstWhenThereIsProgressToLose) {
    StartSession();
    ProfileSlot& profile = MakeProfile(50, 900, 2, 2);
    PassLoadingPage();
    Settle();
    EXPECT_EQ(Control("main_menu", "id_continue")->enabled, 1);

    ClickControl("main_menu", "id_game1");
    EXPECT_EQ(Outer().GetPage(), OuterGameMenu::kNewGame);
    ASSERT_NE(Menu("on_newgame"), nullptr);
    EXPECT_EQ(Menu("main_menu")->inputEnabled, 0);
    ClickControl("on_newgame", "id_cancel");
    Frame();
    EXPECT_EQ(Menu("on_newgame"), nullptr);
    EXPECT_EQ(Menu("main_menu")->inputEnabled, 1);
    EXPECT_EQ(Outer().GetPage(), OuterGameMenu::kMainMenu);
    EXPECT_EQ(profile.coins, 50);

    ClickControl("main_menu", "id_game1");
    ClickControl("on_newgame", "id_continue");
    EXPECT_EQ(Outer().GetPage(), OuterGameMenu::kLevelSelection);
    Settle();
    EXPECT_EQ(Menu("on_newgame"), nullptr);
    EXPECT_EQ(profile.coins, 0);
    EXPECT_EQ(profile.score, 0);
    EXPECT_EQ(profile.currentLevel, 0);
    EXPECT_EQ(profile.lives, 3);
    EXPECT_EQ(profile.highestLevel, 2);
}

TEST_F(OuterMenuTest, SlidersMapVolumesAndTheDisplayModeButtonsSwap) {
    struct Case {
        std::int32_t slider, volume;
    };
    // A slider's range comes from menu.xml and may be anywhere in int32: the volume is held at the
    // ends (the options then hold it in 0..255).
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
    for (const Case c :
         {Case{0, 0}, Case{1, 2}, Case{50, 127}, Case{100, 254}, Case{kMost, kMost}, Case{kLeast, kLeast}}) {
        EXPECT_EQ(OuterGameMenu::VolumeFromSlider(c.slider), c.volume) << c.slider;
    }
    for (const Case c : {Case{0, 0}, Case{100, 255}, Case{50, 128}, Case{80, 204}, Case{99, 254}}) {
        EXPECT_EQ(OuterGameMenu::SliderFromVolume(c.volume), c.slider) << c.volume;
    }

    StartSession();
    Options& options = *session->GetOptions();
    options.effectsVolume = 255;
    options.musicVolume = 204;
    options.displayMode = 0;
    MakeProfile();
    PassLoadingPage();
    ClickControl("main_menu", "id_options");
    Settle();
    auto* effects = dynamic_cast<menusystem::CSlider*>(Control("options_menu", "id_slider0"));
    auto* music = dynamic_cast<menusystem::CSlider*>(Control("options_menu", "id_slider1"));
    ASSERT_NE(effects, nullptr);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(effects->GetValue(), 100);
    EXPECT_EQ(music->GetValue(), 80);
    EXPECT_TRUE(Visible("options_menu", "id_window"));
    EXPECT_FALSE(Visible("options_menu", "id_fullscreen"));

    effects->SetValueFromInput(50);
    EXPECT_EQ(options.effectsVolume, 127);
    effects->SetValueFromInput(100);
    EXPECT_EQ(options.effectsVolume, 254);
    EXPECT_EQ(sound->samples.volume, 254);
    // 40 x 2.55 in single precision is just below 102.
    music->SetValueFromInput(40);
    EXPECT_EQ(options.musicVolume, 101);
    EXPECT_EQ(sound->music.volume, 101);
    EXPECT_EQ(app->musicVolume, 101);

    // Without a display to switch the game stays windowed.
    ClickControl("options_menu", "id_window");
    EXPECT_EQ(options.displayMode, 1);
    EXPECT_TRUE(Visible("options_menu", "id_fullscreen"));
    EXPECT_FALSE(Visible("options_menu", "id_window"));

    ClickControl("options_menu", "id_credits");
    Settle();
    EXPECT_EQ(Outer().GetPage(), OuterGameMenu::kCredits);
    ClickControl("credits_menu", "id_back_cr");
    Settle();
    EXPECT_EQ(Outer().GetPage(), OuterGameMenu::kOptions);
    EXPECT_EQ(dynamic_cast<menusystem::CSlider*>(Control("options_menu", "id_slider0"))->GetValue(), 99);
    ClickControl("options_menu", "id_back");
    EXPECT_EQ(Outer().GetPage(), OuterGameMenu::kMainMenu);
}

TEST_F(OuterMenuTest, HighscoresShowTheTableAndReportWhenLeft) {
    StartSession();
    session->GetHighscores()->Insert(1234, u"Wren", folder->File("highscores.bin"));
    MakeProfile();
    PassLoadingPage();
    ClickControl("main_menu", "id_highscore");
    Settle();
    const char16_t* names[] = {u"Ada", u"Wren", u"Bo", u""};
    const char16_t* points[] = {u"0005000", u"0001234", u"0000100", u"0000000"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Text("highscore_menu", ("id_name" + std::to_string(i)).c_str()), names[i]);
        EXPECT_EQ(Text("highscore_menu", ("id_point" + std::to_string(i)).c_str()), points[i]);
    }
    EXPECT_EQ(Text("highscore_menu", "id_point9"), u"0000000");
    ClickControl("highscore_menu", "id_back");
    EXPECT_EQ(Outer().Update(0.0), OuterGameMenu::kResultHighscoresLeft);
    EXPECT_EQ(Outer().Update(0.0), OuterGameMenu::kResultNone);
    EXPECT_EQ(Outer().GetPage(), OuterGameMenu::kMainMenu);
}

TEST_F(OuterMenuTest, LeavingTheLevelsSavesAndShowsTheNoticeForTwoSeconds) {
    StartSession();
    MakeProfile(5, 0, 1, 0);
    std::filesystem::remove(folder->File("profile.bin"));
    ToLevelSelection();
    EXPECT_FALSE(Visible("level_menu", "id_gsaved"));
    ClickControl("level_menu", "id_back");
    EXPECT_EQ(Outer().GetPage(), OuterGameMenu::kSavedNotice);
    EXPECT_TRUE(Visible("level_menu", "id_gsaved"));
    EXPECT_TRUE(std::filesystem::exists(folder->File("profile.bin")));
    for (int i = 0; i < 32; ++i) {
        Frame(0.0625);
    }
    EXPECT_EQ(Outer().GetPage(), OuterGameMenu::kSavedNotice);
    Frame(0.0625);
    EXPECT_EQ(Outer().GetPage(), OuterGameMenu::kMainMenu);
}

// A page that saves as it is left takes no more clicks while it goes: the level selection while
// it shows "Progress saved", the profiles and the options during their transition. A click on one
// of its controls then (Start above all) must neither open a level nor change what was saved; the
// main menu comes as it would have without the click.
TEST_F(OuterMenuTest, ClicksOnAPageThatIsLeavingDoNothing) {
    struct Case {
        const char* name;
        const char* open;   // the main menu's button to the page
        const char* menu;   // the page
        const char* before; // clicked before leaving, or null
        const char* leave;  // saves and leaves
        const char* saved;  // the file it saves
        const char* late;   // clicked while the page goes, in this order
    };
    const Case cases[] = {
        {"levels, second level chosen", "id_continue", "level_menu", "id_start2", "id_back", "profile.bin",
         "id_start"},
        {"levels, first level chosen", "id_continue", "level_menu", nullptr, "id_back", "profile.bin",
         "id_start"},
        {"levels, a level button twice", "id_continue", "level_menu", nullptr, "id_back", "profile.bin",
         "id_start2 id_start2"},
        {"profiles", "id_profile", "profiles_menu", nullptr, "id_profile0_select", "profile.bin",
         "id_profile0_delete id_back"},
        {"options", "id_options", "options_menu", nullptr, "id_back", "options.bin",
         "id_window id_slider0 id_credits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetSavedFiles();
        StartSession();
        session->GetOptions()->displayMode = 0;
        MakeProfile(5, 0, 1, 0);
        PassLoadingPage();
        ClickControl("main_menu", c.open);
        Settle();
        if (c.before != nullptr) {
            ClickControl(c.menu, c.before);
        }
        ClickControl(c.menu, c.leave);
        const std::vector<std::uint8_t> saved = ReadBytes(folder->File(c.saved));
        ASSERT_FALSE(saved.empty());
        const ProfileSlot profile = *session->GetCurrentProfile();
        const Options options = *session->GetOptions();

        // At once, and again a little later, while the page is still there.
        for (int round = 0; round < 2; ++round) {
            ASSERT_NE(Menu(c.menu), nullptr) << round;
            std::istringstream late(c.late);
            for (std::string control; late >> control;) {
                ClickControl(c.menu, control.c_str());
            }
            // The page took none of them: what its end acts on is still the click that left it.
            EXPECT_EQ(Outer().GetPressedId(), core::Crc32String(c.leave)) << round;
            for (int i = 0; i < 5; ++i) {
                Frame();
            }
        }
        ASSERT_TRUE(FramesUntil([this] {
            return session->GetState() != GameSession::kOuterMenu ||
                   (Outer().GetPage() == OuterGameMenu::kMainMenu && !manager->IsInputBlocked());
        }));
        for (int i = 0; i < 5; ++i) {
            Frame();
        }
        ASSERT_EQ(session->GetState(), GameSession::kOuterMenu);
        EXPECT_EQ(Outer().GetPage(), OuterGameMenu::kMainMenu);
        EXPECT_NE(Menu("main_menu"), nullptr);
        EXPECT_EQ(Menu(c.menu), nullptr);
        EXPECT_EQ(ReadBytes(folder->File(c.saved)), saved);
        const ProfileSlot* current = session->GetCurrentProfile();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(std::u16string(current->name), u"Wren");
        EXPECT_EQ(current->currentLevel, profile.currentLevel);
        EXPECT_EQ(session->GetOptions()->displayMode, options.displayMode);
        EXPECT_EQ(session->GetOptions()->effectsVolume, options.effectsVolume);
        EndSession();
    }
}

// A Start that reaches the front end with no level chosen (as a control of the level selection
// would report it after Back) opens nothing: the main menu comes.
TEST_F(OuterMenuTest, AStartWithNoLevelChosenOpensNoLevel) {
    StartSession();
    MakeProfile(5, 0, 1, 0);
    ToLevelSelection();
    ClickControl("level_menu", "id_back");
    ASSERT_EQ(Outer().GetPage(), OuterGameMenu::kSavedNotice);
    Outer().OnEvent(menusystem::EventButtonClicked, core::Crc32String("id_start"),
                    Control("level_menu", "id_start"));
    ASSERT_TRUE(FramesUntil([this] {
        return session->GetState() != GameSession::kOuterMenu ||
               (Outer().GetPage() == OuterGameMenu::kMainMenu && !manager->IsInputBlocked());
    }));
    Frame();
    ASSERT_EQ(session->GetState(), GameSession::kOuterMenu);
    EXPECT_EQ(Outer().GetPage(), OuterGameMenu::kMainMenu);
    EXPECT_TRUE(Outer().GetChosenLevel().empty());
}

TEST_F(OuterMenuTest, DeletingAProfileFreesItsSlot) {
    StartSession();
    MakeProfile(5, 10, 1, 0);
    session->GetProfiles()->SetName(3, u"Talia", folder->File("profile.bin"));
    PassLoadingPage();
    ClickControl("main_menu", "id_profile");
    Settle();
    auto* edit = dynamic_cast<menusystem::CEditBox*>(Control("profiles_menu", "id_text3"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(std::u16string(edit->GetText()), u"Talia");
    EXPECT_TRUE(ButtonShown("id_profile0_select"));
    EXPECT_TRUE(ButtonShown("id_profile3_delete"));
    EXPECT_FALSE(ButtonShown("id_profile1_select"));

    ClickControl("profiles_menu", "id_profile3_delete");
    EXPECT_EQ(std::u16string(edit->GetText()), u"Your name");
    EXPECT_FALSE(ButtonShown("id_profile3_select"));
    EXPECT_FALSE(ButtonShown("id_profile3_delete"));
    EXPECT_EQ(session->GetProfiles()->currentSlot, -1);
    EXPECT_TRUE(session->GetProfiles()->slots[3].IsFree());
    ClickControl("profiles_menu", "id_back");
    EXPECT_EQ(Outer().GetPage(), OuterGameMenu::kProfiles);

    // Selecting a named profile makes it current again.
    ClickControl("profiles_menu", "id_profile0_select");
    EXPECT_EQ(session->GetProfiles()->currentSlot, 0);
    EXPECT_EQ(Outer().GetPage(), OuterGameMenu::kMainMenu);
}

TEST_F(OuterMenuTest, QuitFadesTheMainMenuOutAndEndsTheGame) {
    StartSession();
    MakeProfile();
    PassLoadingPage();
    ClickControl("main_menu", "id_quit");
    EXPECT_EQ(app->quit, 0);
    ASSERT_TRUE(FramesUntil([this] { return app->quit != 0; }, 50));
    EXPECT_TRUE(manager->LiveMenus().empty());
}

} // namespace
} // namespace gametest
