// The shell with a "menu.xml" on disk (no archive holds one): start-up reads it through the XML
// input hook, the title page is shown and drawn each frame, the window procedure hands the mouse
// to it, and its quit button fades the page out and ends the loop; with an "intro.xml" beside it
// the intro plays first. The test run provides Xvfb.

#include "app/application.h"
#include "app/main_window.h"
#include "app/resources.h"
#include "app/title_page.h"
#include "core/crc32.h"
#include "menus/menu_description.h"
#include "menus/menu_manager.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/win/input.h"
#include "render/app_graphics.h"
#include "render/render_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* const kMenuXml = R"(<Menus>
  <Menu name="title" rcBkg="0,0,1024,768" color_left="255,0,128,0" color_top="255,0,128,0"
        color_right="255,0,128,0" color_bottom="255,0,128,0" transitionOut="fade">
    <Item><Button name="quit_button" type="BUTTON" pos_x="400" pos_y="300" size_x="200" size_y="60"/></Item>
  </Menu>
</Menus>)";

class ShellTitlePage : public testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            GTEST_SKIP() << "no display";
        }
        previous_ = std::filesystem::current_path();
        folder_ = std::filesystem::temp_directory_path() / ("kb_title_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
        std::ofstream(folder_ / "menu.xml") << kMenuXml;
        platform::SetModuleResources(&GameResources());
    }
    void TearDown() override {
        if (window_ != nullptr) {
            DestroyWindow(window_);
        }
        if (!folder_.empty()) {
            std::filesystem::current_path(previous_);
            std::filesystem::remove_all(folder_);
        }
    }
    // Passes of the main loop (without its clock) until the condition holds or a second passed.
    template <typename Condition> bool RunUntil(Condition condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!condition() && std::chrono::steady_clock::now() < end) {
            PumpMessages();
            AppFrame(0.01);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    }

    std::filesystem::path previous_;
    std::filesystem::path folder_;
    HWND window_ = nullptr;
};

TEST_F(ShellTitlePage, MenuXmlOnDiskShowsTheTitlePageWhoseQuitEndsTheGame) {
    ASSERT_TRUE(AppCreate(GetModuleHandleW(nullptr)));
    window_ = g_mainWindow->window;
    ASSERT_NE(g_app->menuManager, nullptr);
    ASSERT_NE(g_app->menuDescriptions, nullptr);
    EXPECT_EQ(g_app->menuDescriptions->Count(), 1u);

    StartTitlePage();
    ASSERT_NE(g_app->inputListener, nullptr);
    ASSERT_TRUE(g_app->menuManager->IsInputBlocked());
    ASSERT_EQ(g_app->menuManager->LiveMenus().size(), 1u);
    ASSERT_TRUE(RunUntil([] { return !g_app->menuManager->IsInputBlocked(); }));
    // One more frame, read back before it is presented.
    IDirect3DDevice9* device = g_app->graphics->GetDevice()->GetD3DDevice();
    ASSERT_TRUE(g_app->graphics->BeginFrame(0xFF000000u));
    RenderTitlePage(0.0);
    device->EndScene();
    std::vector<std::uint32_t> pixels;
    UINT width = 0;
    UINT height = 0;
    ASSERT_TRUE(platform::d3d::ReadBackBuffer(device, pixels, width, height));
    device->Present(nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(width, 1024u);
    const std::filesystem::path png = previous_ / "frames" / "ShellTitlePage.png";
    std::filesystem::create_directories(png.parent_path());
    platform::d3d::SavePng(png.c_str(), pixels.data(), width, height);
    EXPECT_EQ(pixels[static_cast<std::size_t>(384) * 1024 + 100] & 0xFFFFFFu, 0x008000u);

    // A click on the quit button: the page goes out, and the end of its transition quits.
    PostMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(500, 330));
    PostMessageW(window_, WM_LBUTTONUP, 0, MAKELPARAM(500, 330));
    EXPECT_TRUE(RunUntil([] { return g_app->quit != 0; }));
    EXPECT_TRUE(g_app->menuManager->LiveMenus().empty());

    AppShutdown();
    EXPECT_EQ(g_app, nullptr);
}

TEST_F(ShellTitlePage, AnIntroOnDiskPlaysFirstAndTheTitlePageFollows) {
    // One short page without a picture: 0.03 s in, 0.03 s shown, 0.03 s out.
    std::ofstream(folder_ / "intro.xml")
        << R"(<Intro><intro name="only" fadeIn="0.03" showtime="0.03" fadeOut="0.03"/></Intro>)";
    ASSERT_TRUE(AppCreate(GetModuleHandleW(nullptr)));
    window_ = g_mainWindow->window;
    StartTitlePage();
    // The intro is the listener and takes every message; nothing of the menus is live yet.
    ASSERT_NE(g_app->inputListener, nullptr);
    EXPECT_TRUE(g_app->inputListener->MsgProc(window_, WM_KEYDOWN, 'A', 0, 0.0f, 0.0f));
    EXPECT_TRUE(g_app->menuManager->LiveMenus().empty());
    const menusystem::MsgListener* intro = g_app->inputListener;
    ASSERT_TRUE(RunUntil([] { return g_app->menuManager->LiveMenus().size() == 1; }));
    EXPECT_NE(g_app->inputListener, intro);
    EXPECT_NE(g_app->menuManager->FindMenu(core::Crc32String("title")), nullptr);
    AppShutdown();
}

} // namespace
