#pragma once
// The one-line text entry of the menus (profile names): a UTF-16 text up to a maximum length, a
// caret, a selection between the caret and a second position, insert and overwrite modes, the
// clipboard, keyboard and mouse editing and a blinking caret. It draws a frame of nine elements
// (centre, four corners, four edges) and the text with element 0's font. It reports
// EventEditChanged when an edit was made, EventEditString on Enter and EventEditFocusIn /
// EventEditFocusOut, each after the page's click sample.
//
// Choices of this game:
// - The pointer is mapped to a caret position in design pixels, as the caret is drawn, so clicks
//   and the caret agree at every menu scale.
// - In overwrite mode the caret covers the character under it (insert mode's thin caret at the
//   end of the text, where typing inserts).
// - The text is always drawn from its first character; the game's name fields are wide enough
//   for their maximum length.
// - SetTextColor sets the normal text colour of element 0, as for the other controls.
// - The selection is a tint of the focus text colour at a third of its opacity, so the selected
//   text drawn over it in that colour stays readable.

#include "menus/control.h"

namespace menusystem {

class CEditBox : public CControl {
public:
    // Capacity in UTF-16 units with the terminator.
    static constexpr std::int32_t kCapacity = 512;

    explicit CEditBox(CMenu* owner = nullptr);

    void Render(float elapsed) override;
    // WM_CHAR: typing, Backspace, Enter and the Ctrl+A, C, X, V characters; every code is taken.
    bool MsgProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // WM_KEYDOWN: Home, End, Left, Right (with Shift they select), Up, Down, Delete, Insert.
    bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A press places the caret (a double click selects all), a drag selects.
    bool HandleMouse(UINT message, POINT point, WPARAM wParam, LPARAM lParam) override;
    // Visible and enabled.
    bool CanHaveFocus() override;
    // Reports EventEditFocusIn, then shows the caret and selects the whole text.
    void OnFocusIn() override;
    // Reports EventEditFocusOut and hides the caret.
    void OnFocusOut() override;
    void SetTextColor(ColorArgb colour) override;
    // The nine element rectangles around the text rectangle (the box inset by the border), then
    // the text rectangle inset once more by the spacing.
    void UpdateRects() override;

    // Copies what fits of the text (null: empty); caret at its end; everything selected with the
    // flag, else nothing.
    void SetText(const char16_t* value, bool selectAll = false);
    const char16_t* GetText() const { return text; }
    std::int32_t GetLength() const;
    // Capacity with the terminator, held in 1..512; the text, caret and selection are cut to it.
    void SetMaxLength(std::int32_t length);
    std::int32_t GetMaxLength() const { return maxLength; }
    // The current profile's name field is drawn in the pressed-state colour.
    void SetSelectedMark(bool mark) { selectedMark = mark ? 1 : 0; }
    bool GetSelectedMark() const { return selectedMark != 0; }

    // caret := position, held in 0..length.
    void PlaceCaret(std::int32_t position);
    std::int32_t GetCaret() const { return caret; }
    std::int32_t GetSelectionStart() const { return selectionStart; }
    bool HasSelection() const { return selectionStart != caret; }
    bool IsInsertMode() const { return insertMode != 0; }
    bool IsCaretShown() const { return caretShown != 0; }
    double GetBlinkPeriod() const { return blinkPeriod; }
    // The selected characters go; the caret stays where they began.
    void DeleteSelection();
    // Removes the character at the index; false for an empty text or an index outside it.
    bool RemoveChar(std::int32_t index);
    // Inserts a character; false for an index outside 0..length or a full text.
    bool InsertChar(std::int32_t index, char16_t character);
    // Inserts what fits of the text at the index; false for a null text or an index outside
    // 0..length. The number of units inserted goes to *inserted (when given).
    bool InsertString(std::int32_t index, const char16_t* value, std::int32_t* inserted = nullptr);
    // The caret position for a point x design pixels right of the text rectangle's left edge; -1
    // for the end of the text.
    std::int32_t CaretFromX(std::int32_t x);
    void CopyToClipboard();
    void PasteFromClipboard();
    // Shows the caret and restarts its blink.
    void ResetCaretBlink();

    const RECT& TextRect() const { return textRect; }
    // 0 centre, 1 top-left, 2 top, 3 top-right, 4 left, 5 right, 6 bottom-left, 7 bottom,
    // 8 bottom-right.
    const RECT& ElementRect(std::size_t slot) const { return elementRects[slot < 9 ? slot : 0]; }

private:
    bool IsActive() const { return visible != 0 && enabled != 0; }
    // Absolute seconds of the menu manager's clock (the shared stopwatch without one).
    double Now() const;
    void Report(std::uint32_t eventCode);
    // The width of the first count characters in design pixels; 0 without a font.
    std::int32_t PrefixWidth(std::int32_t count);
    // The caret for a click or drag at x (the end of the text for -1 or beyond).
    std::int32_t CaretForPoint(std::int32_t x);

    char16_t text[kCapacity] = {};
    std::int32_t borderWidth = 5;
    std::int32_t spacing = 4;
    RECT textRect{0, 0, 0, 0};
    RECT elementRects[9] = {};
    double blinkPeriod = 0.0;
    double lastBlink = 0.0;
    std::uint8_t caretShown = 0;
    std::int32_t caret = 0;
    std::uint8_t insertMode = 1;
    std::int32_t selectionStart = 0;
    ColorArgb textColor = 0xFF101010u;
    std::uint8_t mouseDrag = 0;
    std::int32_t maxLength = kCapacity;
    std::uint8_t selectedMark = 0;
};

} // namespace menusystem
