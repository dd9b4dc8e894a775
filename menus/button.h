#pragma once
// A push button: activated by a click released inside it or by Space; it then plays the page's
// click sample and reports EventButtonClicked. While a page comes in or goes out, the button
// alone moves and scales with the transition effect.

#include "menus/static_control.h"

namespace menusystem {

class CButton : public CStatic {
public:
    explicit CButton(CMenu* owner = nullptr);

    // State hidden, disabled, pressed, mouse over, focus or normal (the first that holds);
    // element 0, then element 1 over it, in the bounding box moved by the element's offset and
    // the transition effect's, and scaled by a shrink or move effect.
    void Render(float elapsed) override;
    bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HandleMouse(UINT message, POINT point, WPARAM wParam, LPARAM lParam) override;
    // Visible and enabled.
    bool CanHaveFocus() override;
    // The bounding box: a button takes the mouse, unlike the static text it is made from.
    bool ContainsPoint(POINT point) override;

    bool IsPressed() const { return pressed != 0; }

protected:
    // The press-and-release of Space and of the left button shared by the buttons, check boxes
    // and radio buttons. Returns whether the message was taken; completed is set when a press
    // ended in activation.
    bool PressByKeyboard(UINT message, WPARAM wParam, bool& completed);
    bool PressByMouse(UINT message, POINT point, bool& completed);
    // Visible and enabled: the handlers do nothing otherwise.
    bool IsActive() const { return visible != 0 && enabled != 0; }
    // The state by the common order: hidden, disabled, pressed, mouse over, focus, normal.
    int CurrentState() const;

    std::uint8_t pressed = 0;
};

} // namespace menusystem
