// The main window procedure on a real window (the test run provides Xvfb).

#include "app/application.h"
#include "app/main_window.h"
#include "app/resources.h"
#include "app/stopwatch.h"
#include "menus/msg_listener.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/win/input.h"
#include "platform/win/virtual_keys.h"
#include "render/app_graphics.h"
#include "render/render_device.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // Without an X display the window cannot be created, so every test is skipped.
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            GTEST_SKIP() << "no display";
        }
        platform::SetModuleResources(&GameResources());
        g_app = &app;
        record.Create(GetModuleHandleW(nullptr), {CW_USEDEFAULT, CW_USEDEFAULT, 1024, 768}, u"Kestrabol");
        ASSERT_NE(record.window, nullptr);
        // Create registers the record as g_mainWindow itself. The procedure finds its record
        // through that global.
        ASSERT_EQ(g_mainWindow, &record);
        app.mainWindow = &record;
        // Drains the messages of creation so that each test starts with an empty queue.
        PumpUntilEmpty();
        // The creation's own WM_SIZE went to the default procedure; start-up sizes the window
        // for the device, as the display object does, and that size reaches the procedure.
        scalesAfterCreation[0] = record.scaleX;
        scalesAfterCreation[1] = record.scaleY;
        // This sizing sends WM_SIZE to the procedure, which sets the scales to 1/1024 and 1/768.
        SetWindowPos(record.window, nullptr, 0, 0, 1024, 768, SWP_NOMOVE | SWP_NOZORDER);
    }

    void TearDown() override {
        if (record.window != nullptr) {
            HWND window = record.window;
            // The global is cleared before DestroyWindow so the messages of destruction no longer
            // reach this record.
            g_mainWindow = nullptr;
            DestroyWindow(window);
        }
        PumpUntilEmpty();
        app.mainWindow = nullptr;
        g_app = nullptr;
        // Stopwatch is a process-wide singleton that these tests pause and resume, so it is reset
        // for the next test.
        Stopwatch::Instance().Reset();
    }

    // True when a WM_QUIT was taken.
    static bool PumpUntilEmpty() {
        bool quit = false;
        // PumpMessages returns false when it took a WM_QUIT. The loop then pumps again to drain
        // the rest, with 100 rounds as a cap. For example, false then true returns true.
        for (int i = 0; i < 100; ++i) {
            if (PumpMessages()) {
                return quit;
            }
            quit = true;
        }
        return quit;
    }

    // An lParam of 1 gives a repeat count of one.
    void Key(UINT message, int vk, LPARAM lParam = 1) { PostMessageW(record.window, message, vk, lParam); }

    // Presses and releases Scroll Lock, which flips its toggle.
    void ToggleScrollLock() {
        Key(WM_KEYDOWN, VK_SCROLL);
        // Bits 30 and 31 of lParam mark a release of a key that was down, as a real key-up carries
        // them.
        Key(WM_KEYUP, VK_SCROLL, 0xC0000001);
        PumpUntilEmpty();
    }

    Application app;
    MainWindow record;
    // These are the scales as they stood before SetUp's own sizing call.
    float scalesAfterCreation[2] = {0.0f, 0.0f};
};

TEST_F(MainWindowTest, StartUpSizingSetsTheScalesFromTheClientArea) {
    // Creation's WM_SIZE did not reach the procedure, so the scales still hold their starting 1.0.
    EXPECT_EQ(scalesAfterCreation[0], 1.0f);
    EXPECT_EQ(scalesAfterCreation[1], 1.0f);
    EXPECT_FLOAT_EQ(record.scaleX, 1.0f / 1024.0f);
    EXPECT_FLOAT_EQ(record.scaleY, 1.0f / 768.0f);
    // 512 × (1/1024) gives 0.5 and 192 × (1/768) gives 0.25.
    PostMessageW(record.window, WM_MOUSEMOVE, 0, MAKELPARAM(512, 192));
    PumpUntilEmpty();
    EXPECT_FLOAT_EQ(app.input.mouseX, 0.5f);
    EXPECT_FLOAT_EQ(app.input.mouseY, 0.25f);
}

TEST_F(MainWindowTest, FullScreenScalesMouseByTheBackBuffer) {
    // A recorded device stands for the display: full screen at 800 × 600.
    const auto backend = platform::d3d::GetBackend();
    // The backend is switched only for CreateDevice, then restored before the asserts, so a failed
    // assert does not leave the recording backend in place.
    platform::d3d::SetBackend(platform::d3d::Backend::Recording);
    auto* display = new renderengine::render::AppGraphics();
    const bool made = display->CreateDevice(record.window, 800, 600, false);
    platform::d3d::SetBackend(backend);
    ASSERT_TRUE(made);
    ASSERT_FALSE(display->IsWindowed());
    record.graphics = display;
    record.scaleX = 1.0f / 1024.0f; // as the window's own size would give
    record.scaleY = 1.0f / 768.0f;
    // Full screen scales by the 800 × 600 back buffer: 400/800 and 300/600 both give 0.5. The
    // window scale would have given 400/1024, which is 0.390625.
    SendMessageW(record.window, WM_MOUSEMOVE, 0, MAKELPARAM(400, 300));
    EXPECT_FLOAT_EQ(app.input.mouseX, 0.5f);
    EXPECT_FLOAT_EQ(app.input.mouseY, 0.5f);
    // Back in a window the scales come from the client area again.
    record.graphics = nullptr;
    record.scaleX = 1.0f / 1024.0f;
    SendMessageW(record.window, WM_MOUSEMOVE, 0, MAKELPARAM(512, 0));
    EXPECT_FLOAT_EQ(app.input.mouseX, 0.5f);
    display->Destroy();
}

TEST_F(MainWindowTest, WheelPositionIsTakenFromTheScreen) {
    POINT origin{0, 0};
    // Wheel messages carry screen coordinates, so the test builds them from the client origin. The
    // procedure maps them back to fractions: 256/1024 is 0.25 and 384/768 is 0.5.
    ClientToScreen(record.window, &origin);
    struct WheelListener final : menusystem::MsgListener {
        bool MsgProc(HWND, UINT message, WPARAM, LPARAM, float px, float py) override {
            if (message == WM_MOUSEWHEEL) {
                x = px;
                y = py;
            }
            // Declining lets the wheel delta of 120 still reach the state.
            return false;
        }
        float x = -1.0f;
        float y = -1.0f;
    } listener;
    app.inputListener = &listener;
    PostMessageW(record.window, WM_MOUSEWHEEL, MAKEWPARAM(0, 120),
                 MAKELPARAM(origin.x + 256, origin.y + 384));
    PumpUntilEmpty();
    app.inputListener = nullptr;
    EXPECT_FLOAT_EQ(listener.x, 0.25f);
    EXPECT_FLOAT_EQ(listener.y, 0.5f);
    EXPECT_EQ(app.input.wheelDelta, 120);
}

TEST_F(MainWindowTest, AClickWithinOnePassIsSeenOnceByTheFrame) {
    // A quick click: its press and release both wait in the queue when the pass pumps it.
    PostMessageW(record.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    PostMessageW(record.window, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    // One PumpMessages call handles both queued messages. After ClearFrame, a second pass has
    // nothing left to latch.
    ASSERT_TRUE(PumpMessages());
    EXPECT_EQ(app.input.buttonsThisFrame[0], 1);
    EXPECT_EQ(app.input.buttons[0], 0);
    app.input.ClearFrame();
    ASSERT_TRUE(PumpMessages());
    EXPECT_EQ(app.input.buttonsThisFrame[0], 0);
}

TEST_F(MainWindowTest, ZeroClientSizeLeavesTheScales) {
    // A window handle without a client area (none here) reads as 0 × 0, as a minimised one does.
    record.scaleX = 0.125f;
    record.scaleY = 0.25f;
    // A null handle reads as a 0 × 0 client area, and that size leaves the earlier scales in
    // place.
    MainWndProc(nullptr, WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_FLOAT_EQ(record.scaleX, 0.125f);
    EXPECT_FLOAT_EQ(record.scaleY, 0.25f);
}

TEST_F(MainWindowTest, MinimisingStopsTheClockAndActivationRestartsIt) {
    Stopwatch::Instance().Resume();
    // Minimising clears active and pauses the clock. WM_ACTIVATEAPP then resumes the clock on
    // wParam 1 and pauses it on 0.
    SendMessageW(record.window, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(record.active, 0);
    EXPECT_TRUE(Stopwatch::Instance().IsPaused());
    SendMessageW(record.window, WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(record.active, 1);
    EXPECT_FALSE(Stopwatch::Instance().IsPaused());
    SendMessageW(record.window, WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(record.active, 0);
    EXPECT_TRUE(Stopwatch::Instance().IsPaused());
}

TEST_F(MainWindowTest, ScrollLockWithF12SetsTheQuitFlag) {
    ToggleScrollLock();
    // The low bit of GetKeyState is the toggle state. F12 quits only while it is on.
    ASSERT_EQ(GetKeyState(VK_SCROLL) & 1, 1);
    Key(WM_KEYDOWN, VK_F12);
    PumpUntilEmpty();
    EXPECT_EQ(app.quit, 1);
    // Turns Scroll Lock off again so the display's key state does not carry into other tests.
    ToggleScrollLock();
}

TEST_F(MainWindowTest, F12AloneAndAltF4DoNothing) {
    Key(WM_KEYDOWN, VK_F12);
    // Bit 29 of these lParams is the Alt context flag, as real Alt key messages carry it.
    Key(WM_SYSKEYDOWN, VK_MENU, 0x20380001);
    Key(WM_SYSKEYDOWN, VK_F4, 0x203E0001);
    // A false result means no WM_QUIT was taken, so the procedure neither quit nor closed on
    // Alt+F4.
    EXPECT_FALSE(PumpUntilEmpty());
    EXPECT_EQ(app.quit, 0);
    EXPECT_TRUE(IsWindow(record.window));
}

TEST_F(MainWindowTest, CloseQuits) {
    PostMessageW(record.window, WM_CLOSE, 0, 0);
    // WM_CLOSE leads to a quit, yet the window itself is not destroyed.
    EXPECT_TRUE(PumpUntilEmpty());
    EXPECT_TRUE(IsWindow(record.window));
}

TEST_F(MainWindowTest, HiddenCursorIsKeptHiddenShownOneGetsTheArrow) {
    const WPARAM self = reinterpret_cast<WPARAM>(record.window);
    record.cursorShown = 0;
    SetCursor(record.arrowCursor);
    // SetCursor returns the previous cursor. Setting nullptr afterwards therefore reads back what
    // the procedure chose, which is none while hidden and the arrow when shown.
    EXPECT_EQ(SendMessageW(record.window, WM_SETCURSOR, self, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 1);
    EXPECT_EQ(SetCursor(nullptr), nullptr);
    record.cursorShown = 1;
    EXPECT_EQ(SendMessageW(record.window, WM_SETCURSOR, self, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
    EXPECT_NE(record.arrowCursor, nullptr);
    EXPECT_EQ(SetCursor(nullptr), record.arrowCursor);
}

TEST_F(MainWindowTest, BeforeTheHandleIsStoredOnlyCloseIsHandled) {
    ToggleScrollLock();
    HWND window = record.window;
    // While the handle is unset, the procedure ignores F12 and records no key, but it still
    // handles WM_CLOSE.
    record.window = nullptr; // as while CreateWindowExW runs
    MainWndProcEntry(window, WM_KEYDOWN, VK_F12, 1);
    EXPECT_EQ(app.quit, 0);
    EXPECT_EQ(app.input.keyDown[VK_F12], 0);
    MainWndProcEntry(window, WM_CLOSE, 0, 0);
    // The handle is restored before pumping so that TearDown destroys the window.
    record.window = window;
    EXPECT_TRUE(PumpUntilEmpty());
    ToggleScrollLock();
}

} // namespace
