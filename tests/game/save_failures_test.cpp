// Saves that fail while the player is on the front end: every way the game saves (a profile
// named, the level selection left, the options left, a highscore entered) is made to fail by a
// folder in the place of its temporary file, and the page that follows must say so instead of
// showing the change as kept.

#include "session_fixture.h"

#include "game/game_session.h"
#include "game/objects/player.h"
#include "game/outer_game_menu.h"
#include "game/saved_file.h"
#include "menus/menu.h"
#include "menus/menu_manager.h"

#include <filesystem>
#include <functional>

namespace gametest {
namespace {

using outerGameMenu::OuterGameMenu;

class SaveFailures : public SessionFixture {
protected:
    OuterGameMenu& Outer() { return *session->GetOuterMenu(); }
    void Settle() {
        ASSERT_TRUE(FramesUntil([this] { return !manager->IsInputBlocked(); }));
        Frame();
    }
    // The notice is there, over every other page, naming the file.
    bool NoticeNames(const char16_t* file) const {
        const menusystem::CMenu* notice = Menu(GameSession::kSaveFailedMenu);
        return notice != nullptr && manager->LiveMenus().back() == notice &&
               Text(GameSession::kSaveFailedMenu, GameSession::kSaveFailedText).find(file) !=
                   std::u16string::npos;
    }
    void NameProfile(int slot, const char16_t* name) {
        const std::string edit = "id_text" + std::to_string(slot);
        ClickControl("profiles_menu", edit.c_str());
        app->inputListener->MsgProc(nullptr, WM_CHAR, 1, 0, 0.0f, 0.0f); // Ctrl+A
        for (const char16_t* c = name; *c != 0; ++c) {
            app->inputListener->MsgProc(nullptr, WM_CHAR, *c, 0, 0.0f, 0.0f);
        }
        ClickControl("profiles_menu", ("id_profile" + std::to_string(slot) + "_select").c_str());
    }
};

TEST_F(SaveFailures, ThePageThatFollowsAFailedSaveSaysSo) {
    struct Case {
        const char* what;
        const char* blocked; // the saved file whose temporary name is taken by a folder; null: none
        std::function<void()> act;
        OuterGameMenu::Page page; // where the player is afterwards
        const char16_t* named;    // the file the notice names; null: no notice
    };
    const auto toLevels = [this] {
        MakeProfile(5, 10, 1, 0);
        PassLoadingPage();
        ClickControl("main_menu", "id_continue");
        Settle();
    };
    const Case cases[] = {
        {"a profile named", "profile.bin",
         [this] {
             PassLoadingPage();
             NameProfile(2, u"Ada");
         },
         OuterGameMenu::kMainMenu, u"profile.bin"},
        {"the levels left", "profile.bin",
         [&] {
             toLevels();
             ClickControl("level_menu", "id_back");
         },
         OuterGameMenu::kMainMenu, u"profile.bin"},
        {"the levels left, saved", nullptr,
         [&] {
             toLevels();
             ClickControl("level_menu", "id_back");
         },
         OuterGameMenu::kSavedNotice, nullptr},
        {"the options left", "options.bin",
         [this] {
             MakeProfile();
             PassLoadingPage();
             ClickControl("main_menu", "id_options");
             Settle();
             ClickControl("options_menu", "id_back");
         },
         OuterGameMenu::kMainMenu, u"options.bin"},
        {"a highscore entered", "highscores.bin",
         [this] {
             MakeProfile(100, 0, 1, 1);
             PlayCurrentLevel();
             session->GetPlayer()->lives = 0;
             ASSERT_TRUE(FramesUntil([this] { return session->GetState() == GameSession::kHighscorePage; }));
         },
         OuterGameMenu::kHighscores, u"highscores.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        if (c.blocked != nullptr) {
            std::filesystem::create_directory(folder->File(std::string(c.blocked) + ".tmp"));
        }
        const std::uint32_t failedBefore = FailedSaveCount();
        c.act();
        Frame();
        ASSERT_NE(session->GetOuterMenu(), nullptr);
        EXPECT_EQ(Outer().GetPage(), c.page);
        EXPECT_EQ(FailedSaveCount() != failedBefore, c.named != nullptr);
        if (c.named != nullptr) {
            EXPECT_TRUE(NoticeNames(c.named));
            EXPECT_FALSE(Visible("level_menu", "id_gsaved")) << "\"Progress saved\" must not show";
            EXPECT_NE(folder->TraceText().find("can't write file"), std::string::npos);
        } else {
            EXPECT_EQ(Menu(GameSession::kSaveFailedMenu), nullptr);
        }
        EndSession();
        if (c.blocked != nullptr) {
            std::filesystem::remove(folder->File(std::string(c.blocked) + ".tmp"));
        }
        ForgetSavedFiles();
    }
}

TEST_F(SaveFailures, TheNoticeStaysOverThePagesForItsTimeThenGoes) {
    StartSession();
    MakeProfile(5, 10, 1, 0);
    std::filesystem::create_directory(folder->File("profile.bin.tmp"));
    PassLoadingPage();
    ClickControl("main_menu", "id_continue");
    Settle();
    ClickControl("level_menu", "id_back");
    Settle();
    ASSERT_TRUE(NoticeNames(u"profile.bin"));
    // A page shown meanwhile comes in below it.
    ClickControl("main_menu", "id_highscore");
    Settle();
    EXPECT_EQ(Outer().GetPage(), OuterGameMenu::kHighscores);
    EXPECT_TRUE(NoticeNames(u"profile.bin"));
    EXPECT_TRUE(FramesUntil([this] { return Menu(GameSession::kSaveFailedMenu) == nullptr; }, 400, 0.02));
    EXPECT_FALSE(NoticeNames(u"profile.bin"));
}

} // namespace
} // namespace gametest
