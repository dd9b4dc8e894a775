/*
 * A scrolling list box whose owned items carry their text and, under multiple selection, their own
 * selected flag. Next to these flags, `selected` marks the current row (-1 for none) and `anchor`
 * the fixed end of a range. UpdateRects lays out the selection and text rectangles and the
 * embedded scroll bar; the bar's position gives the first visible row and its page size the row
 * count, and ItemAt uses both to map a height to an item. Keyboard and mouse input goes to the
 * scroll bar first, then moves the selection and anchor and sends events through Report. Render
 * draws the frame, rows and highlight, then the scroll bar, and it sets textHeight, so ItemAt
 * gives -1 before the first draw with a font.
 */
#include "menus/list_box.h"

#include "menus/menu.h"
#include "menus/menu_events.h"
#include "menus/menu_manager.h"
#include "platform/win/input.h"
#include "platform/win/rect.h"
#include "platform/win/virtual_keys.h"
#include "render/font.h"

#include <algorithm>
#include <new>

namespace menusystem {

void ListBoxItem::SetText(const char16_t* value) {
    std::size_t n = 0;
    if (value != nullptr) {
        // Worked example: a 300-unit text keeps its first 255 units and text[255] becomes 0.
        while (n + 1 < kTextCapacity && value[n] != 0) {
            text[n] = value[n];
            ++n;
        }
    }
    text[n] = 0;
}

CListBox::CListBox(CMenu* owner) : CControl(owner), scrollBar(owner) {
    type = kControlListBox;
}

CListBox::~CListBox() {
    items.clear();
}

HRESULT CListBox::OnInit() {
    // The index is the menu's control count at this call, or 0 without a menu.
    scrollBar.index = menu != nullptr ? static_cast<std::uint32_t>(menu->Controls().size()) : 0;
    return scrollBar.OnInit();
}

bool CListBox::CanHaveFocus() {
    return IsActive();
}

// Hidden wins over disabled, disabled over mouse-over and mouse-over over focus, and STATE_PRESSED
// is never returned.
int CListBox::CurrentState() const {
    if (visible == 0) {
        return STATE_HIDDEN;
    }
    if (enabled == 0) {
        return STATE_DISABLED;
    }
    if (mouseOver != 0) {
        return STATE_MOUSEOVER;
    }
    if (hasFocus != 0) {
        return STATE_FOCUS;
    }
    return STATE_NORMAL;
}

std::int32_t CListBox::FontHeight() {
    const CElement* element = ElementAt(0);
    if (element == nullptr) {
        return 0;
    }
    const renderengine::render::FontEntry* font = renderengine::render::FindFont(element->font);
    return font != nullptr ? font->height : 0;
}

void CListBox::UpdateRects() {
    CControl::UpdateRects();
    // Worked example: box 0,0,200,100 with scroll bar width 16, border 6 and margin 5 gives
    // selection 6,6,178,94 and text 11,6,173,94, with the scroll bar at x 184.
    selectionRect = boundingBox;
    selectionRect.right = ClampToInt(static_cast<std::int64_t>(selectionRect.right) - scrollBarWidth);
    InflateRect(&selectionRect, -border, -border);
    textRect = selectionRect;
    InflateRect(&textRect, -margin, 0);

    scrollBar.x = ClampToInt(static_cast<std::int64_t>(boundingBox.right) - scrollBarWidth);
    scrollBar.y = boundingBox.top;
    scrollBar.UpdateRects();
    scrollBar.width = scrollBarWidth;
    scrollBar.height = height;
    scrollBar.UpdateRects();

    if (const std::int32_t fontHeight = FontHeight(); fontHeight != 0) {
        const std::int64_t selectionHeight =
            static_cast<std::int64_t>(selectionRect.bottom) - selectionRect.top;
        // In that example an 88-pixel selection with a 16-pixel font gives a 5-row page, then the
        // selected row is scrolled into view.
        scrollBar.SetPageSize(ClampToInt(selectionHeight / fontHeight));
        scrollBar.ShowItem(selected);
    }
}

HRESULT AppendListItem(std::vector<std::unique_ptr<ListBoxItem>>& items, const char16_t* text) {
    if (text == nullptr) {
        return E_INVALIDARG;
    }
    // nothrow new turns a failed allocation into E_OUTOFMEMORY. If the vector cannot grow, no
    // unique_ptr owns the item yet, so it is deleted here and the list stays unchanged.
    auto* item = new (std::nothrow) ListBoxItem;
    if (item == nullptr) {
        return E_OUTOFMEMORY;
    }
    item->SetText(text);
    try {
        items.emplace_back(item);
    } catch (const std::bad_alloc&) {
        delete item;
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CListBox::AddItem(const char16_t* text) {
    if (const HRESULT result = AppendListItem(items, text); result != S_OK) {
        return result;
    }
    scrollBar.SetTrackRange(0, ClampToInt(static_cast<std::int64_t>(items.size())));
    return S_OK;
}

void CListBox::RemoveAllItems() {
    items.clear();
    scrollBar.SetTrackRange(0, 1);
    // Nothing is left to be selected or to anchor a selection.
    selected = -1;
    anchor = 0;
    dragging = false;
}

const ListBoxItem* CListBox::GetItem(std::size_t index) const {
    return index < items.size() ? items[index].get() : nullptr;
}

void CListBox::Report(std::uint32_t eventCode) {
    PlayClick();
    SendEvent(eventCode, id, this);
}

std::int64_t CListBox::ItemAt(std::int32_t y) const {
    if (textHeight == 0) {
        return -1;
    }
    // Worked example: selection top 6, text height 16 and position 3 make y 40 give 34 / 16 = 2,
    // so item 5. Division truncates toward zero, so a y a few pixels above the top still maps to
    // the first visible row.
    return (static_cast<std::int64_t>(y) - selectionRect.top) / textHeight + scrollBar.GetPosition();
}

std::int64_t CListBox::ClampedAnchor() const {
    if (items.empty()) {
        return -1;
    }
    // After items are removed the anchor can lie past the end, so every range use goes through
    // this clamp.
    return std::clamp<std::int64_t>(anchor, 0, static_cast<std::int64_t>(items.size()) - 1);
}

void CListBox::SetRange(std::int64_t from, std::int64_t to, bool state) {
    if (items.empty()) {
        return;
    }
    const std::int64_t last = static_cast<std::int64_t>(items.size()) - 1;
    // Worked example: SetRange(7, 2, true) on 5 items selects 2..4, whichever end comes first.
    const std::int64_t low = std::clamp<std::int64_t>(std::min(from, to), 0, last);
    const std::int64_t high = std::clamp<std::int64_t>(std::max(from, to), 0, last);
    for (std::int64_t i = low; i <= high; ++i) {
        items[static_cast<std::size_t>(i)]->selected = state;
    }
}

bool CListBox::MsgProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CAPTURECHANGED) {
        const HWND own =
            menu != nullptr && menu->GetManager() != nullptr ? menu->GetManager()->GetWindow() : nullptr;
        // Only capture going to a window other than the manager's ends a drag.
        if (reinterpret_cast<HWND>(lParam) != own) {
            dragging = false;
        }
    }
    (void)wParam;
    return false;
}

bool CListBox::HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsActive()) {
        return false;
    }
    if (scrollBar.HandleKeyboard(message, wParam, lParam)) {
        return true;
    }
    if (message != WM_KEYDOWN) {
        return false;
    }
    const std::int64_t page = scrollBar.GetPageSize();
    std::int64_t next = selected;
    switch (wParam) {
    case VK_SPACE:
        Report(EventListDoubleClick);
        return true;
    case VK_PRIOR:
        // Worked example: page 5 and selected 10 give 6 for Page Up and 14 for Page Down, so one
        // row of the old page stays in view. From -1, Down gives 0.
        next = next - page + 1;
        break;
    case VK_NEXT:
        next = next + page - 1;
        break;
    case VK_END:
        next = static_cast<std::int64_t>(items.size()) - 1;
        break;
    case VK_HOME:
        next = 0;
        break;
    case VK_UP:
        next = next - 1;
        break;
    case VK_DOWN:
        next = next + 1;
        break;
    default:
        return false;
    }
    // Keys are taken even with no items, but nothing moves and no event is sent.
    if (items.empty()) {
        return true;
    }
    next = std::clamp<std::int64_t>(next, 0, static_cast<std::int64_t>(items.size()) - 1);
    // A move the clamp cancels, such as Up on row 0, sends no event.
    if (next == selected) {
        return true;
    }
    selected = static_cast<std::int32_t>(next);
    // In multiple selection a plain move selects only the new row and moves the anchor. With Shift
    // down (the high bit of GetKeyState) the anchor stays and every item from it to the new row is
    // selected.
    if (IsMulti()) {
        SetRange(0, static_cast<std::int64_t>(items.size()) - 1, false);
        if (GetKeyState(VK_SHIFT) < 0) {
            SetRange(ClampedAnchor(), selected, true);
        } else {
            items[static_cast<std::size_t>(selected)]->selected = true;
            anchor = selected;
        }
    } else {
        anchor = selected;
    }
    scrollBar.ShowItem(selected);
    Report(EventListSelection);
    return true;
}

bool CListBox::HandleMouse(UINT message, POINT point, WPARAM wParam, LPARAM lParam) {
    if (!IsActive()) {
        return false;
    }
    // Focus is requested on any press while the list is active, even one on the scroll bar or
    // outside the rows.
    if (message == WM_LBUTTONDOWN && hasFocus == 0 && menu != nullptr) {
        menu->RequestFocus(this);
    }
    if (scrollBar.HandleMouse(message, point, wParam, lParam)) {
        return true;
    }
    const std::int64_t count = static_cast<std::int64_t>(items.size());
    const std::int64_t position = scrollBar.GetPosition();
    const std::int64_t page = scrollBar.GetPageSize();
    const std::int64_t item = ItemAt(point.y);
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // A hit must be inside the selection rectangle, on an existing item and in a row of the
        // visible page.
        if (!PtInRect(&selectionRect, point) || item < position || item >= count || item >= position + page) {
            return false;
        }
        CaptureMouse();
        dragging = true;
        if (message == WM_LBUTTONDBLCLK) {
            Report(EventListDoubleClick);
            return true;
        }
        selected = static_cast<std::int32_t>(item);
        const bool shift = (wParam & MK_SHIFT) != 0;
        const bool control = (wParam & MK_CONTROL) != 0;
        // With Shift the anchor keeps the earlier click, so the range grows from there.
        if (!shift) {
            anchor = selected;
        }
        if (IsMulti()) {
            ListBoxItem& clicked = *items[static_cast<std::size_t>(item)];
            const std::int64_t from = ClampedAnchor();
            // Control toggles one item, and Shift alone selects just anchor..item. Both together
            // copy the anchor's state to the items strictly between, select the clicked item and
            // move the selection back to the anchor. A plain click leaves only the clicked item
            // selected.
            if (control && !shift) {
                clicked.selected = !clicked.selected;
            } else if (shift && !control) {
                SetRange(0, count - 1, false);
                SetRange(from, item, true);
            } else if (shift && control) {
                const bool state = items[static_cast<std::size_t>(from)]->selected;
                for (std::int64_t i = std::min(from, item) + 1; i < std::max(from, item); ++i) {
                    items[static_cast<std::size_t>(i)]->selected = state;
                }
                clicked.selected = true;
                selected = static_cast<std::int32_t>(from);
            } else {
                SetRange(0, count - 1, false);
                clicked.selected = true;
            }
        }
        Report(EventListSelection);
        return true;
    }
    case WM_MOUSEMOVE:
        if (!dragging) {
            return false;
        }
        // Above the rows the list scrolls up one and selects the first visible row. Below the page
        // it scrolls down one and selects the last visible row: position 4, page 5 and 20 items
        // give 8, and 7 items give 6. Moves are not taken.
        if (point.y < selectionRect.top) {
            scrollBar.Scroll(-1);
            selected = scrollBar.GetPosition();
        } else if (item < position + page) {
            if (item >= count) {
                return false; // past the end but within the page: nothing changes
            }
            selected = static_cast<std::int32_t>(item);
        } else {
            scrollBar.Scroll(1);
            selected = ClampToInt(std::min<std::int64_t>(scrollBar.GetPosition() + page, count) - 1);
        }
        Report(EventListSelection);
        return false;
    case WM_LBUTTONUP:
        ReleaseCapture();
        dragging = false;
        // The button-up commits the drag: every item from the anchor to the selection takes the
        // anchor's state.
        if (selected != -1) {
            if (const std::int64_t from = ClampedAnchor(); from >= 0) {
                SetRange(from, selected, items[static_cast<std::size_t>(from)]->selected);
            }
            if (anchor != selected) {
                Report(EventListSelection);
            }
            Report(EventListSelectionEnd);
        }
        // Taken: the menu must not offer the release to the list a second time.
        return true;
    case WM_MOUSEWHEEL: {
        UINT lines = 0;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        // One notch is 120 units, so +120 with three lines per notch scrolls by -3. A partial
        // delta below 120 scrolls nothing.
        const std::int64_t notches = GET_WHEEL_DELTA_WPARAM(wParam) / 120;
        scrollBar.Scroll(ClampToInt(-notches * static_cast<std::int64_t>(lines)));
        return true;
    }
    default:
        return false;
    }
}

void CListBox::Render(float elapsed) {
    // Without both elements nothing is drawn, not even the scroll bar.
    if (visible == 0 || menu == nullptr || elements.size() < 2) {
        return;
    }
    const int state = CurrentState();
    CElement& frame = *elements[0];
    CElement& highlight = *elements[1];
    frame.textureColor.Blend(state, elapsed, blendRate);
    frame.fontColor.Blend(state, elapsed, blendRate);
    highlight.textureColor.Blend(state, elapsed, blendRate);
    menu->DrawSprite(frame, boundingBox);
    if (!items.empty()) {
        const std::int32_t fontHeight = FontHeight();
        if (fontHeight <= 0) {
            return; // only the frame without a font
        }
        textHeight = fontHeight;
        // The page size comes from the text rectangle only once, at the first draw that has items
        // and a font.
        if (!pageSizeSet) {
            scrollBar.SetPageSize(
                ClampToInt((static_cast<std::int64_t>(textRect.bottom) - textRect.top) / textHeight));
            pageSizeSet = true;
        }
        const std::int64_t from = ClampedAnchor();
        const bool anchorState = from >= 0 && items[static_cast<std::size_t>(from)]->selected;
        std::int64_t top = textRect.top;
        // Worked example: a text rectangle 6..94 with 16-pixel rows draws 5 rows ending at 86,
        // because a sixth would end at 102.
        for (std::size_t i = static_cast<std::size_t>(std::max(scrollBar.GetPosition(), 0));
             i < items.size() && top + textHeight <= textRect.bottom; ++i, top += textHeight) {
            ListBoxItem& item = *items[i];
            item.rect = RECT{textRect.left, ClampToInt(top), textRect.right, ClampToInt(top + textHeight)};
            bool lit = static_cast<std::int64_t>(i) == selected;
            if (IsMulti()) {
                const std::int64_t index = static_cast<std::int64_t>(i);
                // While dragging in multiple selection, rows between the anchor and the selection
                // show the anchor's state, which is what the button-up will apply.
                const bool inDrag = dragging && index >= std::min<std::int64_t>(from, selected) &&
                                    index <= std::max<std::int64_t>(from, selected);
                lit = inDrag ? anchorState : item.selected;
            }
            if (lit) {
                menu->DrawSprite(highlight, RECT{selectionRect.left, item.rect.top, selectionRect.right,
                                                 item.rect.bottom});
            }
            menu->DrawText(item.text, frame, item.rect);
        }
    }
    scrollBar.Render(elapsed);
}

} // namespace menusystem
