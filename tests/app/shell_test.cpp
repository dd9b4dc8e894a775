// Start-up, the main loop and the shut-down of the whole shell, in this process, on a real
// window (the test run provides Xvfb). The working folder holds no archives and no "menu.xml".

#include "app/application.h"
#include "app/main_window.h"
#include "app/resources.h"
#include "app/stopwatch.h"
#include "game/game_session.h"
#include "game/options.h"
#include "game/outer_game_menu.h"
#include "menus/msg_listener.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/recording_device.h"
#include "platform/win/input.h"
#include "platform/win/screenshot.h"
#include "platform/win/virtual_keys.h"
#include "render/app_graphics.h"
#include "render/render_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Counts what it sees and takes nothing.
class CountingListener final : public menusystem::MsgListener {
public:
    bool MsgProc(HWND, UINT, WPARAM, LPARAM, float, float) override {
        ++count;
        return false;
    }
    int count = 0;
};

class Shell : public testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            GTEST_SKIP() << "no display";
        }
        previous_ = std::filesystem::current_path();
        folder_ = std::filesystem::temp_directory_path() / ("kb_shell_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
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

    // Starts the application in a window and keeps the window for the end of the test.
    void Start() {
        Options::Get()->displayMode = 1;
        ASSERT_TRUE(AppCreate(GetModuleHandleW(nullptr)));
        ASSERT_NE(g_app, nullptr);
        ASSERT_NE(g_mainWindow, nullptr);
        window_ = g_mainWindow->window;
        ASSERT_NE(window_, nullptr);
    }

    std::filesystem::path previous_;
    std::filesystem::path folder_;
    HWND window_ = nullptr;
};

TEST_F(Shell, WindowIs1024x768TitledKestrabolAndShowsBlack) {
    Start();
    EXPECT_EQ(g_app->mainWindow, g_mainWindow);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window_, &client));
    EXPECT_EQ(client.right - client.left, 1024);
    EXPECT_EQ(client.bottom - client.top, 768);
    char16_t title[64];
    GetWindowTextW(window_, title, 64);
    EXPECT_EQ(std::u16string(title), u"Kestrabol");
    EXPECT_EQ(GetWindowLongW(window_, GWL_STYLE), static_cast<LONG>(0x108A0000));

    ASSERT_TRUE(PumpMessages());
    AppFrame(0.0);
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(platform::ReadWindowPixels(window_, rgba, width, height));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    std::size_t notBlack = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        notBlack += rgba[i] != 0 || rgba[i + 1] != 0 || rgba[i + 2] != 0 || rgba[i + 3] != 255;
    }
    EXPECT_EQ(notBlack, 0u);
    const std::filesystem::path png = previous_ / "frames" / "kestrabol_window.png";
    std::filesystem::create_directories(png.parent_path());
    EXPECT_TRUE(platform::WritePng(png.c_str(), width, height, rgba.data()));

    AppShutdown();
    EXPECT_EQ(g_app, nullptr);
    EXPECT_EQ(g_mainWindow, nullptr);
}

// The messages of the window's creation are answered before the device exists; none of them
// may reach the first frame and reset (release and restore) what start-up has just made.
TEST_F(Shell, FirstFrameAfterStartUpResetsNothing) {
    platform::d3d::SetBackend(platform::d3d::Backend::Recording);
    platform::d3d::ResetRecordingConfig();
    Start();
    auto* recording = platform::d3d::AsRecording(g_app->graphics->GetDevice()->GetD3DDevice());
    ASSERT_NE(recording, nullptr);
    // Sizing the window for the device told the window procedure its client size.
    RECT client{};
    ASSERT_TRUE(GetClientRect(window_, &client));
    EXPECT_FLOAT_EQ(g_mainWindow->scaleX, 1.0f / static_cast<float>(client.right));
    EXPECT_FLOAT_EQ(g_mainWindow->scaleY, 1.0f / static_cast<float>(client.bottom));
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_TRUE(PumpMessages());
        AppFrame(0.0);
    }
    const std::vector<std::string>& calls = recording->Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Present"), 4) << "start-up clears once, then 3 frames";
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(),
                             [](const std::string& call) { return call.rfind("Reset", 0) == 0; }));
    AppShutdown();
    platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
}

TEST_F(Shell, ClosingTheWindowEndsTheLoopAndShutsDownInOrder) {
    Start();
    PostMessageW(window_, WM_CLOSE, 0, 0);
    MainLoop();
    EXPECT_EQ(g_app->quit, 1);
    EXPECT_TRUE(Stopwatch::Instance().IsPaused());
    // The loop made the game session; its front end listens to the window.
    ASSERT_NE(g_app->session, nullptr);
    EXPECT_EQ(g_gameSession, g_app->session);
    EXPECT_EQ(g_app->inputListener, static_cast<menusystem::MsgListener*>(g_app->session->GetOuterMenu()));

    // The window hands its messages to the listener first.
    CountingListener listener;
    g_app->inputListener = &listener;
    PostMessageW(window_, WM_KEYDOWN, VK_SPACE, 1);
    PumpMessages();
    EXPECT_GT(listener.count, 0);

    AppShutdown();
    EXPECT_EQ(g_app, nullptr);
    EXPECT_EQ(g_mainWindow, nullptr);
    EXPECT_EQ(g_gameSession, nullptr);
    // The window outlives the record; its messages now get the default handling only.
    const int seen = listener.count;
    PostMessageW(window_, WM_KEYDOWN, VK_SPACE, 1);
    PumpMessages();
    EXPECT_EQ(listener.count, seen);
    EXPECT_TRUE(IsWindow(window_));
}

TEST_F(Shell, ScrollLockWithF12EndsTheLoopAfterTheCurrentFrame) {
    Start();
    PostMessageW(window_, WM_KEYDOWN, VK_SCROLL, 1);
    PostMessageW(window_, WM_KEYUP, VK_SCROLL, 0xC0000001);
    PostMessageW(window_, WM_KEYDOWN, VK_F12, 1);
    MainLoop();
    EXPECT_EQ(g_app->quit, 1);
    // The pass that saw F12 still ran its frame, which cleared the key's pressed entry.
    EXPECT_EQ(g_app->input.keyDown[VK_F12], 1);
    EXPECT_EQ(g_app->input.keyPressed[VK_F12], 0);
    PostMessageW(window_, WM_KEYDOWN, VK_SCROLL, 1);
    PostMessageW(window_, WM_KEYUP, VK_SCROLL, 0xC0000001);
    PumpMessages();
    EXPECT_EQ(GetKeyState(VK_SCROLL) & 1, 0);
    AppShutdown();
}

TEST_F(Shell, CursorIsPlacedByFractionsOfTheClientArea) {
    Start();
    SetCursorRelative(0.5f, 0.25f);
    POINT expected{512, 192};
    ClientToScreen(window_, &expected);
    POINT cursor{};
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, expected.x);
    EXPECT_EQ(cursor.y, expected.y);
    AppShutdown();
}

// The options page's toggle: full screen keeps the 1024 × 768 back buffer and shows it over the
// whole display, where the game's screen and cursor are the back buffer's; windowed again, the
// window is 1024 × 768 where it was, and the cursor counts from its corner once more.
TEST_F(Shell, FullScreenKeepsTheBackBufferAndWindowedComesBackOneToOne) {
    Start();
    const int displayWidth = GetSystemMetrics(SM_CXSCREEN);
    const int displayHeight = GetSystemMetrics(SM_CYSCREEN);
    RECT windowed{};
    GetWindowRect(window_, &windowed);
    auto frameSize = [this](int& width, int& height) {
        EXPECT_TRUE(PumpMessages());
        AppFrame(0.0);
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(platform::ReadWindowPixels(window_, rgba, width, height));
    };
    auto expectCursorAt = [this](POINT expected) {
        SetCursorRelative(0.5f, 0.25f);
        ClientToScreen(window_, &expected);
        POINT cursor{};
        ASSERT_TRUE(GetCursorPos(&cursor));
        EXPECT_EQ(cursor.x, expected.x);
        EXPECT_EQ(cursor.y, expected.y);
    };

    EXPECT_FALSE(ToggleFullscreen());
    int width = 0;
    int height = 0;
    frameSize(width, height);
    EXPECT_EQ(width, displayWidth);
    EXPECT_EQ(height, displayHeight);
    const auto* device = g_app->graphics->GetDevice();
    EXPECT_EQ(device->GetWidth(), 1024u);
    EXPECT_EQ(device->GetHeight(), 768u);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window_, &client));
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 768);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_FLOAT_EQ(g_mainWindow->scaleX, 1.0f / 1024.0f);
    EXPECT_FLOAT_EQ(g_mainWindow->scaleY, 1.0f / 768.0f);
    expectCursorAt({512, 192});

    EXPECT_TRUE(ToggleFullscreen());
    frameSize(width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(g_app->graphics->GetDevice()->GetWidth(), 1024u);
    RECT back{};
    GetWindowRect(window_, &back);
    EXPECT_EQ(back.left, windowed.left);
    EXPECT_EQ(back.top, windowed.top);
    EXPECT_EQ(back.right, windowed.right);
    EXPECT_EQ(back.bottom, windowed.bottom);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), displayWidth);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), displayHeight);
    expectCursorAt({512, 192});
    AppShutdown();
}

TEST_F(Shell, MessagesBehindTheQuitWaitForTheNextPump) {
    Start();
    PostQuitMessage(0);
    PostMessageW(window_, WM_KEYDOWN, 'Q', 1);
    MainLoop();
    EXPECT_EQ(g_app->input.keyDown[int{'Q'}], 0);
    EXPECT_TRUE(PumpMessages());
    EXPECT_EQ(g_app->input.keyDown[int{'Q'}], 1);
    AppShutdown();
}

} // namespace
