// Window messages through the manager to the controls of a page: clicks and their events and
// sounds, the hover sound, the keyboard focus (Space, Esc, a press on empty space), disabled and
// hidden controls, radio groups and slider drags.

#include "menu_test_support.h"

#include "menus/button.h"
#include "menus/check_box.h"
#include "menus/slider.h"
#include "platform/win/virtual_keys.h"

namespace {

using menusystem::CMenu;
using menusystem::MenuDescriptionStore;
using renderengine::render::ColorArgb;

using menusystem::EventButtonClicked;
using menusystem::EventCheckBoxChanged;
using menusystem::EventRadioChanged;
using menusystem::EventSliderValueChanged;
using mtest::Event;
using mtest::Id;

constexpr std::uint32_t kClick = 0xC1;
constexpr std::uint32_t kOver = 0xD1;

const char* const kPage = R"(<Menus><Menu name="main" soundclick="c1-0-0-0" soundover="d1-0-0-0">
    <Item>
      <Button name="ok" type="BUTTON" pos_x="100" pos_y="100" size_x="200" size_y="50"/>
      <Button name="off" type="BUTTON" enabled="0" pos_x="100" pos_y="200" size_x="200" size_y="50"/>
      <Static name="label" type="STATIC" text="Hi" pos_x="100" pos_y="300" size_x="200" size_y="50"/>
      <CheckBox name="box" type="CHECKBOX" pos_x="400" pos_y="100" size_x="200" size_y="40"/>
      <RadioBtn name="r1" type="RADIOBUTTON" groupId="1" pos_x="400" pos_y="200" size_x="200" size_y="40"/>
      <RadioBtn name="r2" type="RADIOBUTTON" groupId="2" pos_x="400" pos_y="250" size_x="200" size_y="40"/>
      <Slider name="vol" type="SLIDER" pos_x="400" pos_y="400" size_x="200" size_y="20"/>
    </Item></Menu></Menus>)";

class MenuRouting : public mtest::MenuFixture {
protected:
    void SetUp() override {
        mtest::MenuFixture::SetUp();
        Load(kPage);
        menu = ShowSettled("main");
        ASSERT_NE(menu, nullptr);
        sound.samples.played.clear();
    }
    menusystem::CControl* Control(const char* name) { return menu->GetControl(Id(name)); }
    CMenu* menu = nullptr;
};

TEST_F(MenuRouting, AClickReleasedInsidePlaysTheClickAndReportsTheButton) {
    EXPECT_TRUE(Click(150, 120));
    EXPECT_EQ(listener.events, (std::vector<Event>{{EventButtonClicked, Id("ok")}}));
    EXPECT_EQ(listener.LastId(), Id("ok"));
    EXPECT_EQ(sound.samples.Count(kClick), 1);
    EXPECT_FALSE(static_cast<menusystem::CButton*>(Control("ok"))->IsPressed());

    // Released outside: no sound, no event, the button back to normal.
    EXPECT_TRUE(Mouse(WM_LBUTTONDOWN, 150, 120, MK_LBUTTON));
    EXPECT_TRUE(static_cast<menusystem::CButton*>(Control("ok"))->IsPressed());
    EXPECT_TRUE(Mouse(WM_LBUTTONUP, 700, 700));
    EXPECT_FALSE(static_cast<menusystem::CButton*>(Control("ok"))->IsPressed());
    EXPECT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(sound.samples.Count(kClick), 1);
}

TEST_F(MenuRouting, TheHoverSoundPlaysOncePerEntry) {
    Mouse(WM_MOUSEMOVE, 150, 120);
    Mouse(WM_MOUSEMOVE, 160, 130);
    Mouse(WM_MOUSEMOVE, 170, 140);
    EXPECT_EQ(sound.samples.Count(kOver), 1);
    EXPECT_EQ(menu->GetMouseOver(), Control("ok"));
    EXPECT_EQ(Control("ok")->mouseOver, 1);
    // A static text, a disabled button and empty space are no hover targets.
    for (POINT p : {POINT{150, 320}, POINT{150, 220}, POINT{700, 700}}) {
        Mouse(WM_MOUSEMOVE, p.x, p.y);
        EXPECT_EQ(menu->GetMouseOver(), nullptr);
    }
    EXPECT_EQ(Control("ok")->mouseOver, 0);
    Mouse(WM_MOUSEMOVE, 150, 120);
    EXPECT_EQ(sound.samples.Count(kOver), 2);
    // A window move or size drops the highlight.
    EXPECT_FALSE(manager->MsgProc(nullptr, WM_SIZE, 0, 0, 0.0f, 0.0f));
    EXPECT_EQ(menu->GetMouseOver(), nullptr);
}

TEST_F(MenuRouting, FocusFollowsClicksSpaceRepeatsEscAndEmptySpaceDropIt) {
    // Before the first click or key, Esc is not a menu key.
    EXPECT_FALSE(Key(WM_KEYDOWN, VK_ESCAPE));
    Click(150, 120);
    EXPECT_EQ(menusystem::FocusedControl(), Control("ok"));
    listener.events.clear();
    // Space on the focused button activates it again.
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_SPACE));
    EXPECT_TRUE(Key(WM_KEYUP, VK_SPACE));
    EXPECT_EQ(listener.events, (std::vector<Event>{{EventButtonClicked, Id("ok")}}));
    // Tab and the arrows do not move the focus.
    EXPECT_FALSE(Key(WM_KEYDOWN, VK_TAB));
    EXPECT_FALSE(Key(WM_KEYDOWN, VK_DOWN));
    EXPECT_EQ(menusystem::FocusedControl(), Control("ok"));
    // Esc clears it.
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_ESCAPE));
    EXPECT_EQ(menusystem::FocusedControl(), nullptr);
    EXPECT_EQ(Control("ok")->hasFocus, 0);
    EXPECT_FALSE(Key(WM_KEYDOWN, VK_ESCAPE));

    // A left press on empty space, or on a disabled button, drops the focus and is not taken.
    for (POINT p : {POINT{700, 700}, POINT{150, 220}}) {
        Click(150, 120);
        ASSERT_EQ(menusystem::FocusedControl(), Control("ok"));
        EXPECT_FALSE(Mouse(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON)) << p.x << "," << p.y;
        EXPECT_EQ(menusystem::FocusedControl(), nullptr);
        Mouse(WM_LBUTTONUP, p.x, p.y);
    }
}

TEST_F(MenuRouting, DisabledAndHiddenControlsGetNothing) {
    EXPECT_FALSE(Click(150, 220));
    Control("ok")->SetVisible(false);
    EXPECT_FALSE(Click(150, 120));
    Control("ok")->SetVisible(true);
    menu->inputEnabled = 0;
    EXPECT_FALSE(Click(150, 120));
    menu->inputEnabled = 1;
    menu->mouseInput = 0;
    EXPECT_FALSE(Click(150, 120));
    EXPECT_TRUE(listener.events.empty());
    EXPECT_TRUE(sound.samples.played.empty());
}

TEST_F(MenuRouting, CheckBoxTogglesAndRadioButtonsShareOneGroup) {
    auto* box = static_cast<menusystem::CCheckBox*>(Control("box"));
    auto* r1 = static_cast<menusystem::CRadioButton*>(Control("r1"));
    auto* r2 = static_cast<menusystem::CRadioButton*>(Control("r2"));
    Click(410, 110);
    EXPECT_TRUE(box->GetChecked());
    Click(500, 110);
    EXPECT_FALSE(box->GetChecked());
    Click(410, 210);
    EXPECT_TRUE(r1->GetChecked());
    // Different "groupId" values, one group all the same.
    Click(410, 260);
    EXPECT_TRUE(r2->GetChecked());
    EXPECT_FALSE(r1->GetChecked());
    // The user cannot uncheck a radio button.
    Click(410, 260);
    EXPECT_TRUE(r2->GetChecked());
    const std::vector<Event> expected = {{EventCheckBoxChanged, Id("box")},
                                         {EventCheckBoxChanged, Id("box")},
                                         {EventRadioChanged, Id("r1")},
                                         {EventRadioChanged, Id("r2")},
                                         {EventRadioChanged, Id("r2")}};
    EXPECT_EQ(listener.events, expected);
    EXPECT_EQ(sound.samples.Count(kClick), 5);
}

TEST_F(MenuRouting, SliderDragsAndReportsOnRelease) {
    auto* slider = static_cast<menusystem::CSlider*>(Control("vol"));
    ASSERT_EQ(slider->GetValue(), 50);
    // The button sits at 400 + 100; drag it 50 pixels right: +25.
    EXPECT_TRUE(Mouse(WM_LBUTTONDOWN, 500, 410, MK_LBUTTON));
    EXPECT_TRUE(Mouse(WM_MOUSEMOVE, 550, 410, MK_LBUTTON));
    EXPECT_EQ(slider->GetValue(), 75);
    EXPECT_TRUE(Mouse(WM_LBUTTONUP, 550, 410));
    EXPECT_FALSE(slider->IsPressed());
    const std::vector<Event> expected = {{EventSliderValueChanged, Id("vol")},
                                         {EventSliderValueChanged, Id("vol")}};
    EXPECT_EQ(listener.events, expected);
    // A click on the track right of the button steps by one.
    Mouse(WM_LBUTTONDOWN, 595, 410, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 595, 410);
    EXPECT_EQ(slider->GetValue(), 76);
    // Values set from code are silent.
    listener.events.clear();
    slider->SetValueInternal(10);
    slider->SetRange(20, 30);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_EQ(slider->GetValue(), 20);
}

TEST_F(MenuRouting, ADragThatStartsOnTheTrackTakesTheButtonUnderThePointer) {
    // The track runs from 400 to 600 for 0..100; the button sits at 500 (50).
    struct Case {
        int press;   // on the track, beside the button
        int stepped; // the value after the press: one step toward it
        int moveTo;
        int dragged; // the value under the pointer
    };
    const Case cases[] = {
        {595, 51, 560, 80},                                          // right of the button, dragged left
        {595, 51, 599, 100}, {595, 51, 420, 10}, {405, 49, 450, 25}, // left of the button, dragged right
        {405, 49, 700, 100},
    };
    auto* slider = static_cast<menusystem::CSlider*>(Control("vol"));
    for (const Case& c : cases) {
        slider->SetValueInternal(50);
        EXPECT_TRUE(Mouse(WM_LBUTTONDOWN, c.press, 410, MK_LBUTTON));
        EXPECT_EQ(slider->GetValue(), c.stepped) << c.press << " to " << c.moveTo;
        EXPECT_TRUE(Mouse(WM_MOUSEMOVE, c.moveTo, 410, MK_LBUTTON));
        EXPECT_EQ(slider->GetValue(), c.dragged) << c.press << " to " << c.moveTo;
        EXPECT_TRUE(Mouse(WM_LBUTTONUP, c.moveTo, 410));
    }
}

} // namespace
