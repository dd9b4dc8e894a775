#pragma once
// The translation of input and window events into window messages. It is a pure function of the
// event and of the translator's own small state (mouse buttons, wheel remainder, activation), so
// it is tested without a display; window_system.cpp feeds it SDL's events.
//
// Rules the game's controls rely on:
// - MK_* flags in wParam describe the buttons and Shift/Ctrl after the event.
// - No key message carries virtual key 0 and no WM_CHAR carries 0.
// - A WM_KEYDOWN comes before the WM_CHAR it produces. Ctrl+letter gives the control code
//   (Ctrl+V gives 22), Backspace 8, Tab 9, Enter 13, Escape 27; text gives its UTF-16 units.
// - Bit 30 of a key message's lParam is set for auto-repeat and for key releases.
// - Every second click of a run gives the double-click message (when the class asks for them).
// - Fractional wheel motion accumulates into whole notches of 120, sent with the cursor's screen
//   position.
// - Restoring a minimised window sends WM_ACTIVATEAPP(1) after its WM_SIZE.

#include "platform/sys/wintypes.h"

#include <cstdint>
#include <vector>

namespace platform {

enum class WindowEventKind {
    KeyDown,
    KeyUp,
    Text,
    MouseMove,
    ButtonDown,
    ButtonUp,
    Wheel,
    Shown,
    Exposed,
    Moved,
    Resized,
    Minimized,
    Maximized,
    Restored,
    FocusGained,
    FocusLost,
    Close,
};

// Modifier keys held at a key event.
constexpr unsigned kModShift = 1;
constexpr unsigned kModCtrl = 2;
constexpr unsigned kModAlt = 4;

// Mouse buttons, numbered as SDL numbers them.
constexpr int kButtonLeft = 1;
constexpr int kButtonMiddle = 2;
constexpr int kButtonRight = 3;
constexpr int kButtonX1 = 4;
constexpr int kButtonX2 = 5;

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::Exposed;
    // Keys: the virtual key (0 when the key has none), its scan code and extended flag, the
    // modifiers held, and whether this is an auto-repeat.
    int virtualKey = 0;
    int scanCode = 0;
    bool extended = false;
    unsigned modifiers = 0;
    bool repeat = false;
    // Text: UTF-8.
    const char* text = "";
    // Mouse: client position (MouseMove, ButtonDown, ButtonUp, Wheel), button, click count of the
    // run (1 single, 2 double, ...), wheel motion in notches (positive away from the user).
    int x = 0;
    int y = 0;
    int button = 0;
    int clicks = 1;
    float wheel = 0.0f;
    // Window: screen position of the client origin (Wheel, Moved) and client size (Resized,
    // Maximized, Restored).
    int screenX = 0;
    int screenY = 0;
    int width = 0;
    int height = 0;
};

struct TranslatedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const TranslatedMessage&) const = default;
};

class EventTranslator {
public:
    explicit EventTranslator(bool doubleClicks = true) : doubleClicks_(doubleClicks) {}

    // Appends the messages of one event to out. WM_PAINT stands for "the window needs painting";
    // WM_SETCURSOR carries 0 in wParam, where the queue puts the window.
    void Translate(const WindowEvent& event, std::vector<TranslatedMessage>& out);

    void SetDoubleClicks(bool on) { doubleClicks_ = on; }
    // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON, MK_XBUTTON1, MK_XBUTTON2 of the buttons held now.
    WPARAM Buttons() const { return buttons_; }

private:
    WPARAM MouseKeys(unsigned modifiers) const;

    bool doubleClicks_;
    WPARAM buttons_ = 0;
    bool controlChord_ = false;
    float wheelRemainder_ = 0.0f;
    bool active_ = true;
    bool minimized_ = false;
};

} // namespace platform
