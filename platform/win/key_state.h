#pragma once
// The keyboard state GetKeyState reports: for every virtual key whether it is down and its toggle
// (flipped by every press that is not an auto-repeat, as Caps Lock and Scroll Lock show it). It
// follows the key messages as the queue hands them out, so a window procedure sees the state as of
// the message it is handling.

#include "platform/sys/wintypes.h"

#include <array>
#include <cstdint>

namespace platform {

class KeyboardState {
public:
    // Takes WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN and WM_SYSKEYUP; ignores every other message.
    void Apply(UINT message, WPARAM wParam, LPARAM lParam);
    // Bit 15 (the result is negative) while the key is down, bit 0 when toggled.
    std::int16_t Get(int virtualKey) const;
    void SetToggled(int virtualKey, bool toggled);
    // The whole table as 256 bytes (bit 7 down, bit 0 toggled), and back.
    void CopyTo(std::uint8_t* keys) const;
    void CopyFrom(const std::uint8_t* keys);
    void Clear() { keys_.fill(0); }

private:
    void Set(int virtualKey, bool down, bool press);

    std::array<std::uint8_t, 256> keys_{};
};

} // namespace platform
