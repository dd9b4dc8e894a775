#pragma once
// A scrolling list of UTF-16 text items with single or multiple selection, keyboard and mouse
// handling and an embedded scroll bar on its right. It reports EventListSelection when the
// selection moves, EventListSelectionEnd when a mouse selection ends and EventListDoubleClick
// when an item is activated (double click or Space), each after the page's click sample.
//
// Elements: 0 frame and text, 1 selection highlight; the scroll bar has its own four.

#include "menus/control.h"
#include "menus/scroll_bar.h"

#include <memory>
#include <vector>

namespace menusystem {

// One item of a list box or a combo box.
struct ListBoxItem {
    static constexpr std::size_t kTextCapacity = 256;

    // At most 255 units and a terminator.
    char16_t text[kTextCapacity] = {};
    std::uint32_t data = 0;
    // Its row as last drawn (design pixels).
    RECT rect{0, 0, 0, 0};
    // List box: selected (multiple selection); combo box: the item has a row in the open list.
    bool selected = false;

    // Copies at most 255 units of the text (null: empty).
    void SetText(const char16_t* value);
};

// Appends an item with the text (list and combo boxes): E_INVALIDARG for no text, E_OUTOFMEMORY
// when it could not be stored.
HRESULT AppendListItem(std::vector<std::unique_ptr<ListBoxItem>>& items, const char16_t* text);

class CListBox : public CControl {
public:
    // Style bit 0: several items can be selected.
    static constexpr std::uint32_t kMultiSelection = 1;

    explicit CListBox(CMenu* owner = nullptr);
    // Deletes the items, then the scroll bar.
    ~CListBox() override;

    // The scroll bar takes the menu's current control count as its index.
    HRESULT OnInit() override;
    // The frame, the rows that fit from the scroll position (highlighted when selected), the
    // scroll bar last.
    void Render(float elapsed) override;
    // A capture going to another window ends a mouse selection; takes nothing.
    bool MsgProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Space activates; Page Up and Down, Home, End, Up and Down move the selection.
    bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HandleMouse(UINT message, POINT point, WPARAM wParam, LPARAM lParam) override;
    // Visible and enabled.
    bool CanHaveFocus() override;
    // The selection rectangle inside the border left of the scroll bar, the text rectangle inside
    // the margins; the scroll bar along the right edge.
    void UpdateRects() override;

    // Appends an item (text cut to 255 units); E_INVALIDARG for a null text, E_OUTOFMEMORY when it
    // cannot be made (the list is unchanged).
    HRESULT AddItem(const char16_t* text);
    // Deletes every item; nothing is selected afterwards.
    void RemoveAllItems();

    std::uint32_t GetStyle() const { return style; }
    void SetStyle(std::uint32_t value) { style = value; }
    // -1 when nothing is selected.
    std::int32_t GetSelectedIndex() const { return selected; }
    std::int32_t GetAnchor() const { return anchor; }
    std::size_t GetItemCount() const { return items.size(); }
    // Null for an index out of range.
    const ListBoxItem* GetItem(std::size_t index) const;
    CScrollBar& GetScrollBar() { return scrollBar; }
    const RECT& SelectionRect() const { return selectionRect; }
    const RECT& TextRect() const { return textRect; }
    std::int32_t GetTextHeight() const { return textHeight; }

private:
    bool IsActive() const { return visible != 0 && enabled != 0; }
    bool IsMulti() const { return (style & kMultiSelection) != 0; }
    int CurrentState() const;
    // Sends the event after the click sample.
    void Report(std::uint32_t eventCode);
    // The item at a height: (y - selection top) / text height + position; -1 without a height.
    std::int64_t ItemAt(std::int32_t y) const;
    // Items from the anchor to the item (both kept inside the list) take the state.
    void SetRange(std::int64_t from, std::int64_t to, bool state);
    // The anchor kept inside the list, or -1 when the list is empty.
    std::int64_t ClampedAnchor() const;
    // The font height of element 0, 0 without a font.
    std::int32_t FontHeight();

    RECT textRect{0, 0, 0, 0};
    RECT selectionRect{0, 0, 0, 0};
    CScrollBar scrollBar;
    std::int32_t scrollBarWidth = 16;
    std::int32_t border = 6;
    std::int32_t margin = 5;
    std::int32_t textHeight = 0;
    std::uint32_t style = 0;
    std::int32_t selected = -1;
    std::int32_t anchor = 0;
    bool dragging = false;
    bool pageSizeSet = false;
    std::vector<std::unique_ptr<ListBoxItem>> items;
};

} // namespace menusystem
