/*
 * Holds an integer value between a minimum and a maximum and maps it to a square button on a
 * horizontal track, and back. Each value change goes through Clamp and, when the value really
 * changes, through UpdateRects. Input paths use SetValueFromInput and always report;
 * SetValueInternal and SetRange report only when the menu's userInput flag is set.
 */
#include "menus/slider.h"

#include "menus/menu.h"
#include "menus/menu_events.h"
#include "platform/win/input.h"
#include "platform/win/rect.h"
#include "platform/win/virtual_keys.h"

#include <algorithm>

namespace menusystem {

CSlider::CSlider(CMenu* owner) : CControl(owner) {
    type = kControlSlider;
}

bool CSlider::CanHaveFocus() {
    return IsActive();
}

bool CSlider::ContainsPoint(POINT point) {
    return PtInRect(&boundingBox, point) != 0 || PtInRect(&buttonRect, point) != 0;
}

std::int32_t CSlider::Clamp(std::int64_t candidate) const {
    // Lower bound first: with the minimum above the maximum the maximum wins.
    candidate = std::max<std::int64_t>(candidate, minimum);
    candidate = std::min<std::int64_t>(candidate, maximum);
    return static_cast<std::int32_t>(candidate);
}

void CSlider::UpdateRects() {
    CControl::UpdateRects();
    // Example: box 200 wide and 20 high, range 0 to 100, value 50. The button starts 20 wide at
    // the left edge, moves back 10 and then right by 50 * 200 / 100 = 100, so it spans left + 90
    // to left + 110.
    const std::int64_t side = static_cast<std::int64_t>(boundingBox.bottom) - boundingBox.top;
    buttonRect = boundingBox;
    buttonRect.right = ClampToInt(buttonRect.left + side);
    buttonRect = MovedRect(buttonRect, -(side / 2), 0);
    const std::int64_t range = static_cast<std::int64_t>(maximum) - minimum;
    const std::int64_t trackWidth = static_cast<std::int64_t>(boundingBox.right) - boundingBox.left;
    // An empty range has no place for the value: the button stays at the left end.
    buttonX = range == 0 ? 0 : ClampToInt((static_cast<std::int64_t>(value) - minimum) * trackWidth / range);
    buttonRect = MovedRect(buttonRect, buttonX, 0);
}

std::int32_t CSlider::ValueFromPosition(std::int32_t position) const {
    const float trackWidth =
        static_cast<float>(static_cast<std::int64_t>(boundingBox.right) - boundingBox.left);
    // A width of zero or less would divide by zero, so the minimum is returned.
    if (!(trackWidth > 0.0f)) {
        return minimum;
    }
    const float range = static_cast<float>(static_cast<std::int64_t>(maximum) - minimum);
    const float offset = static_cast<float>(static_cast<std::int64_t>(position) - boundingBox.left);
    // Adding 0.5 before truncating rounds non-negative results to the nearest value: width 200,
    // range 0 to 100 and position left + 101 give 0.5 + 50.5 = 51.
    return TruncateToInt(static_cast<float>(minimum) + 0.5f + offset * range / trackWidth);
}

void CSlider::SetValueInternal(std::int64_t newValue) {
    const std::int32_t clamped = Clamp(newValue);
    if (clamped != value) {
        value = clamped;
        UpdateRects();
        ReportIfUserInput();
    }
}

void CSlider::SetRange(std::int32_t newMinimum, std::int32_t newMaximum) {
    // The bounds are stored as given; the rectangles are rebuilt only when the value has to move.
    minimum = newMinimum;
    maximum = newMaximum;
    const std::int32_t clamped = Clamp(value);
    if (clamped != value) {
        value = clamped;
        UpdateRects();
        ReportIfUserInput();
    }
}

void CSlider::SetValueFromInput(std::int64_t newValue) {
    const std::int32_t clamped = Clamp(newValue);
    if (clamped != value) {
        value = clamped;
        UpdateRects();
        Report();
    }
}

void CSlider::Report() {
    // The click sample plays before listeners hear EventSliderValueChanged with the slider's id
    // and the slider itself.
    PlayClick();
    SendEvent(EventSliderValueChanged, id, this);
}

void CSlider::ReportIfUserInput() {
    if (menu != nullptr && menu->userInput != 0) {
        Report();
    }
}

bool CSlider::HandleKeyboard(UINT message, WPARAM wParam, LPARAM) {
    if (!IsActive() || message != WM_KEYDOWN) {
        return false;
    }
    // The page step is a tenth of the range but never below 10: a range of 0 to 100 steps by 10,
    // and 0 to 1000 by 100.
    const std::int64_t step = std::max<std::int64_t>(10, (static_cast<std::int64_t>(maximum) - minimum) / 10);
    switch (wParam) {
    case VK_HOME:
        SetValueFromInput(minimum);
        return true;
    case VK_END:
        SetValueFromInput(maximum);
        return true;
    case VK_LEFT:
    case VK_DOWN:
        SetValueFromInput(static_cast<std::int64_t>(value) - 1);
        return true;
    case VK_RIGHT:
    case VK_UP:
        SetValueFromInput(static_cast<std::int64_t>(value) + 1);
        return true;
    // Page Down lowers and Page Up raises the value by the step; any handled key is taken even
    // when the value is already at a bound.
    case VK_NEXT:
        SetValueFromInput(value - step);
        return true;
    case VK_PRIOR:
        SetValueFromInput(value + step);
        return true;
    default:
        return false;
    }
}

bool CSlider::HandleMouse(UINT message, POINT point, WPARAM wParam, LPARAM) {
    if (!IsActive()) {
        return false;
    }
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (PtInRect(&buttonRect, point)) {
            pressed = 1;
            CaptureMouse();
            dragX = point.x;
            // Where the button's middle sits from the pointer: the drag keeps that distance.
            dragOffset = ClampToInt(static_cast<std::int64_t>(boundingBox.left) + buttonX - point.x);
            if (hasFocus == 0 && menu != nullptr) {
                menu->RequestFocus(this);
            }
            return true;
        }
        if (PtInRect(&boundingBox, point)) {
            // A drag that starts on the track takes the button under the pointer.
            dragX = point.x;
            dragOffset = 0;
            pressed = 1;
            if (hasFocus == 0 && menu != nullptr) {
                menu->RequestFocus(this);
            }
            // A press elsewhere on the track moves the value one step toward the pointer and
            // leaves the slider pressed, so a following move drags the button under the pointer.
            const std::int64_t buttonAt = static_cast<std::int64_t>(buttonX) + x;
            if (point.x > buttonAt) {
                SetValueFromInput(static_cast<std::int64_t>(value) + 1);
                return true;
            }
            if (point.x < buttonAt) {
                SetValueFromInput(static_cast<std::int64_t>(value) - 1);
                return true;
            }
        }
        return false;
    case WM_MOUSEMOVE:
        if (pressed == 0) {
            return false;
        }
        // While pressed, the value comes from the pointer plus dragOffset, and each change along
        // the way is reported.
        SetValueFromInput(ValueFromPosition(ClampToInt(static_cast<std::int64_t>(point.x) + dragOffset)));
        return true;
    case WM_LBUTTONUP:
        if (pressed == 0) {
            return false;
        }
        // The release reports the current value even when nothing changed.
        pressed = 0;
        ReleaseCapture();
        Report();
        return true;
    case WM_MOUSEWHEEL:
        // One wheel notch is 120 units: a notch away from the user lowers the value by 1, and less
        // than a notch changes nothing.
        SetValueFromInput(static_cast<std::int64_t>(value) - GET_WHEEL_DELTA_WPARAM(wParam) / 120);
        return true;
    default:
        return false;
    }
}

void CSlider::Render(float elapsed) {
    if (menu == nullptr) {
        return;
    }
    int state = STATE_NORMAL;
    if (visible == 0) {
        state = STATE_HIDDEN;
    } else if (enabled == 0) {
        state = STATE_DISABLED;
    } else if (pressed != 0) {
        state = STATE_PRESSED;
    } else if (mouseOver != 0) {
        state = STATE_MOUSEOVER;
    } else if (hasFocus != 0) {
        state = STATE_FOCUS;
    }
    const float rate = state == STATE_PRESSED ? 0.0f : blendRate;
    // Each layer draws when its slot is filled: a missing button still shows the track.
    if (CElement* track = ElementAt(0)) {
        track->textureColor.Blend(state, elapsed, rate);
        menu->DrawSprite(*track, boundingBox);
    }
    if (CElement* button = ElementAt(1)) {
        button->textureColor.Blend(state, elapsed, rate);
        menu->DrawSprite(*button, buttonRect);
    }
}

} // namespace menusystem
