/*
 * Holds the control base's default behaviour, the program-wide focus pointer and the rectangle
 * helpers. The focus is a single file-level pointer read and written through FocusedControl and
 * SetFocusedControl; setting it does not change any control's hasFocus. The rectangle helpers add
 * in 64 bits and clamp to int, so edges saturate instead of overflowing. Elements are owned slots
 * filled by copying. PlayClick and CaptureMouse reach the page description and the manager's
 * window through the owning menu, and do nothing when either one is missing.
 */
#include "menus/control.h"

#include "app/ui_sound.h"
#include "menus/menu.h"
#include "menus/menu_description.h"
#include "menus/menu_manager.h"
#include "platform/win/input.h"
#include "platform/win/rect.h"

#include <new>

namespace menusystem {

namespace {

CControl* g_focusedControl = nullptr;

// Menus use a handful of slots; a slot number beyond this is refused as unallocatable.
constexpr std::uint32_t kMaxElementSlots = 64;

std::int32_t ClampedSum(std::int64_t a, std::int64_t b) {
    return ClampToInt(a + b);
}

} // namespace

CControl* FocusedControl() {
    return g_focusedControl;
}

void SetFocusedControl(CControl* control) {
    g_focusedControl = control;
}

RECT MakeRect(std::int32_t left, std::int32_t top, std::int32_t w, std::int32_t h) {
    // Right and bottom saturate: MakeRect(2147483600, 0, 100, 10) gives a right edge of
    // 2147483647.
    return RECT{left, top, ClampedSum(left, w), ClampedSum(top, h)};
}

RECT MovedRect(const RECT& rect, std::int64_t dx, std::int64_t dy) {
    return RECT{ClampedSum(rect.left, dx), ClampedSum(rect.top, dy), ClampedSum(rect.right, dx),
                ClampedSum(rect.bottom, dy)};
}

CControl::CControl(CMenu* owner) : menu(owner) {}

CControl::~CControl() = default;

void CControl::Refresh() {
    mouseOver = 0;
    hasFocus = 0;
}

bool CControl::MsgProc(UINT, WPARAM, LPARAM) {
    // False means not taken, so the caller goes on with its own handling.
    return false;
}

bool CControl::HandleKeyboard(UINT, WPARAM, LPARAM) {
    return false;
}

bool CControl::HandleMouse(UINT, POINT, WPARAM, LPARAM) {
    return false;
}

bool CControl::ContainsPoint(POINT point) {
    return PtInRect(&boundingBox, point) != 0;
}

void CControl::SetTextColor(ColorArgb colour) {
    if (CElement* element = ElementAt(0)) {
        element->fontColor.states[STATE_NORMAL] = colour;
    }
}

ColorArgb CControl::GetTextColor(int state) {
    const CElement* element = ElementAt(0);
    // States run from 0 to kStateCount - 1; outside that range, or without element 0, the colour
    // is 0.
    if (element == nullptr || state < 0 || state >= kStateCount) {
        return 0;
    }
    return element->fontColor.states[state];
}

void CControl::UpdateRects() {
    boundingBox = MakeRect(x, y, width, height);
}

CElement* CControl::GetElement(std::uint32_t elementId) {
    // The search is linear in slot order, so when two elements share an id the lower slot wins.
    for (const auto& element : elements) {
        if (element->id == elementId) {
            return element.get();
        }
    }
    return nullptr;
}

CElement* CControl::ElementAt(std::size_t slot) {
    return slot < elements.size() ? elements[slot].get() : nullptr;
}

HRESULT CControl::SetElement(std::uint32_t slot, const CElement* element) {
    if (element == nullptr) {
        return E_INVALIDARG;
    }
    // Slots at 64 or above are refused before anything is allocated.
    if (slot >= kMaxElementSlots) {
        return E_OUTOFMEMORY;
    }
    try {
        // Slots below the target are filled with empty elements. If an allocation fails partway,
        // the slots already appended stay.
        while (elements.size() <= slot) {
            elements.push_back(std::make_unique<CElement>());
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *elements[slot] = *element;
    return S_OK;
}

void CControl::PlayClick() const {
    if (menu != nullptr && menu->GetDescription() != nullptr) {
        PlayUiSample(menu->GetDescription()->soundClick);
    }
}

void CControl::CaptureMouse() const {
    if (menu != nullptr && menu->GetManager() != nullptr) {
        // Capture sends the button-up to the window even when it happens outside it, so a press
        // can always end.
        SetCapture(menu->GetManager()->GetWindow());
    }
}

} // namespace menusystem
