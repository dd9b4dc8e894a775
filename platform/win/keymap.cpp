/*
 * Turns an SDL key into a virtual key by trying, in order, keycode ranges, the named-key table,
 * the position table and scan code ranges, so the layout decides letters and digits when it gives
 * Latin ones and the key position decides otherwise. The reverse direction gives a virtual key its
 * set-1 scan code through the letter rows, digit and function-key arithmetic and a table, then
 * adjusts the right-hand keys. Shift, Ctrl and Alt map to their generic virtual key;
 * IsRightHandSdlKey supplies the side, which ScanCodeOfVirtualKey encodes as key_state.cpp decodes
 * it.
 */
#include "platform/win/keymap.h"

#include "platform/win/virtual_keys.h"

#include <SDL.h>

namespace platform {

namespace {

struct KeyPair {
    SDL_Keycode key;
    int virtualKey;
};

// Keys whose SDL keycode names them whatever the layout.
constexpr KeyPair kNamedKeys[] = {
    {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_LGUI, VK_LWIN},
    {SDLK_RGUI, VK_RWIN},
    {SDLK_APPLICATION, VK_APPS},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL},
    {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
};

struct ScanPair {
    SDL_Scancode scancode;
    int virtualKey;
};

// Punctuation keys by position; the names are those of the US layout, as on the system.
constexpr ScanPair kPositionKeys[] = {
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},   {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},   {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD}, {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},       {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},   {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},  {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
};

struct ScanCodeEntry {
    int virtualKey;
    int scanCode;
    bool extended;
};

// Set-1 scan codes of the keys a game reads; the right-hand twins differ as noted below.
constexpr ScanCodeEntry kScanCodes[] = {
    {VK_ESCAPE, 0x01, false},   {VK_BACK, 0x0E, false},    {VK_TAB, 0x0F, false},
    {VK_RETURN, 0x1C, false},   {VK_CONTROL, 0x1D, false}, {VK_SHIFT, 0x2A, false},
    {VK_MENU, 0x38, false},     {VK_SPACE, 0x39, false},   {VK_CAPITAL, 0x3A, false},
    {VK_NUMLOCK, 0x45, false},  {VK_SCROLL, 0x46, false},  {VK_HOME, 0x47, true},
    {VK_UP, 0x48, true},        {VK_PRIOR, 0x49, true},    {VK_LEFT, 0x4B, true},
    {VK_RIGHT, 0x4D, true},     {VK_END, 0x4F, true},      {VK_DOWN, 0x50, true},
    {VK_NEXT, 0x51, true},      {VK_INSERT, 0x52, true},   {VK_DELETE, 0x53, true},
    {VK_LWIN, 0x5B, true},      {VK_RWIN, 0x5C, true},     {VK_APPS, 0x5D, true},
    {VK_SNAPSHOT, 0x37, true},  {VK_PAUSE, 0x45, false},   {VK_MULTIPLY, 0x37, false},
    {VK_SUBTRACT, 0x4A, false}, {VK_ADD, 0x4E, false},     {VK_DECIMAL, 0x53, false},
    {VK_DIVIDE, 0x35, true},
};

// Letters and digits in keyboard order, for their scan codes.
constexpr char kLetterRows[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";

} // namespace

int VirtualKeyFromSdl(std::int32_t keycode, std::int32_t scancode) {
    // SDL letter keycodes are lowercase ASCII and virtual keys uppercase, so SDLK_q gives 'Q'.
    if (keycode >= SDLK_a && keycode <= SDLK_z) {
        return 'A' + (keycode - SDLK_a);
    }
    if (keycode >= SDLK_0 && keycode <= SDLK_9) {
        return '0' + (keycode - SDLK_0);
    }
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12) {
        return VK_F1 + (keycode - SDLK_F1);
    }
    if (keycode >= SDLK_F13 && keycode <= SDLK_F24) {
        // SDL numbers F13 to F24 apart from F1 to F12, so they get their own range, continuing
        // after VK_F12.
        return VK_F1 + 12 + (keycode - SDLK_F13);
    }
    if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9) {
        // Keypad 1 to 9 sit in one run; keypad 0 is handled on its own.
        return VK_NUMPAD0 + 1 + (keycode - SDLK_KP_1);
    }
    if (keycode == SDLK_KP_0) {
        return VK_NUMPAD0;
    }
    // Both Shift keys give VK_SHIFT here, and likewise Ctrl and Alt; the hand is not part of the
    // virtual key.
    for (const KeyPair& pair : kNamedKeys) {
        if (pair.key == keycode) {
            return pair.virtualKey;
        }
    }
    // Searched by scan code, so a punctuation key keeps its virtual key whatever character the
    // layout puts on it.
    for (const ScanPair& pair : kPositionKeys) {
        if (pair.scancode == scancode) {
            return pair.virtualKey;
        }
    }
    // Layouts without Latin letters: the letter or digit at the key's position.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return 'A' + (scancode - SDL_SCANCODE_A);
    }
    // Digit scan codes run 1 to 9 with 0 after them, so 0 is checked separately.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return '1' + (scancode - SDL_SCANCODE_1);
    }
    if (scancode == SDL_SCANCODE_0) {
        return '0';
    }
    return 0;
}

// Keypad Enter counts because it shares VK_RETURN and is reported as extended.
bool IsRightHandSdlKey(std::int32_t scancode) {
    return scancode == SDL_SCANCODE_RSHIFT || scancode == SDL_SCANCODE_RCTRL ||
           scancode == SDL_SCANCODE_RALT || scancode == SDL_SCANCODE_KP_ENTER;
}

// Both outputs are reset first, so an unknown key, F13 and above among them, gives scan code 0,
// not extended.
void ScanCodeOfVirtualKey(int virtualKey, bool rightHand, int& scanCode, bool& extended) {
    scanCode = 0;
    extended = false;
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        // Each NUL pads a row to its scan code offset: Q at index 0 gives 0x10, A at 14 gives
        // 0x1E, Z at 28 gives 0x2C.
        for (int i = 0; i < static_cast<int>(sizeof kLetterRows); ++i) {
            if (kLetterRows[i] == virtualKey) {
                scanCode = 0x10 + i;
                return;
            }
        }
    }
    if (virtualKey >= '1' && virtualKey <= '9') {
        // '1' gives 0x02 up to '9' at 0x0A; '0' follows at 0x0B.
        scanCode = 0x02 + (virtualKey - '1');
        return;
    }
    if (virtualKey == '0') {
        scanCode = 0x0B;
        return;
    }
    if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 10) {
        // F1 to F10 give 0x3B to 0x44; F11 and F12 jump to 0x57 and 0x58.
        scanCode = 0x3B + (virtualKey - VK_F1);
        return;
    }
    if (virtualKey == VK_F1 + 10 || virtualKey == VK_F12) {
        scanCode = 0x57 + (virtualKey - (VK_F1 + 10));
        return;
    }
    // The first entry for the key wins; keys missing from the table keep scan code 0.
    for (const ScanCodeEntry& entry : kScanCodes) {
        if (entry.virtualKey == virtualKey) {
            scanCode = entry.scanCode;
            extended = entry.extended;
            break;
        }
    }
    // Right Shift takes its own scan code 0x36, not extended; right Ctrl, right Alt and keypad
    // Enter keep the left-hand code with the extended flag, so right Ctrl gives 0x1D extended.
    if (rightHand) {
        if (virtualKey == VK_SHIFT) {
            scanCode = 0x36;
        } else if (virtualKey == VK_CONTROL || virtualKey == VK_MENU || virtualKey == VK_RETURN) {
            extended = true;
        }
    }
}

} // namespace platform
