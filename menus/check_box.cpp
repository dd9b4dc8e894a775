/*
 * Builds the check box and radio button on the button's shared press handling: PressByKeyboard and
 * PressByMouse decide when a press is complete, and only then do the handlers change the checked
 * flag, play the click sample and send the change event. The check box flips its value; the radio
 * button clears its group through the menu before checking itself. Both draw through RenderBox
 * into boxRect and textRect, which stay empty until UpdateRects has run.
 */
#include "menus/check_box.h"

#include "menus/menu.h"
#include "menus/menu_events.h"
#include "platform/win/rect.h"

namespace menusystem {

CCheckBox::CCheckBox(CMenu* owner) : CButton(owner) {
    type = kControlCheckBox;
}

bool CCheckBox::ContainsPoint(POINT point) {
    return PtInRect(&boundingBox, point) != 0 || PtInRect(&boxRect, point) != 0;
}

void CCheckBox::UpdateRects() {
    CButton::UpdateRects();
    boxRect = boundingBox;
    // The box is as wide as the bounding box is tall, so it is square: a bounding box of (10, 20,
    // 210, 52) gives a box right edge of 10 + 32 = 42. The sums are made in 64 bits and clamped,
    // so large edges saturate.
    boxRect.right = ClampToInt(static_cast<std::int64_t>(boxRect.left) + boxRect.bottom - boxRect.top);
    const std::int64_t boxWidth = static_cast<std::int64_t>(boxRect.right) - boxRect.left;
    textRect = boundingBox;
    // The text begins 1.25 box widths from the left edge, truncated: with a box width of 32 that
    // is 40, so the text left edge becomes 50.
    textRect.left = ClampToInt(
        textRect.left + static_cast<std::int64_t>(TruncateToInt(static_cast<double>(boxWidth) * 1.25)));
}

void CCheckBox::SetCheckedInternal(bool value, bool fromInput) {
    // When fromInput is set, the sample and the event follow even if the value did not change.
    checked = value ? 1 : 0;
    if (fromInput) {
        PlayClick();
        SendEvent(EventCheckBoxChanged, id, this);
    }
}

bool CCheckBox::HandleKeyboard(UINT message, WPARAM wParam, LPARAM) {
    bool completed = false;
    const bool taken = PressByKeyboard(message, wParam, completed);
    if (completed) {
        // The new value is the inverse of the current one, so every completed press flips the box
        // and reports.
        SetCheckedInternal(checked == 0, true);
    }
    return taken;
}

bool CCheckBox::HandleMouse(UINT message, POINT point, WPARAM, LPARAM) {
    bool completed = false;
    const bool taken = PressByMouse(message, point, completed);
    if (completed) {
        SetCheckedInternal(checked == 0, true);
    }
    return taken;
}

void CCheckBox::RenderBox(float elapsed, bool zeroRate) {
    if (menu == nullptr) {
        return;
    }
    const int state = CurrentState();
    const float rate = zeroRate ? 0.0f : blendRate;
    if (CElement* box = ElementAt(0)) {
        box->textureColor.Blend(state, elapsed, rate);
        box->fontColor.Blend(state, elapsed, rate);
        menu->DrawSprite(*box, boxRect);
        menu->DrawText(text, *box, textRect);
    }
    if (CElement* mark = ElementAt(1)) {
        // An unchecked mark blends towards the hidden state instead of being skipped, so it fades
        // out over blendRate.
        const int markState = checked != 0 ? state : STATE_HIDDEN;
        mark->textureColor.Blend(markState, elapsed, rate);
        mark->fontColor.Blend(markState, elapsed, rate);
        menu->DrawSprite(*mark, boxRect);
    }
}

void CCheckBox::Render(float elapsed) {
    // While pressed, the colours jump straight to the pressed state; the other states blend.
    RenderBox(elapsed, CurrentState() == STATE_PRESSED);
}

CRadioButton::CRadioButton(CMenu* owner) : CCheckBox(owner) {
    type = kControlRadioButton;
}

void CRadioButton::SetCheckedInternal(bool value, bool clearGroup, bool fromInput) {
    // The group is touched only when checking; unchecking a radio button leaves the others as they
    // are.
    if (value && clearGroup && menu != nullptr) {
        menu->ClearRadioButtonGroup(group);
    }
    checked = value ? 1 : 0;
    if (fromInput) {
        PlayClick();
        SendEvent(EventRadioChanged, id, this);
    }
}

void CRadioButton::Activate() {
    if (menu != nullptr) {
        menu->ClearRadioButtonGroup(group);
    }
    // Set after the group is cleared, so the clear cannot leave this button unchecked. An already
    // checked button still plays the sample and reports again.
    checked = 1;
    PlayClick();
    SendEvent(EventRadioChanged, id, this);
}

bool CRadioButton::HandleKeyboard(UINT message, WPARAM wParam, LPARAM) {
    bool completed = false;
    const bool taken = PressByKeyboard(message, wParam, completed);
    if (completed) {
        Activate();
    }
    return taken;
}

bool CRadioButton::HandleMouse(UINT message, POINT point, WPARAM, LPARAM) {
    bool completed = false;
    const bool taken = PressByMouse(message, point, completed);
    if (completed) {
        Activate();
    }
    return taken;
}

void CRadioButton::Render(float elapsed) {
    // A press cannot change a checked radio button, so only an unchecked one snaps to the pressed
    // colours.
    RenderBox(elapsed, CurrentState() == STATE_PRESSED && checked == 0);
}

} // namespace menusystem
