// "menu.xml" read into descriptions: the defaults of absent attributes, keyword tables, element
// colours, item records, the first of two pages of one name, and the texture preload's percentage.

#include "menu_test_support.h"

#include "menus/menu_items.h"
#include "platform/d3d/d3dx9_2d.h"

#include <algorithm>
#include <cstdlib>

namespace {

using menusystem::CMenu;
using menusystem::MenuDescriptionStore;
using renderengine::render::ColorArgb;

using menusystem::CLoadElement;
using menusystem::MenuDescription;
using mtest::Id;
using mtest::StoreFromXml;

// Checks that the store holds exactly one page and returns the first one. EXPECT lets the calling
// test go on reporting when the count is wrong.
const MenuDescription& OnlyPage(const MenuDescriptionStore& store) {
    EXPECT_EQ(store.Count(), 1u);
    return *store.At(0);
}

// An empty <Menu/> element leaves the design resolution at 1024 by 768. Every other number, Guid
// and string stays zero, null or empty.
TEST(MenuDescription, AbsentAttributesTakeTheirDefaults) {
    auto store = StoreFromXml("<Menus><Menu/></Menus>");
    const MenuDescription& page = OnlyPage(*store);
    EXPECT_EQ(page.id, Id(""));
    EXPECT_EQ(page.name, "");
    EXPECT_TRUE(page.soundClick.IsNull() && page.soundOver.IsNull() && page.menuSound.IsNull());
    EXPECT_TRUE(page.texture.IsNull());
    EXPECT_EQ(page.soundStopOnExit, 0);
    EXPECT_EQ(page.resX, 1024);
    EXPECT_EQ(page.resY, 768);
    // OR-ing the four colours, and likewise the rectangles below, makes one expectation that
    // passes only when all four are zero.
    EXPECT_EQ(page.colorLeft | page.colorTop | page.colorRight | page.colorBottom, 0u);
    EXPECT_EQ(page.bkgX | page.bkgY | page.bkgWidth | page.bkgHeight, 0);
    EXPECT_EQ(page.texLeft | page.texTop | page.texRight | page.texBottom, 0);
    EXPECT_EQ(page.depth, 0.0f);
    EXPECT_EQ(page.fadeIn, 0.0f);
    EXPECT_EQ(page.fadeOut, 0.0f);
    EXPECT_EQ(page.nextMenu, Id(""));
    EXPECT_EQ(page.transitionIn, "");
    EXPECT_EQ(page.transitionOut, "");
}

// Each attribute name goes to one field. Colours read as alpha,red,green,blue, and Guids read as
// hex words separated by '-'.
TEST(MenuDescription, AttributesAreReadIntoTheirFields) {
    auto store = StoreFromXml(R"(<Menus><Menu name="main" soundclick="c1-0-0-0" soundover="d1-2-3-4"
        menusound="e1.0.0.0" SoundStopOnExit="true" depth="0.5" rcBkg="10, 20, 300, 400"
        color_left="255,1,2,3" color_top="128,4,5,6" color_right="1,7,8,9" color_bottom="0,10,11,12"
        texture="77-0-0-0" rcTexture="1,2,3,4" FadeIn="0.25" FadeOut="1.5" transitionIn="move"
        transitionOut="fade" NextMenu="options" resX="640" resY="480"/></Menus>)");
    const MenuDescription& page = OnlyPage(*store);
    EXPECT_EQ(page.id, Id("main"));
    // "c1-0-0-0" gives first word 0xC1 and "d1-2-3-4" gives last word 4, so Guid words are read as
    // hex.
    EXPECT_EQ(page.soundClick.w[0], 0xC1u);
    EXPECT_EQ(page.soundOver.w[3], 4u);
    // menusound is written with dots, yet its first word still reads as 0xE1. Only that word is
    // checked.
    EXPECT_EQ(page.menuSound.w[0], 0xE1u);
    EXPECT_EQ(page.soundStopOnExit, 1);
    EXPECT_EQ(page.depth, 0.5f);
    // rcBkg has spaces after its commas and still reads: X is 10 and height is 400.
    EXPECT_EQ(page.bkgX, 10);
    EXPECT_EQ(page.bkgHeight, 400);
    // "255,1,2,3" packs alpha first: 0xFF, then 01, 02, 03 gives 0xFF010203.
    EXPECT_EQ(page.colorLeft, 0xFF010203u);
    EXPECT_EQ(page.colorTop, 0x80040506u);
    EXPECT_EQ(page.colorRight, 0x01070809u);
    EXPECT_EQ(page.colorBottom, 0x000A0B0Cu);
    EXPECT_EQ(page.texture.w[0], 0x77u);
    // rcTexture "1,2,3,4" fills left, top, right, bottom in that order, so right is 3 and bottom
    // is 4.
    EXPECT_EQ(page.texRight, 3);
    EXPECT_EQ(page.texBottom, 4);
    EXPECT_EQ(page.fadeIn, 0.25f);
    EXPECT_EQ(page.fadeOut, 1.5f);
    EXPECT_EQ(page.transitionIn, "move");
    EXPECT_EQ(page.transitionOut, "fade");
    EXPECT_EQ(page.nextMenu, Id("options"));
    EXPECT_EQ(page.resX, 640);
    EXPECT_EQ(page.resY, 480);
}

// SoundStopOnExit is 1 only for the exact lower-case "true". Upper case, "1", a trailing space and
// the empty string all give 0.
TEST(MenuDescription, KeywordsAreExact) {
    struct Case {
        const char* stopOnExit;
        int expected;
    };
    for (const Case& c : {Case{"true", 1}, Case{"TRUE", 0}, Case{"1", 0}, Case{"true ", 0}, Case{"", 0}}) {
        auto store =
            StoreFromXml(std::string("<Menus><Menu SoundStopOnExit=\"") + c.stopOnExit + "\"/></Menus>");
        EXPECT_EQ(OnlyPage(*store).soundStopOnExit, c.expected) << c.stopOnExit;
    }
}

// A resolution below 1, such as 0 or -5, falls back to 1024 by 768. The second page keeps resX 1
// and gets the default resY because resY is absent.
TEST(MenuDescription, DesignResolutionBelowOneIsTheDefault) {
    auto store = StoreFromXml(R"(<Menus><Menu resX="0" resY="-5"/><Menu resX="1"/></Menus>)");
    EXPECT_EQ(store->At(0)->resX, 1024);
    EXPECT_EQ(store->At(0)->resY, 768);
    EXPECT_EQ(store->At(1)->resX, 1);
}

TEST(MenuDescription, PlacesAndSizesAreHeldInTheDesignRange) {
    // Every place, size and offset of a page; the design resolution too, above 1.
    struct Case {
        const char* text;
        std::int32_t read;
        // The number lists (rcBkg, rcTexture) split at '-' as well as at ',', so "v,v,v,v" gives
        // these two numbers in turn.
        std::int32_t listed[2];
    };
    // The expected values show reads held to -65536..65536: "65537" and every larger number give
    // 65536. "-1e9" reads as -1 because reading stops at 'e', and "12abc" reads as 12. In a list,
    // a leading '-' splits off an empty word that reads 0. So "-65536,-65536,…" alternates 0 and
    // 65536.
    const Case cases[] = {
        {"1000", 1000, {1000, 1000}},
        {"-65536", -65536, {0, 65536}},
        {"65537", 65536, {65536, 65536}},
        {"2147483647", 65536, {65536, 65536}},
        {"2147483648", 65536, {65536, 65536}},
        {"-2147483649", -65536, {0, 65536}},
        {"99999999999", 65536, {65536, 65536}},
        {"-1e9", -1, {0, 1}},
        {"12abc", 12, {12, 12}},
    };
    for (const Case& c : cases) {
        const std::string v = c.text;
        // Four copies joined by commas fill the four-number lists rcBkg and rcTexture on the page
        // and on the element.
        const std::string four = v + "," + v + "," + v + "," + v;
        auto store = StoreFromXml("<Menus><Menu rcBkg=\"" + four + "\" rcTexture=\"" + four + "\" resX=\"" +
                                  v + "\"><Element name=\"e\" rcTexture=\"" + four + "\" overOffsetX=\"" + v +
                                  "\" overOffsetY=\"" + v + "\"/><Item><Button pos_x=\"" + v + "\" pos_y=\"" +
                                  v + "\" size_x=\"" + v + "\" size_y=\"" + v + "\"/></Item></Menu></Menus>");
        const MenuDescription& page = OnlyPage(*store);
        // Fields at even positions of a list take the first listed number, and fields at odd
        // positions take the second.
        const std::int32_t even = c.listed[0];
        const std::int32_t odd = c.listed[1];
        EXPECT_EQ(page.bkgX, even) << c.text;
        EXPECT_EQ(page.bkgY, odd) << c.text;
        EXPECT_EQ(page.bkgWidth, even) << c.text;
        EXPECT_EQ(page.bkgHeight, odd) << c.text;
        EXPECT_EQ(page.texLeft, even) << c.text;
        EXPECT_EQ(page.texTop, odd) << c.text;
        EXPECT_EQ(page.texRight, even) << c.text;
        EXPECT_EQ(page.texBottom, odd) << c.text;
        const RECT& texels = page.elements.at(0)->textureRect;
        EXPECT_EQ(texels.left, even) << c.text;
        EXPECT_EQ(texels.top, odd) << c.text;
        EXPECT_EQ(texels.right, even) << c.text;
        EXPECT_EQ(texels.bottom, odd) << c.text;
        // The clamped value becomes the design width unless it is below 1. For example, "-65536"
        // gives 1024.
        EXPECT_EQ(page.resX, c.read >= 1 ? c.read : 1024) << c.text;
        EXPECT_EQ(page.elements.at(0)->offsetX, c.read) << c.text;
        EXPECT_EQ(page.elements.at(0)->offsetY, c.read) << c.text;
        // The reference form of dynamic_cast throws std::bad_cast if the first item is not a
        // button, which fails the test.
        const auto& button = dynamic_cast<const menusystem::TItemButton&>(*page.items.at(0));
        EXPECT_EQ(button.posX, c.read) << c.text;
        EXPECT_EQ(button.posY, c.read) << c.text;
        EXPECT_EQ(button.sizeX, c.read) << c.text;
        EXPECT_EQ(button.sizeY, c.read) << c.text;
    }
}

// The <Other> node is not a page, so three pages remain. Find returns the first page named "a",
// the one with depth 1.
TEST(MenuDescription, FindGivesTheFirstOfTwoPagesWithOneName) {
    auto store = StoreFromXml(R"(<Menus><Other name="a"/><Menu name="a" depth="1"/><Menu name="a" depth="2"/>
        <Menu name="b"/></Menus>)");
    ASSERT_EQ(store->Count(), 3u);
    ASSERT_NE(store->Find(Id("a")), nullptr);
    EXPECT_EQ(store->Find(Id("a"))->depth, 1.0f);
    // Find hands back the same pointer that At gives for that page. For a name no page has, it
    // returns nullptr.
    EXPECT_EQ(store->Find(Id("b")), store->At(2));
    EXPECT_EQ(store->Find(Id("c")), nullptr);
}

// Load fails both on a null document and on a document without a root element, and the store stays
// empty. Find on an empty store returns nullptr, even for the empty id.
TEST(MenuDescription, DocumentWithoutRootOrNoDocumentLeavesTheStoreEmpty) {
    MenuDescriptionStore store;
    EXPECT_FALSE(store.Load(nullptr));
    // xmlNewDoc builds a document with no root element.
    EXPECT_FALSE(store.Load(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"))));
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(store.Find(Id("")), nullptr);
}

// Item node name -> record class, and the defaults every record gets.
TEST(MenuItems, NodeNamesMakeTheirRecordsWithDefaults) {
    // Ten nodes give eight records. "Unknown" and lower-case "static" make none, so node names are
    // matched exactly.
    auto store = StoreFromXml(R"(<Menus><Menu><Item>
        <Static/><Button/><CheckBox/><RadioBtn/><Edit/><ComboBox/><ListBox/><Slider/><Unknown/><static/>
        </Item></Menu></Menus>)");
    const auto& items = OnlyPage(*store).items;
    ASSERT_EQ(items.size(), 8u);
    EXPECT_NE(dynamic_cast<const menusystem::TItemStatic*>(items[0].get()), nullptr);
    // Each node makes its own class: a Static record is not a Button, and a ComboBox record is not
    // a ListBox.
    EXPECT_EQ(dynamic_cast<const menusystem::TItemButton*>(items[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<const menusystem::TItemButton*>(items[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<const menusystem::TItemCheckBox*>(items[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<const menusystem::TItemRadioButton*>(items[3].get()), nullptr);
    EXPECT_NE(dynamic_cast<const menusystem::TItemEdit*>(items[4].get()), nullptr);
    EXPECT_NE(dynamic_cast<const menusystem::TItemComboBox*>(items[5].get()), nullptr);
    EXPECT_EQ(dynamic_cast<const menusystem::TItemListBox*>(items[5].get()), nullptr);
    EXPECT_NE(dynamic_cast<const menusystem::TItemListBox*>(items[6].get()), nullptr);
    const auto* slider = dynamic_cast<const menusystem::TItemSlider*>(items[7].get());
    ASSERT_NE(slider, nullptr);
    // A Slider without attributes starts at range 0..100 with value 50.
    EXPECT_EQ(slider->min, 0);
    EXPECT_EQ(slider->max, 100);
    EXPECT_EQ(slider->value, 50);
    // All eight records share the same defaults: empty id and type, enabled 1, fade 0.
    for (const auto& item : items) {
        EXPECT_EQ(item->id, Id(""));
        EXPECT_EQ(item->enabled, 1);
        EXPECT_EQ(item->fade, 0.0f);
        EXPECT_EQ(item->type, "");
    }
}

TEST(MenuItems, AttributesAndTextListsAreRead) {
    auto store = StoreFromXml(R"(<Menus><Menu><Item>
        <RadioBtn name="r" name_str="r" type="RADIOBUTTON" enabled="0" fade="0.5" pos_x="1" pos_y="2"
            size_x="3" size_y="4" tiefe="0.25" text="Hi" element0="e0" element1="e1" tabindex="7"
            tooltiptext="tip" groupId="3"/>
        <ListBox element2="e2" element3="e3" scrollbar0="s0" scrollbar3="s3">
            <TextList><Text text="one"/><Other text="x"/><Text/></TextList>
            <TextList/>
            <TextList><Text text="three"/></TextList>
        </ListBox>
        <Slider enabled="2" min="10" max="20"/>
        <Edit element8="last"/>
        </Item></Menu></Menus>)");
    const auto& items = OnlyPage(*store).items;
    // The four child nodes give four records, in document order.
    ASSERT_EQ(items.size(), 4u);
    const auto& radio = dynamic_cast<const menusystem::TItemRadioButton&>(*items[0]);
    EXPECT_EQ(radio.id, Id("r"));
    EXPECT_EQ(radio.type, "RADIOBUTTON");
    EXPECT_EQ(radio.enabled, 0);
    EXPECT_EQ(radio.fade, 0.5f);
    // pos_x, pos_y, size_x and size_y are 1, 2, 3 and 4, so their sum is 10.
    EXPECT_EQ(radio.posX + radio.posY + radio.sizeX + radio.sizeY, 10);
    EXPECT_EQ(radio.tiefe, 0.25f);
    EXPECT_EQ(radio.text, "Hi");
    EXPECT_EQ(radio.element0 + radio.element1, "e0e1");
    EXPECT_EQ(radio.tabIndex, 7);
    EXPECT_EQ(radio.tooltipText, "tip");
    EXPECT_EQ(radio.groupId, 3);
    const auto& list = dynamic_cast<const menusystem::TItemListBox&>(*items[1]);
    // Every TextList under one item adds to the same entries. Each <Text> gives one entry, "" when
    // it has no text attribute. <Other> children are skipped, and an empty TextList adds nothing.
    EXPECT_EQ(list.entries, (std::vector<std::string>{"one", "", "three"}));
    EXPECT_EQ(list.element2 + list.element3 + list.scrollBar[0] + list.scrollBar[3], "e2e3s0s3");
    const auto& slider = dynamic_cast<const menusystem::TItemSlider&>(*items[2]);
    // enabled="2" is stored as 1, while "0" above stays 0.
    EXPECT_EQ(slider.enabled, 1);
    EXPECT_EQ(slider.min, 10);
    EXPECT_EQ(slider.max, 20);
    // value keeps its default 50 even though the read range is 10..20.
    EXPECT_EQ(slider.value, 50);
    // On an Edit record, the element8 attribute lands at elements[6].
    EXPECT_EQ(dynamic_cast<const menusystem::TItemEdit&>(*items[3]).elements[6], "last");
}

// Wraps the xml in one page and expects one element there. The element is returned by value, so
// the copy outlives the local store.
CLoadElement ReadElement(const std::string& xml) {
    auto store = StoreFromXml("<Menus><Menu>" + xml + "</Menu></Menus>");
    EXPECT_EQ(OnlyPage(*store).elements.size(), 1u);
    return *OnlyPage(*store).elements.at(0);
}

// Keywords are matched exactly. Anything unmatched, like "static", "Normal", "CENTER" or "middle",
// leaves type 0, weight 700 and format 0. "left" and "top" also give 0, because DT_LEFT and DT_TOP
// are 0.
TEST(MenuElements, KeywordTables) {
    struct Case {
        const char* attributes;
        std::uint32_t type;
        std::int32_t weight;
        std::uint32_t format;
    };
    const Case cases[] = {
        {"", 0, 700, 0},
        {R"(type="STATIC" weight="thin" align="center" alignv="center")", 1, 100, DT_CENTER | DT_VCENTER},
        {R"(type="SCROLLBAR" weight="normal" align="right" alignv="bottom")", 9, 400, DT_RIGHT | DT_BOTTOM},
        {R"(type="IMEEDITBOX" weight="bold" align="left" alignv="top")", 7, 700, 0},
        {R"(type="static" weight="Normal" align="CENTER" alignv="middle")", 0, 700, 0},
    };
    for (const Case& c : cases) {
        const CLoadElement e = ReadElement(std::string("<Element ") + c.attributes + "/>");
        EXPECT_EQ(e.controlType, c.type) << c.attributes;
        EXPECT_EQ(e.fontWeight, c.weight) << c.attributes;
        EXPECT_EQ(e.textFormat, c.format) << c.attributes;
    }
}

// Reads the element's fields, then its blend colours. The <State> entries under TexturBlendColor
// and FontBlendColor go to the texture and font layers.
TEST(MenuElements, FieldsAndStateColours) {
    const CLoadElement e = ReadElement(R"(<Element name="btn" texture="5-0-0-0" height="18" font="Arial"
        width="3" italic="1" fontguid="f0-0-0-12" rcTexture="1,2,30,40" overOffsetX="2" overOffsetY="-1">
        <TexturBlendColor>
          <State state="STATE_NORMAL" color="255,10,20,30"/>
          <State state="STATE_PRESSED" color="128,1,2,3"/>
          <State state="STATE_HIDDEN" color="64,0,0,255"/>
          <State state="STATE_BOGUS" color="1,1,1,1"/>
        </TexturBlendColor>
        <FontBlendColor><State state="STATE_DISABLED" color="200,128,128,128"/></FontBlendColor>
        </Element>)");
    EXPECT_EQ(e.id, Id("btn"));
    EXPECT_EQ(e.texture.w[0], 5u);
    EXPECT_EQ(e.fontFace, "Arial");
    EXPECT_EQ(e.fontHeight, 18);
    EXPECT_EQ(e.fontWidth, 3);
    EXPECT_EQ(e.fontItalic, 1);
    // A font Guid that names no font asset keeps its last word.
    EXPECT_EQ(e.font.w[0], 0xF0u);
    EXPECT_EQ(e.font.w[3], 0x12u);
    // Texture rectangle "1,2,30,40" sums to 73.
    EXPECT_EQ(e.textureRect.left + e.textureRect.top + e.textureRect.right + e.textureRect.bottom, 73);
    EXPECT_EQ(e.offsetX, 2);
    EXPECT_EQ(e.offsetY, -1);
    // Listed states keep their colours; the others take the normal colour, hidden stays as listed.
    const ColorArgb texture[6] = {0xFF0A141Eu, 0xFF0A141Eu, 0x400000FFu,
                                  0xFF0A141Eu, 0xFF0A141Eu, 0x80010203u};
    // In this array, slot 2 holds the hidden colour and slot 5 the pressed one. The STATE_BOGUS
    // entry sets no slot.
    for (int state = 0; state < 6; ++state) {
        EXPECT_EQ(e.textureColor.states[state], texture[state]) << state;
    }
    // Unlisted hidden is transparent; the layer starts at the hidden colour.
    EXPECT_EQ(e.fontColor.states[menusystem::STATE_NORMAL], 0u);
    // "200,128,128,128" packs to 0xC8808080. The font layer's normal and hidden slots stay 0.
    EXPECT_EQ(e.fontColor.states[menusystem::STATE_DISABLED], 0xC8808080u);
    EXPECT_EQ(e.fontColor.states[menusystem::STATE_HIDDEN], 0u);
    // Each layer's current colour starts at its hidden slot: 0x400000FF for the texture and 0 for
    // the font.
    EXPECT_EQ(e.textureColor.CurrentArgb(), 0x400000FFu);
    EXPECT_EQ(e.fontColor.CurrentArgb(), 0u);
}

using MenuPreload = mtest::MenuFixture;

// Six pages each name a page texture and an element texture, and one element per page has none, so
// there are twelve textures in all. One call handles four pages, reports 4/6 as 66 (truncated),
// and returns false while pages remain. The second call finishes with 12 cached textures and 100.
TEST_F(MenuPreload, ReportsAPercentageFourPagesAtATime) {
    std::string xml = "<Menus>";
    // Page textures 1..6 and element textures 11..16 never collide, so the cache counts each
    // texture once.
    for (int i = 0; i < 6; ++i) {
        xml += "<Menu texture=\"" + std::to_string(i + 1) + "-0-0-0\"><Element texture=\"" +
               std::to_string(i + 11) + "-0-0-0\"/><Element/></Menu>";
    }
    Load(xml + "</Menus>");
    // Starting at -1 shows that each call writes the percentage.
    int percent = -1;
    EXPECT_FALSE(store->PreloadTextures(&percent));
    EXPECT_EQ(percent, 66);
    EXPECT_EQ(renderengine::render::TextureCacheSize(), 8u);
    EXPECT_TRUE(store->PreloadTextures(&percent));
    EXPECT_EQ(percent, 100);
    EXPECT_EQ(renderengine::render::TextureCacheSize(), 12u);
    MenuDescriptionStore empty;
    percent = -1;
    // A store with no pages finishes on the first call and reports 100.
    EXPECT_TRUE(empty.PreloadTextures(&percent));
    EXPECT_EQ(percent, 100);
}

} // namespace
