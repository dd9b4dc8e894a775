// Numbers of "menu.xml" at the ends of their range (and past them): every numeric attribute of a
// page, its elements and its items is given one such value, and the page is built, drawn through
// its transition at two back-buffer sizes, and clicked, dragged, wheeled and typed at. The drawing
// goes through the text renderer and the quads; the sanitizer build reports any overflow.

#include "menu_test_support.h"

#include "menus/menu_events.h"
#include "menus/menu_items.h"
#include "platform/win/virtual_keys.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using mtest::Id;

// One page whose every number is `v` ("v,v,v,v" for colours and rectangles); the numbers of the page
// itself (its depth, background, design resolution and fades) are `pageNumber` when given.
std::string PageWith(const std::string& v, const std::string& pageNumber = "") {
    const std::string four = v + "," + v + "," + v + "," + v;
    const std::string p = pageNumber.empty() ? v : pageNumber;
    const std::string pageFour = p + "," + p + "," + p + "," + p;
    const std::string place = " pos_x=\"" + v + "\" pos_y=\"" + v + "\" size_x=\"" + v + "\" size_y=\"" + v +
                              "\" enabled=\"" + v + "\" fade=\"" + v + "\" tiefe=\"" + v + "\" tabindex=\"" +
                              v + "\" element0=\"e\" element1=\"x\" text=\"a b\"";
    const std::string list =
        "<TextList><Text text=\"one\"/><Text text=\"two\"/><Text text=\"three\"/></TextList>";
    std::string xml = "<Menus><Menu name=\"p\" depth=\"" + p + "\" rcBkg=\"" + pageFour + "\" color_left=\"" +
                      pageFour + "\" color_top=\"" + pageFour + "\" color_right=\"" + pageFour +
                      "\" color_bottom=\"" + pageFour + "\" rcTexture=\"" + pageFour + "\" FadeIn=\"" + p +
                      "\" FadeOut=\"" + p + "\" resX=\"" + p + "\" resY=\"" + p +
                      "\" transitionIn=\"move\" transitionOut=\"fade\">";
    // "e" draws its text in a font of a usual size and colour, so the numbers of the items reach
    // the text renderer; "x" has every number of an element.
    xml += "<Element name=\"e\" font=\"Arial\" fontguid=\"f0-0-0-1\" height=\"20\" align=\"right\" "
           "alignv=\"bottom\"><TexturBlendColor><State state=\"STATE_NORMAL\" color=\"255,9,9,9\"/>"
           "</TexturBlendColor><FontBlendColor><State state=\"STATE_NORMAL\" color=\"255,9,9,9\"/>"
           "<State state=\"STATE_HIDDEN\" color=\"255,9,9,9\"/></FontBlendColor></Element>";
    xml += "<Element name=\"x\" font=\"Arial\" fontguid=\"f0-0-0-2\" height=\"" + v + "\" width=\"" + v +
           "\" italic=\"" + v + "\" rcTexture=\"" + four + "\" overOffsetX=\"" + v + "\" overOffsetY=\"" + v +
           "\" align=\"center\" alignv=\"center\"><TexturBlendColor><State state=\"STATE_NORMAL\" color=\"" +
           four + "\"/></TexturBlendColor><FontBlendColor><State state=\"STATE_NORMAL\" color=\"" + four +
           "\"/><State state=\"STATE_HIDDEN\" color=\"" + four + "\"/></FontBlendColor></Element>";
    xml += "<Item>";
    xml += "<Static name=\"s\" type=\"STATIC\"" + place + "/>";
    xml += "<Button name=\"b\" type=\"BUTTON\"" + place + "/>";
    xml += "<CheckBox name=\"c\" type=\"CHECKBOX\"" + place + "/>";
    xml += "<RadioBtn name=\"r\" type=\"RADIOBUTTON\" groupId=\"" + v + "\"" + place + "/>";
    xml += "<Edit name=\"t\" type=\"EDIT\"" + place + " element2=\"x\" element8=\"e\"/>";
    xml += "<ComboBox name=\"o\" type=\"COMBOBOX\"" + place + " scrollbar0=\"e\" scrollbar3=\"x\">" + list +
           "</ComboBox>";
    xml += "<ListBox name=\"l\" type=\"LISTBOX\"" + place + " scrollbar0=\"e\" scrollbar3=\"x\">" + list +
           "</ListBox>";
    xml += "<Slider name=\"d\" type=\"SLIDER\" min=\"" + v + "\" max=\"" + v + "\" value=\"" + v + "\"" +
           place + "/>";
    xml += "<Slider name=\"d2\" type=\"SLIDER\" min=\"-" + v + "\" max=\"" + v + "\"" + place + "/>";
    // And one button of ordinary numbers.
    xml += "<Button name=\"ok\" type=\"BUTTON\" pos_x=\"100\" pos_y=\"100\" size_x=\"200\" size_y=\"50\" "
           "element0=\"e\"/>";
    return xml + "</Item></Menu></Menus>";
}

class MenuNumbers : public mtest::MenuFixture {
protected:
    // One frame more, drawn on a back buffer of the given size: the page draws, and every place it
    // draws at is a number within the reach of the held design numbers (a page of 1 design pixel
    // scaled to the back buffer, 2 * kDesignLimit of them either way): nothing wrapped round,
    // overflowed or turned infinite or NaN on its way to the device.
    void ExpectDrawsWithinReach(int width, int height) {
        Rec()->ClearLog();
        Frames(1);
        EXPECT_FALSE(Rec()->Draws().empty());
        const double reach = 2.0 * menusystem::kDesignLimit * std::max(width, height);
        for (const platform::d3d::DrawRecord& draw : Rec()->Draws()) {
            ASSERT_NE(draw.fvf & D3DFVF_XYZRHW, 0u) << "the menus draw in screen places";
            ASSERT_GE(draw.stride, 2 * sizeof(float));
            for (std::size_t at = 0; at + draw.stride <= draw.vertices.size(); at += draw.stride) {
                float place[2];
                std::memcpy(place, draw.vertices.data() + at, sizeof place);
                for (const float p : place) {
                    EXPECT_TRUE(std::isfinite(p) && std::fabs(p) <= reach) << p;
                }
            }
        }
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            clock.Advance(0.1);
            manager->Render(0.1);
        }
    }
    // Presses, drags, wheels and releases at fractions of the page, then on each control.
    void Drive(menusystem::CMenu& page) {
        const float places[] = {0.0f, 0.01f, 0.5f, 0.99f, 1.0f};
        for (float x : places) {
            for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_MOUSEWHEEL, WM_LBUTTONUP,
                                 WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
                manager->MsgProc(nullptr, message, MK_LBUTTON | MAKEWPARAM(0, 120), 0, x, 1.0f - x);
            }
        }
        for (const auto& control : page.Controls()) {
            const float x = static_cast<float>(control->boundingBox.left) / 1024.0f;
            const float y = static_cast<float>(control->boundingBox.top) / 768.0f;
            for (UINT message : {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_MOUSEWHEEL}) {
                manager->MsgProc(nullptr, message, MK_LBUTTON | MAKEWPARAM(0, 0xFF88), 0, x, y);
            }
            page.RequestFocus(control.get());
            for (WPARAM key : {WPARAM{VK_END}, WPARAM{VK_HOME}, WPARAM{VK_PRIOR}, WPARAM{VK_NEXT},
                               WPARAM{VK_RIGHT}, WPARAM{VK_DOWN}, WPARAM{VK_SPACE}}) {
                manager->MsgProc(nullptr, WM_KEYDOWN, key, 0, 0.0f, 0.0f);
                manager->MsgProc(nullptr, WM_KEYUP, key, 0, 0.0f, 0.0f);
            }
            for (WPARAM code : {WPARAM{'x'}, WPARAM{' '}, WPARAM{1}, WPARAM{8}}) {
                manager->MsgProc(nullptr, WM_CHAR, code, 0, 0.0f, 0.0f);
            }
            Frames(1);
        }
    }
};

TEST_F(MenuNumbers, PagesWithNumbersAtTheEndsOfTheirRangeDrawAndTakeInput) {
    const char* const values[] = {"2147483647", "-2147483648", "2147483648", "99999999999", "-1",
                                  "0",          "30000",       "1e30",       "nan",         "-inf"};
    ASSERT_TRUE(display->BeginFrame(0xFF000000u));
    for (const char* v : values) {
        SCOPED_TRACE(v);
        Load(PageWith(v));
        menusystem::CMenu* page = Show("p");
        ASSERT_NE(page, nullptr);
        Frames(4);
        ExpectDrawsWithinReach(1024, 768);
        Drive(*page);
        manager->Resize(640, 480);
        Frames(2);
        ExpectDrawsWithinReach(640, 480);
        Drive(*page);
        manager->Resize(1024, 768);
        // An overlay of the same page over it, and the page leaving.
        EXPECT_TRUE(manager->AddMenu(Id("p"), store.get()));
        Frames(1);
        manager->ShowMenu(0, store.get());
        Frames(4);
        manager->RemoveAllMenus();

        // The same controls on a page of ordinary numbers, which has come in: after all that input
        // on them, the ordinary button still answers its click.
        Load(PageWith(v, "0"));
        page = Show("p");
        ASSERT_NE(page, nullptr);
        Frames(4);
        Drive(*page);
        Frames(1);
        listener.events.clear();
        EXPECT_TRUE(Click(200, 125));
        const mtest::Event click{menusystem::EventButtonClicked, Id("ok")};
        EXPECT_EQ(std::count(listener.events.begin(), listener.events.end(), click), 1);
        manager->RemoveAllMenus();
    }
}

} // namespace
