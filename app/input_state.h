#pragma once
// The keyboard and mouse state the game polls each frame. The main window procedure fills it
// from the messages the input listener does not take; the main loop clears the per-frame parts
// after every frame.

#include <algorithm>
#include <cstdint>
#include <iterator>

struct InputState {
    static constexpr int kKeyCount = 256;
    static constexpr int kButtonCount = 5;

    // Indexed by virtual key: set by WM_KEYDOWN (auto-repeat too), cleared after every frame.
    std::uint8_t keyPressed[kKeyCount] = {};
    // Indexed by virtual key: 1 from WM_KEYDOWN to WM_KEYUP.
    std::uint8_t keyDown[kKeyCount] = {};
    // Last WM_MOUSEMOVE position as fractions of the client area (0 left/top .. 1 right/bottom).
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    // The buttons that were down at any button message since the last frame (a press and its
    // release within one pass leave the button set); cleared after every frame.
    std::uint8_t buttonsThisFrame[kButtonCount] = {};
    // Left, right, middle; the two last entries stay 0.
    std::uint8_t buttons[kButtonCount] = {};
    // The signed wheel delta of the last WM_MOUSEWHEEL; cleared after every frame.
    std::int16_t wheelDelta = 0;

    // The end-of-frame clear: key-pressed entries, buttons this frame, wheel delta.
    void ClearFrame() {
        std::fill(std::begin(keyPressed), std::end(keyPressed), std::uint8_t{0});
        std::fill(std::begin(buttonsThisFrame), std::end(buttonsThisFrame), std::uint8_t{0});
        wheelDelta = 0;
    }
};
