#pragma once
// A button that opens a drop-down list of UTF-16 text items with its own scroll bar; choosing an
// item changes the selection and reports EventComboSelectionChanged after the page's click sample.
// The first item added is selected silently (unless the menu plays programmatic changes as user
// actions).
//
// Elements: 0 the box with the selected text, 1 the button, 2 the drop-down (its font draws the
// rows), 3 the highlight of the focused row; the scroll bar has its own four.

#include "menus/button.h"
#include "menus/list_box.h"
#include "menus/scroll_bar.h"

#include <memory>
#include <vector>

namespace menusystem {

class CComboBox : public CButton {
public:
    explicit CComboBox(CMenu* owner = nullptr);
    // Deletes the items, then the scroll bar.
    ~CComboBox() override;

    // The scroll bar takes the menu's current control count as its index.
    HRESULT OnInit() override;
    void Render(float elapsed) override;
    // Enter, the arrow keys and F4 (not its repeats).
    bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HandleMouse(UINT message, POINT point, WPARAM wParam, LPARAM lParam) override;
    // Losing the focus closes the list.
    void OnFocusOut() override;
    // The normal text colour of element 0, and of element 2 when there is one.
    void SetTextColor(ColorArgb colour) override;
    // Button square on the right, text left of it, the drop-down below (0.9 of the height down,
    // the drop height tall, the scroll bar's width narrower), the scroll bar on its right.
    void UpdateRects() override;

    // Appends an item (text cut to 255 units); E_INVALIDARG for a null text, E_OUTOFMEMORY when it
    // cannot be made (the list is unchanged).
    HRESULT AddItem(const char16_t* text);
    // Deletes every item; nothing is selected afterwards. No event.
    void RemoveAllItems();

    // -1 when there are no items.
    std::int32_t GetSelectedIndex() const { return selected; }
    // The highlighted item while the list is open.
    std::int32_t GetFocusedIndex() const { return focused; }
    bool IsOpened() const { return opened; }
    std::size_t GetItemCount() const { return items.size(); }
    // Null for an index out of range.
    const ListBoxItem* GetItem(std::size_t index) const;
    CScrollBar& GetScrollBar() { return scrollBar; }
    const RECT& TextRect() const { return textRect; }
    const RECT& ButtonRect() const { return buttonRect; }
    const RECT& DropDownRect() const { return dropDownRect; }
    const RECT& DropDownTextRect() const { return dropDownTextRect; }

    // Set once the first combo box of the program has given its scroll bar a page size while
    // drawing.
    static bool pageSizeSetByDrawing;

private:
    void Report();
    // Clears the focus unless the menu takes its keys from the keyboard already.
    void ClearFocusUnlessKeyboard();
    // Moves the selection and the highlight; reports when the list is closed (or always).
    void MoveTo(std::int32_t index, bool report);

    std::int32_t selected = -1;
    std::int32_t focused = -1;
    std::int32_t dropHeight = 100;
    CScrollBar scrollBar;
    std::int32_t scrollBarWidth = 16;
    bool opened = false;
    RECT textRect{0, 0, 0, 0};
    RECT buttonRect{0, 0, 0, 0};
    RECT dropDownRect{0, 0, 0, 0};
    RECT dropDownTextRect{0, 0, 0, 0};
    std::vector<std::unique_ptr<ListBoxItem>> items;
};

} // namespace menusystem
