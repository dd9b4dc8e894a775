/*
 * Builds and runs one menu page. Build turns a description's items into owned controls; each is
 * made through a typed Add call that goes through Make and Adopt, and Build then attaches
 * transition effects and starts the page's music. MsgProc offers window messages first to the
 * focused control when it belongs to this menu, then to hotkeys or to the control under the
 * pointer; mouse positions are turned from client fractions into design pixels relative to the
 * background. Drawing goes the other way through ToScreen, which adds the background offset and
 * multiplies by the scale that SetSize derives. The focused control is shared beyond this menu, so
 * focus changes on menu teardown and clicks check BelongsTo first. A transition runs as
 * StartTransition, repeated ApplyTransition calls, then FinishTransition.
 */
#include "menus/menu.h"

#include "app/ui_sound.h"
#include "core/crc32.h"
#include "core/wide_text.h"
#include "menus/button.h"
#include "menus/check_box.h"
#include "menus/combo_box.h"
#include "menus/edit_box.h"
#include "menus/list_box.h"
#include "menus/menu_description.h"
#include "menus/menu_items.h"
#include "menus/menu_manager.h"
#include "menus/slider.h"
#include "menus/static_control.h"
#include "platform/win/input.h"
#include "platform/win/virtual_keys.h"
#include "render/app_graphics.h"
#include "render/font.h"

#include <algorithm>
#include <new>

namespace menusystem {

namespace {

using renderengine::render::AppGraphics;
using renderengine::render::ColorArgb;

// Menu music loops; the same tune asked for again keeps playing.
constexpr std::uint32_t kMenuMusicFlags = 1;

// The shared graphics object, which may be null, so every drawing path checks it before use.
AppGraphics* Display() {
    return AppGraphics::Instance();
}

// Null when there is no graphics object or it has no device; font registration is skipped in that
// case.
renderengine::render::RenderDevice* Device() {
    AppGraphics* display = Display();
    return display != nullptr ? display->GetDevice() : nullptr;
}

// Covers the whole contiguous range of mouse message codes from WM_MOUSEMOVE through
// WM_XBUTTONDBLCLK, wheel messages included.
bool IsMouseMessage(UINT message) {
    return message >= WM_MOUSEMOVE && message <= WM_XBUTTONDBLCLK;
}

// Only key down and key up messages; WM_CHAR and other character messages skip the keyboard branch
// of MsgProc and reach only the focused control's MsgProc.
bool IsKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

// The in-effect gets p and the out-effect gets 1 - p, so at p = 0.25 an out-effect is applied with
// 0.75. A current effect that is neither of the two, or none at all, is left alone.
void ApplyEffect(TransitionEffect* current, const TransitionEffect* in, const TransitionEffect* out,
                 float p) {
    if (current == nullptr) {
        return;
    }
    if (current == in) {
        current->Apply(p);
    } else if (current == out) {
        current->Apply(1.0f - p);
    }
}

} // namespace

CMenu::CMenu() = default;

// The focus check must run before the controls are cleared, since clearing deletes the control
// that the shared focus might still point to.
CMenu::~CMenu() {
    background.reset();
    // Only this menu's own control: the focus may sit on a page that stays.
    if (CControl* focused = FocusedControl(); focused != nullptr && focused->BelongsTo(this)) {
        SetFocusedControl(nullptr);
    }
    controls.clear();
}

// The description pointer is kept, so the description must outlive the menu: SetSize, MsgProc,
// OnMouseMove and SetElements read it later.
bool CMenu::Build(const MenuDescription* source, CMenuManager* owner) {
    if (source == nullptr) {
        return false;
    }
    manager = owner;
    id = source->id;
    description = source;

    background = std::make_unique<MenuBackground>();
    background->owner = this;
    background->x = source->bkgX;
    background->y = source->bkgY;
    background->width = source->bkgWidth;
    background->height = source->bkgHeight;
    background->texture = source->texture;
    background->texLeft = source->texLeft;
    background->texTop = source->texTop;
    background->texRight = source->texRight;
    background->texBottom = source->texBottom;
    background->depth = source->depth;
    background->colors[0] = source->colorLeft;
    background->colors[1] = source->colorRight;
    background->colors[2] = source->colorTop;
    background->colors[3] = source->colorBottom;
    // Visible when the OR of the four colours has a non-zero top byte, that is, when any colour
    // has alpha. For example, 0x00FF0000 with 0x80000000 gives 0x80 and shows, while four colours
    // with alpha 0 hide the quad.
    background->visible =
        ((source->colorLeft | source->colorRight | source->colorTop | source->colorBottom) >> 24) != 0 ? 1
                                                                                                       : 0;

    InitDefaultElements();
    for (const auto& item : source->items) {
        BuildItem(*item);
    }
    // Effects are attached after every item is built, so only controls present now get them; a
    // control added later through an Add call has none. Buttons get effects made for buttons.
    for (const auto& control : controls) {
        const bool forButton = control->type == kControlButton;
        control->outEffect = MakeTransitionEffect(source->transitionOut, false, forButton);
        control->inEffect = MakeTransitionEffect(source->transitionIn, true, forButton);
    }
    background->outEffect = MakeTransitionEffect(source->transitionOut, false, false);
    background->inEffect = MakeTransitionEffect(source->transitionIn, true, false);

    // The music starts at the end of any build with a description, even when no item made a
    // control.
    PlayMusic(source->menuSound, kMenuMusicFlags);
    return true;
}

// The key's first word is the CRC of "Arial18" and its other words keep their default values;
// without a device nothing is registered.
void CMenu::InitDefaultElements() {
    core::Guid font;
    font.w[0] = core::Crc32String("Arial18");
    if (auto* device = Device(); device != nullptr) {
        renderengine::render::CreateFontEntry(device, "Arial", font, 18, 700, 0, 0);
    }
}

// Each name's position is its element slot. A name with no element in the description skips that
// slot but keeps later names in theirs, so names {a, missing, c} fill slots 0 and 2. An element
// with a font face registers its font before it is attached. Requires a non-null description.
void CMenu::SetElements(CControl& control, const std::string* names, std::size_t count) {
    for (std::size_t slot = 0; slot < count; ++slot) {
        const CElement* element = description->FindElement(core::Crc32String(names[slot].c_str()));
        if (element == nullptr) {
            continue;
        }
        if (!element->fontFace.empty()) {
            if (auto* device = Device(); device != nullptr) {
                renderengine::render::CreateFontEntry(device, element->fontFace.c_str(), element->font,
                                                      element->fontHeight, element->fontWeight,
                                                      element->fontWidth, element->fontItalic);
            }
        }
        control.SetElement(static_cast<std::uint32_t>(slot), element);
    }
}

// The type keyword picks the Add call and the number of element names: 1 for statics; 2 for
// buttons, check boxes, radio buttons and sliders; 9 for edit boxes; and 4, plus 4 for the scroll
// bar, for list and combo boxes.
void CMenu::BuildItem(const TItemBase& item) {
    // Every control an item can make has at least the fields of a static text.
    const auto* record = dynamic_cast<const TItemStatic*>(&item);
    if (record == nullptr) {
        return;
    }
    const auto* buttonRecord = dynamic_cast<const TItemButton*>(&item);
    // Converted for every type, including those whose Add call takes no text.
    const std::u16string text = core::StringToWide(record->text);
    CControl* made = nullptr;
    // Only buttons and sliders take the item's enabled flag; statics, list boxes and combo boxes
    // take no tooltip.
    bool takesEnabled = false;
    bool takesTooltip = true;
    if (item.type == "STATIC") {
        CStatic* control = nullptr;
        if (AddStatic(item.id, text.c_str(), record->posX, record->posY, record->sizeX, record->sizeY,
                      &control) == S_OK) {
            const std::string names[1] = {record->element0};
            SetElements(*control, names, 1);
            made = control;
        }
        takesTooltip = false;
    } else if (item.type == "BUTTON" && buttonRecord != nullptr) {
        CButton* control = nullptr;
        if (AddButton(item.id, text.c_str(), record->posX, record->posY, record->sizeX, record->sizeY,
                      &control) == S_OK) {
            const std::string names[2] = {record->element0, buttonRecord->element1};
            SetElements(*control, names, 2);
            made = control;
        }
        takesEnabled = true;
    } else if (item.type == "CHECKBOX" && buttonRecord != nullptr) {
        CCheckBox* control = nullptr;
        if (AddCheckBox(item.id, text.c_str(), record->posX, record->posY, record->sizeX, record->sizeY,
                        &control) == S_OK) {
            const std::string names[2] = {record->element0, buttonRecord->element1};
            SetElements(*control, names, 2);
            made = control;
        }
    } else if (item.type == "RADIOBUTTON" && buttonRecord != nullptr) {
        CRadioButton* control = nullptr;
        if (AddRadioButton(item.id, text.c_str(), record->posX, record->posY, record->sizeX, record->sizeY,
                           &control) == S_OK) {
            const std::string names[2] = {record->element0, buttonRecord->element1};
            SetElements(*control, names, 2);
            made = control;
        }
    } else if (item.type == "SLIDER") {
        const auto* sliderRecord = dynamic_cast<const TItemSlider*>(&item);
        if (sliderRecord == nullptr) {
            return;
        }
        CSlider* control = nullptr;
        if (AddSlider(item.id, record->posX, record->posY, record->sizeX, record->sizeY, sliderRecord->min,
                      sliderRecord->max, sliderRecord->value, &control) == S_OK) {
            const std::string names[2] = {record->element0, buttonRecord->element1};
            SetElements(*control, names, 2);
            made = control;
        }
        takesEnabled = true;
    } else if (item.type == "EDIT") {
        const auto* editRecord = dynamic_cast<const TItemEdit*>(&item);
        if (editRecord == nullptr) {
            return;
        }
        CEditBox* control = nullptr;
        if (AddEditBox(item.id, text.c_str(), record->posX, record->posY, record->sizeX, record->sizeY,
                       &control) == S_OK) {
            // Slots 0 and 1 come from the two named fields, and slots 2 to 8 come from the item's
            // first seven extra element names.
            std::string names[9] = {record->element0, editRecord->element1};
            for (std::size_t slot = 2; slot < 9; ++slot) {
                names[slot] = editRecord->elements[slot - 2];
            }
            SetElements(*control, names, 9);
            made = control;
        }
    } else if (item.type == "LISTBOX" || item.type == "COMBOBOX") {
        const auto* boxRecord = dynamic_cast<const TItemComboBox*>(&item);
        if (boxRecord == nullptr) {
            return;
        }
        const std::string names[4] = {record->element0, boxRecord->element1, boxRecord->element2,
                                      boxRecord->element3};
        if (item.type == "LISTBOX") {
            CListBox* control = nullptr;
            if (AddListBox(item.id, record->posX, record->posY, record->sizeX, record->sizeY, &control) ==
                S_OK) {
                // Entries go in before the elements are set; the box's scroll bar gets its own
                // four names.
                AddEntries(*control, boxRecord->entries);
                SetElements(*control, names, 4);
                SetElements(control->GetScrollBar(), boxRecord->scrollBar, 4);
                made = control;
            }
        } else {
            CComboBox* control = nullptr;
            if (AddComboBox(item.id, record->posX, record->posY, record->sizeX, record->sizeY, &control) ==
                S_OK) {
                AddEntries(*control, boxRecord->entries);
                SetElements(*control, names, 4);
                SetElements(control->GetScrollBar(), boxRecord->scrollBar, 4);
                made = control;
            }
        }
        takesTooltip = false;
    }
    // Any other keyword makes no control.
    if (made == nullptr) {
        return;
    }
    // The position is set again after the Add call, and the rectangles are recomputed for it.
    made->x = record->posX;
    made->y = record->posY;
    made->UpdateRects();
    if (takesEnabled) {
        made->SetEnabled(item.enabled != 0);
    }
    made->blendRate = item.fade;
    // A tooltip needs the item to be a TItemButton; for other records the field stays as the
    // control made it.
    if (takesTooltip && buttonRecord != nullptr) {
        made->tooltipText = core::StringToWide(buttonRecord->tooltipText);
    }
}

// Each string is converted to wide text and passed on as it comes, duplicates and empty strings
// included.
template <typename Box> void CMenu::AddEntries(Box& box, const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        box.AddItem(core::StringToWide(entry).c_str());
    }
}

// *out is cleared before anything can fail, so a caller that checks only *out sees null on every
// failure. The control comes from nothrow new and is handed to Adopt, which deletes it on failure.
template <typename Control> Control* CMenu::Make(std::uint32_t controlId, Control** out, HRESULT& result) {
    if (out != nullptr) {
        *out = nullptr;
    }
    auto* control = new (std::nothrow) Control(this);
    if (control == nullptr) {
        result = E_OUTOFMEMORY;
        return nullptr;
    }
    result = Adopt(control, controlId);
    return result == S_OK ? control : nullptr;
}

HRESULT CMenu::Adopt(CControl* control, std::uint32_t controlId) {
    // The index is the slot the control will take, set before OnInit so OnInit sees it; a failed
    // control leaves that slot free for the next one.
    control->index = static_cast<std::uint32_t>(controls.size());
    const HRESULT init = control->OnInit();
    // Only negative results count as failure; positive success codes pass.
    if (init < 0) {
        delete control;
        return init;
    }
    // Growth of the vector can throw before the unique_ptr holds the pointer, so the control is
    // deleted here and no exception escapes.
    try {
        controls.emplace_back(control);
    } catch (const std::bad_alloc&) {
        delete control;
        return E_OUTOFMEMORY;
    }
    // The identifier is set only once the control is in the list.
    control->id = controlId;
    return S_OK;
}

// Each step is followed by UpdateRects, so the rectangles are derived once from the new position
// with the old size, then again with both new.
void CMenu::Place(CControl& control, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height) {
    control.x = x;
    control.y = y;
    control.UpdateRects();
    control.width = width;
    control.height = height;
    control.UpdateRects();
}

HRESULT CMenu::AddStatic(std::uint32_t controlId, const char16_t* text, std::int32_t x, std::int32_t y,
                         std::int32_t width, std::int32_t height, CStatic** out) {
    HRESULT result = S_OK;
    CStatic* control = Make<CStatic>(controlId, out, result);
    if (control == nullptr) {
        return result;
    }
    control->SetText(text);
    Place(*control, x, y, width, height);
    control->isDefault = 0;
    if (out != nullptr) {
        *out = control;
    }
    return S_OK;
}

HRESULT CMenu::AddButton(std::uint32_t controlId, const char16_t* text, std::int32_t x, std::int32_t y,
                         std::int32_t width, std::int32_t height, CButton** out) {
    HRESULT result = S_OK;
    CButton* control = Make<CButton>(controlId, out, result);
    if (control == nullptr) {
        return result;
    }
    control->SetText(text);
    Place(*control, x, y, width, height);
    control->hotKey = 0;
    control->isDefault = 0;
    if (out != nullptr) {
        *out = control;
    }
    return S_OK;
}

HRESULT CMenu::AddCheckBox(std::uint32_t controlId, const char16_t* text, std::int32_t x, std::int32_t y,
                           std::int32_t width, std::int32_t height, CCheckBox** out) {
    HRESULT result = S_OK;
    CCheckBox* control = Make<CCheckBox>(controlId, out, result);
    if (control == nullptr) {
        return result;
    }
    control->SetText(text);
    Place(*control, x, y, width, height);
    control->hotKey = 0;
    control->SetCheckedInternal(false, false);
    control->isDefault = 0;
    if (out != nullptr) {
        *out = control;
    }
    return S_OK;
}

HRESULT CMenu::AddRadioButton(std::uint32_t controlId, const char16_t* text, std::int32_t x, std::int32_t y,
                              std::int32_t width, std::int32_t height, CRadioButton** out) {
    HRESULT result = S_OK;
    CRadioButton* control = Make<CRadioButton>(controlId, out, result);
    if (control == nullptr) {
        return result;
    }
    control->SetText(text);
    // BuildItem never changes the group, so every radio button a description makes shares group 0
    // for ClearRadioButtonGroup.
    control->group = 0;
    Place(*control, x, y, width, height);
    control->hotKey = 0;
    control->SetCheckedInternal(false, true, false);
    control->isDefault = 0;
    control->SetCheckedInternal(false, true, false);
    if (out != nullptr) {
        *out = control;
    }
    return S_OK;
}

HRESULT CMenu::AddSlider(std::uint32_t controlId, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height, std::int32_t minimum, std::int32_t maximum, std::int32_t value,
                         CSlider** out) {
    HRESULT result = S_OK;
    CSlider* control = Make<CSlider>(controlId, out, result);
    if (control == nullptr) {
        return result;
    }
    Place(*control, x, y, width, height);
    // The range goes in before the value, and the rectangles are recomputed after both.
    control->SetRange(minimum, maximum);
    control->SetValueInternal(value);
    control->UpdateRects();
    control->isDefault = 0;
    if (out != nullptr) {
        *out = control;
    }
    return S_OK;
}

HRESULT CMenu::AddEditBox(std::uint32_t controlId, const char16_t* text, std::int32_t x, std::int32_t y,
                          std::int32_t width, std::int32_t height, CEditBox** out) {
    HRESULT result = S_OK;
    CEditBox* control = Make<CEditBox>(controlId, out, result);
    if (control == nullptr) {
        return result;
    }
    Place(*control, x, y, width, height);
    control->isDefault = 0;
    control->SetText(text, false);
    if (out != nullptr) {
        *out = control;
    }
    return S_OK;
}

HRESULT CMenu::AddListBox(std::uint32_t controlId, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height, CListBox** out) {
    HRESULT result = S_OK;
    CListBox* control = Make<CListBox>(controlId, out, result);
    if (control == nullptr) {
        return result;
    }
    Place(*control, x, y, width, height);
    control->SetStyle(0);
    control->isDefault = 0;
    if (out != nullptr) {
        *out = control;
    }
    return S_OK;
}

HRESULT CMenu::AddComboBox(std::uint32_t controlId, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height, CComboBox** out) {
    HRESULT result = S_OK;
    CComboBox* control = Make<CComboBox>(controlId, out, result);
    if (control == nullptr) {
        return result;
    }
    Place(*control, x, y, width, height);
    control->hotKey = 0;
    control->isDefault = 0;
    if (out != nullptr) {
        *out = control;
    }
    return S_OK;
}

// Example: a 1280 x 960 back buffer with a 1024 x 768 design gives scales of 1.25 and 1.25.
// Without a description the scales stay as they were.
void CMenu::SetSize(std::int32_t newWidth, std::int32_t newHeight) {
    width = newWidth;
    height = newHeight;
    if (description != nullptr) {
        scaleX = static_cast<float>(width) / static_cast<float>(description->resX);
        scaleY = static_cast<float>(height) / static_cast<float>(description->resY);
    }
}

// A linear scan, so with duplicate identifiers the earliest control in list order is returned.
CControl* CMenu::GetControl(std::uint32_t controlId) const {
    for (const auto& control : controls) {
        if (control->id == controlId) {
            return control.get();
        }
    }
    return nullptr;
}

// List order decides overlaps: the earliest containing control wins, while Render draws later
// controls over it.
CControl* CMenu::GetControlAtPoint(POINT point) const {
    for (const auto& control : controls) {
        if (control->ContainsPoint(point) && control->GetEnabled() && control->GetVisible()) {
            return control.get();
        }
    }
    return nullptr;
}

// A control that cannot take focus leaves the focus unchanged. The old focus gets OnFocusOut
// before the new one gets OnFocusIn, even when both are the same control, and the old one may
// belong to another menu.
void CMenu::RequestFocus(CControl* control) {
    if (control == nullptr || !control->CanHaveFocus()) {
        return;
    }
    if (CControl* focused = FocusedControl(); focused != nullptr) {
        focused->OnFocusOut();
    }
    control->OnFocusIn();
    SetFocusedControl(control);
}

// Unlike the destructor, this drops the focus whichever menu owns it, and it releases the mouse
// capture even when nothing was focused.
void CMenu::ClearFocus() {
    if (CControl* focused = FocusedControl(); focused != nullptr) {
        focused->OnFocusOut();
        SetFocusedControl(nullptr);
    }
    ReleaseCapture();
}

// The static_cast relies on the type kControlRadioButton meaning that the object is a
// CRadioButton.
void CMenu::ClearRadioButtonGroup(std::uint32_t group) {
    for (const auto& control : controls) {
        if (control->type == kControlRadioButton) {
            auto* radio = static_cast<CRadioButton*>(control.get());
            if (radio->group == group) {
                radio->SetCheckedInternal(false, false, false);
            }
        }
    }
}

// An unchanged target does nothing, so the sample plays once per entry; moving onto empty space
// plays nothing.
void CMenu::OnMouseMove(POINT point) {
    CControl* control = GetControlAtPoint(point);
    if (control == mouseOverControl) {
        return;
    }
    if (mouseOverControl != nullptr) {
        mouseOverControl->OnMouseLeave();
    }
    mouseOverControl = control;
    if (control != nullptr) {
        if (description != nullptr) {
            PlayUiSample(description->soundOver);
        }
        control->OnMouseEnter();
    }
}

// The steps run in this order: this menu's focused control first, then window moves, then keys,
// then mouse. Each step returns as soon as something takes the message.
bool CMenu::MsgProc(HWND, UINT message, WPARAM wParam, LPARAM lParam, float x, float y) {
    if (visible == 0 || inputEnabled == 0) {
        return false;
    }
    // A click or key press asks the manager to turn keyboard input on for every menu before
    // anything is dispatched.
    if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_KEYDOWN) &&
        manager != nullptr) {
        manager->EnableKeyboardInputForAllMenus();
    }
    CControl* focused = FocusedControl();
    // A focus on another menu's control, or on a disabled control, is not offered messages here.
    CControl* ownFocus =
        focused != nullptr && focused->BelongsTo(this) && focused->GetEnabled() ? focused : nullptr;
    if (ownFocus != nullptr && ownFocus->MsgProc(message, wParam, lParam)) {
        return true;
    }
    if (message == WM_MOVE || message == WM_SIZE) {
        // The pointer position is no longer known, so the mouse-over control leaves unless some
        // control contains (-1, -1).
        OnMouseMove(POINT{-1, -1});
        return false;
    }
    if (IsKeyMessage(message)) {
        if (ownFocus != nullptr && ownFocus->HandleKeyboard(message, wParam, lParam)) {
            return true;
        }
        if (message != WM_KEYDOWN) {
            return false;
        }
        // The focus is read again because the calls above may have changed it; a focused edit box
        // on any menu blocks hotkeys, so typed letters do not fire them.
        const CControl* anyFocus = FocusedControl();
        const bool editing = anyFocus != nullptr &&
                             (anyFocus->type == kControlEditBox || anyFocus->type == kControlImeEditBox);
        if (!editing) {
            for (const auto& control : controls) {
                // The first control in list order whose hotkey equals the virtual key takes it.
                if (control->hotKey == wParam) {
                    control->OnHotkey();
                    return true;
                }
            }
        }
        // Esc only clears the focus once keyboard input is on and something is focused.
        if (keyboardInput != 0 && wParam == VK_ESCAPE && FocusedControl() != nullptr) {
            ClearFocus();
            return true;
        }
        return false;
    }
    if (IsMouseMessage(message) && mouseInput != 0) {
        // Client fractions become design pixels relative to the background: x = 0.5 at resX 1024,
        // with the background at x 112, gives 512 - 112 = 400. Without a description, 1024 x 768
        // is assumed.
        const std::int32_t resX = description != nullptr ? description->resX : 1024;
        const std::int32_t resY = description != nullptr ? description->resY : 768;
        const std::int64_t offsetX = background != nullptr ? background->x : 0;
        const std::int64_t offsetY = background != nullptr ? background->y : 0;
        const POINT point{ClampToInt(TruncateToInt(static_cast<float>(resX) * x) - offsetX),
                          ClampToInt(TruncateToInt(static_cast<float>(resY) * y) - offsetY)};
        if (ownFocus != nullptr && ownFocus->HandleMouse(message, point, wParam, lParam)) {
            return true;
        }
        CControl* hit = GetControlAtPoint(point);
        if (hit != nullptr && hit->GetEnabled()) {
            // The focused control has had this message already; a second offer would repeat it.
            if (hit != ownFocus && hit->HandleMouse(message, point, wParam, lParam)) {
                return true;
            }
        } else if (message == WM_LBUTTONDOWN) {
            // A press on empty space or on a disabled control drops this menu's focus and is not
            // taken.
            if (CControl* current = FocusedControl(); current != nullptr && current->BelongsTo(this)) {
                current->OnFocusOut();
                SetFocusedControl(nullptr);
            }
            return false;
        }
        // Hover tracking runs only for moves that no control took.
        if (message == WM_MOUSEMOVE) {
            OnMouseMove(point);
        }
        return false;
    }
    return false;
}

// Design pixels become back-buffer pixels by adding the background offset before scaling: left 100
// with background x 60 at scale 1.25 gives 200.
RECT CMenu::ToScreen(const RECT& rect) const {
    const std::int64_t offsetX = background != nullptr ? background->x : 0;
    const std::int64_t offsetY = background != nullptr ? background->y : 0;
    return RECT{TruncateToInt(static_cast<float>(rect.left + offsetX) * scaleX),
                TruncateToInt(static_cast<float>(rect.top + offsetY) * scaleY),
                TruncateToInt(static_cast<float>(rect.right + offsetX) * scaleX),
                TruncateToInt(static_cast<float>(rect.bottom + offsetY) * scaleY)};
}

void CMenu::DrawSprite(CElement& element, const RECT& rect) {
    AppGraphics* display = Display();
    if (display == nullptr || element.textureColor.IsInvisible()) {
        return;
    }
    const RECT screen = ToScreen(rect);
    const ColorArgb colour = element.textureColor.CurrentArgb();
    const ColorArgb colours[4] = {colour, colour, colour, colour};
    // The source rectangle is passed as left, right, top, bottom.
    const float source[4] = {
        static_cast<float>(element.textureRect.left), static_cast<float>(element.textureRect.right),
        static_cast<float>(element.textureRect.top), static_cast<float>(element.textureRect.bottom)};
    // Width and height are differences taken in 64 bits, so extreme edges cannot overflow int.
    display->DrawQuad2D(static_cast<float>(screen.left), static_cast<float>(screen.top),
                        static_cast<float>(static_cast<std::int64_t>(screen.right) - screen.left),
                        static_cast<float>(static_cast<std::int64_t>(screen.bottom) - screen.top), colours,
                        element.texture, source);
}

void CMenu::DrawText(const char16_t* text, CElement& element, const RECT& rect) {
    AppGraphics* display = Display();
    // Null or empty text, or a font colour whose current alpha is 0, draws nothing.
    if (display == nullptr || text == nullptr || text[0] == 0 || element.fontColor.IsInvisible()) {
        return;
    }
    RECT screen = ToScreen(rect);
    display->RenderText(element.font, text, &screen, element.textFormat, element.fontColor.CurrentArgb());
}

void CMenu::DrawRect(const RECT& rect, const ColorArgb colors[4]) {
    AppGraphics* display = Display();
    if (display == nullptr) {
        return;
    }
    const RECT screen = ToScreen(rect);
    display->DrawQuad2D(static_cast<float>(screen.left), static_cast<float>(screen.top),
                        static_cast<float>(static_cast<std::int64_t>(screen.right) - screen.left),
                        static_cast<float>(static_cast<std::int64_t>(screen.bottom) - screen.top), colors,
                        core::Guid{}, nullptr);
}

// Removes only the scale, not the background offset that ToScreen adds: 200 at scale 1.25 gives
// 160.
void CMenu::UnscaleRect(RECT& rect) const {
    const float toDesignX = 1.0f / scaleX;
    const float toDesignY = 1.0f / scaleY;
    rect = RECT{TruncateToInt(static_cast<float>(rect.left) * toDesignX),
                TruncateToInt(static_cast<float>(rect.top) * toDesignY),
                TruncateToInt(static_cast<float>(rect.right) * toDesignX),
                TruncateToInt(static_cast<float>(rect.bottom) * toDesignY)};
}

void CMenu::Render(float elapsed) {
    if (visible == 0) {
        return;
    }
    AppGraphics* display = Display();
    if (background != nullptr && background->visible != 0 && display != nullptr &&
        display->GetDevice() != nullptr) {
        const MenuBackground& bg = *background;
        // The corner colours go to the quad as left, right, bottom, top, with the last two entries
        // of the colour array swapped.
        ColorArgb colours[4] = {bg.colors[0], bg.colors[1], bg.colors[3], bg.colors[2]};
        // During a transition, the effect's alpha times 255 replaces each colour's alpha byte and
        // keeps its RGB; an alpha of 1.2 gives 306, which is clamped to 255, and a negative alpha
        // gives 0.
        if (bg.currentEffect != nullptr) {
            const std::uint32_t alpha = static_cast<std::uint32_t>(
                std::clamp(TruncateToInt(bg.currentEffect->alpha * 255.0), 0, 255));
            for (ColorArgb& colour : colours) {
                colour = (colour & 0x00FFFFFFu) | (alpha << 24);
            }
        }
        const float source[4] = {static_cast<float>(bg.texLeft), static_cast<float>(bg.texRight),
                                 static_cast<float>(bg.texTop), static_cast<float>(bg.texBottom)};
        // The background is placed by scaling alone, since its own position is the offset other
        // drawing adds.
        display->DrawQuad2D(static_cast<float>(TruncateToInt(static_cast<float>(bg.x) * scaleX)),
                            static_cast<float>(TruncateToInt(static_cast<float>(bg.y) * scaleY)),
                            static_cast<float>(TruncateToInt(static_cast<float>(bg.width) * scaleX)),
                            static_cast<float>(TruncateToInt(static_cast<float>(bg.height) * scaleY)),
                            colours, bg.texture, source);
    }
    // Controls draw even when the background is hidden.
    for (const auto& control : controls) {
        control->Render(elapsed);
    }
}

// Mode 1 points each current effect at the in-effect and mode 2 at the out-effect; an owner
// without that effect gets a null current effect, which ApplyEffect skips.
void CMenu::StartTransition(int mode) {
    auto start = [mode](TransitionEffect*& current, std::unique_ptr<TransitionEffect>& in,
                        std::unique_ptr<TransitionEffect>& out) {
        if (mode == 1) {
            current = in.get();
        } else if (mode == 2) {
            current = out.get();
        } else {
            current = nullptr;
            in.reset();
            out.reset();
        }
    };
    for (const auto& control : controls) {
        start(control->currentEffect, control->inEffect, control->outEffect);
    }
    if (background != nullptr) {
        start(background->currentEffect, background->inEffect, background->outEffect);
    }
}

void CMenu::ApplyTransition(float t, float s) {
    const float clamped = std::max(t, 0.0f);
    // p is t / s clamped to the range 0 to 1: t = 0.15 with s = 0.6 gives 0.25. A negative t gives
    // 0, and an s that is zero, negative or NaN gives 1 at once.
    const float p = !(s > 0.0f) || clamped / s >= 1.0f ? 1.0f : clamped / s;
    for (const auto& control : controls) {
        ApplyEffect(control->currentEffect, control->inEffect.get(), control->outEffect.get(), p);
    }
    if (background != nullptr) {
        ApplyEffect(background->currentEffect, background->inEffect.get(), background->outEffect.get(), p);
    }
}

// Every effect is deleted first, so no current effect points at freed memory when the listener
// runs.
void CMenu::FinishTransition() {
    for (const auto& control : controls) {
        control->currentEffect = nullptr;
        control->inEffect.reset();
        control->outEffect.reset();
    }
    if (background != nullptr) {
        background->currentEffect = nullptr;
        background->inEffect.reset();
        background->outEffect.reset();
    }
    // The listener may remove this menu: the event is the last thing done here.
    SendEvent(EventMenuTransitionDone, id, nullptr);
}

} // namespace menusystem
