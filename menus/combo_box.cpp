/*
 * Drives the combo box. UpdateRects derives the text, button, drop-down and row rectangles and
 * places the embedded scroll bar. Each frame, Render lays out the visible rows and stores each
 * row's rectangle and a visible flag in the item's rect and selected fields; HandleMouse hit-tests
 * those fields, so clicks use the layout of the last drawn frame. The handlers move selected and
 * focused together through MoveTo and open or close the list through opened. The scroll bar sees
 * keys first, and mouse input only while the list is open.
 */
#include "menus/combo_box.h"

#include "menus/menu.h"
#include "menus/menu_events.h"
#include "platform/win/input.h"
#include "platform/win/rect.h"
#include "platform/win/virtual_keys.h"
#include "render/font.h"

#include <algorithm>
#include <new>

namespace menusystem {

namespace {

// The single-precision factors of the drop-down's place, widened to double.
constexpr double kDropOffset = static_cast<double>(0.9f);
constexpr double kTextInset = static_cast<double>(0.1f);

// Out-of-range doubles are clamped first, so the conversion to 64 bits is defined; fractions
// truncate towards zero, so -2.7 gives -2.
std::int32_t Truncate(double value) {
    return ClampToInt(static_cast<std::int64_t>(std::clamp(value, -2147483648.0, 2147483647.0)));
}

const renderengine::render::FontEntry* FontOf(const CElement* element) {
    return element != nullptr ? renderengine::render::FindFont(element->font) : nullptr;
}

} // namespace

// Shared by every combo box: only the first Render of any of them sets a page size; after that,
// page sizes come from UpdateRects.
bool CComboBox::pageSizeSetByDrawing = false;

CComboBox::CComboBox(CMenu* owner) : CButton(owner), scrollBar(owner) {
    text[0] = 0;
    pressed = 0;
    hotKey = 0;
    type = kControlComboBox;
}

CComboBox::~CComboBox() {
    RemoveAllItems();
}

HRESULT CComboBox::OnInit() {
    // The scroll bar is not in the menu's list; it takes the list's length at init time as its
    // index, so with three controls listed it gets 3.
    scrollBar.index = menu != nullptr ? static_cast<std::uint32_t>(menu->Controls().size()) : 0;
    return scrollBar.OnInit();
}

void CComboBox::OnFocusOut() {
    hasFocus = 0;
    // The list closes without a report. A selection already moved by the arrow keys while the list
    // was open stays.
    opened = false;
}

void CComboBox::SetTextColor(ColorArgb colour) {
    if (CElement* box = ElementAt(0)) {
        box->fontColor.states[STATE_NORMAL] = colour;
    }
    // Element 2's font draws the rows, so it gets the same normal colour as the box.
    if (elements.size() >= 3) {
        elements[2]->fontColor.states[STATE_NORMAL] = colour;
    }
}

void CComboBox::UpdateRects() {
    CControl::UpdateRects();
    const std::int64_t h = height;
    // The button is a square of the control's height at the right edge: with x 0, width 200 and
    // height 30 it spans 170 to 200, and the text spans 0 to 170.
    buttonRect =
        RECT{ClampToInt(boundingBox.right - h), boundingBox.top, boundingBox.right, boundingBox.bottom};
    textRect = RECT{boundingBox.left, boundingBox.top, buttonRect.left, boundingBox.bottom};
    // The drop-down starts 0.9 heights down, 27 in the example, so it spans 27 to 57. The drop
    // height then takes its bottom to 157, and the scroll bar width takes its right edge to 154.
    dropDownRect = MovedRect(textRect, 0, Truncate(static_cast<double>(h) * kDropOffset));
    dropDownRect.bottom = ClampToInt(static_cast<std::int64_t>(dropDownRect.bottom) + dropHeight);
    dropDownRect.right = ClampToInt(static_cast<std::int64_t>(dropDownRect.right) - scrollBarWidth);
    const double w = static_cast<double>(static_cast<std::int64_t>(dropDownRect.right) - dropDownRect.left);
    const double d = static_cast<double>(static_cast<std::int64_t>(dropDownRect.bottom) - dropDownRect.top);
    dropDownTextRect = dropDownRect;
    // Each side is inset by a tenth of the drop-down's size, truncated. In the example, w is 154
    // and d is 130, so the text rect becomes (15, 40, 139, 144).
    dropDownTextRect.left =
        ClampToInt(dropDownTextRect.left + static_cast<std::int64_t>(Truncate(kTextInset * w)));
    dropDownTextRect.right =
        ClampToInt(dropDownTextRect.right + static_cast<std::int64_t>(Truncate(-kTextInset * w)));
    dropDownTextRect.top =
        ClampToInt(dropDownTextRect.top + static_cast<std::int64_t>(Truncate(kTextInset * d)));
    dropDownTextRect.bottom =
        ClampToInt(dropDownTextRect.bottom + static_cast<std::int64_t>(Truncate(-kTextInset * d)));

    scrollBar.x = dropDownRect.right;
    // The scroll bar sits just right of the drop-down, 2 pixels lower and 2 shorter, which is 128
    // tall in the example. UpdateRects runs again once the width and height are set.
    scrollBar.y = ClampToInt(static_cast<std::int64_t>(dropDownRect.top) + 2);
    scrollBar.UpdateRects();
    scrollBar.width = scrollBarWidth;
    scrollBar.height = ClampToInt(static_cast<std::int64_t>(dropDownRect.bottom) - dropDownRect.top - 2);
    scrollBar.UpdateRects();

    if (const auto* font = FontOf(ElementAt(2)); font != nullptr && font->height != 0) {
        const std::int64_t rows = (static_cast<std::int64_t>(dropDownTextRect.bottom) - dropDownTextRect.top);
        // The page holds as many rows as fit in the text rect: 104 / 20 gives 5 for a 20-pixel
        // font. ShowItem then brings the selection into view. A zero font height skips this and
        // avoids the division.
        scrollBar.SetPageSize(ClampToInt(rows / font->height));
        scrollBar.ShowItem(selected);
    }
}

HRESULT CComboBox::AddItem(const char16_t* value) {
    if (const HRESULT result = AppendListItem(items, value); result != S_OK) {
        return result;
    }
    // The track range follows the item count, so the scroll bar can reach every row.
    scrollBar.SetTrackRange(0, ClampToInt(static_cast<std::int64_t>(items.size())));
    if (items.size() == 1) {
        selected = 0;
        focused = 0;
        // The first item becomes the selection and the highlight silently, unless the menu's
        // userInput flag is set.
        if (menu != nullptr && menu->userInput != 0) {
            Report();
        }
    }
    return S_OK;
}

void CComboBox::RemoveAllItems() {
    items.clear();
    scrollBar.SetTrackRange(0, 1);
    // With no items, both indices are -1: the arrow keys find nothing to move to, and Render draws
    // no selected text.
    selected = -1;
    focused = -1;
}

const ListBoxItem* CComboBox::GetItem(std::size_t index) const {
    return index < items.size() ? items[index].get() : nullptr;
}

void CComboBox::Report() {
    PlayClick();
    SendEvent(EventComboSelectionChanged, id, this);
}

void CComboBox::ClearFocusUnlessKeyboard() {
    if (menu != nullptr && menu->keyboardInput == 0) {
        menu->ClearFocus();
    }
}

void CComboBox::MoveTo(std::int32_t index, bool report) {
    focused = index;
    selected = index;
    if (report) {
        Report();
    }
}

bool CComboBox::HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsActive()) {
        return false;
    }
    // Keys the scroll bar takes never reach the list.
    if (scrollBar.HandleKeyboard(message, wParam, lParam)) {
        return true;
    }
    if (message != WM_KEYDOWN) {
        return false;
    }
    const std::int64_t count = static_cast<std::int64_t>(items.size());
    switch (wParam) {
    case VK_RETURN:
        if (!opened) {
            return false;
        }
        // Enter commits a row that was highlighted by the mouse but not chosen; the arrow keys
        // already keep the two equal.
        if (focused != selected) {
            MoveTo(focused, true);
        }
        opened = false;
        ClearFocusUnlessKeyboard();
        return true;
    case VK_LEFT:
    case VK_UP:
        if (focused >= 1) {
            // While open, the arrows move the highlight and the selection without a report. While
            // closed, each step reports. At either end, nothing moves but the key is still taken.
            MoveTo(focused - 1, !opened);
        }
        return true;
    case VK_RIGHT:
    case VK_DOWN:
        if (static_cast<std::int64_t>(focused) + 1 < count) {
            MoveTo(focused + 1, !opened);
        }
        return true;
    case VK_F4:
        // The repeat bit marks auto-repeat, so holding F4 toggles the list only once. Closing with
        // F4 always reports, even if nothing changed.
        if ((lParam & KF_REPEAT_BIT) != 0) {
            return true;
        }
        opened = !opened;
        if (!opened) {
            Report();
            ClearFocusUnlessKeyboard();
        }
        return true;
    default:
        return false;
    }
}

bool CComboBox::HandleMouse(UINT message, POINT point, WPARAM wParam, LPARAM lParam) {
    if (!IsActive()) {
        return false;
    }
    // The scroll bar is on screen only while the list is open; closed, it takes no clicks.
    if (opened && scrollBar.HandleMouse(message, point, wParam, lParam)) {
        return true;
    }
    const std::int64_t count = static_cast<std::int64_t>(items.size());
    switch (message) {
    case WM_MOUSEMOVE:
        if (!opened || !PtInRect(&dropDownRect, point)) {
            return false;
        }
        for (std::int64_t i = 0; i < count; ++i) {
            const ListBoxItem& item = *items[static_cast<std::size_t>(i)];
            // Only rows laid out in the last frame can take the highlight. A point inside the
            // drop-down but on no row is still taken.
            if (item.selected && PtInRect(&item.rect, point)) {
                focused = static_cast<std::int32_t>(i);
                break;
            }
        }
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (ContainsPoint(point)) {
            pressed = 1;
            CaptureMouse();
            // Focus is asked for first. If the menu does not grant it, the press and capture stand
            // but the list does not toggle.
            if (hasFocus == 0) {
                if (menu != nullptr) {
                    menu->RequestFocus(this);
                }
                if (hasFocus == 0) {
                    return true;
                }
            }
            opened = !opened;
            if (!opened) {
                ClearFocusUnlessKeyboard();
            }
            return true;
        }
        if (opened) {
            if (PtInRect(&dropDownRect, point)) {
                // The scan starts at the scroll position because rows above it were not laid out.
                for (std::int64_t i = std::max(scrollBar.GetPosition(), 0); i < count; ++i) {
                    const ListBoxItem& item = *items[static_cast<std::size_t>(i)];
                    if (item.selected && PtInRect(&item.rect, point)) {
                        MoveTo(static_cast<std::int32_t>(i), true);
                        opened = false;
                        ClearFocusUnlessKeyboard();
                        break;
                    }
                }
                return true;
            }
            // A click outside the open list resets the highlight to the selection, reports even if
            // nothing changed, and closes the list. It then returns false, so the click can go on
            // to other controls.
            focused = selected;
            Report();
            opened = false;
        }
        pressed = 0;
        ClearFocusUnlessKeyboard();
        return false;
    case WM_LBUTTONUP:
        if (pressed == 0) {
            return false;
        }
        // A press released anywhere ends: the box does not stay pressed or keep the mouse.
        pressed = 0;
        ReleaseCapture();
        return ContainsPoint(point);
    case WM_MOUSEWHEEL: {
        // One notch is 120 units of wheel delta. While open, the list scrolls by notches times the
        // system's lines per notch, negated so that wheel up scrolls towards the top: one notch up
        // with 3 lines gives Scroll(-3).
        const std::int64_t notches = GET_WHEEL_DELTA_WPARAM(wParam) / 120;
        if (opened) {
            UINT lines = 0;
            SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
            scrollBar.Scroll(ClampToInt(-notches * static_cast<std::int64_t>(lines)));
            return true;
        }
        // While closed, a delta of one notch up or more moves to the previous item, and any other
        // delta moves to the next; each move reports.
        if (notches < 1) {
            if (static_cast<std::int64_t>(focused) + 1 < count) {
                MoveTo(focused + 1, true);
            }
        } else if (focused >= 1) {
            MoveTo(focused - 1, true);
        }
        return true;
    }
    default:
        return false;
    }
}

void CComboBox::Render(float elapsed) {
    // Elements 0 to 2 are needed below. Without element 3 the rows are neither laid out nor drawn.
    if (menu == nullptr || elements.size() < 3) {
        return;
    }
    CElement& dropDown = *elements[2];
    const renderengine::render::FontEntry* font = FontOf(&dropDown);
    if (font == nullptr) {
        return;
    }
    const std::int64_t fontHeight = font->height;
    const std::int64_t textHeight = static_cast<std::int64_t>(dropDownTextRect.bottom) - dropDownTextRect.top;
    if (!pageSizeSetByDrawing) {
        // Without a font height, the text rect's height itself becomes the page size.
        scrollBar.SetPageSize(ClampToInt(fontHeight != 0 ? textHeight / fontHeight : textHeight));
        pageSizeSetByDrawing = true;
    }
    if (opened) {
        scrollBar.Render(elapsed);
    }
    // When closed, the drop-down blends to hidden, so it fades out over blendRate.
    const int dropState = opened ? STATE_NORMAL : STATE_HIDDEN;
    dropDown.textureColor.Blend(dropState, elapsed, blendRate);
    dropDown.fontColor.Blend(dropState, elapsed, blendRate);
    menu->DrawSprite(dropDown, dropDownRect);

    if (elements.size() >= 4) {
        CElement& selection = *elements[3];
        // The highlight takes the drop-down's font, so a highlighted row is drawn in the same face
        // and size as the others.
        selection.font = dropDown.font;
        selection.textFormat = dropDown.textFormat;
        selection.fontFace = dropDown.fontFace;
        selection.fontHeight = dropDown.fontHeight;
        selection.fontWeight = dropDown.fontWeight;
        selection.fontWidth = dropDown.fontWidth;
        selection.fontItalic = dropDown.fontItalic;
        selection.fontColor.Blend(STATE_NORMAL, elapsed, 0.0f);
        selection.textureColor.Blend(STATE_NORMAL, elapsed, blendRate);
        // Every visibility flag is cleared. Then only the rows that fit are laid out and flagged,
        // even while the list is closed, so mouse hits match the current scroll position.
        for (const auto& item : items) {
            item->selected = false;
        }
        std::int64_t top = dropDownTextRect.top;
        // Rows fontHeight tall go down from the top until the next one would pass the bottom: with
        // top 40, bottom 144 and height 20, rows start at 40, 60, 80, 100 and 120.
        for (std::int64_t i = std::max(scrollBar.GetPosition(), 0);
             i < static_cast<std::int64_t>(items.size()) && fontHeight > 0 &&
             top + fontHeight <= dropDownTextRect.bottom;
             ++i, top += fontHeight) {
            ListBoxItem& item = *items[static_cast<std::size_t>(i)];
            item.rect = RECT{dropDownTextRect.left, ClampToInt(top), dropDownTextRect.right,
                             ClampToInt(top + fontHeight)};
            item.selected = true;
            if (!opened) {
                continue;
            }
            if (i == focused) {
                // The highlight spans the full drop-down width and reaches 2 pixels above and
                // below the row.
                menu->DrawSprite(selection, RECT{dropDownRect.left, ClampToInt(top - 2), dropDownRect.right,
                                                 ClampToInt(top + fontHeight + 2)});
                menu->DrawText(item.text, selection, item.rect);
            } else {
                menu->DrawText(item.text, dropDown, item.rect);
            }
        }
    }

    int state = STATE_NORMAL;
    float rate = blendRate;
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    // The first state that holds wins. Pressed snaps its colours and nudges the button by (1, 2);
    // mouse over nudges it by (-1, -2).
    if (visible == 0) {
        state = STATE_HIDDEN;
    } else if (enabled == 0) {
        state = STATE_DISABLED;
    } else if (pressed != 0) {
        state = STATE_PRESSED;
        rate = 0.0f;
        dx = 1;
        dy = 2;
    } else if (mouseOver != 0) {
        state = STATE_MOUSEOVER;
        dx = -1;
        dy = -2;
    } else if (hasFocus != 0) {
        state = STATE_FOCUS;
    }
    CElement& button = *elements[1];
    button.textureColor.Blend(state, elapsed, rate);
    button.fontColor.Blend(state, elapsed, rate);
    menu->DrawSprite(button, MovedRect(buttonRect, dx, dy));
    if (opened) {
        // While open, the box shows the pressed state, with the blend rate chosen above.
        state = STATE_PRESSED;
    }
    CElement& box = *elements[0];
    box.textureColor.Blend(state, elapsed, rate);
    box.fontColor.Blend(state, elapsed, rate);
    menu->DrawSprite(box, textRect);
    if (selected >= 0 && static_cast<std::size_t>(selected) < items.size()) {
        menu->DrawText(items[static_cast<std::size_t>(selected)]->text, box, textRect);
    }
}

} // namespace menusystem
