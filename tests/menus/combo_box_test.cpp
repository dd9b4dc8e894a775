// The combo box: where its list drops, the silent first item, keys (F4 and its repeats, arrows,
// Enter), clicks on the box, the rows and outside, the wheel, and what a closed box ignores.

#include "menu_test_support.h"

#include "menus/combo_box.h"
#include "platform/win/virtual_keys.h"

namespace {

using menusystem::CComboBox;
using menusystem::CMenu;
using menusystem::EventComboSelectionChanged;
using mtest::Event;
using mtest::Id;

TEST(ComboBoxGeometry, TheListDropsNineTenthsOfTheHeight) {
    struct Case {
        int height;
        int offset;
    };
    // 0.9 is the single-precision value widened: 40 x 0.8999999761581421 truncates to 35.
    for (const Case& c : {Case{30, 26}, Case{40, 35}, Case{10, 8}, Case{0, 0}}) {
        CComboBox box;
        box.x = 50;
        box.y = 20;
        box.width = 200;
        box.height = c.height;
        box.UpdateRects();
        EXPECT_EQ(box.DropDownRect().top, 20 + c.offset) << c.height;
        EXPECT_EQ(box.DropDownRect().bottom, 20 + c.height + c.offset + 100) << c.height;
        EXPECT_EQ(box.DropDownRect().right, 250 - c.height - 16) << c.height;
        EXPECT_EQ(box.ButtonRect().left, 250 - c.height) << c.height;
        EXPECT_EQ(box.GetScrollBar().boundingBox.left, box.DropDownRect().right) << c.height;
    }
}

// A box at (100, 100) 200 x 30 with six entries: the list drops to y 126, its rows (20 pixels)
// start at y 139 and five of them fit.
const char* const kPage = R"(<Menus><Menu name="combo" soundclick="c1-0-0-0">
    <Element name="box" type="COMBOBOX" font="Arial" height="20" weight="normal" fontguid="f0-0-0-14"/>
    <Element name="button" type="COMBOBOX"/>
    <Element name="drop" type="COMBOBOX" font="Arial" height="20" weight="normal" fontguid="f0-0-0-14"/>
    <Element name="lit" type="COMBOBOX"/>
    <Item>
      <ComboBox name="stage" type="COMBOBOX" pos_x="100" pos_y="100" size_x="200" size_y="30"
                element0="box" element1="button" element2="drop" element3="lit">
        <TextList><Text text="a"/><Text text="b"/><Text text="c"/><Text text="d"/><Text text="e"/>
                  <Text text="f"/></TextList>
      </ComboBox>
      <Button name="ok" type="BUTTON" pos_x="600" pos_y="600" size_x="100" size_y="40"/>
    </Item></Menu></Menus>)";
constexpr int kRowTop = 139;
constexpr int kRow = 20;

class ComboBox : public mtest::MenuFixture {
protected:
    void SetUp() override {
        mtest::MenuFixture::SetUp();
        Load(kPage);
        menu = ShowSettled("combo");
        ASSERT_NE(menu, nullptr);
        box = dynamic_cast<CComboBox*>(menu->GetControl(Id("stage")));
        ASSERT_NE(box, nullptr);
        sound.samples.played.clear();
    }
    void Draw() {
        display->BeginFrame(0xFF000000u);
        manager->Render(0.0);
    }
    std::vector<Event> Changed(int times) const {
        return std::vector<Event>(static_cast<std::size_t>(times),
                                  Event{EventComboSelectionChanged, Id("stage")});
    }
    bool KeyDown(WPARAM key, LPARAM lParam = 0) {
        return manager->MsgProc(nullptr, WM_KEYDOWN, key, lParam, 0, 0);
    }

    CMenu* menu = nullptr;
    CComboBox* box = nullptr;
};

TEST_F(ComboBox, TheFirstItemIsSelectedSilently) {
    EXPECT_EQ(box->GetSelectedIndex(), 0);
    EXPECT_EQ(box->GetFocusedIndex(), 0);
    EXPECT_EQ(box->GetItemCount(), 6u);
    EXPECT_TRUE(listener.events.empty());
    // A menu that plays programmatic changes as the user's reports the first item only.
    CComboBox* made = nullptr;
    menu->userInput = 1;
    ASSERT_EQ(menu->AddComboBox(Id("more"), 10, 10, 100, 20, &made), S_OK);
    made->AddItem(u"x");
    made->AddItem(u"y");
    EXPECT_EQ(listener.events, (std::vector<Event>{{EventComboSelectionChanged, Id("more")}}));
    EXPECT_EQ(made->GetSelectedIndex(), 0);
    EXPECT_EQ(made->AddItem(nullptr), E_INVALIDARG);
    made->RemoveAllItems();
    EXPECT_EQ(made->GetSelectedIndex(), -1);
    EXPECT_EQ(made->GetItemCount(), 0u);
}

TEST_F(ComboBox, KeysMoveTheSelectionAndF4OpensAndCloses) {
    menu->RequestFocus(box);
    struct Step {
        WPARAM key;
        LPARAM lParam;
        bool taken;
        int selected;
        bool opened;
        int events;
    };
    const LPARAM repeat = KF_REPEAT_BIT;
    const Step steps[] = {
        {VK_UP, 0, true, 0, false, 0}, // nothing above the first
        {VK_DOWN, 0, true, 1, false, 1},    {VK_RIGHT, 0, true, 2, false, 1}, {VK_LEFT, 0, true, 1, false, 1},
        {VK_RETURN, 0, false, 1, false, 0},                                // Enter is not taken while closed
        {VK_F4, 0, true, 1, true, 0},                                      // opens without an event
        {VK_F4, repeat, true, 1, true, 0},                                 // a repeat does nothing
        {VK_DOWN, 0, true, 2, true, 0},                                    // open: no event
        {VK_F4, 0, true, 2, false, 1},                                     // closes with the event
        {VK_F4, 0, true, 2, true, 0},       {VK_F4, 0, true, 2, false, 1}, // even without a change
        {VK_END, 0, false, 2, false, 0},
    };
    for (const Step& s : steps) {
        listener.events.clear();
        EXPECT_EQ(KeyDown(s.key, s.lParam), s.taken) << s.key;
        EXPECT_EQ(box->GetSelectedIndex(), s.selected) << s.key;
        EXPECT_EQ(box->IsOpened(), s.opened) << s.key;
        EXPECT_EQ(listener.events, Changed(s.events)) << s.key;
    }
    // Down on the last item does nothing and sends nothing.
    for (int i = 0; i < 5; ++i) {
        KeyDown(VK_DOWN);
    }
    listener.events.clear();
    KeyDown(VK_DOWN);
    EXPECT_EQ(box->GetSelectedIndex(), 5);
    EXPECT_TRUE(listener.events.empty());
    // Enter while open takes the highlighted item and closes.
    KeyDown(VK_F4);
    Draw();
    Mouse(WM_MOUSEMOVE, 150, kRowTop + 3 * kRow + 5);
    EXPECT_EQ(box->GetFocusedIndex(), 3);
    listener.events.clear();
    EXPECT_TRUE(KeyDown(VK_RETURN));
    EXPECT_EQ(box->GetSelectedIndex(), 3);
    EXPECT_FALSE(box->IsOpened());
    EXPECT_EQ(listener.events, Changed(1));
}

TEST_F(ComboBox, ClicksOpenPickAndClose) {
    EXPECT_TRUE(Click(150, 110));
    EXPECT_TRUE(box->IsOpened());
    EXPECT_EQ(menusystem::FocusedControl(), box);
    EXPECT_TRUE(listener.events.empty());
    Draw();
    // A row picks its item and closes the list; the focus stays, the keyboard being in use.
    EXPECT_TRUE(Mouse(WM_LBUTTONDOWN, 150, kRowTop + 2 * kRow + 5, MK_LBUTTON));
    EXPECT_EQ(box->GetSelectedIndex(), 2);
    EXPECT_FALSE(box->IsOpened());
    EXPECT_EQ(listener.events, Changed(1));
    EXPECT_EQ(sound.samples.Count(0xC1), 1);
    Mouse(WM_LBUTTONUP, 150, kRowTop + 2 * kRow + 5);

    // Outside an open list: the highlight goes back to the selection, with the event.
    Click(150, 110);
    ASSERT_TRUE(box->IsOpened());
    Draw();
    Mouse(WM_MOUSEMOVE, 150, kRowTop + 4 * kRow + 5);
    EXPECT_EQ(box->GetFocusedIndex(), 4);
    listener.events.clear();
    EXPECT_FALSE(box->HandleMouse(WM_LBUTTONDOWN, POINT{500, 500}, MK_LBUTTON, 0));
    EXPECT_FALSE(box->IsOpened());
    EXPECT_EQ(box->GetFocusedIndex(), 2);
    EXPECT_EQ(box->GetSelectedIndex(), 2);
    EXPECT_EQ(listener.events, Changed(1));
}

TEST_F(ComboBox, TheWheelStepsAClosedBoxAndScrollsAnOpenOne) {
    listener.events.clear();
    EXPECT_TRUE(Mouse(WM_MOUSEWHEEL, 150, 110, MAKEWPARAM(0, -120)));
    EXPECT_EQ(box->GetSelectedIndex(), 1);
    EXPECT_TRUE(Mouse(WM_MOUSEWHEEL, 150, 110, MAKEWPARAM(0, 240)));
    EXPECT_EQ(box->GetSelectedIndex(), 0);
    Mouse(WM_MOUSEWHEEL, 150, 110, MAKEWPARAM(0, 120)); // nothing before the first
    EXPECT_EQ(box->GetSelectedIndex(), 0);
    EXPECT_EQ(listener.events, Changed(2));
    // Open, the wheel scrolls the list by the system's lines.
    Click(150, 110);
    ASSERT_TRUE(box->IsOpened());
    Draw();
    EXPECT_TRUE(box->HandleMouse(WM_MOUSEWHEEL, POINT{150, 150}, MAKEWPARAM(0, -120), 0));
    EXPECT_EQ(box->GetScrollBar().GetPosition(), 1); // 6 items, 5 rows
    EXPECT_EQ(box->GetSelectedIndex(), 0);
}

TEST_F(ComboBox, APressEndsWhereverItIsReleasedAndAClosedListTakesNoClicks) {
    Mouse(WM_LBUTTONDOWN, 150, 110, MK_LBUTTON);
    EXPECT_TRUE(box->IsPressed());
    Mouse(WM_LBUTTONUP, 600, 400);
    EXPECT_FALSE(box->IsPressed());
    Click(150, 110); // closes the list again
    ASSERT_FALSE(box->IsOpened());
    ASSERT_EQ(menusystem::FocusedControl(), box);
    // Where the open list's down button would be.
    const RECT down = box->GetScrollBar().DownButton();
    EXPECT_FALSE(Click((down.left + down.right) / 2, (down.top + down.bottom) / 2));
    EXPECT_EQ(box->GetScrollBar().GetPosition(), 0);
    EXPECT_FALSE(box->IsOpened());
}

} // namespace
