// SDL's keys as virtual keys.

#include "platform/win/keymap.h"
#include "platform/win/virtual_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// One row of the table: the keycode and scancode given to VirtualKeyFromSdl together, the virtual
// key it must return, and the name that row's test gets.
struct KeyCase {
    const char* name;
    SDL_Keycode keycode;
    SDL_Scancode scancode;
    int virtualKey;
};

class KeyMap : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyMap, GivesTheVirtualKey) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(platform::VirtualKeyFromSdl(c.keycode, c.scancode), c.virtualKey);
}

// The rows pin down which input wins. A letter follows the keycode even when the scancode is
// another key's, so SDLK_a at SDL_SCANCODE_Q gives 'A'. In the rows named for non-Latin layouts,
// the scancode's position gives the letter or digit. Left and right modifiers share one virtual
// key, and keys with no mapping give 0.
const KeyCase kKeys[] = {
    {"LetterA", SDLK_a, SDL_SCANCODE_A, 'A'},
    {"LetterZ", SDLK_z, SDL_SCANCODE_Z, 'Z'},
    {"LetterFollowsTheLayout", SDLK_a, SDL_SCANCODE_Q, 'A'},
    {"NonLatinLayoutUsesThePosition", 0x444, SDL_SCANCODE_A, 'A'},
    {"DigitFive", SDLK_5, SDL_SCANCODE_5, '5'},
    {"DigitOnANonLatinLayout", 0x26, SDL_SCANCODE_7, '7'},
    {"F1", SDLK_F1, SDL_SCANCODE_F1, VK_F1},
    {"F12", SDLK_F12, SDL_SCANCODE_F12, VK_F12},
    {"ScrollLock", SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {"LeftShift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, VK_SHIFT},
    {"RightShift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {"RightCtrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, VK_CONTROL},
    {"LeftAlt", SDLK_LALT, SDL_SCANCODE_LALT, VK_MENU},
    {"KeypadEnterIsReturn", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {"KeypadFive", SDLK_KP_5, SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5},
    {"Semicolon", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, VK_BACK},
    {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {"UnknownKeyHasNone", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    {"MediaKeyHasNone", SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, 0},
};

// The name generator turns each row into a test of its own, named after KeyCase::name. Names must
// therefore stay unique and made of letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Sdl, KeyMap, testing::ValuesIn(kKeys),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                             return std::string(info.param.name);
                         });

// ScanCodeOfVirtualKey writes its answer into scan and extended, and its bool asks for the
// right-hand key of a pair. Neither output is reset between calls, so each check reads what the
// call just before it wrote.
TEST(ScanCodes, RightHandTwinsDiffer) {
    int scan = 0;
    bool extended = false;
    platform::ScanCodeOfVirtualKey(VK_SHIFT, false, scan, extended);
    EXPECT_EQ(scan, 0x2A);
    platform::ScanCodeOfVirtualKey(VK_SHIFT, true, scan, extended);
    EXPECT_EQ(scan, 0x36);
    platform::ScanCodeOfVirtualKey(VK_CONTROL, true, scan, extended);
    EXPECT_EQ(scan, 0x1D);
    EXPECT_TRUE(extended);
    platform::ScanCodeOfVirtualKey('A', false, scan, extended);
    EXPECT_EQ(scan, 0x1E);
    EXPECT_FALSE(extended);
    platform::ScanCodeOfVirtualKey('M', false, scan, extended);
    EXPECT_EQ(scan, 0x32);
}

} // namespace
