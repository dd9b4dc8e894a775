// The scroll bar's arithmetic on its own, and the list box on a page of the recording device:
// its page from the font, keys, clicks with Shift and Ctrl, drags, the wheel, adding and
// clearing items.

#include "menu_test_support.h"

#include "menus/list_box.h"
#include "menus/scroll_bar.h"
#include "platform/win/input.h"
#include "platform/win/virtual_keys.h"

namespace {

using menusystem::CListBox;
using menusystem::CMenu;
using menusystem::CScrollBar;
using menusystem::EventListDoubleClick;
using menusystem::EventListSelection;
using menusystem::EventListSelectionEnd;
using mtest::Event;
using mtest::Id;

// A bar 16 wide and `height` tall at (0, 0): its track runs from 16 to height - 16.
void Place(CScrollBar& bar, int height) {
    bar.width = 16;
    bar.height = height;
    bar.UpdateRects();
}

TEST(ScrollBar, ThumbShowsThePageAndThePosition) {
    struct Case {
        int track;          // track height
        int start, end;     // range
        int page, position; // asked for
        bool shown;
        int thumbTop, thumbHeight; // relative to the track's top
        int positionAfter;
    };
    const Case cases[] = {
        {100, 0, 10, 4, 0, true, 0, 40, 0},       // page 4 of 10
        {100, 0, 10, 4, 6, true, 60, 40, 6},      // at the end
        {100, 0, 10, 4, 9, true, 60, 40, 6},      // capped to end - page
        {100, 0, 10, 4, -3, true, 0, 40, 0},      // below the start
        {100, 0, 50, 4, 23, true, 46, 8, 23},     // 8 pixels: 100 * 4 / 50 is below 9
        {100, 0, 12, 1, 11, true, 92, 8, 11},     // 8 pixels at the far end
        {100, 0, 4, 4, 2, false, 0, 0, 0},        // a page holds the range: no thumb
        {100, 5, 15, 5, 7, true, 20, 50, 7},      // a range not starting at 0
        {0, 0, 10, 4, 3, true, -8 * 3 / 6, 8, 3}, // no track at all
    };
    for (const Case& c : cases) {
        CScrollBar bar;
        Place(bar, c.track + 32);
        bar.SetTrackRange(c.start, c.end);
        bar.SetPageSize(c.page);
        bar.Scroll(c.position - bar.GetPosition());
        EXPECT_EQ(bar.GetPosition(), c.positionAfter) << c.end << "/" << c.page << "@" << c.position;
        EXPECT_EQ(bar.IsThumbShown(), c.shown) << c.end << "/" << c.page;
        if (c.shown) {
            EXPECT_EQ(bar.Thumb().top - bar.Track().top, c.thumbTop)
                << c.end << "/" << c.page << "@" << c.position;
            EXPECT_EQ(bar.Thumb().bottom - bar.Thumb().top, c.thumbHeight) << c.end << "/" << c.page;
        } else {
            EXPECT_EQ(bar.Thumb().bottom, bar.Thumb().top);
        }
    }
}

TEST(ScrollBar, ShowItemMovesTheLeastThatShowsIt) {
    CScrollBar bar;
    Place(bar, 132);
    bar.SetTrackRange(0, 10);
    bar.SetPageSize(4);
    struct Case {
        int item;
        int position;
    };
    for (const Case& c : {Case{5, 2}, Case{3, 2}, Case{0, 0}, Case{9, 6}, Case{42, 6}, Case{-5, 0}}) {
        bar.ShowItem(c.item);
        EXPECT_EQ(bar.GetPosition(), c.position) << c.item;
    }
}

TEST(ScrollBar, ButtonsTrackAndThumbDrag) {
    CScrollBar bar;
    Place(bar, 132); // up 0..16, track 16..116, down 116..132
    bar.SetTrackRange(0, 10);
    bar.SetPageSize(4);
    EXPECT_TRUE(bar.HandleMouse(WM_LBUTTONDOWN, POINT{8, 120}, 0, 0)); // down button
    EXPECT_EQ(bar.GetPosition(), 1);
    EXPECT_TRUE(bar.HandleMouse(WM_LBUTTONDOWN, POINT{8, 4}, 0, 0)); // up button
    EXPECT_EQ(bar.GetPosition(), 0);
    EXPECT_TRUE(bar.HandleMouse(WM_LBUTTONDOWN, POINT{8, 4}, 0, 0)); // nothing above 0
    EXPECT_EQ(bar.GetPosition(), 0);
    EXPECT_TRUE(bar.HandleMouse(WM_LBUTTONDOWN, POINT{8, 100}, 0, 0)); // track below: a page less one
    EXPECT_EQ(bar.GetPosition(), 3);
    EXPECT_TRUE(bar.HandleMouse(WM_LBUTTONDOWN, POINT{8, 20}, 0, 0)); // track above
    EXPECT_EQ(bar.GetPosition(), 0);
    EXPECT_FALSE(bar.HandleMouse(WM_LBUTTONUP, POINT{8, 20}, 0, 0));

    // Drag the thumb (16..56) by its middle: half the travel of 60 pixels is position 3.
    EXPECT_TRUE(bar.HandleMouse(WM_LBUTTONDOWN, POINT{8, 36}, 0, 0));
    EXPECT_TRUE(bar.IsDragging());
    EXPECT_TRUE(bar.HandleMouse(WM_MOUSEMOVE, POINT{8, 66}, 0, 0));
    EXPECT_EQ(bar.GetPosition(), 3);
    EXPECT_EQ(bar.Thumb().top, 46);
    EXPECT_TRUE(bar.HandleMouse(WM_MOUSEMOVE, POINT{8, 500}, 0, 0)); // held inside the track
    EXPECT_EQ(bar.GetPosition(), 6);
    EXPECT_EQ(bar.Thumb().bottom, 116);
    bar.HandleMouse(WM_LBUTTONUP, POINT{8, 500}, 0, 0);
    EXPECT_FALSE(bar.IsDragging());
    EXPECT_FALSE(bar.HandleMouse(WM_MOUSEMOVE, POINT{8, 20}, 0, 0));
}

TEST(ScrollBar, AThumbThatFillsTheTrackDragsNowhere) {
    // A 40-pixel bar: 8 pixels of track, and the thumb's least height of 8 fills it.
    CScrollBar bar;
    Place(bar, 40);
    bar.SetTrackRange(0, 10);
    bar.SetPageSize(2);
    bar.Scroll(4);
    ASSERT_EQ(bar.Thumb().bottom - bar.Thumb().top, 8);
    ASSERT_TRUE(bar.HandleMouse(WM_LBUTTONDOWN, POINT{8, bar.Thumb().top + 2}, 0, 0));
    EXPECT_TRUE(bar.HandleMouse(WM_MOUSEMOVE, POINT{8, 30}, 0, 0));
    EXPECT_EQ(bar.GetPosition(), 4);
    // The range shrinking under a drag leaves nowhere to go either.
    bar.SetTrackRange(0, 2);
    EXPECT_TRUE(bar.HandleMouse(WM_MOUSEMOVE, POINT{8, 10}, 0, 0));
    EXPECT_EQ(bar.GetPosition(), 0);
}

// Ten items in a list at (100, 100) 200 x 100 with a 20-pixel font: the rows start at y 106 and a
// page holds 4 of them (88 / 20).
const char* const kPage = R"(<Menus><Menu name="list" soundclick="c1-0-0-0">
    <Element name="frame" type="LISTBOX" font="Arial" height="20" weight="normal" fontguid="f0-0-0-14">
      <FontBlendColor><State state="STATE_NORMAL" color="255,200,200,200"/></FontBlendColor>
    </Element>
    <Element name="lit" type="LISTBOX"/>
    <Item>
      <ListBox name="items" type="LISTBOX" pos_x="100" pos_y="100" size_x="200" size_y="100"
               element0="frame" element1="lit">
        <TextList><Text text="0"/><Text text="1"/><Text text="2"/><Text text="3"/><Text text="4"/>
                  <Text text="5"/><Text text="6"/><Text text="7"/><Text text="8"/><Text text="9"/></TextList>
      </ListBox>
    </Item></Menu></Menus>)";
constexpr int kRowTop = 106;
constexpr int kRow = 20;

class ListBox : public mtest::MenuFixture {
protected:
    void SetUp() override {
        mtest::MenuFixture::SetUp();
        SetModifiers(false, false);
        Load(kPage);
        menu = ShowSettled("list");
        ASSERT_NE(menu, nullptr);
        list = dynamic_cast<CListBox*>(menu->GetControl(Id("items")));
        ASSERT_NE(list, nullptr);
        Draw(); // the text height comes with the first drawing
        sound.samples.played.clear();
    }
    void TearDown() override {
        SetModifiers(false, false);
        mtest::MenuFixture::TearDown();
    }
    void Draw() {
        display->BeginFrame(0xFF000000u);
        manager->Render(0.0);
    }
    static void SetModifiers(bool shift, bool control) {
        BYTE keys[256] = {};
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        keys[VK_CONTROL] = control ? 0x80 : 0;
        SetKeyboardState(keys);
    }
    // A click on the row of item `index` (counted from the scroll position), with key flags.
    void ClickRow(int row, WPARAM flags = 0) {
        Mouse(WM_LBUTTONDOWN, 150, kRowTop + row * kRow + 5, MK_LBUTTON | flags);
        Mouse(WM_LBUTTONUP, 150, kRowTop + row * kRow + 5, flags);
    }
    std::vector<int> Selected() const {
        std::vector<int> on;
        for (std::size_t i = 0; i < list->GetItemCount(); ++i) {
            if (list->GetItem(i)->selected) {
                on.push_back(static_cast<int>(i));
            }
        }
        return on;
    }

    CMenu* menu = nullptr;
    CListBox* list = nullptr;
};

TEST_F(ListBox, KeysMoveTheSelectionByItemsAndPages) {
    ASSERT_EQ(list->GetScrollBar().GetPageSize(), 4);
    EXPECT_EQ(list->GetTextHeight(), 20);
    menu->RequestFocus(list);
    struct Case {
        WPARAM key;
        int selected;
        int position;
        bool taken;
    };
    const Case cases[] = {
        {VK_DOWN, 0, 0, true},  {VK_NEXT, 3, 0, true},   {VK_NEXT, 6, 3, true}, {VK_END, 9, 6, true},
        {VK_DOWN, 9, 6, true},  {VK_PRIOR, 6, 6, true},  {VK_UP, 5, 5, true},   {VK_HOME, 0, 0, true},
        {VK_LEFT, 0, 0, false}, {VK_RIGHT, 0, 0, false},
    };
    for (const Case& c : cases) {
        listener.events.clear();
        const int before = list->GetSelectedIndex();
        EXPECT_EQ(Key(WM_KEYDOWN, c.key), c.taken) << c.key;
        EXPECT_EQ(list->GetSelectedIndex(), c.selected) << c.key;
        EXPECT_EQ(list->GetScrollBar().GetPosition(), c.position) << c.key;
        const std::vector<Event> expected = before != c.selected
                                                ? std::vector<Event>{{EventListSelection, Id("items")}}
                                                : std::vector<Event>{};
        EXPECT_EQ(listener.events, expected) << c.key;
    }
    listener.events.clear();
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_SPACE));
    EXPECT_EQ(listener.events, (std::vector<Event>{{EventListDoubleClick, Id("items")}}));
}

TEST_F(ListBox, TheWheelScrollsByTheSystemLines) {
    EXPECT_TRUE(Mouse(WM_MOUSEWHEEL, 150, 150, MAKEWPARAM(0, -120)));
    EXPECT_EQ(list->GetScrollBar().GetPosition(), 3);
    Mouse(WM_MOUSEWHEEL, 150, 150, MAKEWPARAM(0, -120));
    EXPECT_EQ(list->GetScrollBar().GetPosition(), 6); // capped at 10 - 4
    Mouse(WM_MOUSEWHEEL, 150, 150, MAKEWPARAM(0, 240));
    EXPECT_EQ(list->GetScrollBar().GetPosition(), 0);
}

TEST_F(ListBox, ClicksSelectAndReport) {
    ClickRow(2);
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    EXPECT_EQ(list->GetAnchor(), 2);
    EXPECT_EQ(listener.events,
              (std::vector<Event>{{EventListSelection, Id("items")}, {EventListSelectionEnd, Id("items")}}));
    EXPECT_EQ(sound.samples.Count(0xC1), 2);
    EXPECT_EQ(menusystem::FocusedControl(), list);

    listener.events.clear();
    Mouse(WM_LBUTTONDBLCLK, 150, kRowTop + kRow + 5, MK_LBUTTON);
    EXPECT_EQ(listener.events.front(), (Event{EventListDoubleClick, Id("items")}));
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    Mouse(WM_LBUTTONUP, 150, kRowTop + kRow + 5);

    // Past the rows that fit, or in the border: no item.
    listener.events.clear();
    EXPECT_FALSE(list->HandleMouse(WM_LBUTTONDOWN, POINT{150, 102}, MK_LBUTTON, 0));
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(ListBox, ShiftAndControlPickSeveralItems) {
    list->SetStyle(CListBox::kMultiSelection);
    struct Step {
        int row;
        WPARAM flags;
        std::vector<int> selected;
        int anchor;
    };
    const Step steps[] = {
        {1, 0, {1}, 1},
        {3, MK_CONTROL, {1, 3}, 3},
        {0, MK_SHIFT, {0, 1, 2, 3}, 3},
        {2, MK_CONTROL, {0, 1, 3}, 2},
        {2, 0, {2}, 2},
        // Both: the items between take the anchor's state; the release spreads it to the end.
        {0, MK_SHIFT | MK_CONTROL, {0, 1, 2}, 2},
    };
    for (const Step& s : steps) {
        ClickRow(s.row, s.flags);
        EXPECT_EQ(Selected(), s.selected) << s.row << " " << s.flags;
        EXPECT_EQ(list->GetAnchor(), s.anchor) << s.row << " " << s.flags;
    }
    // The keyboard: Shift extends from the anchor, a plain key starts again.
    menu->RequestFocus(list);
    Key(WM_KEYDOWN, VK_HOME);
    EXPECT_EQ(Selected(), (std::vector<int>{0}));
    SetModifiers(true, false);
    Key(WM_KEYDOWN, VK_NEXT);
    SetModifiers(false, false);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list->GetAnchor(), 0);
}

TEST_F(ListBox, DraggingFollowsThePointerAndScrolls) {
    Mouse(WM_LBUTTONDOWN, 150, kRowTop + 5, MK_LBUTTON);
    listener.events.clear();
    Mouse(WM_MOUSEMOVE, 150, kRowTop + 2 * kRow + 5, MK_LBUTTON);
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    Mouse(WM_MOUSEMOVE, 150, 250, MK_LBUTTON); // below the list
    EXPECT_EQ(list->GetScrollBar().GetPosition(), 1);
    EXPECT_EQ(list->GetSelectedIndex(), 4);
    Mouse(WM_MOUSEMOVE, 150, 50, MK_LBUTTON); // above it
    EXPECT_EQ(list->GetScrollBar().GetPosition(), 0);
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    // Each step is reported once, though the list is both focused and under the pointer.
    EXPECT_EQ(listener.events.size(), 3u);
    Mouse(WM_LBUTTONUP, 150, 50);
    EXPECT_EQ(listener.events.back(), (Event{EventListSelectionEnd, Id("items")}));
}

TEST_F(ListBox, AddingAndClearingKeepTheSelectionInTheList) {
    std::u16string longText(300, u'w');
    ASSERT_EQ(list->AddItem(longText.c_str()), S_OK);
    EXPECT_EQ(std::u16string(list->GetItem(10)->text), longText.substr(0, 255));
    EXPECT_EQ(list->AddItem(nullptr), E_INVALIDARG);
    EXPECT_EQ(list->GetItemCount(), 11u);

    list->GetScrollBar().Scroll(100);
    EXPECT_EQ(list->GetScrollBar().GetPosition(), 7);
    list->AddItem(u"more");
    EXPECT_EQ(list->GetScrollBar().GetPosition(), 7);
    EXPECT_LE(list->GetScrollBar().GetPosition(), 12 - 4);

    ClickRow(1);
    ASSERT_EQ(list->GetSelectedIndex(), 8);
    list->RemoveAllItems();
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    EXPECT_EQ(list->GetAnchor(), 0);
    EXPECT_EQ(list->GetScrollBar().GetPosition(), 0);
    // Nothing to act on: keys, clicks and releases do nothing and report nothing.
    menu->RequestFocus(list);
    listener.events.clear();
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_DOWN));
    ClickRow(0);
    Draw();
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    EXPECT_TRUE(listener.events.empty());
    list->AddItem(u"again");
    Key(WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(list->GetSelectedIndex(), 0);
}

} // namespace
