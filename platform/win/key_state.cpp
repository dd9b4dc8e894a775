/*
 * Keeps one byte per virtual key, bit 7 for down and bit 0 for toggled, as Get, CopyTo and
 * CopyFrom expose it. Apply decodes key messages and updates each doubled modifier (Shift, Ctrl,
 * Alt) twice: once for the left- or right-hand key, once for the generic key, which stays down
 * while either hand's key is.
 */
#include "platform/win/key_state.h"

#include "platform/win/messages.h"
#include "platform/win/virtual_keys.h"

namespace platform {

namespace {

constexpr std::uint8_t kDown = 0x80;
constexpr std::uint8_t kToggled = 0x01;

// The left- or right-hand twin of a generic modifier key, 0 for other keys.
int SideKey(int virtualKey, LPARAM lParam) {
    // Bits 16 to 23 of lParam carry the scan code; right Shift is told apart by scan code 0x36,
    // right Ctrl and Alt by the extended flag.
    const int scanCode = static_cast<int>((lParam >> 16) & 0xFF);
    const bool extended = (lParam & KF_EXTENDED_BIT) != 0;
    switch (virtualKey) {
    case VK_SHIFT:
        return scanCode == 0x36 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL:
        return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
        return extended ? VK_RMENU : VK_LMENU;
    default:
        return 0;
    }
}

} // namespace

void KeyboardState::Set(int virtualKey, bool down, bool press) {
    // The mask keeps the index inside the 256-entry table.
    std::uint8_t& key = keys_[static_cast<std::size_t>(virtualKey & 0xFF)];
    if (press) {
        // Only a press flips the toggle; the down bit is then set or cleared apart from it.
        key ^= kToggled;
    }
    key = down ? static_cast<std::uint8_t>(key | kDown) : static_cast<std::uint8_t>(key & ~kDown);
}

void KeyboardState::Apply(UINT message, WPARAM wParam, LPARAM lParam) {
    const bool downMessage = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const bool upMessage = message == WM_KEYUP || message == WM_SYSKEYUP;
    // Key codes of 0 or above 0xFF are dropped.
    if ((!downMessage && !upMessage) || wParam == 0 || wParam > 0xFF) {
        return;
    }
    const int virtualKey = static_cast<int>(wParam);
    // With the repeat bit set the message is an auto-repeat and leaves the toggle alone.
    const bool press = downMessage && (lParam & KF_REPEAT_BIT) == 0;
    const int side = SideKey(virtualKey, lParam);
    if (side == 0) {
        Set(virtualKey, downMessage, press);
        return;
    }
    // A doubled modifier (Shift, Ctrl, Alt) stays down while either of its two keys is.
    Set(side, downMessage, press);
    // The pairing needs each left-hand key to be even and its right-hand key the next value;
    // releasing left Shift while right Shift is down keeps VK_SHIFT down.
    const int twin = side % 2 == 0 ? side + 1 : side - 1;
    Set(virtualKey, downMessage || (keys_[static_cast<std::size_t>(twin)] & kDown) != 0, press);
}

std::int16_t KeyboardState::Get(int virtualKey) const {
    if (virtualKey <= 0 || virtualKey > 0xFF) {
        return 0;
    }
    const std::uint8_t key = keys_[static_cast<std::size_t>(virtualKey)];
    // A byte of 0x81 gives 0x8001, which is negative as an int16_t.
    return static_cast<std::int16_t>(((key & kDown) != 0 ? 0x8000 : 0) | ((key & kToggled) != 0 ? 1 : 0));
}

void KeyboardState::SetToggled(int virtualKey, bool toggled) {
    if (virtualKey <= 0 || virtualKey > 0xFF) {
        return;
    }
    std::uint8_t& key = keys_[static_cast<std::size_t>(virtualKey)];
    key = toggled ? static_cast<std::uint8_t>(key | kToggled) : static_cast<std::uint8_t>(key & ~kToggled);
}

void KeyboardState::CopyTo(std::uint8_t* keys) const {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        keys[i] = keys_[i];
    }
}

void KeyboardState::CopyFrom(const std::uint8_t* keys) {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        // Only the down and toggled bits are kept from the caller's 256 bytes.
        keys_[i] = static_cast<std::uint8_t>(keys[i] & (kDown | kToggled));
    }
}

} // namespace platform
