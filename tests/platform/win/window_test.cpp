// Windows and the message queue over a real display (the test run provides Xvfb).

#include "platform/win/clipboard.h"
#include "platform/win/full_screen.h"
#include "platform/win/input.h"
#include "platform/win/letterbox.h"
#include "platform/win/rect.h"
#include "platform/win/sdl_window.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/window.h"
#include "private_display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One call of a window procedure as LoggingProc sees it, kept in call order.
struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Received>& Log() {
    // A single log is shared by every window and test. SetUp clears it, and tests clear it again
    // after creating or draining when only later messages should count.
    static std::vector<Received> log;
    return log;
}

// Logs everything; the default procedure does the rest.
LRESULT LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back({window, message, wParam, lParam});
    return DefWindowProcW(window, message, wParam, lParam);
}

// The GetKeyState(VK_SCROLL) toggle bit seen when each WM_KEYDOWN is handled.
std::vector<std::pair<WPARAM, bool>>& KeyLog() {
    static std::vector<std::pair<WPARAM, bool>> log;
    return log;
}

LRESULT KeyStateProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN) {
        // The low bit of GetKeyState is the toggle, read while this very message is being handled.
        KeyLog().emplace_back(wParam, (GetKeyState(VK_SCROLL) & 1) != 0);
    }
    return LoggingProc(window, message, wParam, lParam);
}

// Windows of kClass only log, while windows of kKeyClass also fill KeyLog.
constexpr char16_t kClass[] = u"LayerTestWindow";
constexpr char16_t kKeyClass[] = u"LayerTestKeys";

class WindowLayer : public testing::Test {
protected:
    // GTEST_SKIP in SetUp skips the test body, and TearDown still runs, with no windows to
    // destroy.
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            GTEST_SKIP() << "no display";
        }
        WNDCLASSW windowClass{};
        // The same struct is reused for both classes, so both get CS_DBLCLKS. The mouse test
        // expects WM_LBUTTONDBLCLK, which a class without that style does not receive.
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = LoggingProc;
        windowClass.lpszClassName = kClass;
        RegisterClassW(&windowClass);
        windowClass.lpfnWndProc = KeyStateProc;
        windowClass.lpszClassName = kKeyClass;
        RegisterClassW(&windowClass);
        Log().clear();
        KeyLog().clear();
    }

    void TearDown() override {
        for (HWND window : windows_) {
            DestroyWindow(window);
        }
        // Draining after the destruction dispatches whatever the test or the destruction left
        // queued, so it does not reach the next test's log.
        Drain();
    }

    HWND Make(const char16_t* title, int width, int height, const char16_t* windowClass = kClass) {
        HWND window =
            CreateWindowExW(0, windowClass, title, WS_VISIBLE | WS_BORDER | WS_SYSMENU, CW_USEDEFAULT,
                            CW_USEDEFAULT, width, height, nullptr, nullptr, nullptr, nullptr);
        // Only windows that were actually created are kept, so TearDown never gets a null handle.
        if (window != nullptr) {
            windows_.push_back(window);
        }
        return window;
    }

    // Dispatches what is waiting (a bounded number of messages); stops at WM_QUIT.
    static void Drain() {
        MSG message{};
        // The bound keeps this loop from running forever if handling keeps posting more. WM_QUIT
        // is taken off the queue without being dispatched, and draining goes on past it. Pushed
        // SDL events come out of this loop as window messages, which is how the tests below feed
        // in their input.
        for (int i = 0; i < 10000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
            if (message.message == WM_QUIT) {
                continue;
            }
            DispatchMessageW(&message);
        }
    }

    // Returns the logged calls with that message number, oldest first.
    static std::vector<Received> Messages(UINT message) {
        std::vector<Received> found;
        for (const Received& r : Log()) {
            if (r.message == message) {
                found.push_back(r);
            }
        }
        return found;
    }

    std::vector<HWND> windows_;
};

// WM_CREATE and WM_SIZE are sent during CreateWindowExW itself, so the log holds them before any
// draining, and draining adds no second WM_SIZE. The size given is the client size, so the client
// rectangle is exactly 1024 × 768. The title counts 11 UTF-16 units: nine letters, a space and é.
TEST_F(WindowLayer, CreationSendsCreateAndSizeAndQueuesNothingOfIt) {
    HWND window = Make(u"Kestrabol \u00e9", 1024, 768);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].message, WM_CREATE);
    EXPECT_EQ(Log()[1].message, WM_SIZE);
    EXPECT_EQ(Log()[1].wParam, SIZE_RESTORED);
    EXPECT_EQ(Log()[1].lParam, MAKELPARAM(1024, 768));

    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right - client.left, 1024);
    EXPECT_EQ(client.bottom - client.top, 768);
    char16_t title[64];
    EXPECT_EQ(GetWindowTextW(window, title, 64), 11);
    EXPECT_EQ(std::u16string(title), u"Kestrabol \u00e9");

    Drain();
    EXPECT_EQ(Messages(WM_SIZE).size(), 1u);
}

// The queue keeps posting order, with the quit between the two user messages, and the quit's
// wParam is the code given to PostQuitMessage. The last peek filters on WM_USER to WM_USER + 10
// and finds WM_USER + 2 still queued behind the quit.
TEST_F(WindowLayer, QuitIsTakenInOrderAndWhatFollowsStaysQueued) {
    HWND window = Make(u"q", 64, 64);
    ASSERT_NE(window, nullptr);
    Drain();
    PostMessageW(window, WM_USER + 1, 0, 0);
    PostQuitMessage(3);
    PostMessageW(window, WM_USER + 2, 0, 0);
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER + 2);
}

// Removing a WM_PAINT does not validate the window, so the loop gets it twice in a row; only
// ValidateRect stops it.
TEST_F(WindowLayer, PaintComesUntilTheWindowIsValidated) {
    HWND window = Make(u"p", 64, 64);
    ASSERT_NE(window, nullptr);
    Drain(); // the default procedure validates
    MSG message{};
    EXPECT_FALSE(PeekMessageW(&message, window, WM_PAINT, WM_PAINT, PM_REMOVE));
    InvalidateRect(window, nullptr, FALSE);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(PeekMessageW(&message, window, WM_PAINT, WM_PAINT, PM_REMOVE));
        EXPECT_EQ(message.message, WM_PAINT);
    }
    ValidateRect(window, nullptr);
    EXPECT_FALSE(PeekMessageW(&message, window, WM_PAINT, WM_PAINT, PM_REMOVE));
}

TEST_F(WindowLayer, DefaultAltF4ClosesAndDestroys) {
    HWND window = Make(u"a", 64, 64);
    ASSERT_NE(window, nullptr);
    // SendMessageW runs the procedure at once. By the time it returns, the default handling has
    // gone through WM_SYSCOMMAND with SC_CLOSE, WM_CLOSE and WM_DESTROY, and the window is gone.
    SendMessageW(window, WM_SYSKEYDOWN, VK_F4, 0x203E0001);
    EXPECT_FALSE(IsWindow(window));
    ASSERT_EQ(Messages(WM_SYSCOMMAND).size(), 1u);
    EXPECT_EQ(Messages(WM_SYSCOMMAND)[0].wParam, SC_CLOSE);
    EXPECT_EQ(Messages(WM_CLOSE).size(), 1u);
    EXPECT_EQ(Messages(WM_DESTROY).size(), 1u);
}

TEST_F(WindowLayer, ClosingThroughTheDisplayIsTheCloseCommand) {
    HWND window = Make(u"c", 64, 64);
    ASSERT_NE(window, nullptr);
    Drain();
    Log().clear();
    // The close request comes in as an SDL window event aimed at this window's SDL window.
    // Draining turns it into the close system command, whose default handling destroys the window.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(platform::SdlWindowOf(window));
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    Drain();
    ASSERT_FALSE(Messages(WM_SYSCOMMAND).empty());
    EXPECT_EQ(Messages(WM_SYSCOMMAND)[0].wParam, SC_CLOSE);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowLayer, KeyStateFollowsTheMessagesAsTheyAreHandled) {
    HWND window = Make(u"k", 64, 64, kKeyClass);
    ASSERT_NE(window, nullptr);
    Drain();
    // The toggle is read first because its starting state depends on the display and on earlier
    // tests.
    const bool scrollWasOn = (GetKeyState(VK_SCROLL) & 1) != 0;
    const Uint32 id = SDL_GetWindowID(platform::SdlWindowOf(window));
    auto key = [id](Uint32 type, SDL_Keycode sym, SDL_Scancode scancode) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = id;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        return e;
    };
    // All five events are pushed before a single drain, so the state must change as each message
    // is handled, not at the end of the batch. If Scroll Lock starts off, the log reads (F12,
    // off), (Scroll, on), (F12, on). The key-ups add no WM_KEYDOWN, hence three entries.
    SDL_Event events[] = {key(SDL_KEYDOWN, SDLK_F12, SDL_SCANCODE_F12),
                          key(SDL_KEYUP, SDLK_F12, SDL_SCANCODE_F12),
                          key(SDL_KEYDOWN, SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK),
                          key(SDL_KEYUP, SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK),
                          key(SDL_KEYDOWN, SDLK_F12, SDL_SCANCODE_F12)};
    for (SDL_Event& e : events) {
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    Drain();
    ASSERT_EQ(KeyLog().size(), 3u);
    EXPECT_EQ(KeyLog()[0], std::make_pair(WPARAM{VK_F12}, scrollWasOn));
    EXPECT_EQ(KeyLog()[1], std::make_pair(WPARAM{VK_SCROLL}, !scrollWasOn));
    EXPECT_EQ(KeyLog()[2], std::make_pair(WPARAM{VK_F12}, !scrollWasOn));
    // Put the toggle back for whoever runs next.
    SDL_Event again[] = {key(SDL_KEYDOWN, SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK),
                         key(SDL_KEYUP, SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK)};
    for (SDL_Event& e : again) {
        SDL_PushEvent(&e);
    }
    Drain();
    // The second press and release flip the toggle back, and this check confirms it.
    EXPECT_EQ((GetKeyState(VK_SCROLL) & 1) != 0, scrollWasOn);
}

TEST_F(WindowLayer, TextArrivesBehindItsKeyAsUtf16Units) {
    HWND window = Make(u"t", 64, 64);
    ASSERT_NE(window, nullptr);
    Drain();
    Log().clear();
    const Uint32 id = SDL_GetWindowID(platform::SdlWindowOf(window));
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.windowID = id;
    down.key.keysym.sym = SDLK_e;
    down.key.keysym.scancode = SDL_SCANCODE_E;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = id;
    // Draining delivers WM_KEYDOWN for the key and then one WM_CHAR per UTF-16 unit of this UTF-8
    // text. The character above U+FFFF arrives as the two surrogates 0xD83D and 0xDE00.
    std::strcpy(text.text.text, "\xC3\xA9\xF0\x9F\x98\x80");
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    ASSERT_EQ(SDL_PushEvent(&text), 1);
    Drain();
    std::vector<std::pair<UINT, WPARAM>> keys;
    for (const Received& r : Log()) {
        if (r.message == WM_KEYDOWN || r.message == WM_CHAR) {
            keys.emplace_back(r.message, r.wParam);
        }
    }
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_KEYDOWN, 'E'}, {WM_CHAR, 0xE9}, {WM_CHAR, 0xD83D}, {WM_CHAR, 0xDE00}};
    EXPECT_EQ(keys, expected);
}

TEST_F(WindowLayer, MouseEventsArriveWithClientPositionsAndTheWheelWithScreenOnes) {
    HWND window = Make(u"m", 200, 100);
    ASSERT_NE(window, nullptr);
    Drain();
    Log().clear();
    const Uint32 id = SDL_GetWindowID(platform::SdlWindowOf(window));
    // Every button event is at client position (30, 40), and clicks of 2 on the second press makes
    // that press a double click.
    auto button = [id](Uint32 type, Uint8 clicks) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = 30;
        e.button.y = 40;
        return e;
    };
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = id;
    wheel.wheel.y = -1;
    wheel.wheel.preciseY = -1.0f;
    wheel.wheel.mouseX = 10;
    wheel.wheel.mouseY = 20;
    SDL_Event events[] = {button(SDL_MOUSEBUTTONDOWN, 1), button(SDL_MOUSEBUTTONUP, 1),
                          button(SDL_MOUSEBUTTONDOWN, 2), button(SDL_MOUSEBUTTONUP, 2), wheel};
    for (SDL_Event& e : events) {
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    Drain();
    std::vector<UINT> buttons;
    for (const Received& r : Log()) {
        // WM_LBUTTONDOWN through WM_LBUTTONDBLCLK are consecutive message numbers, so this range
        // picks out only the left-button messages.
        if (r.message >= WM_LBUTTONDOWN && r.message <= WM_LBUTTONDBLCLK) {
            buttons.push_back(r.message);
            EXPECT_EQ(r.lParam, MAKELPARAM(30, 40));
        }
    }
    // The second press arrives as WM_LBUTTONDBLCLK in place of a second WM_LBUTTONDOWN.
    EXPECT_EQ(buttons, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    const std::vector<Received> wheels = Messages(WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 1u);
    // One step of y = −1 becomes −120, one wheel notch of 120 with its sign kept.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), -120);
    // Unlike the buttons, the wheel position is sent in screen coordinates, so the client point
    // (10, 20) is converted before comparing.
    POINT screen{10, 20};
    ClientToScreen(window, &screen);
    EXPECT_EQ(wheels[0].lParam, MAKELPARAM(screen.x, screen.y));
}

// The render device's full screen: the window covers the display (there is no window manager on
// the test display) with a 640 × 400 picture scaled to fit, and the game sees a 640 × 400 screen.
TEST_F(WindowLayer, FullScreenMakesThePictureTheScreenAndWindowedPutsTheWindowBack) {
    // The windowed position is saved before the switch so that the return to windowed can be
    // checked against it.
    HWND window = Make(u"full", 320, 240);
    ASSERT_NE(window, nullptr);
    SDL_Window* sdl = platform::SdlWindowOf(window);
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(sdl), &display), 0);
    SDL_Rect windowed{};
    SDL_GetWindowPosition(sdl, &windowed.x, &windowed.y);
    Drain();
    Log().clear();

    // From here the window covers the whole display. The client area, the window rectangle, the
    // screen metrics and ClientToScreen all report the 640 × 400 picture, with the window at the
    // screen's origin.
    platform::SetFullScreen(sdl, 640, 400);
    Drain();
    SDL_Rect covered{};
    SDL_GetWindowPosition(sdl, &covered.x, &covered.y);
    SDL_GetWindowSize(sdl, &covered.w, &covered.h);
    EXPECT_TRUE(SDL_RectEquals(&covered, &display));
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 400);
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_TRUE(EqualRect(&outer, &client));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 400);
    POINT origin{7, 9};
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin.x, 7);
    EXPECT_EQ(origin.y, 9);
    // The display's size never reaches the window, nor does sizing the window change anything.
    SetWindowPos(window, nullptr, 0, 0, 1024, 768, SWP_NOZORDER);
    Drain();
    // Every WM_SIZE, including any caused by the SetWindowPos call, reports 640 × 400, and the SDL
    // window keeps the display's width.
    const std::vector<Received> sizes = Messages(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    for (const Received& size : sizes) {
        EXPECT_EQ(size.lParam, MAKELPARAM(640, 400));
    }
    SDL_GetWindowSize(sdl, &covered.w, &covered.h);
    EXPECT_EQ(covered.w, display.w);

    // Mouse positions: picture pixels, the bars giving the picture's edge.
    const platform::Letterbox box(display.w, display.h, 640, 400);
    // A letterbox built from the display size predicts where the picture's pixel (100, 50) lies on
    // the display.
    const POINT inside = box.ToArea(POINT{100, 50});
    const RECT shown = box.Shown();
    const Uint32 id = SDL_GetWindowID(sdl);
    auto press = [id](POINT at) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.clicks = 1;
        e.button.x = at.x;
        e.button.y = at.y;
        return e;
    };
    // The three presses land inside the picture, past its bottom-right corner, and at the
    // display's corner. They arrive as (100, 50), the last picture pixel (639, 399) and (0, 0),
    // because positions outside the picture are clamped to its edge.
    SDL_Event events[] = {press(inside), press({shown.right + 1, shown.bottom + 1}), press({0, 0})};
    for (SDL_Event& e : events) {
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Pushing only queues SDL events, so clearing the log between the push and the drain loses
    // none of their messages.
    Log().clear();
    Drain();
    std::vector<LPARAM> at;
    for (const Received& r : Messages(WM_LBUTTONDOWN)) {
        at.push_back(r.lParam);
    }
    EXPECT_EQ(at, (std::vector<LPARAM>{MAKELPARAM(100, 50), MAKELPARAM(639, 399), MAKELPARAM(0, 0)}));

    // The cursor calls count in picture pixels too.
    ASSERT_TRUE(SetCursorPos(320, 200));
    // SetCursorPos takes picture pixels. SDL's global mouse ends up at the display's origin plus
    // the area point of (320, 200), and GetCursorPos converts back to (320, 200).
    const POINT middle = box.ToArea(POINT{320, 200});
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    EXPECT_EQ(x, display.x + middle.x);
    EXPECT_EQ(y, display.y + middle.y);
    POINT cursor{};
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, 320);
    EXPECT_EQ(cursor.y, 200);
    const RECT half{0, 0, 320, 200};
    // ClipCursor also takes picture pixels. SDL's mouse rectangle is the clip converted with
    // ToArea, so when there are bars it starts at a bar's edge.
    ASSERT_TRUE(ClipCursor(&half));
    const SDL_Rect* clip = SDL_GetWindowMouseRect(sdl);
    ASSERT_NE(clip, nullptr);
    const RECT expected = box.ToArea(half);
    EXPECT_EQ(clip->x, expected.left);
    EXPECT_EQ(clip->y, expected.top);
    EXPECT_EQ(clip->w, expected.right - expected.left);
    EXPECT_EQ(clip->h, expected.bottom - expected.top);
    // Releasing the clip keeps it from affecting the rest of this test and later tests.
    ClipCursor(nullptr);

    // Windowed again: where and as large as the window was, and the screen is the display.
    platform::SetFullScreen(sdl, 0, 0);
    // SetFullScreen with 0 × 0 returns to windowed. The window gets its old position and its 320 ×
    // 240 size back, the screen metrics return to the display's, and client points are mapped
    // through the window's place again.
    Drain();
    SDL_Rect back{};
    SDL_GetWindowPosition(sdl, &back.x, &back.y);
    SDL_GetWindowSize(sdl, &back.w, &back.h);
    EXPECT_EQ(back.x, windowed.x);
    EXPECT_EQ(back.y, windowed.y);
    EXPECT_EQ(back.w, 320);
    EXPECT_EQ(back.h, 240);
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), display.w);
    origin = {0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin.x, windowed.x);
}

TEST_F(WindowLayer, MouseFlagsCarryShiftAndCtrlAsTheyWereAtTheEvent) {
    HWND window = Make(u"s", 64, 64);
    ASSERT_NE(window, nullptr);
    Drain();
    Log().clear();
    const Uint32 id = SDL_GetWindowID(platform::SdlWindowOf(window));
    auto key = [id](Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = id;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        return e;
    };
    auto button = [id](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        return e;
    };
    // All in one batch: the flags follow the key events before each button event.
    SDL_Event events[] = {key(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT),
                          button(SDL_MOUSEBUTTONDOWN),
                          key(SDL_KEYDOWN, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LSHIFT | KMOD_LCTRL),
                          key(SDL_KEYUP, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LCTRL),
                          button(SDL_MOUSEBUTTONUP),
                          key(SDL_KEYUP, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_NONE)};
    for (SDL_Event& e : events) {
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    Drain();
    const std::vector<Received> downs = Messages(WM_LBUTTONDOWN);
    const std::vector<Received> ups = Messages(WM_LBUTTONUP);
    ASSERT_EQ(downs.size(), 1u);
    ASSERT_EQ(ups.size(), 1u);
    // When the press is handled only Shift is down. At the release Shift is already up and Ctrl is
    // down, and MK_LBUTTON is absent because the button itself is going up. Both come from one
    // batch, so the flags must follow the key events dispatched before each button message.
    EXPECT_EQ(downs[0].wParam, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(ups[0].wParam, MK_CONTROL);
}

TEST_F(WindowLayer, CaptureChangesAreAnnounced) {
    HWND a = Make(u"a", 32, 32);
    HWND b = Make(u"b", 32, 32);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Log().clear();
    // SetCapture returns the window that held the capture before, which is null at first.
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    // Each window that loses the capture gets WM_CAPTURECHANGED: a gets it with lParam b when b
    // takes over, and b gets it with 0 on release.
    const std::vector<Received> changes = Messages(WM_CAPTURECHANGED);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].window, a);
    EXPECT_EQ(changes[0].lParam, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(changes[1].window, b);
    EXPECT_EQ(changes[1].lParam, 0);
}

TEST_F(WindowLayer, ClipboardKeepsUtf16Text) {
    // The display's clipboard is every program's: this test has an X server of its own.
    if (!privatedisplay::InChild()) {
        // In the test process this only starts the child on its own Xvfb and checks how the child
        // ended; the body below runs only in the child.
        privatedisplay::RunChild();
        return;
    }
    HWND window = Make(u"clip", 32, 32);
    ASSERT_NE(window, nullptr);
    const std::u16string text = u"Gr\u00fc\u00dfe \U0001F600";
    ASSERT_TRUE(OpenClipboard(nullptr));
    // A second open fails while this process holds the clipboard open.
    EXPECT_FALSE(OpenClipboard(nullptr)); // already open
    EmptyClipboard();
    // The size counts the terminating zero. The text is 8 UTF-16 units, the emoji taking two, so
    // the block is 9 × 2 = 18 bytes.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(char16_t));
    GlobalUnlock(block);
    // On success SetClipboardData returns the handle it was given.
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
    ASSERT_TRUE(CloseClipboard());

    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL data = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(data, nullptr);
    const auto* units = static_cast<const char16_t*>(GlobalLock(data));
    ASSERT_NE(units, nullptr);
    // Building the string stops at the first zero unit, so the terminating zero stored with the
    // text is what bounds the comparison.
    EXPECT_EQ(std::u16string(units), text);
    GlobalUnlock(data);
    CloseClipboard();
}

TEST_F(WindowLayer, CursorShowsWhileItsCountIsNotNegative) {
    // ShowCursor returns the count after its change. Starting at 0, two hides reach −2 and two
    // shows bring it back to 0, so the test leaves the count as it found it.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
}

} // namespace
