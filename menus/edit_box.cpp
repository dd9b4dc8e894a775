/*
 * Edits a single line of UTF-16 text held in a fixed, zero-terminated array, with a caret, a
 * selection anchored at selectionStart, and either insert or overwrite typing. WM_KEYDOWN moves
 * the caret, WM_CHAR types, deletes and runs the Ctrl shortcuts, and mouse presses and drags place
 * the caret by measuring pixel widths of text prefixes. Edits go through RemoveChar, InsertChar or
 * InsertString, which keep the terminator below maxLength, and are followed by a Report to
 * listeners. Render draws the nine-slice frame, the selection tint, the text and the caret, whose
 * blink advances only while Render runs.
 */
#include "menus/edit_box.h"

#include "app/stopwatch.h"
#include "menus/menu.h"
#include "menus/menu_events.h"
#include "menus/menu_manager.h"
#include "platform/win/clipboard.h"
#include "platform/win/input.h"
#include "platform/win/rect.h"
#include "platform/win/virtual_keys.h"
#include "render/app_graphics.h"
#include "render/font.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace menusystem {

namespace {

using renderengine::render::AppGraphics;

// The system's blink time in milliseconds times the single-precision 0.001, widened.
constexpr double kMillisecondsToSeconds = static_cast<double>(0.001f);
// WM_CHAR codes of the Ctrl+letter shortcuts and editing keys; any code up to kLastControlCode
// that MsgProc does not handle types nothing.
constexpr char16_t kCtrlA = 1;
constexpr char16_t kCtrlC = 3;
constexpr char16_t kBackspace = 8;
constexpr char16_t kEnter = 13;
constexpr char16_t kCtrlV = 22;
constexpr char16_t kCtrlX = 24;
constexpr char16_t kLastControlCode = 29;
// The selection tint keeps this part of the focus colour's opacity.
constexpr std::uint32_t kSelectionAlphaDivisor = 3;

// GetKeyState sets the high bit of its SHORT result while the key is down, so a held key reads as
// negative.
bool Held(int virtualKey) {
    return GetKeyState(virtualKey) < 0;
}

} // namespace

CEditBox::CEditBox(CMenu* owner) : CControl(owner) {
    // GetCaretBlinkTime gives milliseconds; for example 530 becomes a period of about 0.53
    // seconds, which Render compares against differences of Now().
    blinkPeriod =
        static_cast<double>(static_cast<std::uint32_t>(GetCaretBlinkTime())) * kMillisecondsToSeconds;
    lastBlink = Now();
    type = kControlEditBox;
}

// Render's blink timing and ResetCaretBlink both read this, so lastBlink and the current time come
// from the same clock while the menu keeps its manager.
double CEditBox::Now() const {
    if (menu != nullptr && menu->GetManager() != nullptr) {
        return menu->GetManager()->AbsoluteSeconds();
    }
    return Stopwatch::Instance().AbsoluteSeconds();
}

bool CEditBox::CanHaveFocus() {
    return IsActive();
}

// Counts units up to the first zero; if no zero lies in the array, the length is kCapacity.
std::int32_t CEditBox::GetLength() const {
    std::int32_t n = 0;
    while (n < kCapacity && text[n] != 0) {
        ++n;
    }
    return n;
}

// At most maxLength - 1 units are copied so the terminator fits at index n; with maxLength 16, a
// 20-unit string keeps its first 15 units and the caret lands at 15.
void CEditBox::SetText(const char16_t* value, bool selectAll) {
    std::int32_t n = 0;
    if (value != nullptr) {
        while (n < maxLength - 1 && value[n] != 0) {
            text[n] = value[n];
            ++n;
        }
    }
    text[n] = 0;
    caret = n;
    selectionStart = selectAll ? 0 : caret;
}

// Clamping to 1 keeps room for the terminator, and a length of 1 empties the text. Writing the
// terminator at maxLength - 1 cuts a longer text, and caret and selectionStart are pulled back so
// both stay within the new length.
void CEditBox::SetMaxLength(std::int32_t length) {
    maxLength = std::clamp(length, 1, kCapacity);
    if (GetLength() > maxLength - 1) {
        text[maxLength - 1] = 0;
    }
    const std::int32_t n = GetLength();
    caret = std::min(caret, n);
    selectionStart = std::min(selectionStart, n);
}

void CEditBox::PlaceCaret(std::int32_t position) {
    caret = std::clamp(position, 0, GetLength());
}

void CEditBox::ResetCaretBlink() {
    caretShown = 1;
    lastBlink = Now();
}

void CEditBox::Report(std::uint32_t eventCode) {
    PlayClick();
    SendEvent(eventCode, id, this);
}

// Caret and anchor collapse to the lower end first; each RemoveChar at low then shifts the next
// selected character into low, so high - low removals clear the range. Selecting 2..5 in "abcdefg"
// removes c, d and e, leaving "abfg" with the caret at 2.
void CEditBox::DeleteSelection() {
    const std::int32_t low = std::min(selectionStart, caret);
    const std::int32_t high = std::max(selectionStart, caret);
    caret = low;
    selectionStart = caret;
    for (std::int32_t i = low; i < high; ++i) {
        RemoveChar(low);
    }
}

// For length 5 and index 2, the units at 3, 4 and 5 (the terminator) shift to 2, 3 and 4.
bool CEditBox::RemoveChar(std::int32_t index) {
    const std::int32_t length = GetLength();
    if (length == 0 || index < 0 || index >= length) {
        return false;
    }
    // The characters behind and the terminator move down one unit.
    std::memmove(text + index, text + index + 1, static_cast<std::size_t>(length - index) * sizeof(char16_t));
    return true;
}

// Refuses when length + 1 would reach maxLength, so the grown text still leaves a slot for the
// terminator; otherwise the length - index + 1 units from index through the terminator shift up
// one before the character is stored.
bool CEditBox::InsertChar(std::int32_t index, char16_t character) {
    const std::int32_t length = GetLength();
    if (index < 0 || index > length || length + 1 >= maxLength) {
        return false;
    }
    std::memmove(text + index + 1, text + index,
                 static_cast<std::size_t>(length - index + 1) * sizeof(char16_t));
    text[index] = character;
    return true;
}

bool CEditBox::InsertString(std::int32_t index, const char16_t* value, std::int32_t* inserted) {
    const std::int32_t length = GetLength();
    if (value == nullptr || index < 0 || index > length) {
        return false;
    }
    std::int32_t count = 0;
    // The value is scanned no further than kCapacity units, so an unterminated or very long source
    // stops there.
    while (count < kCapacity && value[count] != 0) {
        ++count;
    }
    // A value that does not fit is cut to the room left before the terminator: with maxLength 10,
    // length 6 and a 6-unit value, 3 units go in; a full text inserts 0 and still returns true.
    if (length + count >= maxLength) {
        count = std::max(maxLength - length - 1, 0);
    }
    // Tail and terminator shift up by count before the value's first count units are copied into
    // the gap.
    std::memmove(text + index + count, text + index,
                 static_cast<std::size_t>(length - index + 1) * sizeof(char16_t));
    std::memcpy(text + index, value, static_cast<std::size_t>(count) * sizeof(char16_t));
    if (inserted != nullptr) {
        *inserted = count;
    }
    return true;
}

// Measures the prefix in display pixels with element 0's font and format, then passes the width
// through the menu's UnscaleRect as a rectangle's right edge to get design pixels, the units
// textRect and the caret use.
std::int32_t CEditBox::PrefixWidth(std::int32_t count) {
    AppGraphics* display = AppGraphics::Instance();
    const CElement* element = ElementAt(0);
    if (display == nullptr || element == nullptr || count <= 0) {
        return 0;
    }
    const std::u16string prefix(text, static_cast<std::size_t>(std::min(count, GetLength())));
    int width = 0;
    display->MeasureText(element->font, prefix.c_str(), element->textFormat, &width, nullptr);
    if (menu == nullptr) {
        return width;
    }
    RECT span{0, 0, width, 0};
    menu->UnscaleRect(span);
    return span.right;
}

// Returns the first i whose prefix width reaches x, except that a point in the left half of the
// first character gives 0. With prefix widths 8 and 16 for "abc", x 3 gives 0, x 5 gives 1, x 12
// gives 2, and x 20 passes every prefix and gives -1. A text of 0 or 1 unit gives -1 at once.
std::int32_t CEditBox::CaretFromX(std::int32_t x) {
    const CElement* element = ElementAt(0);
    if (x < 0 || element == nullptr || AppGraphics::Instance() == nullptr ||
        renderengine::render::FindFont(element->font) == nullptr) {
        return 0;
    }
    const std::int32_t length = GetLength();
    if (length <= 1) {
        return -1;
    }
    for (std::int32_t i = 1; i < length; ++i) {
        const std::int32_t width = PrefixWidth(i);
        if (width >= x) {
            return i == 1 && x < width / 2 ? 0 : i;
        }
    }
    return -1;
}

std::int32_t CEditBox::CaretForPoint(std::int32_t x) {
    const std::int32_t length = GetLength();
    // The offset from textRect.left is taken in 64 bits and clamped to int; CaretForPoint then
    // maps -1, or any position at or past the end, to the length.
    const std::int32_t position = CaretFromX(ClampToInt(static_cast<std::int64_t>(x) - textRect.left));
    return position == -1 || position >= length ? length : position;
}

void CEditBox::CopyToClipboard() {
    // Does nothing without a selection or an open clipboard. The block is sized for the whole text
    // plus terminator, which always holds the selected high - low units and their zero.
    if (!HasSelection() || OpenClipboard(nullptr) == FALSE) {
        return;
    }
    EmptyClipboard();
    const std::int32_t low = std::min(selectionStart, caret);
    const std::int32_t high = std::max(selectionStart, caret);
    const std::int32_t length = GetLength();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<std::size_t>(length + 1) * sizeof(char16_t));
    if (block != nullptr) {
        if (auto* memory = static_cast<char16_t*>(GlobalLock(block)); memory != nullptr) {
            std::memcpy(memory, text + low, static_cast<std::size_t>(high - low) * sizeof(char16_t));
            memory[high - low] = 0;
            GlobalUnlock(block);
        }
        // Once handed over the block is the clipboard's; a refused block stays ours to free.
        if (SetClipboardData(CF_UNICODETEXT, block) == nullptr) {
            GlobalFree(block);
        }
    }
    CloseClipboard();
}

void CEditBox::PasteFromClipboard() {
    // The selection is deleted before the clipboard is opened, so it goes even when nothing can be
    // pasted. Pasted units are inserted at the caret, which then moves past them and collapses the
    // selection; InsertString cuts whatever does not fit within maxLength.
    DeleteSelection();
    if (OpenClipboard(nullptr) == FALSE) {
        return;
    }
    if (HGLOBAL block = GetClipboardData(CF_UNICODETEXT); block != nullptr) {
        if (const auto* memory = static_cast<const char16_t*>(GlobalLock(block)); memory != nullptr) {
            // Read no further than the block, whether or not its text is terminated.
            const std::size_t units = GlobalSize(block) / sizeof(char16_t);
            std::u16string pasted;
            for (std::size_t i = 0; i < units && memory[i] != 0; ++i) {
                pasted.push_back(memory[i]);
            }
            std::int32_t inserted = 0;
            if (InsertString(caret, pasted.c_str(), &inserted)) {
                caret += inserted;
            }
            selectionStart = caret;
        }
        GlobalUnlock(block);
    }
    CloseClipboard();
}

void CEditBox::OnFocusIn() {
    hasFocus = 1;
    Report(EventEditFocusIn);
    caretShown = 1;
    lastBlink = Now();
    // After the event: a listener that replaced the text sees the new one selected whole.
    selectionStart = 0;
    caret = GetLength();
}

void CEditBox::OnFocusOut() {
    hasFocus = 0;
    Report(EventEditFocusOut);
    caretShown = 0;
}

// Keeps its own copy in textColor besides passing the colour on to CControl.
void CEditBox::SetTextColor(ColorArgb colour) {
    textColor = colour;
    CControl::SetTextColor(colour);
}

void CEditBox::UpdateRects() {
    boundingBox = MakeRect(x, y, width, height);
    // For a boundingBox of (0,0,200,30) with borderWidth 5, t becomes (5,5,195,25), and the eight
    // border slots fill the strips between the two rectangles.
    RECT t = boundingBox;
    InflateRect(&t, -borderWidth, -borderWidth);
    const RECT& b = boundingBox;
    elementRects[0] = t;
    elementRects[1] = RECT{b.left, b.top, t.left, t.top};
    elementRects[2] = RECT{t.left, b.top, t.right, t.top};
    elementRects[3] = RECT{t.right, b.top, b.right, t.top};
    elementRects[4] = RECT{b.left, t.top, t.left, t.bottom};
    elementRects[5] = RECT{t.right, t.top, b.right, t.bottom};
    elementRects[6] = RECT{b.left, t.bottom, t.left, b.bottom};
    elementRects[7] = RECT{t.left, t.bottom, t.right, b.bottom};
    elementRects[8] = RECT{t.right, t.bottom, b.right, b.bottom};
    // The spacing inset then gives textRect (9,9,191,21) for that box.
    InflateRect(&t, -spacing, -spacing);
    textRect = t;
}

bool CEditBox::HandleKeyboard(UINT message, WPARAM wParam, LPARAM) {
    if (!IsActive() || message != WM_KEYDOWN) {
        return false;
    }
    // Home and End keep selectionStart while Shift is held, so they extend the selection. With
    // Ctrl, Left and Right leave the caret in place but still collapse the selection without
    // Shift. Up and Down are consumed with no effect, and Insert returns false, leaving the key
    // unconsumed.
    const bool shift = Held(VK_SHIFT);
    const bool control = Held(VK_CONTROL);
    switch (wParam) {
    case VK_HOME:
    case VK_END:
        PlaceCaret(wParam == VK_HOME ? 0 : GetLength());
        if (!shift) {
            selectionStart = caret;
        }
        ResetCaretBlink();
        return true;
    case VK_LEFT:
        if (!control && caret > 0) {
            PlaceCaret(caret - 1);
        }
        if (!shift) {
            selectionStart = caret;
        }
        ResetCaretBlink();
        return true;
    case VK_RIGHT:
        if (!control && caret < GetLength()) {
            PlaceCaret(caret + 1);
        }
        if (!shift) {
            selectionStart = caret;
        }
        ResetCaretBlink();
        return true;
    case VK_UP:
    case VK_DOWN:
        return true;
    case VK_INSERT:
        if (control) {
            CopyToClipboard();
        } else if (shift) {
            // Pasted text is an edit like Ctrl+V's, so the listener hears of it.
            PasteFromClipboard();
            Report(EventEditChanged);
        } else {
            // Plain Insert flips between insert and overwrite typing, which both MsgProc and the
            // caret drawing in Render read.
            insertMode = insertMode != 0 ? 0 : 1;
        }
        return false;
    case VK_DELETE:
        if (HasSelection()) {
            DeleteSelection();
            Report(EventEditChanged);
        } else if (RemoveChar(caret)) {
            Report(EventEditChanged);
        }
        ResetCaretBlink();
        return true;
    default:
        return false;
    }
}

bool CEditBox::MsgProc(UINT message, WPARAM wParam, LPARAM) {
    if (!IsActive() || message != WM_CHAR) {
        return false;
    }
    // Only the low 16 bits of wParam are used as the typed unit.
    const auto code = static_cast<char16_t>(wParam & 0xFFFF);
    switch (code) {
    case kCtrlA:
        // Ctrl+A selects all only when nothing is selected; with a selection it changes nothing
        // but is still consumed.
        if (!HasSelection()) {
            selectionStart = 0;
            PlaceCaret(GetLength());
        }
        return true;
    case kCtrlC:
        CopyToClipboard();
        return true;
    case kCtrlX:
        // Cut reports EventEditChanged whether or not there was a selection to copy and delete.
        CopyToClipboard();
        DeleteSelection();
        Report(EventEditChanged);
        return true;
    case kCtrlV:
        PasteFromClipboard();
        Report(EventEditChanged);
        return true;
    case kBackspace:
        if (HasSelection()) {
            DeleteSelection();
            Report(EventEditChanged);
        } else if (caret > 0) {
            // Backspace moves the caret back one and removes the character now after it,
            // collapsing the selection there; at caret 0, only the blink is reset.
            PlaceCaret(caret - 1);
            selectionStart = caret;
            RemoveChar(caret);
            Report(EventEditChanged);
        }
        ResetCaretBlink();
        return true;
    case kEnter:
        Report(EventEditString);
        return true;
    default:
        break;
    }
    // Control codes type nothing; neither does a null character, which would end the text early.
    if (code <= kLastControlCode) {
        return true;
    }
    if (HasSelection()) {
        DeleteSelection();
    }
    // Overwrite mode replaces the unit under the caret and so never grows the text. At the end of
    // the text, and in insert mode, InsertChar is used; when the text is full it refuses, the
    // caret stays, and the change is still reported.
    if (insertMode == 0 && caret < GetLength()) {
        text[caret] = code;
        PlaceCaret(caret + 1);
        selectionStart = caret;
    } else if (InsertChar(caret, code)) {
        PlaceCaret(caret + 1);
        selectionStart = caret;
    }
    ResetCaretBlink();
    Report(EventEditChanged);
    return true;
}

bool CEditBox::HandleMouse(UINT message, POINT point, WPARAM, LPARAM) {
    if (!IsActive()) {
        return false;
    }
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!ContainsPoint(point)) {
            return false;
        }
        // A press in the box asks the menu for focus unless this box already has it, then captures
        // the mouse so drag moves outside the box still arrive.
        if (hasFocus == 0 && FocusedControl() != this && menu != nullptr) {
            menu->RequestFocus(this);
        }
        CaptureMouse();
        if (message == WM_LBUTTONDBLCLK) {
            selectionStart = 0;
            PlaceCaret(GetLength());
            ResetCaretBlink();
            return true;
        }
        // A single press anchors selectionStart at the clicked position; later WM_MOUSEMOVE calls
        // move only the caret while mouseDrag is set, which widens the selection.
        mouseDrag = 1;
        PlaceCaret(CaretForPoint(point.x));
        selectionStart = caret;
        ResetCaretBlink();
        return true;
    case WM_LBUTTONUP:
        // Release returns false, leaving the button-up unconsumed.
        ReleaseCapture();
        mouseDrag = 0;
        return false;
    case WM_MOUSEMOVE:
        if (mouseDrag != 0) {
            PlaceCaret(CaretForPoint(point.x));
        }
        return false;
    default:
        return false;
    }
}

void CEditBox::Render(float elapsed) {
    CElement* element = ElementAt(0);
    if (visible == 0 || menu == nullptr || element == nullptr || AppGraphics::Instance() == nullptr ||
        renderengine::render::FindFont(element->font) == nullptr) {
        return;
    }
    const int frameState = enabled == 0 ? STATE_DISABLED : STATE_NORMAL;
    // At most the first nine elements are blended toward the disabled or normal state at blendRate
    // and drawn in the matching elementRects slot.
    for (std::size_t slot = 0; slot < elements.size() && slot < 9; ++slot) {
        CElement& layer = *elements[slot];
        layer.textureColor.Blend(frameState, elapsed, blendRate);
        menu->DrawSprite(layer, elementRects[slot]);
    }

    // Caret and selection offsets are design-pixel prefix widths from the start of the text;
    // position 0 skips the measurement.
    const std::int32_t caretX = caret > 0 ? PrefixWidth(caret) : 0;
    std::int32_t selectionX = caretX;
    if (HasSelection()) {
        selectionX = selectionStart == 0 ? 0 : PrefixWidth(selectionStart);
    }
    if (hasFocus != 0 && HasSelection()) {
        RECT span{std::min(caretX, selectionX), textRect.top, std::max(caretX, selectionX), textRect.bottom};
        span = MovedRect(span, textRect.left, 0);
        IntersectRect(&span, &span, &textRect);
        // A rate of 0 makes Blend jump straight to the focus colour instead of fading.
        element->fontColor.Blend(STATE_FOCUS, elapsed, 0.0f);
        const ColorArgb focus = element->fontColor.CurrentArgb();
        // The tint keeps the focus colour's RGB and divides its alpha by kSelectionAlphaDivisor:
        // an alpha of 255 becomes 85.
        const ColorArgb tint = (focus & 0x00FFFFFFu) | (((focus >> 24) / kSelectionAlphaDivisor) << 24);
        const ColorArgb colours[4] = {tint, tint, tint, tint};
        menu->DrawRect(span, colours);
    }

    // The pressed-state colour for the selected mark takes precedence over focus, which takes
    // precedence over the frame state.
    int textState = frameState;
    if (selectedMark != 0) {
        textState = STATE_PRESSED;
    } else if (hasFocus != 0) {
        textState = STATE_FOCUS;
    }
    element->fontColor.Blend(textState, elapsed, 0.0f);
    menu->DrawText(text, *element, textRect);

    const double now = Now();
    // The blink toggles only here, once a full period has passed since the last toggle or
    // ResetCaretBlink.
    if (now - lastBlink >= blinkPeriod) {
        caretShown = caretShown != 0 ? 0 : 1;
        lastBlink = now;
    }
    if (hasFocus != 0 && caretShown != 0) {
        // The caret bar is two design pixels wide around caretX; in overwrite mode inside the
        // text, its right edge moves to the end of the next character so it covers the unit that
        // typing would replace.
        RECT bar{ClampToInt(static_cast<std::int64_t>(textRect.left) + caretX - 1), textRect.top,
                 ClampToInt(static_cast<std::int64_t>(textRect.left) + caretX + 1), textRect.bottom};
        if (insertMode == 0 && caret < GetLength()) {
            bar.right = ClampToInt(static_cast<std::int64_t>(textRect.left) + PrefixWidth(caret + 1));
        }
        element->fontColor.Blend(STATE_FOCUS, elapsed, 0.0f);
        const ColorArgb focus = element->fontColor.CurrentArgb();
        const ColorArgb colours[4] = {focus, focus, focus, focus};
        menu->DrawRect(bar, colours);
    }
}

} // namespace menusystem
