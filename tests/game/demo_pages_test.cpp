// The game's pages as the player sees them: "menu.xml", its pictures and fonts from the built demo
// archive, the demo's levels beside the game, the session on the OpenGL device at 1024 x 768.
// One scripted run through the front end and into the first level; every page is saved as
// build/<config>/tests/frames/DemoPages_<page>.png and checked at a few telling pixels.

#include "../menus/menu_test_support.h"
#include "core/asset.h"
#include "core/xml_input.h"
#include "game/game_session.h"
#include "game/ingame_menu.h"
#include "game/objects/player.h"
#include "game/options.h"
#include "game/outer_game_menu.h"
#include "game/profile_store.h"
#include "game_test_support.h"
#include "platform/win/virtual_keys.h"

#include <cstdlib>
#include <filesystem>

namespace gametest {
namespace {

using outerGameMenu::OuterGameMenu;

int Red(std::uint32_t c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
int Green(std::uint32_t c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
int Blue(std::uint32_t c) {
    return static_cast<int>(c & 0xFF);
}
int Brightness(std::uint32_t c) {
    return Red(c) + Green(c) + Blue(c);
}
// Gold: strong red and green, little blue.
bool IsGold(std::uint32_t c) {
    return Red(c) > 180 && Green(c) > 120 && Blue(c) < 110;
}
// The teal of a button face.
bool IsTeal(std::uint32_t c) {
    return Blue(c) > Red(c) + 40 && Green(c) > Red(c);
}

class DemoPages : public ::testing::Test {
protected:
    void SetUp() override {
        const char* x11 = std::getenv("DISPLAY");
        const char* bin = std::getenv("KB_BIN_DIR");
        if (x11 == nullptr || *x11 == 0 || bin == nullptr) {
            GTEST_SKIP() << "needs an X display and KB_BIN_DIR";
        }
        // Mesa's software rasteriser draws on the calling thread (the sanitizer build's leak
        // checker stops the process while its workers still run otherwise).
        setenv("LP_NUM_THREADS", "0", 0);
        folder = std::make_unique<TempFolder>();
        // The game's data files and levels are read beside the game.
        std::filesystem::current_path(bin);
        platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
        app = std::make_unique<Application>();
        g_app = app.get();
        const std::string archive = std::string(bin) + "/demo.ast";
        ASSERT_TRUE(std::filesystem::exists(archive)) << archive;
        core::AssetSystemInit("kestrabol", archive.c_str(), 0, 0, 0);
        core::InstallXmlInputHook();
        store = std::make_unique<menusystem::MenuDescriptionStore>();
        ASSERT_TRUE(store->Load(xmlReadFile("menu.xml", nullptr, 0)));
        display = new renderengine::render::AppGraphics();
        ASSERT_TRUE(display->CreateDevice(nullptr, 1024, 768, true));
        manager = std::make_unique<menusystem::CMenuManager>(nullptr);
        manager->SetClock(&clock.Watch());
        Options::Release();
        *Options::Get() = Options{};
        SessionFiles files;
        files.profiles = folder->File("profile.bin");
        files.options = folder->File("options.bin");
        files.highscores = folder->File("highscores.bin");
        files.intro = std::string(bin) + "/intro.xml";
        session = std::make_unique<GameSession>(manager.get(), store.get(), files);
    }
    void TearDown() override {
        session.reset();
        manager.reset();
        renderengine::render::ClearTextureCache();
        if (display != nullptr) {
            display->Destroy();
        }
        store.reset();
        core::RemoveXmlInputHook();
        core::AssetSystemShutdown();
        g_app = nullptr;
        app.reset();
        folder.reset();
    }

    // One frame; saved as DemoPages_<name>.png when a name is given.
    void Frame(double dt, const char* name = nullptr) {
        clock.Advance(dt);
        session->Update(dt);
        ASSERT_TRUE(display->BeginFrame(0xFF000000u));
        session->Render(dt);
        IDirect3DDevice9* device = display->GetDevice()->GetD3DDevice();
        device->EndScene();
        ASSERT_TRUE(platform::d3d::ReadBackBuffer(device, pixels, width, height));
        device->Present(nullptr, nullptr, nullptr, nullptr);
        app->input.ClearFrame();
        if (name != nullptr) {
            // The screen shows no alpha: the file is saved opaque, as the window shows it.
            std::vector<std::uint32_t> opaque = pixels;
            for (std::uint32_t& pixel : opaque) {
                pixel |= 0xFF000000u;
            }
            const std::filesystem::path frames = std::filesystem::path(KB_FRAME_DIR);
            std::filesystem::create_directories(frames);
            const std::string file = (frames / (std::string("DemoPages_") + name + ".png")).string();
            platform::d3d::SavePng(file.c_str(), opaque.data(), width, height);
        }
    }
    // Frames until the page change is over and the colours have blended in, the last one saved.
    void Settle(const char* name) {
        for (int i = 0; i < 20 && manager->IsInputBlocked(); ++i) {
            Frame(0.05);
        }
        for (int i = 0; i < 7; ++i) {
            Frame(0.05);
        }
        Frame(0.05, name);
    }
    bool Mouse(UINT message, int x, int y, WPARAM wParam = 0) {
        return app->inputListener->MsgProc(nullptr, message, wParam, 0, static_cast<float>(x) / 1024.0f,
                                           static_cast<float>(y) / 768.0f);
    }
    void Click(const char* menuName, const char* controlName) {
        const menusystem::CMenu* menu = manager->FindMenu(core::Crc32String(menuName));
        ASSERT_NE(menu, nullptr) << menuName;
        const menusystem::CControl* control = menu->GetControl(core::Crc32String(controlName));
        ASSERT_NE(control, nullptr) << controlName;
        const int x = control->x + control->width / 2;
        const int y = control->y + control->height / 2;
        Mouse(WM_MOUSEMOVE, x, y);
        Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x, y);
    }
    void Press(int key) { app->input.keyPressed[key] = 1; }
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu;
    }
    // Pixels in a rectangle that pass the test.
    template <typename Test> int Count(int left, int top, int right, int bottom, Test test) const {
        int n = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                n += test(At(x, y)) ? 1 : 0;
            }
        }
        return n;
    }
    // Pixels of light text (or picture) in a rectangle.
    int LightPixels(int left, int top, int right, int bottom) const {
        return Count(left, top, right, bottom, [](std::uint32_t c) { return Brightness(c) > 480; });
    }

    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<Application> app;
    std::unique_ptr<menusystem::MenuDescriptionStore> store;
    renderengine::render::AppGraphics* display = nullptr;
    mtest::FakeClock clock;
    std::unique_ptr<menusystem::CMenuManager> manager;
    std::unique_ptr<GameSession> session;
    std::vector<std::uint32_t> pixels;
    UINT width = 0;
    UINT height = 0;
};

TEST_F(DemoPages, FrontEndIntoTheFirstLevelAndBack) {
    // The intro beside the game, its first page shown, then cut short page by page with Esc.
    if (session->GetIntro() != nullptr) {
        for (int i = 0; i < 15; ++i) {
            Frame(0.1);
        }
        Frame(0.1, "intro");
        EXPECT_GT(LightPixels(0, 0, 1024, 768), 1000);
        for (int i = 0; i < 200 && session->GetState() == GameSession::kIntro; ++i) {
            app->inputListener->MsgProc(nullptr, WM_KEYDOWN, VK_ESCAPE, 0, 0.0f, 0.0f);
            Frame(0.1);
        }
    }
    // The loading page: the gold bar grows across the bottom.
    ASSERT_EQ(session->GetState(), GameSession::kOuterMenu);
    ASSERT_EQ(session->GetOuterMenu()->GetPage(), OuterGameMenu::kLoading);
    Frame(0.02);
    Frame(0.02, "loading");
    const menusystem::CControl* bar =
        manager->FindMenu(core::Crc32String("level_load"))->GetControl(core::Crc32String("id_bar"));
    ASSERT_GT(bar->width, 0);
    ASSERT_LT(bar->width, 1000);
    EXPECT_TRUE(IsGold(At(bar->width / 2, 714))) << std::hex << At(bar->width / 2, 714);
    EXPECT_FALSE(IsGold(At(bar->width + 12, 714))) << std::hex << At(bar->width + 12, 714);

    // No profile yet: the profiles page, a name typed into the first field.
    for (int i = 0; i < 100 && session->GetOuterMenu()->GetPage() == OuterGameMenu::kLoading; ++i) {
        Frame(0.02);
    }
    ASSERT_EQ(session->GetOuterMenu()->GetPage(), OuterGameMenu::kProfiles);
    Settle(nullptr);
    Click("profiles_menu", "id_text0");
    for (char16_t c : std::u16string(u"Wren")) {
        app->inputListener->MsgProc(nullptr, WM_CHAR, c, 0, 0.0f, 0.0f);
    }
    Settle("profiles");
    EXPECT_GT(Count(176, 206, 848, 258, IsGold), 100); // the heading
    // Some progress, so that "Continue" is on and the level selection has levels to show.
    ProfileStore& profiles = *session->GetProfiles();
    profiles.slots[0].coins = 60;
    profiles.slots[0].score = 1250;
    profiles.slots[0].highestLevel = 2;
    Click("profiles_menu", "id_profile0_select");
    ASSERT_EQ(profiles.currentSlot, 0);

    // The main menu, a button lit by the mouse.
    Settle(nullptr);
    Mouse(WM_MOUSEMOVE, 512, 342);
    Settle("main");
    EXPECT_TRUE(IsTeal(At(380, 270))) << std::hex << At(380, 270);
    EXPECT_TRUE(IsGold(At(166, 112))) << std::hex << At(166, 112);
    const std::uint32_t mainSky = At(40, 300);

    Click("main_menu", "id_game1");
    Settle("newgame");
    EXPECT_LT(Brightness(At(40, 300)), Brightness(mainSky)); // the question dims the page
    Click("on_newgame", "id_cancel");

    Click("main_menu", "id_options");
    Settle("options");
    Click("options_menu", "id_credits");
    Settle("credits");
    Click("credits_menu", "id_back_cr");
    Settle(nullptr);
    Click("options_menu", "id_back");
    Settle(nullptr);
    Click("main_menu", "id_highscore");
    Settle("highscores");
    EXPECT_GT(LightPixels(312, 262, 784, 622), 500); // ten names and scores
    Click("highscore_menu", "id_back");
    Settle(nullptr);

    // The level selection, the mouse over the second level.
    Click("main_menu", "id_continue");
    Settle(nullptr);
    const menusystem::CControl* second =
        manager->FindMenu(core::Crc32String("level_menu"))->GetControl(core::Crc32String("id_start2"));
    Mouse(WM_MOUSEMOVE, second->x + 10, second->y + 10);
    Settle("levels");
    EXPECT_GT(Count(620, 132, 972, 180, IsGold), 200); // the level's name
    Click("level_menu", "id_start");

    // The first level's tutorial page, then the level under the display: the countdown, play.
    for (int i = 0; i < 100 && session->GetState() != GameSession::kLevelIntro; ++i) {
        Frame(0.02);
    }
    ASSERT_EQ(session->GetState(), GameSession::kLevelIntro);
    Settle("tutorial");
    EXPECT_GT(LightPixels(176, 276, 856, 436), 300);
    Click("tut_0_0", "id_start");
    for (int i = 0; i < 100 && session->GetState() != GameSession::kCountdown; ++i) {
        Frame(0.02);
    }
    ASSERT_EQ(session->GetState(), GameSession::kCountdown);
    for (int i = 0; i < 5; ++i) {
        Frame(0.05);
    }
    Frame(0.05, "countdown");
    EXPECT_GT(Count(312, 300, 712, 460, IsGold), 400); // the big 3
    for (int i = 0; i < 100 && session->GetState() != GameSession::kPlay; ++i) {
        Frame(0.1);
    }
    ASSERT_EQ(session->GetState(), GameSession::kPlay);
    // The pointer moved up and right of the middle in every frame (the game puts it back each
    // frame) pushes the craft down the path for a second; the camera follows it.
    for (int i = 0; i < 20; ++i) {
        app->input.mouseX = 0.62f;
        app->input.mouseY = 0.38f;
        Frame(0.05);
    }
    Frame(0.05, "play");
    // The display's strip is dark at the top, the full life bar green at its right end, gold
    // figures of the coin and score.
    EXPECT_LT(Brightness(At(480, 20)), 200) << std::hex << At(480, 20);
    EXPECT_GT(Green(At(380, 62)), Red(At(380, 62))) << std::hex << At(380, 62);
    const std::uint32_t playPixel = At(512, 600);

    Press(VK_ESCAPE);
    for (int i = 0; i < 4; ++i) {
        Frame(0.05);
    }
    Frame(0.05, "pause");
    EXPECT_LT(Brightness(At(512, 600)), Brightness(playPixel));
    Click("ingame_pause", "id_continue");
    Frame(0.05);
    Press('H');
    for (int i = 0; i < 4; ++i) {
        Frame(0.05);
    }
    Frame(0.05, "help");
    Click("tut_help_1", "id_start");
    Frame(0.05);

    session->GetInGameMenu()->SetResult(game::ingame::InGameMenu::kResultLevelEnded);
    for (int i = 0; i < 8; ++i) {
        Frame(0.05);
    }
    Frame(0.05, "complete");
    EXPECT_GT(Count(192, 300, 832, 428, IsGold), 500); // "Level complete!" on its banner
}

TEST_F(DemoPages, TheLevelSelectionShowsTheJungleUntilCrateRunIsWon) {
    // A profile that reached Crate Run (level 3), and then one that won it and reached Reef Watch
    // (level 5): Coin Grove, the jungle's bonus level, is open on both, under the jungle first and
    // under the sea once the second stage is reached.
    struct Case {
        const char* frame;
        std::int32_t highest;
        const char* picture;
        bool sea;
    };
    const Case cases[] = {
        {"levels_crate_run_reached", 2, "menu/level_bg#", false},
        {"levels_reef_watch_reached", 4, "levelmenu_bg02_jungle.tga", true},
    };
    for (int i = 0; i < 200 && session->GetState() == GameSession::kIntro; ++i) {
        app->inputListener->MsgProc(nullptr, WM_KEYDOWN, VK_ESCAPE, 0, 0.0f, 0.0f);
        Frame(0.1);
    }
    ProfileStore& profiles = *session->GetProfiles();
    ASSERT_TRUE(profiles.SetName(0, u"Wren", folder->File("profile.bin")));
    profiles.slots[0].coins = 20; // progress: "Continue" is on
    for (int i = 0; i < 200 && session->GetOuterMenu()->GetPage() != OuterGameMenu::kMainMenu; ++i) {
        Frame(0.05);
    }
    ASSERT_EQ(session->GetOuterMenu()->GetPage(), OuterGameMenu::kMainMenu);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        profiles.slots[0].highestLevel = c.highest;
        profiles.slots[0].currentLevel = c.highest;
        Settle(nullptr);
        Click("main_menu", "id_continue");
        Mouse(WM_MOUSEMOVE, 4, 4);
        Settle(c.frame);
        const menusystem::CMenu* menu = manager->FindMenu(core::Crc32String("level_menu"));
        ASSERT_NE(menu, nullptr);
        core::Guid picture;
        ASSERT_TRUE(core::AssetFindByName(c.picture, &picture));
        EXPECT_TRUE(menu->GetBackground()->texture == picture);
        EXPECT_NE(menu->GetControl(core::Crc32String("id_start4"))->visible, 0);          // Coin Grove
        EXPECT_EQ(menu->GetControl(core::Crc32String("id_start5"))->visible != 0, c.sea); // Reef Watch
        // Left of the route, above the bottom's plants: the sky over the jungle's hills is green
        // and gold, the sea blue.
        const std::uint32_t water = At(560, 330);
        EXPECT_EQ(Blue(water) > Green(water), c.sea) << std::hex << water;
        Click("level_menu", "id_back");
        for (int i = 0; i < 100 && session->GetOuterMenu()->GetPage() != OuterGameMenu::kMainMenu; ++i) {
            Frame(0.05);
        }
    }
}

} // namespace
} // namespace gametest
