/*
 * CButton is a static control that takes focus only while active, turns a space key press or a
 * left mouse press into a click, and draws itself by state. PressByKeyboard and PressByMouse set
 * pressed on the down message and report completion on the up message; HandleKeyboard and
 * HandleMouse then play the click sound and send EventButtonClicked with the button's id, only
 * when the press completed. Render takes the state from CurrentState to pick the offset and colour
 * blend of its first two elements.
 */
#include "menus/button.h"

#include "menus/menu.h"
#include "menus/menu_events.h"
#include "platform/win/input.h"
#include "platform/win/rect.h"
#include "platform/win/virtual_keys.h"

namespace menusystem {

CButton::CButton(CMenu* owner) : CStatic(owner) {
    type = kControlButton;
}

bool CButton::CanHaveFocus() {
    return IsActive();
}

bool CButton::ContainsPoint(POINT point) {
    return CControl::ContainsPoint(point);
}

// The order of the checks sets priority: hidden beats disabled, then pressed, mouse over and
// focus, so a pressed button under the mouse reports STATE_PRESSED.
int CButton::CurrentState() const {
    if (visible == 0) {
        return STATE_HIDDEN;
    }
    if (enabled == 0) {
        return STATE_DISABLED;
    }
    if (pressed != 0) {
        return STATE_PRESSED;
    }
    if (mouseOver != 0) {
        return STATE_MOUSEOVER;
    }
    if (hasFocus != 0) {
        return STATE_FOCUS;
    }
    return STATE_NORMAL;
}

// Returns whether the space message was taken; a key up with no earlier key down is still taken
// but does not complete a click.
bool CButton::PressByKeyboard(UINT message, WPARAM wParam, bool& completed) {
    completed = false;
    if (!IsActive() || wParam != VK_SPACE) {
        return false;
    }
    if (message == WM_KEYDOWN) {
        pressed = 1;
        return true;
    }
    if (message == WM_KEYUP) {
        if (pressed != 0) {
            pressed = 0;
            completed = true;
        }
        return true;
    }
    return false;
}

bool CButton::PressByMouse(UINT message, POINT point, bool& completed) {
    completed = false;
    if (!IsActive()) {
        return false;
    }
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        if (!ContainsPoint(point)) {
            return false;
        }
        pressed = 1;
        // The capture lets the button-up reach this button even when the mouse has left it.
        CaptureMouse();
        if (hasFocus == 0 && FocusedControl() != this && menu != nullptr) {
            menu->RequestFocus(this);
        }
        return true;
    }
    if (message == WM_LBUTTONUP) {
        if (pressed == 0) {
            return false;
        }
        pressed = 0;
        ReleaseCapture();
        // Releasing outside the bounds cancels the click: the message is taken and pressed
        // cleared, but no event is sent.
        completed = ContainsPoint(point);
        return true;
    }
    return false;
}

bool CButton::HandleKeyboard(UINT message, WPARAM wParam, LPARAM) {
    bool completed = false;
    const bool taken = PressByKeyboard(message, wParam, completed);
    if (completed) {
        PlayClick();
        SendEvent(EventButtonClicked, id, this);
    }
    return taken;
}

bool CButton::HandleMouse(UINT message, POINT point, WPARAM, LPARAM) {
    bool completed = false;
    const bool taken = PressByMouse(message, point, completed);
    if (completed) {
        PlayClick();
        SendEvent(EventButtonClicked, id, this);
    }
    return taken;
}

void CButton::Render(float elapsed) {
    if (menu == nullptr || elements.empty()) {
        return;
    }
    const int state = CurrentState();
    const float rate = state == STATE_PRESSED ? 0.0f : blendRate;
    const CElement& first = *elements[0];
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    // With an element offset of (2, 2), a pressed button draws 2 pixels right and down, a hovered
    // one 2 pixels left and up.
    if (state == STATE_PRESSED) {
        dx = first.offsetX;
        dy = first.offsetY;
    } else if (state == STATE_MOUSEOVER) {
        dx = -first.offsetX;
        dy = -first.offsetY;
    }
    if (currentEffect != nullptr) {
        dx += currentEffect->offsetX;
        dy += currentEffect->offsetY;
    }
    RECT rect = MovedRect(boundingBox, dx, dy);
    // The rectangle is scaled about its centre: left 0 and right 100 at scale 0.5 give 25 and 75.
    if (currentEffect != nullptr && (currentEffect->kind == TransitionEffect::kShrink ||
                                     currentEffect->kind == TransitionEffect::kMove)) {
        const float centreX = (static_cast<float>(rect.left) + static_cast<float>(rect.right)) * 0.5f;
        const float centreY = (static_cast<float>(rect.top) + static_cast<float>(rect.bottom)) * 0.5f;
        const float s = currentEffect->scale;
        rect = RECT{TruncateToInt(centreX + (static_cast<float>(rect.left) - centreX) * s),
                    TruncateToInt(centreY + (static_cast<float>(rect.top) - centreY) * s),
                    TruncateToInt(centreX + (static_cast<float>(rect.right) - centreX) * s),
                    TruncateToInt(centreY + (static_cast<float>(rect.bottom) - centreY) * s)};
    }
    // At most the first two elements are drawn, both in the same rectangle, each with its sprite
    // and then the text.
    for (std::size_t slot = 0; slot < 2 && slot < elements.size(); ++slot) {
        CElement& element = *elements[slot];
        element.textureColor.Blend(state, elapsed, rate);
        element.fontColor.Blend(state, elapsed, rate);
        menu->DrawSprite(element, rect);
        menu->DrawText(text, element, rect);
    }
}

} // namespace menusystem
