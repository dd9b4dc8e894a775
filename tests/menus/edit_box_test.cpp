// The edit box on a page of the recording device: keys, characters, the maximum length, the
// clipboard (kept inside the process), the mouse, the caret position under the pointer, focus
// events and the caret blink.

#include "menu_test_support.h"

#include "menus/edit_box.h"
#include "platform/win/clipboard.h"
#include "platform/win/input.h"
#include "platform/win/virtual_keys.h"
#include "render/quad.h"

#include <cstring>

namespace {

using menusystem::CEditBox;
using menusystem::CMenu;
using menusystem::EventEditChanged;
using menusystem::EventEditFocusIn;
using menusystem::EventEditFocusOut;
using menusystem::EventEditString;
using mtest::Event;
using mtest::Id;

constexpr std::uint32_t kClick = 0xC1;

// The box at (100, 100) 300 x 40: its text starts at x 109 (border 5, spacing 4).
const char* const kPage = R"(<Menus><Menu name="form" soundclick="c1-0-0-0">
    <Element name="field" type="EDIT" font="Arial" height="20" weight="normal" fontguid="f0-0-0-14"
             alignv="center">
      <FontBlendColor><State state="STATE_NORMAL" color="255,200,200,200"/>
                      <State state="STATE_FOCUS" color="255,255,255,0"/></FontBlendColor>
    </Element>
    <Item>
      <Edit name="name" type="EDIT" text="hello" pos_x="100" pos_y="100" size_x="300" size_y="40"
            element0="field"/>
      <Button name="ok" type="BUTTON" pos_x="100" pos_y="300" size_x="200" size_y="50"/>
    </Item></Menu></Menus>)";
constexpr int kTextLeft = 109;

class EditBox : public mtest::MenuFixture {
protected:
    void SetUp() override {
        mtest::MenuFixture::SetUp();
        platform::KeepClipboardInProcess(true);
        SetModifiers(false, false);
        Load(kPage);
        menu = ShowSettled("form");
        ASSERT_NE(menu, nullptr);
        edit = dynamic_cast<CEditBox*>(menu->GetControl(Id("name")));
        ASSERT_NE(edit, nullptr);
        Focus();
    }
    void TearDown() override {
        SetModifiers(false, false);
        SetCaretBlinkTime(530);
        platform::KeepClipboardInProcess(false);
        mtest::MenuFixture::TearDown();
    }
    // The box takes the focus (a click) and the events so far are forgotten.
    void Focus() {
        menu->RequestFocus(edit);
        listener.events.clear();
        sound.samples.played.clear();
    }
    static void SetModifiers(bool shift, bool control) {
        BYTE keys[256] = {};
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        keys[VK_CONTROL] = control ? 0x80 : 0;
        SetKeyboardState(keys);
    }
    bool Char(char16_t code) { return Key(WM_CHAR, code); }
    void Type(const std::u16string& text) {
        for (char16_t c : text) {
            Char(c);
        }
    }
    // Text, caret and selection start, set with the keys: Home, Right up to the start, then
    // Shift with the arrows to the caret.
    void Set(const char16_t* text, int caret, int selectionStart) {
        edit->SetText(text);
        SetModifiers(false, false);
        Key(WM_KEYDOWN, VK_HOME);
        for (int i = 0; i < selectionStart; ++i) {
            Key(WM_KEYDOWN, VK_RIGHT);
        }
        SetModifiers(true, false);
        for (int i = selectionStart; i < caret; ++i) {
            Key(WM_KEYDOWN, VK_RIGHT);
        }
        for (int i = selectionStart; i > caret; --i) {
            Key(WM_KEYDOWN, VK_LEFT);
        }
        SetModifiers(false, false);
        listener.events.clear();
        sound.samples.played.clear();
    }
    std::u16string Text() const { return edit->GetText(); }
    std::u16string Clipboard() {
        std::u16string text;
        if (OpenClipboard(nullptr)) {
            if (HGLOBAL block = GetClipboardData(CF_UNICODETEXT)) {
                text = static_cast<const char16_t*>(GlobalLock(block));
                GlobalUnlock(block);
            }
            CloseClipboard();
        }
        return text;
    }
    void SetClipboard(const std::u16string& text) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
        std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(char16_t));
        GlobalUnlock(block);
        SetClipboardData(CF_UNICODETEXT, block);
        CloseClipboard();
    }
    int Width(const char16_t* text) {
        int w = 0;
        display->MeasureText(edit->ElementAt(0)->font, text, 0, &w, nullptr);
        return w;
    }
    int Changes() const {
        int n = 0;
        for (const Event& e : listener.events) {
            n += e.code == EventEditChanged ? 1 : 0;
        }
        return n;
    }

    CMenu* menu = nullptr;
    CEditBox* edit = nullptr;
};

TEST_F(EditBox, KeysMoveTheCaretSelectAndDelete) {
    struct Case {
        const char* what;
        int caret, start; // before, in "hello"
        WPARAM key;
        bool shift, control;
        bool taken;
        const char16_t* text;
        int caretAfter, startAfter;
        int changes;
    };
    const Case cases[] = {
        {"home", 3, 3, VK_HOME, false, false, true, u"hello", 0, 0, 0},
        {"shift home", 3, 3, VK_HOME, true, false, true, u"hello", 0, 3, 0},
        {"end", 1, 1, VK_END, false, false, true, u"hello", 5, 5, 0},
        {"left", 3, 1, VK_LEFT, false, false, true, u"hello", 2, 2, 0},
        {"ctrl left stays", 3, 1, VK_LEFT, false, true, true, u"hello", 3, 3, 0},
        {"shift left", 3, 3, VK_LEFT, true, false, true, u"hello", 2, 3, 0},
        {"left at 0", 0, 0, VK_LEFT, false, false, true, u"hello", 0, 0, 0},
        {"right at the end", 5, 5, VK_RIGHT, false, false, true, u"hello", 5, 5, 0},
        {"shift right", 2, 2, VK_RIGHT, true, false, true, u"hello", 3, 2, 0},
        {"up", 2, 2, VK_UP, false, false, true, u"hello", 2, 2, 0},
        {"down", 2, 4, VK_DOWN, false, false, true, u"hello", 2, 4, 0},
        {"delete", 1, 1, VK_DELETE, false, false, true, u"hllo", 1, 1, 1},
        {"delete at the end", 5, 5, VK_DELETE, false, false, true, u"hello", 5, 5, 0},
        {"delete the selection", 4, 1, VK_DELETE, false, false, true, u"ho", 1, 1, 1},
        {"tab", 2, 2, VK_TAB, false, false, false, u"hello", 2, 2, 0},
        {"escape", 2, 2, VK_ESCAPE, false, false, false, u"hello", 2, 2, 0},
    };
    for (const Case& c : cases) {
        Set(u"hello", c.caret, c.start);
        SetModifiers(c.shift, c.control);
        EXPECT_EQ(edit->HandleKeyboard(WM_KEYDOWN, c.key, 0), c.taken) << c.what;
        SetModifiers(false, false);
        EXPECT_EQ(Text(), c.text) << c.what;
        EXPECT_EQ(edit->GetCaret(), c.caretAfter) << c.what;
        EXPECT_EQ(edit->GetSelectionStart(), c.startAfter) << c.what;
        EXPECT_EQ(Changes(), c.changes) << c.what;
        EXPECT_EQ(sound.samples.Count(kClick), c.changes) << c.what;
    }
    // Insert is not taken and switches to overwrite mode and back.
    EXPECT_FALSE(edit->HandleKeyboard(WM_KEYDOWN, VK_INSERT, 0));
    EXPECT_FALSE(edit->IsInsertMode());
    EXPECT_FALSE(edit->HandleKeyboard(WM_KEYDOWN, VK_INSERT, 0));
    EXPECT_TRUE(edit->IsInsertMode());
    EXPECT_FALSE(edit->HandleKeyboard(WM_KEYUP, VK_HOME, 0));
}

TEST_F(EditBox, CharactersTypeAndControlCodesEdit) {
    struct Case {
        const char* what;
        int caret, start;
        bool overwrite;
        char16_t code;
        const char16_t* text;
        int caretAfter, startAfter;
        std::vector<Event> events;
    };
    const Event changed{EventEditChanged, Id("name")};
    const Case cases[] = {
        {"type", 5, 5, false, u'!', u"hello!", 6, 6, {changed}},
        {"type over the selection", 4, 1, false, u'a', u"hao", 2, 2, {changed}},
        {"overwrite", 1, 1, true, u'a', u"hallo", 2, 2, {changed}},
        {"overwrite at the end inserts", 5, 5, true, u's', u"hellos", 6, 6, {changed}},
        {"ctrl+a", 2, 2, false, 1, u"hello", 5, 0, {}},
        {"ctrl+a keeps a selection", 2, 4, false, 1, u"hello", 2, 4, {}},
        {"backspace", 3, 3, false, 8, u"helo", 2, 2, {changed}},
        {"backspace a selection", 1, 4, false, 8, u"ho", 1, 1, {changed}},
        {"backspace at 0", 0, 0, false, 8, u"hello", 0, 0, {}},
        {"enter", 2, 2, false, 13, u"hello", 2, 2, {{EventEditString, Id("name")}}},
        {"another control code", 2, 2, false, 5, u"hello", 2, 2, {}},
        {"a null character", 2, 2, false, 0, u"hello", 2, 2, {}},
    };
    for (const Case& c : cases) {
        Set(u"hello", c.caret, c.start);
        if (c.overwrite) {
            edit->HandleKeyboard(WM_KEYDOWN, VK_INSERT, 0);
        }
        EXPECT_TRUE(Char(c.code)) << c.what;
        if (c.overwrite) {
            edit->HandleKeyboard(WM_KEYDOWN, VK_INSERT, 0);
        }
        EXPECT_EQ(Text(), c.text) << c.what;
        EXPECT_EQ(edit->GetCaret(), c.caretAfter) << c.what;
        EXPECT_EQ(edit->GetSelectionStart(), c.startAfter) << c.what;
        EXPECT_EQ(listener.events, c.events) << c.what;
        EXPECT_EQ(sound.samples.Count(kClick), static_cast<int>(c.events.size())) << c.what;
    }
    // Key messages are not the box's characters.
    EXPECT_FALSE(edit->MsgProc(WM_KEYDOWN, 'A', 0));
}

TEST_F(EditBox, MaximumLengthCutsAndHoldsTheText) {
    edit->SetMaxLength(11);
    Set(u"", 0, 0);
    Type(u"Pilot Ada Lovelace");
    EXPECT_EQ(Text(), u"Pilot Ada ");
    EXPECT_EQ(edit->GetCaret(), 10);
    EXPECT_EQ(Changes(), 18); // a full box still reports every character

    // Lowering the maximum cuts the text, the caret and the selection.
    edit->SetMaxLength(4);
    EXPECT_EQ(Text(), u"Pil");
    EXPECT_EQ(edit->GetCaret(), 3);
    EXPECT_EQ(edit->GetSelectionStart(), 3);
    for (const auto& [asked, kept] :
         {std::pair{0, 1}, std::pair{-7, 1}, std::pair{600, 512}, std::pair{11, 11}}) {
        edit->SetMaxLength(asked);
        EXPECT_EQ(edit->GetMaxLength(), kept) << asked;
    }
    edit->SetMaxLength(1);
    EXPECT_EQ(Text(), u"");

    // The full capacity: 511 characters, the 512th does not fit.
    edit->SetMaxLength(512);
    edit->SetText(std::u16string(600, u'x').c_str());
    EXPECT_EQ(edit->GetLength(), 511);
    listener.events.clear();
    Char(u'y');
    EXPECT_EQ(edit->GetLength(), 511);
    EXPECT_EQ(Changes(), 1);
}

TEST_F(EditBox, InsertStringFitsWhatItCanAndRefusesBadPlaces) {
    edit->SetMaxLength(8);
    edit->SetText(u"abc");
    struct Case {
        int index;
        const char16_t* text;
        bool result;
        int inserted;
        const char16_t* after;
    };
    const Case cases[] = {
        {4, u"x", false, -1, u"abc"},  {-1, u"x", false, -1, u"abc"},      {3, nullptr, false, -1, u"abc"},
        {1, u"XY", true, 2, u"aXYbc"}, {0, u"12345", true, 2, u"12aXYbc"}, {7, u"z", true, 0, u"12aXYbc"},
    };
    for (const Case& c : cases) {
        int inserted = -1;
        EXPECT_EQ(edit->InsertString(c.index, c.text, &inserted), c.result) << c.index;
        EXPECT_EQ(inserted, c.inserted) << c.index;
        EXPECT_EQ(Text(), c.after) << c.index;
    }
    EXPECT_FALSE(edit->InsertChar(0, u'q')); // full: 7 of 7
    EXPECT_FALSE(edit->RemoveChar(7));
    EXPECT_TRUE(edit->RemoveChar(0));
}

TEST_F(EditBox, ClipboardCopyCutAndPaste) {
    Set(u"hello", 4, 1);
    Char(3); // Ctrl+C
    EXPECT_EQ(Clipboard(), u"ell");
    EXPECT_TRUE(listener.events.empty());
    Char(24); // Ctrl+X
    EXPECT_EQ(Text(), u"ho");
    EXPECT_EQ(Clipboard(), u"ell");
    EXPECT_EQ(Changes(), 1);
    Key(WM_KEYDOWN, VK_END);
    Char(22); // Ctrl+V
    EXPECT_EQ(Text(), u"hoell");
    EXPECT_EQ(edit->GetCaret(), 5);
    EXPECT_EQ(Changes(), 2);

    // Ctrl+X and Ctrl+V report a change even when nothing changed.
    SetClipboard(u"");
    Set(u"abc", 1, 1);
    Char(24);
    Char(22);
    EXPECT_EQ(Text(), u"abc");
    EXPECT_EQ(Changes(), 2);

    // A paste longer than the room inserts what fits and leaves the caret behind it.
    edit->SetMaxLength(8);
    SetClipboard(u"0123456789");
    Set(u"abcd", 2, 2);
    Char(22);
    EXPECT_EQ(Text(), u"ab012cd");
    EXPECT_EQ(edit->GetCaret(), 5);
    EXPECT_EQ(edit->GetSelectionStart(), 5);

    // Shift+Insert pastes and reports it, Ctrl+Insert copies.
    edit->SetMaxLength(512);
    SetClipboard(u"XY");
    Set(u"abcd", 4, 0);
    SetModifiers(true, false);
    Key(WM_KEYDOWN, VK_INSERT);
    EXPECT_EQ(Text(), u"XY");
    EXPECT_EQ(Changes(), 1);
    Set(u"abcd", 3, 1);
    SetModifiers(false, true);
    Key(WM_KEYDOWN, VK_INSERT);
    SetModifiers(false, false);
    EXPECT_EQ(Clipboard(), u"bc");

    // A clipboard that cannot be opened: a paste still deletes the selection, a copy does nothing.
    ASSERT_TRUE(OpenClipboard(nullptr));
    Set(u"abcd", 3, 1);
    Char(3);
    Char(22);
    CloseClipboard();
    EXPECT_EQ(Text(), u"ad");
    EXPECT_EQ(Clipboard(), u"bc");
}

TEST_F(EditBox, CaretFromXFollowsTheCharacters) {
    const int a = Width(u"a");
    const int ab = Width(u"ab");
    ASSERT_GT(a, 4);
    struct Case {
        const char16_t* text;
        int x;
        int caret;
    };
    const Case cases[] = {
        {u"ab", -3, 0}, {u"ab", a / 2 - 1, 0}, {u"ab", a / 2 + 1, 1},
        {u"ab", a, 1},  {u"ab", a + 1, -1},    {u"ab", ab + 40, -1},
        {u"a", 1, -1},  {u"", 10, -1},         {u"abc", ab - 1, 2},
    };
    for (const Case& c : cases) {
        edit->SetText(c.text);
        EXPECT_EQ(edit->CaretFromX(c.x), c.caret) << c.x;
    }
    // Clicks: the left half of the first character gives 0, its right half 1, the last
    // character or beyond the end; a one-character text always gives 1.
    for (const Case& c : {Case{u"ab", 1, 0}, Case{u"ab", a - 1, 1}, Case{u"ab", a + 2, 2},
                          Case{u"ab", 250, 2}, Case{u"a", 0, 1}}) {
        edit->SetText(c.text);
        Click(kTextLeft + c.x, 120);
        EXPECT_EQ(edit->GetCaret(), c.caret) << c.x;
        EXPECT_FALSE(edit->HasSelection());
    }
    // Without a font nothing can be measured: 0.
    CEditBox bare;
    bare.SetText(u"abc");
    EXPECT_EQ(bare.CaretFromX(5), 0);
}

// Where the drawn text puts its letters, and where the caret is drawn, on the recording device.
struct Drawn {
    std::vector<float> glyphLefts; // each drawn glyph's left edge, in text order (spaces draw none)
    float caretX = -1.0f;          // the caret's middle
};

Drawn DrawnBox(platform::d3d::RecordingControl& recording, menusystem::CMenuManager& manager) {
    recording.ClearLog();
    manager.Render(0.0);
    Drawn drawn;
    for (const platform::d3d::DrawRecord& draw : recording.Draws()) {
        if (draw.stride == sizeof(renderengine::render::QuadVertex2DTextured) &&
            draw.textures[0] != nullptr) {
            const auto v = mtest::Vertices<renderengine::render::QuadVertex2DTextured>(draw);
            for (std::size_t q = 0; q + 6 <= v.size(); q += 6) {
                drawn.glyphLefts.push_back(v[q].x + 0.5f); // the sprite's half-pixel shift
            }
        } else if (draw.stride == sizeof(renderengine::render::QuadVertex2D)) {
            drawn.caretX = mtest::Vertices<renderengine::render::QuadVertex2D>(draw)[0].x + 1.0f;
        }
    }
    return drawn;
}

TEST_F(EditBox, CaretAndClicksAgreeWithTheDrawnTextSpacesIncluded) {
    const std::u16string text = u"a b c d e";
    // Each letter's own bearing: where it is drawn when it stands alone.
    std::vector<float> alone;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        edit->SetText(text.substr(i, 1).c_str());
        const Drawn letter = DrawnBox(*Rec(), *manager);
        ASSERT_EQ(letter.glyphLefts.size(), 1u);
        alone.push_back(letter.glyphLefts[0]);
    }
    edit->SetText(text.c_str());
    Key(WM_KEYDOWN, VK_HOME);
    std::vector<float> pens; // the drawn text's pen before each letter
    for (std::size_t letter = 0; letter < alone.size(); ++letter) {
        const Drawn drawn = DrawnBox(*Rec(), *manager);
        ASSERT_EQ(drawn.glyphLefts.size(), alone.size());
        pens.push_back(drawn.glyphLefts[letter] - alone[letter]);
        EXPECT_EQ(drawn.caretX, static_cast<float>(kTextLeft) + pens.back()) << "before letter " << letter;
        Key(WM_KEYDOWN, VK_RIGHT);
        Key(WM_KEYDOWN, VK_RIGHT);
    }
    // A click on a letter after the first puts the caret behind it.
    for (std::size_t letter = 1; letter < pens.size(); ++letter) {
        const int x = kTextLeft + static_cast<int>(pens[letter]) + 1;
        Click(x, 120);
        EXPECT_EQ(edit->GetCaret(), static_cast<int>(letter * 2 + 1)) << "click at " << x;
    }
}

TEST_F(EditBox, DoubleClickSelectsAllAndADragSelects) {
    edit->SetText(u"abcdef");
    Mouse(WM_LBUTTONDBLCLK, kTextLeft + 2, 120, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, kTextLeft + 2, 120);
    EXPECT_EQ(edit->GetSelectionStart(), 0);
    EXPECT_EQ(edit->GetCaret(), 6);
    // From right to left: the caret ends at the left end of the selection.
    const int at4 = Width(u"abcd");
    Mouse(WM_LBUTTONDOWN, kTextLeft + at4 - 1, 120, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, kTextLeft + 1, 120, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, kTextLeft + 1, 120);
    EXPECT_EQ(edit->GetSelectionStart(), 4);
    EXPECT_EQ(edit->GetCaret(), 0);
    // After the release the mouse no longer drags.
    Mouse(WM_MOUSEMOVE, kTextLeft + at4 - 1, 120);
    EXPECT_EQ(edit->GetCaret(), 0);
}

TEST_F(EditBox, FocusEventsComeBeforeTheSelectAll) {
    menu->ClearFocus();
    EXPECT_EQ(listener.events, (std::vector<Event>{{EventEditFocusOut, Id("name")}}));
    EXPECT_FALSE(edit->IsCaretShown());
    listener.events.clear();
    sound.samples.played.clear();
    // A listener that replaces the text when the box takes the focus sees it selected whole, and
    // the first character typed replaces it.
    listener.action = [this](std::uint32_t code, std::uint32_t, menusystem::CControl*) {
        if (code == EventEditFocusIn) {
            edit->SetText(u"new name");
        }
    };
    menu->RequestFocus(edit);
    listener.action = nullptr;
    EXPECT_EQ(listener.events, (std::vector<Event>{{EventEditFocusIn, Id("name")}}));
    EXPECT_EQ(sound.samples.Count(kClick), 1);
    EXPECT_EQ(edit->GetSelectionStart(), 0);
    EXPECT_EQ(edit->GetCaret(), 8);
    EXPECT_TRUE(edit->IsCaretShown());
    Char(u'Z');
    EXPECT_EQ(Text(), u"Z");

    // A press on a button takes the focus away, with the event.
    listener.events.clear();
    Click(150, 320);
    ASSERT_FALSE(listener.events.empty());
    EXPECT_EQ(listener.events.front(), (Event{EventEditFocusOut, Id("name")}));
    EXPECT_FALSE(edit->IsCaretShown());
    // A click into the box takes the focus back and places the caret.
    edit->SetText(u"Zebra");
    listener.events.clear();
    Click(kTextLeft + 1, 120);
    EXPECT_EQ(listener.events, (std::vector<Event>{{EventEditFocusIn, Id("name")}}));
    EXPECT_EQ(edit->GetCaret(), 0);
}

TEST_F(EditBox, TheCaretBlinksAtTheSystemRate) {
    ASSERT_TRUE(display->BeginFrame(0xFF000000u));
    manager->Render(0.0);
    EXPECT_TRUE(edit->IsCaretShown());
    clock.Advance(0.5);
    manager->Render(0.0);
    EXPECT_TRUE(edit->IsCaretShown());
    clock.Advance(0.05);
    manager->Render(0.0);
    EXPECT_FALSE(edit->IsCaretShown());
    Char(u'x'); // typing shows it again
    EXPECT_TRUE(edit->IsCaretShown());

    // Blinking switched off: a period of about 4294967 seconds.
    SetCaretBlinkTime(0xFFFFFFFFu);
    CEditBox steady(menu);
    EXPECT_NEAR(steady.GetBlinkPeriod(), 4294967.3, 0.5);
    EXPECT_DOUBLE_EQ(edit->GetBlinkPeriod(), 530 * static_cast<double>(0.001f));
}

TEST_F(EditBox, LayoutInsetsTheTextAndSurroundsItWithNineElements) {
    const RECT t = edit->TextRect();
    EXPECT_EQ(t.left, 109);
    EXPECT_EQ(t.top, 109);
    EXPECT_EQ(t.right, 391);
    EXPECT_EQ(t.bottom, 131);
    const RECT expected[9] = {{105, 105, 395, 135}, {100, 100, 105, 105}, {105, 100, 395, 105},
                              {395, 100, 400, 105}, {100, 105, 105, 135}, {395, 105, 400, 135},
                              {100, 135, 105, 140}, {105, 135, 395, 140}, {395, 135, 400, 140}};
    for (std::size_t i = 0; i < 9; ++i) {
        const RECT& r = edit->ElementRect(i);
        EXPECT_TRUE(r.left == expected[i].left && r.top == expected[i].top && r.right == expected[i].right &&
                    r.bottom == expected[i].bottom)
            << i << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

} // namespace
