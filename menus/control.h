#pragma once
// The base of every control of a menu page. A control has a rectangle in the design pixels of its
// menu, element slots (graphic layers copied from the page description), visibility, enabled and
// focus state, and the in- and out-effects of the page transition. Its virtual operations have
// the default behaviour given here; each control class overrides what it needs.
//
// One control of the whole program holds the keyboard focus at a time (FocusedControl).

#include "core/int_range.h"
#include "menus/element.h"
#include "menus/transition_effect.h"
#include "platform/sys/wintypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace menusystem {

class CMenu;

// Control type numbers, kept in every control and in elements.
enum ControlType : std::uint32_t {
    kControlButton = 0,
    kControlStatic = 1,
    kControlCheckBox = 2,
    kControlRadioButton = 3,
    kControlComboBox = 4,
    kControlSlider = 5,
    kControlEditBox = 6,
    kControlImeEditBox = 7,
    kControlListBox = 8,
    kControlScrollBar = 9,
};

class CControl {
public:
    explicit CControl(CMenu* owner = nullptr);
    // Deletes the effects and every element.
    virtual ~CControl();
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    // 0 for success; a negative code keeps the control out of its menu.
    virtual HRESULT OnInit() { return S_OK; }
    // Clears mouse over and focus.
    virtual void Refresh();
    virtual void Render(float elapsed) { (void)elapsed; }
    // Messages for the focused control before the menu's own handling.
    virtual bool MsgProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam);
    // point: design pixels of the menu.
    virtual bool HandleMouse(UINT message, POINT point, WPARAM wParam, LPARAM lParam);
    virtual bool CanHaveFocus() { return false; }
    virtual void OnFocusIn() { hasFocus = 1; }
    virtual void OnFocusOut() { hasFocus = 0; }
    virtual void OnMouseEnter() { mouseOver = 1; }
    virtual void OnMouseLeave() { mouseOver = 0; }
    virtual void OnHotkey() {}
    // Inside the bounding box: left and top inclusive, right and bottom exclusive.
    virtual bool ContainsPoint(POINT point);
    virtual void SetEnabled(bool value) { enabled = value ? 1 : 0; }
    virtual bool GetEnabled() { return enabled != 0; }
    virtual void SetVisible(bool value) { visible = value ? 1 : 0; }
    virtual bool GetVisible() { return visible != 0; }
    // Element 0's normal font colour; nothing without element 0.
    virtual void SetTextColor(ColorArgb colour);
    // Element 0's font colour of the state; 0 for a state above 5 or without element 0.
    virtual ColorArgb GetTextColor(int state);
    // Bounding box := (x, y, x + width, y + height).
    virtual void UpdateRects();

    // The first element whose id equals elementId, or null.
    CElement* GetElement(std::uint32_t elementId);
    // The element in a slot, or null when the control has no such slot.
    CElement* ElementAt(std::size_t slot);
    std::size_t ElementCount() const { return elements.size(); }
    // Copies the element into the slot, filling the slots below it with empty elements first.
    // E_INVALIDARG for a null element (nothing changes), E_OUTOFMEMORY when a slot cannot be made.
    HRESULT SetElement(std::uint32_t slot, const CElement* element);
    // Whether the control is on this menu.
    bool BelongsTo(const CMenu* other) const { return menu == other; }

    std::uint8_t visible = 1;
    std::uint8_t mouseOver = 0;
    std::uint8_t hasFocus = 0;
    // Kept.
    std::uint8_t isDefault = 0;
    // Seconds of a colour change between states (the item's "fade").
    float blendRate = 0.0f;
    // Position and size in design pixels.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The owning menu; not owned.
    CMenu* menu = nullptr;
    // Position in the menu's control list.
    std::uint32_t index = 0;
    std::unique_ptr<TransitionEffect> inEffect;
    std::unique_ptr<TransitionEffect> outEffect;
    // One of the two, or null.
    TransitionEffect* currentEffect = nullptr;
    std::vector<std::unique_ptr<CElement>> elements;
    // Crc32String of the item's name.
    std::uint32_t id = 0;
    std::uint32_t type = 0;
    // Virtual-key code that activates the control; 0: none.
    std::uint32_t hotKey = 0;
    // Kept.
    std::uint32_t userData = 0;
    std::uint8_t enabled = 1;
    // Hit-test rectangle in design pixels.
    RECT boundingBox{0, 0, 0, 0};
    std::u16string tooltipText;

protected:
    // Click sample of the menu's page.
    void PlayClick() const;
    // Mouse capture to the window of the menu's manager, and its release.
    void CaptureMouse() const;
};

// The control holding the keyboard focus, or null.
CControl* FocusedControl();
void SetFocusedControl(CControl* control);

// x, y, x + width, y + height without overflowing.
RECT MakeRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
using core::ClampToInt;
// The rectangle moved by dx, dy, its edges held in the int range.
RECT MovedRect(const RECT& rect, std::int64_t dx, std::int64_t dy);

} // namespace menusystem
