/*
 * Turns WindowEvents into the Windows messages the game's window procedure expects, appending zero
 * or more messages per event. EventTranslator keeps state between calls: the held mouse buttons
 * for the wParam flags, whether a Ctrl chord is down, a leftover wheel fraction, and the minimized
 * and active flags that stop size and activation messages from repeating.
 */
#include "platform/win/event_translator.h"

#include "platform/sys/codepage.h"
#include "platform/win/messages.h"
#include "platform/win/virtual_keys.h"

#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Per mouse button: its MK_ flag, its down, up and double-click messages, and for the X buttons
// the value placed in wParam's high word.
struct ButtonMessages {
    WPARAM flag;
    UINT down;
    UINT up;
    UINT doubleClick;
    WORD xButton;
};

const ButtonMessages* MessagesOfButton(int button) {
    static const ButtonMessages table[] = {
        {MK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, 0},
        {MK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, 0},
        {MK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, 0},
        {MK_XBUTTON1, WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, XBUTTON1},
        {MK_XBUTTON2, WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, XBUTTON2},
    };
    // The table is indexed by button - kButtonLeft, so the button constants must run consecutively
    // in this row order.
    if (button < kButtonLeft || button > kButtonX2) {
        return nullptr;
    }
    return &table[button - kButtonLeft];
}

LPARAM KeyLParam(const WindowEvent& event, bool up) {
    // Repeat count 1 goes in the low word and the scan code's low byte in bits 16-23, e.g. scan
    // code 0x1E gives 0x001E0001. The flags below are ORed on top.
    LPARAM lParam = 1 | (static_cast<LPARAM>(event.scanCode & 0xFF) << 16);
    if (event.extended) {
        lParam |= KF_EXTENDED_BIT;
    }
    if ((event.modifiers & kModAlt) != 0) {
        lParam |= KF_ALTDOWN_BIT;
    }
    if (up || event.repeat) {
        lParam |= KF_REPEAT_BIT;
    }
    if (up) {
        lParam |= KF_UP_BIT;
    }
    return lParam;
}

bool IsSystemKey(const WindowEvent& event) {
    const bool alt = (event.modifiers & kModAlt) != 0;
    const bool ctrl = (event.modifiers & kModCtrl) != 0;
    // Alt held without Ctrl, F10, or the Alt key itself without Ctrl all give the WM_SYS messages.
    return (alt && !ctrl) || event.virtualKey == VK_F10 || (event.virtualKey == VK_MENU && !ctrl);
}

// The character a key produces by itself (not through the text stream), 0 for none.
char16_t ControlCharacter(int virtualKey, unsigned modifiers) {
    const bool ctrl = (modifiers & kModCtrl) != 0;
    if ((modifiers & kModAlt) != 0) {
        return 0;
    }
    if (ctrl && virtualKey >= 'A' && virtualKey <= 'Z') {
        // Ctrl+letter gives codes 1 to 26, e.g. Ctrl+C (0x43) gives 0x43 - 0x41 + 1 = 3.
        return static_cast<char16_t>(virtualKey - 'A' + 1);
    }
    switch (virtualKey) {
    case VK_BACK:
        return ctrl ? 0x7F : 0x08;
    case VK_TAB:
        return ctrl ? 0 : 0x09;
    case VK_RETURN:
        return ctrl ? 0x0A : 0x0D;
    case VK_ESCAPE:
        return 0x1B;
    default:
        return 0;
    }
}

} // namespace

WPARAM EventTranslator::MouseKeys(unsigned modifiers) const {
    WPARAM keys = buttons_;
    if ((modifiers & kModShift) != 0) {
        keys |= MK_SHIFT;
    }
    if ((modifiers & kModCtrl) != 0) {
        keys |= MK_CONTROL;
    }
    return keys;
}

void EventTranslator::Translate(const WindowEvent& event, std::vector<TranslatedMessage>& out) {
    switch (event.kind) {
    case WindowEventKind::KeyDown: {
        // This is recorded on every key event, so text that arrives while Ctrl is held without Alt
        // is dropped: its character has already come as WM_CHAR from the key-down.
        controlChord_ = (event.modifiers & kModCtrl) != 0 && (event.modifiers & kModAlt) == 0;
        // Virtual keys outside 1 to 0xFE give no message but still update the chord state.
        if (event.virtualKey <= 0 || event.virtualKey > 0xFE) {
            return;
        }
        const LPARAM lParam = KeyLParam(event, false);
        out.push_back(
            {IsSystemKey(event) ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(event.virtualKey), lParam});
        if (const char16_t c = ControlCharacter(event.virtualKey, event.modifiers); c != 0) {
            out.push_back({WM_CHAR, c, lParam});
        }
        return;
    }
    case WindowEventKind::KeyUp:
        controlChord_ = (event.modifiers & kModCtrl) != 0 && (event.modifiers & kModAlt) == 0;
        if (event.virtualKey <= 0 || event.virtualKey > 0xFE) {
            return;
        }
        out.push_back({IsSystemKey(event) ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(event.virtualKey),
                       KeyLParam(event, true)});
        return;
    case WindowEventKind::Text: {
        if (controlChord_ || event.text == nullptr || event.text[0] == '\0') {
            return;
        }
        const int length = static_cast<int>(std::strlen(event.text));
        // UTF-8 text never needs more UTF-16 units than it has bytes, so length + 1 units are
        // enough.
        std::vector<char16_t> units(static_cast<std::size_t>(length) + 1);
        const int n = MultiByteToWideChar(CP_UTF8, 0, event.text, length, units.data(), length + 1);
        for (int i = 0; i < n; ++i) {
            if (units[static_cast<std::size_t>(i)] != 0) {
                out.push_back({WM_CHAR, units[static_cast<std::size_t>(i)], 1});
            }
        }
        return;
    }
    case WindowEventKind::MouseMove:
        // Each move is preceded by WM_SETCURSOR, with hit test HTCLIENT in the low word and the
        // triggering message in the high word.
        out.push_back({WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)});
        out.push_back({WM_MOUSEMOVE, MouseKeys(event.modifiers), MAKELPARAM(event.x, event.y)});
        return;
    case WindowEventKind::ButtonDown:
    case WindowEventKind::ButtonUp: {
        const ButtonMessages* button = MessagesOfButton(event.button);
        if (button == nullptr) {
            return;
        }
        UINT message = button->up;
        if (event.kind == WindowEventKind::ButtonDown) {
            // The flag is set before wParam is built, so a down message reports its own button as
            // held and an up message no longer does.
            buttons_ |= button->flag;
            // Only even click counts make a double click, so clicks 1, 2, 3 give down, double,
            // down. With doubleClicks_ off, every press is a plain down.
            const bool second = event.clicks >= 2 && event.clicks % 2 == 0;
            message = doubleClicks_ && second ? button->doubleClick : button->down;
        } else {
            buttons_ &= ~button->flag;
        }
        const WPARAM wParam = MouseKeys(event.modifiers) | MAKEWPARAM(0, button->xButton);
        out.push_back({message, wParam, MAKELPARAM(event.x, event.y)});
        return;
    }
    case WindowEventKind::Wheel: {
        if (event.wheel == 0.0f) {
            return;
        }
        // A turn in the other direction discards the leftover fraction, so it does not cancel part
        // of the new motion.
        if ((wheelRemainder_ > 0.0f && event.wheel < 0.0f) ||
            (wheelRemainder_ < 0.0f && event.wheel > 0.0f)) {
            wheelRemainder_ = 0.0f;
        }
        // Counted in units of 1/120 notch, as the system counts wheel motion, so that fractions that
        // make up a notch give it even where their float sum falls a hair short.
        wheelRemainder_ += event.wheel * static_cast<float>(WHEEL_DELTA);
        // E.g. 0.4 notch (48 units) plus 0.6 (72) makes 120, one notch; lround lets 119.99 count
        // as 120. Division truncates toward zero in both directions.
        int notches = static_cast<int>(std::lround(wheelRemainder_) / WHEEL_DELTA);
        if (notches == 0) {
            return;
        }
        wheelRemainder_ -= static_cast<float>(notches * WHEEL_DELTA);
        // limit is 32767 / 120 = 273 notches, so notches * 120 = 32760 fits the signed 16-bit high
        // word.
        const int limit = 32767 / WHEEL_DELTA;
        notches = notches > limit ? limit : (notches < -limit ? -limit : notches);
        // The wheel position is in screen coordinates: the window's origin plus the pointer's
        // client position.
        out.push_back({WM_MOUSEWHEEL, MouseKeys(event.modifiers) | MAKEWPARAM(0, notches * WHEEL_DELTA),
                       MAKELPARAM(event.screenX + event.x, event.screenY + event.y)});
        return;
    }
    case WindowEventKind::Shown:
        out.push_back({WM_WINDOWPOSCHANGED, 0, 0});
        out.push_back({WM_PAINT, 0, 0});
        return;
    case WindowEventKind::Exposed:
        out.push_back({WM_PAINT, 0, 0});
        return;
    case WindowEventKind::Moved:
        out.push_back({WM_WINDOWPOSCHANGED, 0, 0});
        out.push_back({WM_MOVE, 0, MAKELPARAM(event.screenX, event.screenY)});
        return;
    case WindowEventKind::Resized:
        // Resizes while minimized are dropped; the restore that ends the minimize sends the size.
        if (minimized_) {
            return;
        }
        out.push_back({WM_WINDOWPOSCHANGED, 0, 0});
        out.push_back({WM_SIZE, SIZE_RESTORED, MAKELPARAM(event.width, event.height)});
        return;
    case WindowEventKind::Minimized:
        if (minimized_) {
            return;
        }
        minimized_ = true;
        out.push_back({WM_WINDOWPOSCHANGED, 0, 0});
        out.push_back({WM_SIZE, SIZE_MINIMIZED, 0});
        return;
    case WindowEventKind::Maximized:
    case WindowEventKind::Restored: {
        const bool wasMinimized = minimized_;
        minimized_ = false;
        out.push_back({WM_WINDOWPOSCHANGED, 0, 0});
        out.push_back({WM_SIZE, event.kind == WindowEventKind::Maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                       MAKELPARAM(event.width, event.height)});
        // Coming back from minimized counts as activation and asks for a repaint, and a focus gain
        // that follows sends nothing more.
        if (wasMinimized) {
            active_ = true;
            out.push_back({WM_ACTIVATEAPP, 1, 0});
            out.push_back({WM_PAINT, 0, 0});
        }
        return;
    }
    case WindowEventKind::FocusGained:
        // Focus messages only report changes, so repeated gains or losses produce nothing.
        if (!active_) {
            active_ = true;
            out.push_back({WM_ACTIVATEAPP, 1, 0});
        }
        return;
    case WindowEventKind::FocusLost:
        if (active_) {
            active_ = false;
            out.push_back({WM_ACTIVATEAPP, 0, 0});
        }
        return;
    case WindowEventKind::Close:
        // A close request becomes WM_SYSCOMMAND with SC_CLOSE rather than WM_CLOSE.
        out.push_back({WM_SYSCOMMAND, SC_CLOSE, 0});
        return;
    }
}

} // namespace platform
