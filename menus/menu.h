#pragma once
// One live menu page, built from one description of "menu.xml". It owns its controls and its
// background, keeps the mouse-over control, turns window messages into control calls, and draws
// itself scaled from the description's design resolution to the back buffer. The menu manager
// creates, transitions and deletes menus; the game finds controls in them by identifier.

#include "menus/control.h"
#include "menus/menu_events.h"
#include "menus/transition_effect.h"
#include "platform/win/window.h"
#include "render/render_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace menusystem {

class CMenu;
class CMenuManager;
class MenuDescription;
class CStatic;
class CButton;
class CCheckBox;
class CRadioButton;
class CSlider;
class CEditBox;
class CListBox;
class CComboBox;
class TItemBase;

// The page's background quad: not a control, but it takes part in the fade transition.
struct MenuBackground {
    CMenu* owner = nullptr;
    // Design pixels (the description's "rcBkg").
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    core::Guid texture;
    // Texels: left, top, right, bottom.
    std::int32_t texLeft = 0;
    std::int32_t texTop = 0;
    std::int32_t texRight = 0;
    std::int32_t texBottom = 0;
    // Not used in drawing.
    float depth = 0.0f;
    // 1 when any of the four colours has a non-zero alpha.
    std::uint8_t visible = 0;
    // "color_left", "color_right", "color_top", "color_bottom", in this order.
    renderengine::render::ColorArgb colors[4] = {};
    std::unique_ptr<TransitionEffect> inEffect;
    std::unique_ptr<TransitionEffect> outEffect;
    TransitionEffect* currentEffect = nullptr;
};

class CMenu {
public:
    CMenu();
    // Deletes the background and every control; the focus is dropped when a control of this menu
    // holds it.
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Builds the page: background, the default font, one control per item by its "type"
    // keyword with the elements the item names, the transition effects, then the page's music.
    // False for a null description.
    bool Build(const MenuDescription* description, CMenuManager* manager);
    // Back-buffer size; the scale is width / resX and height / resY of the description.
    void SetSize(std::int32_t width, std::int32_t height);
    // Background (when visible and a device exists), then every control in list order.
    virtual void Render(float elapsed);
    // x, y: fractions of the client area. True when the message was taken.
    bool MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, float x, float y);

    // The first control with this identifier, or null.
    CControl* GetControl(std::uint32_t controlId) const;
    // The first control that contains the point and is enabled and visible, or null.
    CControl* GetControlAtPoint(POINT point) const;
    void RequestFocus(CControl* control);
    void ClearFocus();
    // Every radio button of this menu in the group is unchecked, silently.
    void ClearRadioButtonGroup(std::uint32_t group);
    // The mouse-over control follows the point: the old one leaves, the new one enters with the
    // page's "soundover" sample.
    void OnMouseMove(POINT point);

    // 0, or a failure code (E_OUTOFMEMORY, or the control's negative OnInit result).
    HRESULT AddStatic(std::uint32_t controlId, const char16_t* text, std::int32_t x, std::int32_t y,
                      std::int32_t width, std::int32_t height, CStatic** out = nullptr);
    HRESULT AddButton(std::uint32_t controlId, const char16_t* text, std::int32_t x, std::int32_t y,
                      std::int32_t width, std::int32_t height, CButton** out = nullptr);
    HRESULT AddCheckBox(std::uint32_t controlId, const char16_t* text, std::int32_t x, std::int32_t y,
                        std::int32_t width, std::int32_t height, CCheckBox** out = nullptr);
    HRESULT AddRadioButton(std::uint32_t controlId, const char16_t* text, std::int32_t x, std::int32_t y,
                           std::int32_t width, std::int32_t height, CRadioButton** out = nullptr);
    HRESULT AddSlider(std::uint32_t controlId, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height, std::int32_t minimum, std::int32_t maximum, std::int32_t value,
                      CSlider** out = nullptr);
    // The text is set last, not selected.
    HRESULT AddEditBox(std::uint32_t controlId, const char16_t* text, std::int32_t x, std::int32_t y,
                       std::int32_t width, std::int32_t height, CEditBox** out = nullptr);
    // Single selection.
    HRESULT AddListBox(std::uint32_t controlId, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height, CListBox** out = nullptr);
    HRESULT AddComboBox(std::uint32_t controlId, std::int32_t x, std::int32_t y, std::int32_t width,
                        std::int32_t height, CComboBox** out = nullptr);

    // Element layers in design pixels: offset by the background's position, scaled to the back
    // buffer. Nothing when the layer's current alpha is 0.
    void DrawSprite(CElement& element, const RECT& rect);
    void DrawText(const char16_t* text, CElement& element, const RECT& rect);
    // An untextured rectangle with four corner colours.
    void DrawRect(const RECT& rect, const renderengine::render::ColorArgb colors[4]);
    // Back-buffer pixels to design pixels: each edge times 1 / the scale of its axis, truncated.
    void UnscaleRect(RECT& rect) const;

    // Mode 1: every control and the background take their in-effect; mode 2: their out-effect;
    // any other mode deletes the effects.
    void StartTransition(int mode);
    // t of s: in-effects get p = clamp(t / s) and out-effects 1 - p.
    void ApplyTransition(float t, float s);
    // Deletes every effect, then reports EventMenuTransitionDone with the menu's id. Nothing of
    // the menu is touched after the event: its listener may remove the menu.
    void FinishTransition();

    MenuId GetId() const { return id; }
    const MenuDescription* GetDescription() const { return description; }
    CMenuManager* GetManager() const { return manager; }
    MenuBackground* GetBackground() const { return background.get(); }
    const std::vector<std::unique_ptr<CControl>>& Controls() const { return controls; }
    CControl* GetMouseOver() const { return mouseOverControl; }
    float GetScaleX() const { return scaleX; }
    float GetScaleY() const { return scaleY; }

    // Nothing is drawn or handled while 0.
    std::uint8_t visible = 1;
    // No message is handled while 0 (the game clears it under an overlay).
    std::uint8_t inputEnabled = 1;
    // When set, programmatic slider changes play and report as user actions; nothing sets it.
    std::uint8_t userInput = 0;
    // The menu-level keys (Esc) work once set: the manager sets it on the first click or key.
    std::uint8_t keyboardInput = 0;
    // Mouse messages are handled only while set.
    std::uint8_t mouseInput = 1;

private:
    // A new control of the Add operations, adopted under its identifier, with *out cleared first;
    // null, with the reason in result, when it could not be made or its OnInit failed.
    template <typename Control> Control* Make(std::uint32_t controlId, Control** out, HRESULT& result);
    // The first common steps of the Add operations: index, OnInit, append (the control is deleted
    // when its OnInit fails), identifier.
    HRESULT Adopt(CControl* control, std::uint32_t controlId);
    // Position, then size, each followed by UpdateRects; the default flag is cleared.
    static void Place(CControl& control, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height);
    // The default font entry ("Arial", 18, bold) under Crc32String("Arial18"), made once.
    void InitDefaultElements();
    void BuildItem(const TItemBase& item);
    void SetElements(CControl& control, const std::string* names, std::size_t count);
    // A list or combo box's entries, in file order.
    template <typename Box> void AddEntries(Box& box, const std::vector<std::string>& entries);
    RECT ToScreen(const RECT& rect) const;

    MenuId id = 0;
    const MenuDescription* description = nullptr;
    CMenuManager* manager = nullptr;
    std::unique_ptr<MenuBackground> background;
    std::vector<std::unique_ptr<CControl>> controls;
    std::int32_t width = 0;
    std::int32_t height = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    CControl* mouseOverControl = nullptr;
};

} // namespace menusystem
