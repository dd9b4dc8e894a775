#pragma once
// A horizontal slider: a track (element 0) with a button (element 1) whose place shows the value
// between the minimum and the maximum. Dragging, clicks on the track, the arrow, Home, End and
// page keys and the wheel change the value; a change from input plays the page's click sample
// and reports EventSliderValueChanged. Values set from code are silent.

#include "menus/control.h"

namespace menusystem {

class CSlider : public CControl {
public:
    explicit CSlider(CMenu* owner = nullptr);

    void Render(float elapsed) override;
    bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HandleMouse(UINT message, POINT point, WPARAM wParam, LPARAM lParam) override;
    // Visible and enabled.
    bool CanHaveFocus() override;
    // Inside the bounding box or the button.
    bool ContainsPoint(POINT point) override;
    // The button: a square of the control's height centred on the value's place; at the left end
    // when the range is empty.
    void UpdateRects() override;

    // value := the value clamped into the range (lower bound first); when it changed, the
    // rectangles follow. Silent.
    void SetValueInternal(std::int64_t newValue);
    // Stores the range as given, then clamps the value into it. Silent.
    void SetRange(std::int32_t minimum, std::int32_t maximum);
    // As SetValueInternal; a change also plays the click sample and reports the event.
    void SetValueFromInput(std::int64_t newValue);
    // truncate(minimum + 0.5 + (x - left) * (maximum - minimum) / width) in floats; the minimum
    // when the width is 0 or less.
    std::int32_t ValueFromPosition(std::int32_t position) const;

    std::int32_t GetValue() const { return value; }
    std::int32_t GetMinimum() const { return minimum; }
    std::int32_t GetMaximum() const { return maximum; }
    std::int32_t GetButtonX() const { return buttonX; }
    const RECT& ButtonRect() const { return buttonRect; }
    bool IsPressed() const { return pressed != 0; }

private:
    bool IsActive() const { return visible != 0 && enabled != 0; }
    std::int32_t Clamp(std::int64_t candidate) const;
    // When the menu plays programmatic changes as user actions.
    void ReportIfUserInput();
    void Report();

    std::int32_t value = 50;
    std::int32_t minimum = 0;
    std::int32_t maximum = 100;
    std::int32_t dragX = 0;
    // Added to the pointer while dragging to give the button's place: the button's middle less the
    // pointer at a press on the button, 0 after a press on the track (the button follows the pointer).
    std::int32_t dragOffset = 0;
    std::int32_t buttonX = 0;
    std::uint8_t pressed = 0;
    RECT buttonRect{0, 0, 0, 0};
};

} // namespace menusystem
