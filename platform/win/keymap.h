#pragma once
// Virtual keys of SDL's keys, and the scan codes the system reports with them.

#include <cstdint>

namespace platform {

// The virtual key of an SDL key (its SDL_Keycode and SDL_Scancode values), 0 when it has none.
// Letters and digits follow the keyboard layout where it gives Latin letters and the key position
// where it does not; punctuation keys follow the key position (the US layout's names).
int VirtualKeyFromSdl(std::int32_t keycode, std::int32_t scancode);

// Whether an SDL scan code is the right-hand one of a doubled key (Shift, Ctrl, Alt, keypad Enter).
bool IsRightHandSdlKey(std::int32_t scancode);

// The scan code (set 1) and extended flag the system reports for a virtual key.
void ScanCodeOfVirtualKey(int virtualKey, bool rightHand, int& scanCode, bool& extended);

} // namespace platform
