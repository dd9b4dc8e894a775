// What a page draws on the recording device: the scale from the design resolution to the back
// buffer (for drawing and for the mouse), the background's corner order and texture rectangle,
// element colours as drawn, and the transition effects on buttons and the background.

#include "menu_test_support.h"

#include "menus/transition_effect.h"
#include "render/quad.h"

namespace {

using menusystem::CMenu;
using menusystem::MenuDescriptionStore;
using renderengine::render::ColorArgb;

using mtest::Id;
using renderengine::render::QuadVertex2D;
using renderengine::render::QuadVertex2DTextured;

using mtest::Vertices;

// Left, top, right, bottom of a drawn quad.
template <typename Vertex> RECT Bounds(const platform::d3d::DrawRecord& draw) {
    const auto v = Vertices<Vertex>(draw);
    EXPECT_EQ(v.size(), 4u);
    return RECT{static_cast<LONG>(v[0].x), static_cast<LONG>(v[0].y), static_cast<LONG>(v[2].x),
                static_cast<LONG>(v[2].y)};
}

void ExpectRect(const RECT& actual, const RECT& expected) {
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);
}

const char* const kElement = R"(<Element name="flat">
      <TexturBlendColor><State state="STATE_NORMAL" color="128,64,32,16"/></TexturBlendColor></Element>)";

using MenuDrawing = mtest::MenuFixture;

TEST_F(MenuDrawing, DesignPixelsScaleToTheBackBufferForDrawingAndMouse) {
    Load(std::string(R"(<Menus><Menu name="half" resX="512" resY="384" rcBkg="16,8,100,50"
        color_left="255,1,1,1" color_top="255,1,1,1" color_right="255,1,1,1" color_bottom="255,1,1,1">)") +
         kElement + R"(<Item><Button name="b" type="BUTTON" pos_x="10" pos_y="20" size_x="40" size_y="30"
         element0="flat"/></Item></Menu></Menus>)");
    CMenu* menu = ShowSettled("half");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetScaleX(), 2.0f);
    EXPECT_EQ(menu->GetScaleY(), 2.0f);
    Rec()->ClearLog();
    manager->Render(0.0);
    ASSERT_EQ(Rec()->Draws().size(), 2u);
    // The background is scaled, not offset by itself; controls are offset by it, then scaled.
    ExpectRect(Bounds<QuadVertex2D>(Rec()->Draws()[0]), RECT{32, 16, 232, 116});
    ExpectRect(Bounds<QuadVertex2D>(Rec()->Draws()[1]), RECT{52, 56, 132, 116});
    // The mouse: fractions times the design size, minus the background's place: design pixel
    // (35, 30) of the page is button pixel (19, 22).
    EXPECT_TRUE(manager->MsgProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, 0, 35.0f / 512.0f, 30.0f / 384.0f));
    EXPECT_TRUE(manager->MsgProc(nullptr, WM_LBUTTONUP, 0, 0, 35.0f / 512.0f, 30.0f / 384.0f));
    EXPECT_EQ(listener.events.size(), 1u);
    EXPECT_FALSE(manager->MsgProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, 0, 20.0f / 512.0f, 30.0f / 384.0f));

    // A new window size rescales every live menu.
    manager->Resize(512, 192);
    EXPECT_EQ(menu->GetScaleX(), 1.0f);
    EXPECT_EQ(menu->GetScaleY(), 0.5f);
}

TEST_F(MenuDrawing, ElementColoursBlendAndConvertForDrawing) {
    Load(std::string(R"(<Menus><Menu name="m">)") + kElement +
         R"(<Item><Static name="s" type="STATIC" text="" size_x="10" size_y="10" element0="flat" fade="1"/>
         <Button name="b" type="BUTTON" size_x="10" size_y="10" element0="flat" fade="1"/></Item></Menu></Menus>)");
    CMenu* menu = Show("m");
    ASSERT_NE(menu, nullptr);
    // An untextured static draws no quad; a button draws its layer half way from hidden to normal.
    Rec()->ClearLog();
    menu->Render(0.5f);
    ASSERT_EQ(Rec()->Draws().size(), 1u);
    for (const QuadVertex2D& v : Vertices<QuadVertex2D>(Rec()->Draws()[0])) {
        EXPECT_EQ(v.colour, 0x40201008u);
    }
    menu->Render(5.0f);
    Rec()->ClearLog();
    menu->GetControl(Id("b"))->SetVisible(false);
    menu->Render(1.0f); // blends to hidden, alpha 0: nothing drawn
    EXPECT_TRUE(Rec()->Draws().empty());
}

TEST_F(MenuDrawing, BackgroundCornersGoLeftRightBottomTop) {
    Load(R"(<Menus><Menu name="bg" rcBkg="0,0,100,50" texture="9-0-0-0" rcTexture="0,0,4,8"
        color_left="255,0,0,1" color_top="255,0,0,2" color_right="255,0,0,3" color_bottom="255,0,0,4"/>
        <Menu name="clear" rcBkg="0,0,100,50" color_left="0,255,255,255"/></Menus>)");
    ShowSettled("bg");
    Rec()->ClearLog();
    manager->Render(0.0);
    ASSERT_EQ(Rec()->Draws().size(), 1u);
    const auto v = Vertices<QuadVertex2DTextured>(Rec()->Draws()[0]);
    ASSERT_EQ(v.size(), 4u);
    const ColorArgb corners[4] = {0xFF000001u, 0xFF000003u, 0xFF000004u, 0xFF000002u};
    const float uv[4][2] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 1.0f}, {0.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].colour, corners[i]) << i;
        EXPECT_EQ(v[i].u, uv[i][0]) << i;
        EXPECT_EQ(v[i].v, uv[i][1]) << i;
    }
    // Four transparent corners: no background at all.
    manager->RemoveAllMenus();
    ShowSettled("clear");
    Rec()->ClearLog();
    manager->Render(0.0);
    EXPECT_TRUE(Rec()->Draws().empty());
}

TEST(TransitionEffect, MoveTakesItsAngleInRadians) {
    menusystem::MoveEffect move(menusystem::kMenuMoveAngle);
    EXPECT_FLOAT_EQ(move.directionX, 0.8011553f);
    EXPECT_FLOAT_EQ(move.directionY, -0.5984565f);
    move.Apply(0.0f);
    EXPECT_EQ(move.offsetX, 205);
    EXPECT_EQ(move.offsetY, -153);
    EXPECT_EQ(move.alpha, 0.0f);
    move.Apply(1.0f);
    EXPECT_EQ(move.offsetX, 0);
    EXPECT_EQ(move.offsetY, 0);
    menusystem::FadeEffect fadeOut(false);
    fadeOut.Apply(0.25f);
    EXPECT_EQ(fadeOut.alpha, 0.75f);
    menusystem::ShrinkEffect shrink;
    shrink.Apply(0.25f);
    EXPECT_EQ(shrink.scale, 0.25f);
    EXPECT_EQ(shrink.alpha, 0.25f);
}

// Half way through coming in: a shrink button at half size about its centre, a move button
// displaced, a fading background at alpha 0.5.
TEST_F(MenuDrawing, TransitionEffectsMoveScaleAndFade) {
    const std::string button = R"(<Button name="b" type="BUTTON" pos_x="100" pos_y="100" size_x="200"
        size_y="50" element0="flat"/>)";
    Load(std::string("<Menus>") + R"(<Menu name="shrink" transitionIn="shrink">)" + kElement + "<Item>" +
         button + "</Item></Menu>" + R"(<Menu name="move" transitionIn="move">)" + kElement + "<Item>" +
         button + "</Item></Menu>" +
         R"(<Menu name="fade" transitionIn="fade" rcBkg="0,0,10,10" color_left="255,255,255,255"/>)" +
         "</Menus>");
    struct Case {
        const char* page;
        RECT rect;
        ColorArgb background;
    };
    const Case cases[] = {{"shrink", RECT{150, 112, 250, 137}, 0},
                          {"move", RECT{202, 24, 402, 74}, 0},
                          {"fade", RECT{0, 0, 10, 10}, 0x7FFFFFFFu}};
    for (const Case& c : cases) {
        manager->RemoveAllMenus();
        Show(c.page);
        clock.Advance(0.125);
        Rec()->ClearLog();
        manager->Render(0.0);
        ASSERT_EQ(Rec()->Draws().size(), 1u) << c.page;
        ExpectRect(Bounds<QuadVertex2D>(Rec()->Draws()[0]), c.rect);
        if (c.background != 0) {
            EXPECT_EQ(Vertices<QuadVertex2D>(Rec()->Draws()[0])[0].colour, c.background);
        }
    }
}

} // namespace
