// The input step of the main window: what reaches the InputState, and what the listener takes.
// No window is needed: the step only hands the window handle on.

#include "app/application.h"
#include "app/main_window.h"
#include "menus/msg_listener.h"
#include "platform/win/virtual_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes every message of one kind and remembers what it saw.
class TakingListener final : public menusystem::MsgListener {
public:
    // Stores the one message kind this listener reports as taken. The tests pass WM_NULL to get a
    // listener that declines every message they send.
    explicit TakingListener(UINT takes) : takes_(takes) {}
    // Records every call, including the ones it declines, so a test can check that the listener
    // was asked before the state changed. It returns true only for its own kind.
    bool MsgProc(HWND, UINT message, WPARAM, LPARAM, float x, float y) override {
        seen.push_back({message, x, y});
        return message == takes_;
    }
    struct Seen {
        UINT message;
        float x;
        float y;
    };
    std::vector<Seen> seen;

private:
    UINT takes_;
};

class InputMessageTest : public testing::Test {
protected:
    // InputMessage writes to whatever g_app points at, so each test points it at its own fresh
    // Application and clears it again in TearDown.
    void SetUp() override { g_app = &app; }
    void TearDown() override { g_app = nullptr; }

    // The coordinates arrive already as fractions of the client area. The window handle and lParam
    // are always null and 0, since the step only hands the handle on.
    void Send(UINT message, WPARAM wParam, float x = 0.0f, float y = 0.0f) {
        InputMessage(nullptr, x, y, message, wParam, 0);
    }

    Application app;
};

// buttonsThisFrame latches a press for the current frame even if the release follows in the same
// pass. buttons[0] already shows the button up again after WM_LBUTTONUP.
TEST_F(InputMessageTest, ClickWithinOnePassIsAClickForTheFrame) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON);
    Send(WM_LBUTTONUP, 0);
    EXPECT_EQ(app.input.buttonsThisFrame[0], 1);
    EXPECT_EQ(app.input.buttons[0], 0);
    app.input.ClearFrame();
    EXPECT_EQ(app.input.buttonsThisFrame[0], 0); // seen once
    // A release alone of a button held since an earlier frame is no click.
    Send(WM_RBUTTONDOWN, MK_RBUTTON);
    // Clearing here puts the press in an earlier frame, so the later release alone must not count.
    app.input.ClearFrame();
    Send(WM_RBUTTONUP, 0);
    EXPECT_EQ(app.input.buttonsThisFrame[1], 0);
}

TEST_F(InputMessageTest, DownAloneIsAClickForTheFrame) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON);
    EXPECT_EQ(app.input.buttonsThisFrame[0], 1);
    app.input.ClearFrame();
    EXPECT_EQ(app.input.buttonsThisFrame[0], 0);
    EXPECT_EQ(app.input.buttons[0], 1);
}

// Every button message sets all button states from the MK_ flags in wParam, not only the state of
// its own button. Indices 0, 1 and 2 follow MK_LBUTTON, MK_RBUTTON and MK_MBUTTON.
TEST_F(InputMessageTest, ButtonsFollowTheFlagsOfEveryButtonMessage) {
    Send(WM_RBUTTONDBLCLK, MK_RBUTTON | MK_MBUTTON);
    EXPECT_EQ(app.input.buttons[0], 0);
    EXPECT_EQ(app.input.buttons[1], 1);
    EXPECT_EQ(app.input.buttons[2], 1);
    Send(WM_XBUTTONDOWN, MK_LBUTTON | MK_XBUTTON1);
    EXPECT_EQ(app.input.buttons[0], 1);
    EXPECT_EQ(app.input.buttons[1], 0);
    // Indices 3 and 4 are expected to stay 0 even though MK_XBUTTON1 is set.
    EXPECT_EQ(app.input.buttons[3], 0);
    EXPECT_EQ(app.input.buttons[4], 0);
}

// keyPressed stays set for the frame after the release, while keyDown follows the current state.
TEST_F(InputMessageTest, KeyPressedAndReleasedWithinAPass) {
    Send(WM_KEYDOWN, 'W');
    Send(WM_KEYUP, 'W');
    EXPECT_EQ(app.input.keyPressed[int{'W'}], 1);
    EXPECT_EQ(app.input.keyDown[int{'W'}], 0);
}

// Neither WM_SYSKEYDOWN nor a virtual-key code outside the table may touch any slot, so the loop
// checks every entry of both arrays.
TEST_F(InputMessageTest, SystemKeysAndCodesFrom256AreIgnored) {
    Send(WM_SYSKEYDOWN, VK_MENU);
    Send(WM_KEYDOWN, 256);
    for (int vk = 0; vk < InputState::kKeyCount; ++vk) {
        ASSERT_EQ(app.input.keyPressed[vk], 0) << vk;
        ASSERT_EQ(app.input.keyDown[vk], 0) << vk;
    }
}

TEST_F(InputMessageTest, WheelDeltaIsSigned) {
    // MAKEWPARAM stores -240 as the high word 65296. The step must read it back as a signed short
    // to get -240.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, -240));
    EXPECT_EQ(app.input.wheelDelta, -240);
}

// The position is stored before the listener is asked, so taking the move does not stop it. The
// listener gets the same fractions.
TEST_F(InputMessageTest, ListenerThatTakesAMoveStillLeavesThePosition) {
    TakingListener listener(WM_MOUSEMOVE);
    app.inputListener = &listener;
    Send(WM_MOUSEMOVE, MK_LBUTTON, 0.25f, 0.75f);
    EXPECT_FLOAT_EQ(app.input.mouseX, 0.25f);
    EXPECT_FLOAT_EQ(app.input.mouseY, 0.75f);
    ASSERT_EQ(listener.seen.size(), 1u);
    EXPECT_FLOAT_EQ(listener.seen[0].x, 0.25f);
}

TEST_F(InputMessageTest, ListenerThatTakesButtonsAndWheelKeepsThemFromTheState) {
    TakingListener down(WM_LBUTTONDOWN);
    app.inputListener = &down;
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 0.5f, 0.5f);
    EXPECT_EQ(app.input.buttons[0], 0);
    EXPECT_EQ(app.input.buttonsThisFrame[0], 0);
    EXPECT_FLOAT_EQ(app.input.mouseX, 0.0f); // only WM_MOUSEMOVE stores the position
    TakingListener wheel(WM_MOUSEWHEEL);
    app.inputListener = &wheel;
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120));
    EXPECT_EQ(app.input.wheelDelta, 0);
}

TEST_F(InputMessageTest, ListenerThatDeclinesLetsTheStateUpdate) {
    // WM_NULL is never sent here, so this listener declines everything.
    TakingListener listener(WM_NULL);
    app.inputListener = &listener;
    Send(WM_KEYDOWN, VK_SPACE);
    EXPECT_EQ(app.input.keyDown[VK_SPACE], 1);
    ASSERT_EQ(listener.seen.size(), 1u);
    EXPECT_EQ(listener.seen[0].message, WM_KEYDOWN);
}

// ClearFrame resets only the per-frame entries (keyPressed, buttonsThisFrame, wheelDelta) and
// keeps the held keys and buttons.
TEST_F(InputMessageTest, FrameClearKeepsKeysDownAndCurrentButtons) {
    Send(WM_KEYDOWN, 'A');
    Send(WM_MBUTTONDOWN, MK_MBUTTON);
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120));
    app.input.ClearFrame();
    EXPECT_EQ(app.input.keyPressed[int{'A'}], 0);
    EXPECT_EQ(app.input.keyDown[int{'A'}], 1);
    EXPECT_EQ(app.input.buttonsThisFrame[2], 0);
    EXPECT_EQ(app.input.buttons[2], 1);
    EXPECT_EQ(app.input.wheelDelta, 0);
}

} // namespace
