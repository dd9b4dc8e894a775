// The translation of input and window events into window messages, event in, messages out.

#include "platform/win/event_translator.h"
#include "platform/win/messages.h"
#include "platform/win/virtual_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace platform {

// Messages print as hex triples, so a failing EXPECT_EQ shows the message, wParam and lParam.
// lParam goes through uintptr_t so that a negative value prints as its bit pattern.
void PrintTo(const TranslatedMessage& m, std::ostream* os) {
    *os << std::hex << "{0x" << m.message << ", 0x" << m.wParam << ", 0x"
        << static_cast<std::uintptr_t>(m.lParam) << "}";
}

namespace {

using K = WindowEventKind;

// The defaults describe a first press with no modifiers on a key that is not extended.
WindowEvent Key(K kind, int vk, int scan, unsigned mods = 0, bool repeat = false, bool extended = false) {
    WindowEvent e;
    e.kind = kind;
    e.virtualKey = vk;
    e.scanCode = scan;
    e.modifiers = mods;
    e.repeat = repeat;
    e.extended = extended;
    return e;
}

WindowEvent Text(const char* utf8) {
    WindowEvent e;
    e.kind = K::Text;
    e.text = utf8;
    return e;
}

WindowEvent Mouse(K kind, int x, int y, int button = 0, int clicks = 1, unsigned mods = 0) {
    WindowEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = button;
    e.clicks = clicks;
    e.modifiers = mods;
    return e;
}

// The wheel message's position is x plus screenX and y plus screenY, as the wheel cases below
// show.
WindowEvent Wheel(float notches, int x = 0, int y = 0, int screenX = 0, int screenY = 0) {
    WindowEvent e;
    e.kind = K::Wheel;
    e.wheel = notches;
    e.x = x;
    e.y = y;
    e.screenX = screenX;
    e.screenY = screenY;
    return e;
}

// A run of equal wheel events.
std::vector<WindowEvent> Wheels(int count, float notches) {
    // Each copy carries the same fraction, so the cases built from this test how fractions add up
    // into whole notches.
    return std::vector<WindowEvent>(static_cast<std::size_t>(count), Wheel(notches));
}

WindowEvent Win(K kind, int width = 0, int height = 0) {
    WindowEvent e;
    e.kind = kind;
    e.width = width;
    e.height = height;
    return e;
}

// x goes in the low word and y in the high word. Each is cut to 16 bits, so -3 becomes 0xFFFD.
constexpr LPARAM Pos(int x, int y) {
    return MAKELPARAM(x, y);
}
// The wheel delta sits in the high word and the key flags in the low word.
constexpr WPARAM Delta(int delta, WPARAM keys = 0) {
    return keys | MAKEWPARAM(0, delta);
}
// A release sets bit 30 (the key was down before) and bit 31 (it is going up).
constexpr LPARAM kUp = KF_REPEAT_BIT | KF_UP_BIT;

// doubleClicks goes to the translator's constructor. Only the case that turns it off sets it to
// false.
struct Case {
    std::string name;
    std::vector<WindowEvent> events;
    std::vector<TranslatedMessage> expected;
    bool doubleClicks = true;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class Translation : public testing::TestWithParam<Case> {};

TEST_P(Translation, GivesTheMessages) {
    const Case& c = GetParam();
    // A new translator for each case keeps state such as held buttons, the wheel remainder, focus
    // and minimising from leaking between cases. All of a case's events append to one list in
    // order.
    EventTranslator translator(c.doubleClicks);
    std::vector<TranslatedMessage> out;
    for (const WindowEvent& e : c.events) {
        translator.Translate(e, out);
    }
    EXPECT_EQ(out, c.expected);
}

// Key lParams hold a repeat count of 1 in bits 0-15, the scan code in bits 16-23, the extended
// flag at 0x01000000 and Alt at 0x20000000; 'A' with scan 0x1E gives 0x001E0001. With Ctrl held, a
// letter gives its control code (V is the 22nd letter, so 22) and the Text that follows is
// dropped. Ctrl plus Alt keeps the text, which is how AltGr arrives. F10 is a system key even
// without Alt. Text is sent in UTF-16 units, so U+1F600 becomes 0xD83D, 0xDE00.
const Case kKeyCases[] = {
    {"LetterKey", {Key(K::KeyDown, 'A', 0x1E)}, {{WM_KEYDOWN, 'A', 0x001E0001}}},
    {"AutoRepeatSetsBit30", {Key(K::KeyDown, 'A', 0x1E, 0, true)}, {{WM_KEYDOWN, 'A', 0x401E0001}}},
    {"ReleaseSetsBits30And31", {Key(K::KeyUp, 'A', 0x1E)}, {{WM_KEYUP, 'A', 0x001E0001 | kUp}}},
    {"ExtendedKey", {Key(K::KeyDown, VK_LEFT, 0x4B, 0, false, true)}, {{WM_KEYDOWN, VK_LEFT, 0x014B0001}}},
    {"CtrlVGivesKeyThenCharacter22",
     {Key(K::KeyDown, VK_CONTROL, 0x1D, kModCtrl), Key(K::KeyDown, 'V', 0x2F, kModCtrl), Text("v")},
     {{WM_KEYDOWN, VK_CONTROL, 0x001D0001}, {WM_KEYDOWN, 'V', 0x002F0001}, {WM_CHAR, 22, 0x002F0001}}},
    {"CtrlWithShiftStillGivesTheControlCode",
     {Key(K::KeyDown, 'C', 0x2E, kModCtrl | kModShift)},
     {{WM_KEYDOWN, 'C', 0x002E0001}, {WM_CHAR, 3, 0x002E0001}}},
    {"EditingKeysGiveTheirCharacters",
     {Key(K::KeyDown, VK_BACK, 0x0E), Key(K::KeyDown, VK_TAB, 0x0F), Key(K::KeyDown, VK_RETURN, 0x1C),
      Key(K::KeyDown, VK_ESCAPE, 0x01)},
     {{WM_KEYDOWN, VK_BACK, 0x000E0001},
      {WM_CHAR, 8, 0x000E0001},
      {WM_KEYDOWN, VK_TAB, 0x000F0001},
      {WM_CHAR, 9, 0x000F0001},
      {WM_KEYDOWN, VK_RETURN, 0x001C0001},
      {WM_CHAR, 13, 0x001C0001},
      {WM_KEYDOWN, VK_ESCAPE, 0x00010001},
      {WM_CHAR, 27, 0x00010001}}},
    {"DeleteGivesNoCharacter",
     {Key(K::KeyDown, VK_DELETE, 0x53, 0, false, true)},
     {{WM_KEYDOWN, VK_DELETE, 0x01530001}}},
    {"AltF4IsASystemKey",
     {Key(K::KeyDown, VK_MENU, 0x38, kModAlt), Key(K::KeyDown, VK_F4, 0x3E, kModAlt),
      Key(K::KeyUp, VK_F4, 0x3E, kModAlt), Key(K::KeyUp, VK_MENU, 0x38, 0)},
     {{WM_SYSKEYDOWN, VK_MENU, 0x20380001},
      {WM_SYSKEYDOWN, VK_F4, 0x203E0001},
      {WM_SYSKEYUP, VK_F4, 0x203E0001 | kUp},
      {WM_SYSKEYUP, VK_MENU, 0x00380001 | kUp}}},
    {"F10IsASystemKey", {Key(K::KeyDown, VK_F10, 0x44)}, {{WM_SYSKEYDOWN, VK_F10, 0x00440001}}},
    {"KeyWithoutVirtualKeySaysNothing", {Key(K::KeyDown, 0, 0x00), Key(K::KeyUp, 0, 0x00)}, {}},
    {"TextGivesItsUnits", {Text("ab")}, {{WM_CHAR, 'a', 1}, {WM_CHAR, 'b', 1}}},
    {"NonAsciiCharacter", {Text("\xC3\xA9")}, {{WM_CHAR, 0xE9, 1}}},
    {"CharacterOutsideTheBmpGivesASurrogatePair",
     {Text("\xF0\x9F\x98\x80")},
     {{WM_CHAR, 0xD83D, 1}, {WM_CHAR, 0xDE00, 1}}},
    {"KeyDownComesBeforeItsText",
     {Key(K::KeyDown, 'E', 0x12, kModShift), Text("E")},
     {{WM_KEYDOWN, 'E', 0x00120001}, {WM_CHAR, 'E', 1}}},
    {"AltGrTextIsKept",
     {Key(K::KeyDown, 'Q', 0x10, kModCtrl | kModAlt), Text("@")},
     {{WM_KEYDOWN, 'Q', 0x20100001}, {WM_CHAR, '@', 1}}},
    {"TextFlowsAgainOnceCtrlIsReleased",
     {Key(K::KeyDown, VK_CONTROL, 0x1D, kModCtrl), Key(K::KeyUp, VK_CONTROL, 0x1D, 0), Text("x")},
     {{WM_KEYDOWN, VK_CONTROL, 0x001D0001}, {WM_KEYUP, VK_CONTROL, 0x001D0001 | kUp}, {WM_CHAR, 'x', 1}}},
};

// Button flags describe the state after the event. In a run of clicks, counts 2 and 4 give a
// double-click and counts 1 and 3 a plain press. The wheel position is client plus screen:
// 100+200=300 and 50+300=350. Five steps of 0.4 add to 2.0, which is two notches of 120. In the
// reversal case, the -0.5 that follows +0.5 drops the kept +0.5, so the second -0.5 reaches a
// whole notch; without the drop the sum would be -0.5 and nothing would be sent.
const Case kMouseCases[] = {
    {"MoveAsksForTheCursorFirst",
     {Mouse(K::MouseMove, 10, 20)},
     {{WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)}, {WM_MOUSEMOVE, 0, Pos(10, 20)}}},
    {"MoveCarriesShiftAndCtrl",
     {Mouse(K::MouseMove, 1, 2, 0, 1, kModShift | kModCtrl)},
     {{WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
      {WM_MOUSEMOVE, MK_SHIFT | MK_CONTROL, Pos(1, 2)}}},
    {"ButtonFlagsDescribeTheStateAfterTheEvent",
     {Mouse(K::ButtonDown, 5, 6, kButtonLeft), Mouse(K::ButtonDown, 5, 6, kButtonRight),
      Mouse(K::ButtonUp, 5, 6, kButtonLeft), Mouse(K::ButtonUp, 5, 6, kButtonRight)},
     {{WM_LBUTTONDOWN, MK_LBUTTON, Pos(5, 6)},
      {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, Pos(5, 6)},
      {WM_LBUTTONUP, MK_RBUTTON, Pos(5, 6)},
      {WM_RBUTTONUP, 0, Pos(5, 6)}}},
    {"MiddleButton",
     {Mouse(K::ButtonDown, 0, 0, kButtonMiddle), Mouse(K::ButtonUp, 0, 0, kButtonMiddle)},
     {{WM_MBUTTONDOWN, MK_MBUTTON, 0}, {WM_MBUTTONUP, 0, 0}}},
    {"XButtonsNameThemselvesInTheHighWord",
     {Mouse(K::ButtonDown, 0, 0, kButtonX1), Mouse(K::ButtonDown, 0, 0, kButtonX2, 2),
      Mouse(K::ButtonUp, 0, 0, kButtonX2)},
     {{WM_XBUTTONDOWN, MK_XBUTTON1 | MAKEWPARAM(0, XBUTTON1), 0},
      {WM_XBUTTONDBLCLK, MK_XBUTTON1 | MK_XBUTTON2 | MAKEWPARAM(0, XBUTTON2), 0},
      {WM_XBUTTONUP, MK_XBUTTON1 | MAKEWPARAM(0, XBUTTON2), 0}}},
    {"EverySecondClickOfARunIsADoubleClick",
     {Mouse(K::ButtonDown, 3, 4, kButtonLeft, 1), Mouse(K::ButtonUp, 3, 4, kButtonLeft, 1),
      Mouse(K::ButtonDown, 3, 4, kButtonLeft, 2), Mouse(K::ButtonUp, 3, 4, kButtonLeft, 2),
      Mouse(K::ButtonDown, 3, 4, kButtonLeft, 3), Mouse(K::ButtonUp, 3, 4, kButtonLeft, 3),
      Mouse(K::ButtonDown, 3, 4, kButtonLeft, 4)},
     {{WM_LBUTTONDOWN, MK_LBUTTON, Pos(3, 4)},
      {WM_LBUTTONUP, 0, Pos(3, 4)},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, Pos(3, 4)},
      {WM_LBUTTONUP, 0, Pos(3, 4)},
      {WM_LBUTTONDOWN, MK_LBUTTON, Pos(3, 4)},
      {WM_LBUTTONUP, 0, Pos(3, 4)},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, Pos(3, 4)}}},
    {"NoDoubleClicksWhenTheClassDoesNotAskForThem",
     {Mouse(K::ButtonDown, 0, 0, kButtonLeft, 2)},
     {{WM_LBUTTONDOWN, MK_LBUTTON, 0}},
     false},
    {"NegativeClientCoordinatesKeepTheirSign",
     {Mouse(K::ButtonUp, -3, -40, kButtonLeft)},
     {{WM_LBUTTONUP, 0, static_cast<LPARAM>(0xFFD8FFFDu)}}},
    {"WheelAwayFromTheUserIsPositiveAtTheScreenPosition",
     {Wheel(1.0f, 100, 50, 200, 300)},
     {{WM_MOUSEWHEEL, Delta(120), Pos(300, 350)}}},
    {"WheelTowardsTheUserIsNegative",
     {Wheel(-1.0f, 0, 0, 10, 10)},
     {{WM_MOUSEWHEEL, Delta(-120), Pos(10, 10)}}},
    {"WheelScreenPositionLeftOfTheDesktopKeepsItsSign",
     {Wheel(2.0f, 5, 5, -50, -20)},
     {{WM_MOUSEWHEEL, Delta(240), static_cast<LPARAM>(0xFFF1FFD3u)}}},
    {"FractionalWheelAccumulatesIntoNotches",
     {Wheel(0.4f), Wheel(0.4f), Wheel(0.4f), Wheel(0.4f), Wheel(0.4f)},
     {{WM_MOUSEWHEEL, Delta(120), 0}, {WM_MOUSEWHEEL, Delta(120), 0}}},
    {"TwelfthsOfANotchMakeANotch", Wheels(12, 1.0f / 12.0f), {{WM_MOUSEWHEEL, Delta(120), 0}}},
    {"HundredTwentiethsOfANotchMakeANotch", Wheels(120, -1.0f / 120.0f), {{WM_MOUSEWHEEL, Delta(-120), 0}}},
    {"FortyStepsOf0075MakeThreeNotches",
     Wheels(40, 0.075f),
     {{WM_MOUSEWHEEL, Delta(120), 0}, {WM_MOUSEWHEEL, Delta(120), 0}, {WM_MOUSEWHEEL, Delta(120), 0}}},
    {"WheelReversalDropsTheRemainder",
     {Wheel(0.5f), Wheel(-0.5f), Wheel(-0.5f)},
     {{WM_MOUSEWHEEL, Delta(-120), 0}}},
};

// A second Minimized gives nothing, and neither does a resize while minimised. Only a restore from
// minimised adds WM_ACTIVATEAPP and WM_PAINT. The first FocusGained gives nothing because the
// translator starts out active, and the second FocusLost repeats the state, so it gives nothing
// either.
const Case kWindowCases[] = {
    {"ResizeGivesTheClientSize",
     {Win(K::Resized, 800, 600)},
     {{WM_WINDOWPOSCHANGED, 0, 0}, {WM_SIZE, SIZE_RESTORED, Pos(800, 600)}}},
    {"MinimiseGivesSizeMinimized",
     {Win(K::Minimized), Win(K::Minimized)},
     {{WM_WINDOWPOSCHANGED, 0, 0}, {WM_SIZE, SIZE_MINIMIZED, 0}}},
    {"RestoringAMinimisedWindowActivatesTheApplication",
     {Win(K::Minimized), Win(K::Resized, 10, 10), Win(K::Restored, 1024, 768)},
     {{WM_WINDOWPOSCHANGED, 0, 0},
      {WM_SIZE, SIZE_MINIMIZED, 0},
      {WM_WINDOWPOSCHANGED, 0, 0},
      {WM_SIZE, SIZE_RESTORED, Pos(1024, 768)},
      {WM_ACTIVATEAPP, 1, 0},
      {WM_PAINT, 0, 0}}},
    {"RestoringFromMaximisedDoesNotActivate",
     {Win(K::Maximized, 1280, 1000), Win(K::Restored, 1024, 768)},
     {{WM_WINDOWPOSCHANGED, 0, 0},
      {WM_SIZE, SIZE_MAXIMIZED, Pos(1280, 1000)},
      {WM_WINDOWPOSCHANGED, 0, 0},
      {WM_SIZE, SIZE_RESTORED, Pos(1024, 768)}}},
    {"FocusChangesActivationOncePerChange",
     {Win(K::FocusGained), Win(K::FocusLost), Win(K::FocusLost), Win(K::FocusGained)},
     {{WM_ACTIVATEAPP, 0, 0}, {WM_ACTIVATEAPP, 1, 0}}},
    {"CloseIsTheSystemCommand", {Win(K::Close)}, {{WM_SYSCOMMAND, SC_CLOSE, 0}}},
    {"ExposeAsksForPainting", {Win(K::Exposed)}, {{WM_PAINT, 0, 0}}},
    {"ShowingMovesAndPaints", {Win(K::Shown)}, {{WM_WINDOWPOSCHANGED, 0, 0}, {WM_PAINT, 0, 0}}},
};

// The case name becomes the test's name, so each name in a suite must be unique and made of
// letters, digits and underscores.
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// The three suites run the same test body on separate tables, so key, mouse and window cases
// appear in their own groups.
INSTANTIATE_TEST_SUITE_P(Keys, Translation, testing::ValuesIn(kKeyCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Mouse, Translation, testing::ValuesIn(kMouseCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Window, Translation, testing::ValuesIn(kWindowCases), CaseName);

} // namespace
} // namespace platform
