// Controls on their own and as the menu build makes them: colour blending and its conversion for
// drawing, element slots, text colours without element 0, hit rectangles, slider arithmetic, and
// which item keywords make which control from which record.

#include "menu_test_support.h"

#include "menus/button.h"
#include "menus/check_box.h"
#include "menus/slider.h"
#include "menus/static_control.h"
#include "platform/win/virtual_keys.h"

namespace {

using menusystem::CMenu;
using menusystem::MenuDescriptionStore;
using renderengine::render::ColorArgb;

using menusystem::BlendColor;
using menusystem::CElement;
using mtest::Id;

// Init puts the given colour in every state but two. State 1 gets a fixed grey at alpha 0xC8 and
// state 2 gets transparent zero, whatever colour is passed, and the current colour starts at the
// given one.
TEST(BlendColor, InitGivesGreyDisabledAndTransparentHidden) {
    BlendColor colour;
    colour.Init(0xFF102030u);
    const ColorArgb expected[6] = {0xFF102030u, 0xC8808080u, 0u, 0xFF102030u, 0xFF102030u, 0xFF102030u};
    for (int state = 0; state < 6; ++state) {
        EXPECT_EQ(colour.states[state], expected[state]) << state;
    }
    EXPECT_EQ(colour.CurrentArgb(), 0xFF102030u);
}

// Blend moves each channel toward the target state by k = elapsed / rate, with k capped at 1; a
// rate of zero or below jumps straight there. For example 0.1 / 0.2 gives k = 0.5, so 0xFF becomes
// 127.5, rounded to 0x80, while 0x80, 0x40 and 0x20 halve exactly.
TEST(BlendColor, MovesTowardTheStateByElapsedOverRate) {
    struct Case {
        float elapsed;
        float rate;
        ColorArgb expected;
    };
    // From transparent black toward 0xFF804020 (hidden -> normal).
    const Case cases[] = {
        {0.0f, 0.0f, 0xFF804020u},  // rate 0 jumps
        {0.5f, -1.0f, 0xFF804020u}, // so does a negative rate
        {0.1f, 0.2f, 0x80402010u},  // half way
        {1.0f, 0.2f, 0xFF804020u},  // k capped at 1
        {0.0f, 0.2f, 0x00000000u},  // no time, no change
    };
    for (const Case& c : cases) {
        // A fresh colour starts at 0, transparent black, so each case blends from the same start
        // toward the one state that is set.
        BlendColor colour;
        colour.states[menusystem::STATE_NORMAL] = 0xFF804020u;
        colour.Blend(menusystem::STATE_NORMAL, c.elapsed, c.rate);
        EXPECT_EQ(colour.CurrentArgb(), c.expected) << c.elapsed << " " << c.rate;
    }
}

// Each channel is scaled by 255, rounded half up and clamped to 0..255: 0.5 gives 127.5 and so
// 128, 0.002 gives 0.51 and so 1, and 0.99 gives 252.45 and so 252, while 1.5 and -0.3 clamp to
// the ends.
TEST(BlendColor, ChannelsConvertWithRoundingAndClamping) {
    struct Case {
        float channel;
        std::uint32_t byte;
    };
    for (const Case& c : {Case{1.0f, 255}, Case{1.5f, 255}, Case{0.5f, 128}, Case{0.001f, 0}, Case{0.002f, 1},
                          Case{0.0f, 0}, Case{-0.3f, 0}, Case{0.99f, 252}}) {
        EXPECT_EQ(menusystem::ChannelToByte(c.channel), c.byte) << c.channel;
    }
}

// Setting slot 3 on a control with one element grows the list to four, and the two slots between
// get default elements with id 0, a null texture and a transparent colour.
TEST(ControlElements, SetElementFillsLowerSlotsAndRefusesNull) {
    menusystem::CButton button;
    CElement first;
    first.id = 1;
    ASSERT_EQ(button.SetElement(0, &first), S_OK);
    CElement fourth;
    fourth.id = 4;
    fourth.textureColor.Init(0xFFFFFFFFu);
    EXPECT_EQ(button.SetElement(3, &fourth), S_OK);
    ASSERT_EQ(button.ElementCount(), 4u);
    for (std::size_t slot : {1u, 2u}) {
        EXPECT_EQ(button.ElementAt(slot)->id, 0u);
        EXPECT_TRUE(button.ElementAt(slot)->texture.IsNull());
        EXPECT_EQ(button.ElementAt(slot)->textureColor.CurrentArgb(), 0u);
    }
    // GetElement and ElementAt do not take the same number here: GetElement(4) yields the element
    // in slot 3, and GetElement well past the end yields null.
    EXPECT_EQ(button.GetElement(4), button.ElementAt(3));
    EXPECT_NE(button.ElementAt(3), &fourth); // a copy
    EXPECT_EQ(button.GetElement(9), nullptr);
    // A null element is refused with E_INVALIDARG, and an index too large to grow to fails with
    // E_OUTOFMEMORY; neither call changes the count.
    EXPECT_EQ(button.SetElement(5, nullptr), E_INVALIDARG);
    EXPECT_EQ(button.SetElement(0xFFFFFFFFu, &first), E_OUTOFMEMORY);
    EXPECT_EQ(button.ElementCount(), 4u);
}

// Without element 0 there is nowhere to keep a text colour, so SetTextColor is dropped and every
// state, in range or not, reads 0.
TEST(ControlElements, TextColourNeedsElementZero) {
    menusystem::CStatic label;
    label.SetTextColor(0xFF00FF00u);
    for (int state : {0, 3, 5, 6, -1}) {
        EXPECT_EQ(label.GetTextColor(state), 0u) << state;
    }
    CElement element;
    element.SetFont(core::Guid{}, 0xFF112233u, 0);
    ASSERT_EQ(label.SetElement(0, &element), S_OK);
    // Once element 0 exists, SetTextColor fills its states as Init does, so the disabled state
    // takes the fixed grey rather than the green; state 6 lies outside the six states and reads 0.
    label.SetTextColor(0xFF00FF00u);
    EXPECT_EQ(label.GetTextColor(menusystem::STATE_NORMAL), 0xFF00FF00u);
    EXPECT_EQ(label.GetTextColor(menusystem::STATE_DISABLED), 0xC8808080u);
    EXPECT_EQ(label.GetTextColor(6), 0u);
}

// The button's hit area is half-open, x from 10 up to but not including 40 and y from 20 up to 60,
// so (39,59) is inside while (40,30) and (20,60) are not. A static label takes no point at all.
TEST(ControlHitTest, EdgesAndShapes) {
    menusystem::CButton button;
    button.x = 10;
    button.y = 20;
    button.width = 30;
    button.height = 40;
    button.UpdateRects();
    menusystem::CStatic label;
    label.x = 10;
    label.y = 20;
    label.width = 30;
    label.height = 40;
    label.UpdateRects();
    struct Case {
        POINT point;
        bool inside;
    };
    for (const Case& c : {Case{{10, 20}, true}, Case{{39, 59}, true}, Case{{40, 30}, false},
                          Case{{20, 60}, false}, Case{{9, 30}, false}}) {
        EXPECT_EQ(button.ContainsPoint(c.point), c.inside) << c.point.x << "," << c.point.y;
        EXPECT_FALSE(label.ContainsPoint(c.point));
    }
    menusystem::CCheckBox box;
    box.x = 0;
    box.y = 0;
    box.width = 200;
    box.height = 40;
    box.UpdateRects();
    // With a 200 x 40 check box at the origin, the box ends at x 40 and the text starts at x 50.
    EXPECT_EQ(box.BoxRect().right, 40);
    EXPECT_EQ(box.TextRect().left, 50);
}

// The button's offset is (value - min) * width / (max - min), or 0 when the range is empty.
// ValueFromPosition maps back as min + 0.5 + offset * (max - min) / width, truncated toward zero;
// for 0..100 over 200 that is 0.5 + 100 * 100 / 200 = 50.5, so 50.
TEST(SliderMaths, ButtonPlaceAndValueFromPosition) {
    struct Case {
        std::int32_t min, max, value, width;
        std::int32_t buttonX;
        std::int32_t atMiddle; // ValueFromPosition of the track's middle
    };
    const Case cases[] = {
        {0, 100, 50, 200, 100, 50}, {0, 100, 100, 200, 200, 50},
        {10, 20, 15, 100, 50, 15},  {5, 5, 5, 100, 0, 5}, // an empty range: the button at the left end
        {0, 100, 30, 0, 0, 0},                            // no width: the minimum
        {-50, 50, -50, 101, 0, 0}, // truncation toward zero: -50 + 0.5 + 50.5 * 100 / 101
    };
    for (const Case& c : cases) {
        menusystem::CSlider slider;
        slider.x = 100;
        slider.y = 10;
        slider.width = c.width;
        slider.height = 20;
        slider.SetRange(c.min, c.max);
        slider.SetValueInternal(c.value);
        slider.UpdateRects();
        EXPECT_EQ(slider.GetButtonX(), c.buttonX) << c.min << ".." << c.max;
        // With x 100 and height 20, the button is 20 wide and its left edge lies 10 left of x plus
        // the offset.
        EXPECT_EQ(slider.ButtonRect().left, 100 - 10 + c.buttonX);
        EXPECT_EQ(slider.ButtonRect().right - slider.ButtonRect().left, 20);
        EXPECT_EQ(slider.ValueFromPosition(100 + c.width / 2), c.atMiddle) << c.min << ".." << c.max;
    }
}

// A new slider's value is brought into each new range. Clamping raises the value to the minimum
// first and then lowers it to the maximum, so for 30..0 the value 10 becomes 30 and then 0.
TEST(SliderMaths, ClampTakesTheLowerBoundFirst) {
    menusystem::CSlider slider;
    slider.SetRange(10, 20);
    EXPECT_EQ(slider.GetValue(), 20); // 50 clamped
    slider.SetValueInternal(-5);
    EXPECT_EQ(slider.GetValue(), 10);
    slider.SetRange(30, 0);
    EXPECT_EQ(slider.GetValue(), 0); // minimum above maximum: the maximum
}

// Home and End go to the ends, Left and Down step one down, Right and Up step one up, and Next and
// Prior move a page down and up. Key-up messages and other keys are not taken and leave the value
// alone.
TEST(SliderMaths, KeysAndWheelStepTheValue) {
    struct Case {
        UINT message;
        WPARAM wParam;
        std::int32_t expected;
        bool taken;
    };
    // Range 0..300 (page step 30), starting at 100.
    const Case cases[] = {
        {WM_KEYDOWN, VK_HOME, 0, true},
        {WM_KEYDOWN, VK_END, 300, true},
        {WM_KEYDOWN, VK_LEFT, 99, true},
        {WM_KEYDOWN, VK_DOWN, 99, true},
        {WM_KEYDOWN, VK_RIGHT, 101, true},
        {WM_KEYDOWN, VK_UP, 101, true},
        {WM_KEYDOWN, VK_NEXT, 70, true},
        {WM_KEYDOWN, VK_PRIOR, 130, true},
        {WM_KEYDOWN, 'A', 100, false},
        {WM_KEYUP, VK_HOME, 100, false},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 99, true},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, -240), 102, true},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 100, true},
    };
    for (const Case& c : cases) {
        menusystem::CSlider slider;
        slider.width = 300;
        slider.height = 10;
        slider.SetRange(0, 300);
        slider.SetValueInternal(100);
        // Wheel messages go through HandleMouse. Each 120 of delta steps the value by one against
        // the wheel's sign, so 120 gives 99 and -240 gives 102; a delta of 60 is taken but moves
        // nothing.
        const bool taken = c.message == WM_MOUSEWHEEL
                               ? slider.HandleMouse(c.message, POINT{0, 0}, c.wParam, 0)
                               : slider.HandleKeyboard(c.message, c.wParam, 0);
        EXPECT_EQ(taken, c.taken) << c.message << " " << c.wParam;
        EXPECT_EQ(slider.GetValue(), c.expected) << c.message << " " << c.wParam;
    }
    // In 0..50 the page step is 10, the least it may be, so Prior from 25 gives 35.
    menusystem::CSlider small;
    small.SetRange(0, 50);
    small.SetValueInternal(25);
    small.HandleKeyboard(WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(small.GetValue(), 35); // step at least 10
    // A disabled slider takes no keys, not even Home.
    small.SetEnabled(false);
    EXPECT_FALSE(small.HandleKeyboard(WM_KEYDOWN, VK_HOME, 0));
}

// Which control an item makes, by its node name (record) and its "type" keyword.
class MenuBuild : public mtest::MenuFixture {};

// One item is made for every pair of node name and keyword, named node/keyword, and each expected
// type is worked out from the table. Keywords match only exactly, so "button" and "STATIC " with
// its trailing space make nothing on any node.
TEST_F(MenuBuild, KeywordAndRecordChooseTheControl) {
    const char* nodes[] = {"Static", "Button",   "CheckBox", "RadioBtn",
                           "Edit",   "ComboBox", "ListBox",  "Slider"};
    struct Keyword {
        const char* text;
        int type;           // the control's type, or -1 for none
        bool needsButton;   // any record but a static one
        const char* onlyOn; // the one node name that works, or null
        const char* alsoOn; // a second node name that works, or null
    };
    const Keyword keywords[] = {
        {"STATIC", 1, false, nullptr, nullptr},       {"BUTTON", 0, true, nullptr, nullptr},
        {"CHECKBOX", 2, true, nullptr, nullptr},      {"RADIOBUTTON", 3, true, nullptr, nullptr},
        {"SLIDER", 5, false, "Slider", nullptr},      {"EDIT", 6, false, "Edit", nullptr},
        {"LISTBOX", 8, false, "ListBox", "ComboBox"}, {"COMBOBOX", 4, false, "ListBox", "ComboBox"},
        {"button", -1, false, nullptr, nullptr},      {"STATIC ", -1, false, nullptr, nullptr},
    };
    std::string xml = "<Menus><Menu name=\"all\"><Item>";
    for (const char* node : nodes) {
        for (const Keyword& k : keywords) {
            xml += std::string("<") + node + " name=\"" + node + "/" + k.text + "\" type=\"" + k.text +
                   "\" size_x=\"10\" size_y=\"10\"/>";
        }
    }
    Load(xml + "</Item></Menu></Menus>");
    CMenu* menu = Show("all");
    ASSERT_NE(menu, nullptr);
    for (const char* node : nodes) {
        for (const Keyword& k : keywords) {
            int expected = k.type;
            const bool onAllowedNode = k.onlyOn == nullptr || node == std::string(k.onlyOn) ||
                                       (k.alsoOn != nullptr && node == std::string(k.alsoOn));
            // Button-like keywords fail on a Static record, and keywords tied to nodes fail on any
            // other node. For example, COMBOBOX on a Slider node gives -1, while on a ListBox node
            // it gives type 4.
            if ((k.needsButton && std::string(node) == "Static") || !onAllowedNode) {
                expected = -1;
            }
            const menusystem::CControl* control =
                menu->GetControl(Id((std::string(node) + "/" + k.text).c_str()));
            // An item that made no control counts as -1, the same as a keyword with no type.
            const int made = control != nullptr ? static_cast<int>(control->type) : -1;
            EXPECT_EQ(made, expected) << node << " " << k.text;
        }
    }
}

// enabled="0" reaches only the button and the slider. Tooltip text reaches the button, slider,
// check box and edit box, but not the static, list box or combo box, and fade becomes the button's
// blend rate.
TEST_F(MenuBuild, EnabledAndTooltipReachOnlyTheControlsThatTakeThem) {
    Load(R"(<Menus><Menu name="m"><Item>
        <Button name="b" type="BUTTON" enabled="0" tooltiptext="press" fade="0.25"/>
        <Slider name="s" type="SLIDER" enabled="0" min="10" max="20" tooltiptext="slide"/>
        <CheckBox name="c" type="CHECKBOX" enabled="0" tooltiptext="tick"/>
        <Button name="st" type="STATIC" enabled="0" tooltiptext="none"/>
        <Edit name="e" type="EDIT" enabled="0" tooltiptext="type"/>
        <ListBox name="l" type="LISTBOX" enabled="0" tooltiptext="pick"/>
        <ComboBox name="co" type="COMBOBOX" enabled="0" tooltiptext="open"/>
        </Item></Menu></Menus>)");
    CMenu* menu = Show("m");
    ASSERT_NE(menu, nullptr);
    struct Case {
        const char* name;
        bool enabled;
        const char16_t* tooltip;
    };
    for (const Case& c :
         {Case{"b", false, u"press"}, Case{"s", false, u"slide"}, Case{"c", true, u"tick"},
          Case{"st", true, u""}, Case{"e", true, u"type"}, Case{"l", true, u""}, Case{"co", true, u""}}) {
        menusystem::CControl* control = menu->GetControl(Id(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->GetEnabled(), c.enabled) << c.name;
        EXPECT_EQ(control->tooltipText, c.tooltip) << c.name;
    }
    EXPECT_EQ(menu->GetControl(Id("b"))->blendRate, 0.25f);
    // The slider's starting value of 50 is clamped into the range 10..20, giving 20.
    EXPECT_EQ(static_cast<menusystem::CSlider*>(menu->GetControl(Id("s")))->GetValue(), 20);
}

// A misspelt element name leaves its slot empty: the slot draws nothing, the control never reads
// through a missing element.
TEST_F(MenuBuild, MissingElementSlotsDrawNothing) {
    // An element name that matches no Element leaves its slot empty, and a trailing unmatched name
    // adds no slot. So b2 has one element, while b1, whose bad name comes first, has two.
    Load(R"(<Menus><Menu name="m">
        <Element name="good" texture="5-0-0-0" rcTexture="0,0,8,8">
          <TexturBlendColor><State state="STATE_NORMAL" color="255,255,255,255"/></TexturBlendColor>
        </Element>
        <Item>
        <Button name="b1" type="BUTTON" text="x" element0="goood" element1="good" size_x="10" size_y="10"/>
        <Button name="b2" type="BUTTON" text="x" element0="good" element1="gooood" size_x="10" size_y="10"/>
        <Button name="b3" type="BUTTON" text="x" size_x="10" size_y="10"/>
        <CheckBox name="c" type="CHECKBOX" text="x" element0="nope" element1="good" size_x="10" size_y="10"/>
        <Slider name="s1" type="SLIDER" element0="nope" element1="good" size_x="10" size_y="10"/>
        <Slider name="s2" type="SLIDER" element0="good" size_x="10" size_y="10"/>
        <Static name="t" type="STATIC" text="x" element0="nope" size_x="10" size_y="10"/>
        </Item></Menu></Menus>)");
    CMenu* menu = Show("m");
    ASSERT_NE(menu, nullptr);
    // Settle lets the colours blend in before anything is drawn and counted.
    Settle();
    struct Case {
        const char* name;
        std::size_t elements;
        std::size_t draws;
    };
    for (const Case& c : {Case{"b1", 2, 1}, Case{"b2", 1, 1}, Case{"b3", 0, 0}, Case{"c", 2, 0},
                          Case{"s1", 2, 1}, Case{"s2", 1, 1}, Case{"t", 0, 0}}) {
        menusystem::CControl* control = menu->GetControl(Id(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->ElementCount(), c.elements) << c.name;
        // The "good" element sets only a texture colour, so each control's normal text colour
        // reads 0.
        EXPECT_EQ(control->GetTextColor(menusystem::STATE_NORMAL), 0u) << c.name;
        // The log is cleared before each render so the draw count belongs to this control alone.
        Rec()->ClearLog();
        control->Render(0.1f);
        EXPECT_EQ(Rec()->Draws().size(), c.draws) << c.name;
    }
}

} // namespace
