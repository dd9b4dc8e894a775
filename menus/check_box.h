#pragma once
// The check box and the radio button. A check box toggles on a completed click or Space and
// reports EventCheckBoxChanged; a radio button unchecks the other radio buttons of its group,
// becomes checked (never unchecked by the user) and reports EventRadioChanged. Both play the
// page's click sample. Element 0 is the box with the text beside it, element 1 the mark.

#include "menus/button.h"

namespace menusystem {

class CCheckBox : public CButton {
public:
    explicit CCheckBox(CMenu* owner = nullptr);

    void Render(float elapsed) override;
    bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HandleMouse(UINT message, POINT point, WPARAM wParam, LPARAM lParam) override;
    // Inside the bounding box or the box.
    bool ContainsPoint(POINT point) override;
    // The box is a square on the left of the bounding box; the text starts 1.25 box widths in.
    void UpdateRects() override;
    // checked := value; from input: click sample, then EventCheckBoxChanged (also when the value
    // did not change).
    virtual void SetCheckedInternal(bool value, bool fromInput);

    bool GetChecked() const { return checked != 0; }
    const RECT& BoxRect() const { return boxRect; }
    const RECT& TextRect() const { return textRect; }

protected:
    // Draws the box with its text, then the mark; the blend rate is 0 when zeroRate is set.
    void RenderBox(float elapsed, bool zeroRate);

    std::uint8_t checked = 0;
    RECT boxRect{0, 0, 0, 0};
    RECT textRect{0, 0, 0, 0};
};

class CRadioButton : public CCheckBox {
public:
    explicit CRadioButton(CMenu* owner = nullptr);

    void Render(float elapsed) override;
    bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HandleMouse(UINT message, POINT point, WPARAM wParam, LPARAM lParam) override;
    // When checked and clearGroup: the group's radio buttons are unchecked first; checked :=
    // value; from input: click sample, then EventRadioChanged.
    virtual void SetCheckedInternal(bool value, bool clearGroup, bool fromInput);
    using CCheckBox::SetCheckedInternal;

    std::uint32_t group = 0;

private:
    // A completed click or Space: the group is cleared, this one checked, click, event.
    void Activate();
};

} // namespace menusystem
