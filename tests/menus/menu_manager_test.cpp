// Page changes through the menu manager on a fake clock: the 0.25 s transition and its refused
// input, the two transition events in order, the old page deleted, failed and empty page changes,
// overlays, and listeners that show, add and remove menus from inside their events (run under the
// sanitizer build as well).

#include "menu_test_support.h"

#include "menus/button.h"

namespace {

using menusystem::CMenu;
using menusystem::MenuDescriptionStore;
using renderengine::render::ColorArgb;

using menusystem::EventButtonClicked;
using menusystem::EventMenuTransitionDone;
using mtest::Event;
using mtest::Id;

const char* const kPages = R"(<Menus>
    <Menu name="one" transitionIn="fade" transitionOut="fade" rcBkg="0,0,10,10" color_left="255,1,1,1">
      <Item><Button name="go" type="BUTTON" pos_x="100" pos_y="100" size_x="200" size_y="50"/></Item></Menu>
    <Menu name="two" transitionIn="move">
      <Item><Button name="go" type="BUTTON" pos_x="100" pos_y="100" size_x="200" size_y="50"/></Item></Menu>
    <Menu name="three"/>
    <Menu name="overlay">
      <Item><Button name="close" type="BUTTON" pos_x="100" pos_y="100" size_x="200" size_y="50"/></Item></Menu>
    </Menus>)";

class MenuManagerTest : public mtest::MenuFixture {
protected:
    void SetUp() override {
        mtest::MenuFixture::SetUp();
        Load(kPages);
    }
    std::size_t Live() const { return manager->LiveMenus().size(); }
    // Frames until the transition has ended; the number of frames it took.
    int RunTransition() {
        int frames = 0;
        while (manager->IsInputBlocked() && frames < 100) {
            clock.Advance(0.02);
            manager->Render(0.02);
            ++frames;
        }
        return frames;
    }
};

TEST_F(MenuManagerTest, APageChangeTakesAQuarterSecondAndRefusesInputMeanwhile) {
    ShowSettled("one");
    CMenu* two = nullptr;
    ASSERT_TRUE(manager->ShowMenu(Id("two"), store.get(), &two));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(manager->GetIncomingMenu(), two);
    EXPECT_EQ(manager->GetOutgoingMenu()->GetId(), Id("one"));
    EXPECT_EQ(Live(), 2u);
    clock.Advance(0.249);
    manager->Render(0.0);
    EXPECT_TRUE(manager->IsInputBlocked());
    EXPECT_FALSE(Click(150, 120));
    EXPECT_TRUE(listener.events.empty());
    clock.Advance(0.001);
    manager->Render(0.0);
    EXPECT_FALSE(manager->IsInputBlocked());
    // The outgoing page reports first and is deleted; then the incoming one reports.
    const std::vector<Event> expected = {{EventMenuTransitionDone, Id("one")},
                                         {EventMenuTransitionDone, Id("two")}};
    EXPECT_EQ(listener.events, expected);
    EXPECT_EQ(Live(), 1u);
    EXPECT_EQ(manager->FindMenu(Id("one")), nullptr);
    EXPECT_EQ(manager->GetIncomingMenu(), two);
    EXPECT_EQ(manager->GetOutgoingMenu(), nullptr);
    listener.events.clear();
    EXPECT_TRUE(Click(150, 120));
    EXPECT_EQ(listener.events, (std::vector<Event>{{EventButtonClicked, Id("go")}}));
}

TEST_F(MenuManagerTest, PageChangesThatBuildNothing) {
    // No description: false, nothing starts, the current page stays.
    ShowSettled("one");
    CMenu* current = manager->GetIncomingMenu();
    CMenu* out = nullptr;
    EXPECT_FALSE(manager->ShowMenu(Id("missing"), store.get(), &out));
    EXPECT_EQ(out, current);
    EXPECT_FALSE(manager->IsInputBlocked());
    EXPECT_FALSE(manager->AddMenu(Id("missing"), store.get()));
    EXPECT_FALSE(manager->AddMenu(0, store.get()));
    EXPECT_EQ(Live(), 1u);
    // Id 0 takes the page out: one event, an empty list.
    EXPECT_FALSE(manager->ShowMenu(0, store.get()));
    RunTransition();
    EXPECT_EQ(listener.events, (std::vector<Event>{{EventMenuTransitionDone, Id("one")}}));
    EXPECT_EQ(Live(), 0u);
    // A store without pages.
    MenuDescriptionStore empty;
    EXPECT_FALSE(manager->ShowMenu(Id("one"), &empty));
    EXPECT_FALSE(manager->ShowMenu(Id("one"), nullptr));
}

TEST_F(MenuManagerTest, ShowingTheShownPageReplacesTheOldOne) {
    CMenu* first = ShowSettled("one");
    CMenu* second = Show("one");
    ASSERT_NE(second, first);
    RunTransition();
    ASSERT_EQ(Live(), 1u);
    EXPECT_EQ(manager->LiveMenus()[0], second);
    EXPECT_EQ(manager->FindMenu(Id("one")), second);
}

TEST_F(MenuManagerTest, ANewPageChangeDuringATransitionRestartsIt) {
    ShowSettled("one");
    Show("two");
    clock.Advance(0.2);
    manager->Render(0.0);
    Show("three");
    EXPECT_EQ(RunTransition(), 13); // a full 0.25 s from the second change
    // "two" went out and was deleted; "one", outgoing of the first change, stays.
    EXPECT_NE(manager->FindMenu(Id("one")), nullptr);
    EXPECT_EQ(manager->FindMenu(Id("two")), nullptr);
    EXPECT_NE(manager->FindMenu(Id("three")), nullptr);
}

TEST_F(MenuManagerTest, OverlaysComeWithoutTransitionAndBothTakeAClick) {
    ShowSettled("two");
    ASSERT_TRUE(manager->AddMenu(Id("overlay"), store.get()));
    EXPECT_FALSE(manager->IsInputBlocked());
    EXPECT_EQ(Live(), 2u);
    EXPECT_TRUE(Click(150, 120));
    const std::vector<Event> expected = {{EventButtonClicked, Id("go")}, {EventButtonClicked, Id("close")}};
    EXPECT_EQ(listener.events, expected);
    manager->RemoveMenu(Id("overlay"));
    manager->RemoveMenu(Id("overlay"));
    EXPECT_EQ(Live(), 1u);
    EXPECT_NE(manager->GetIncomingMenu(), nullptr);
}

TEST_F(MenuManagerTest, RemovingTheIncomingOrOutgoingMenuClearsItsReference) {
    ShowSettled("one");
    Show("two");
    manager->RemoveMenu(Id("one"));
    EXPECT_EQ(manager->GetOutgoingMenu(), nullptr);
    manager->RemoveMenu(Id("two"));
    EXPECT_EQ(manager->GetIncomingMenu(), nullptr);
    RunTransition();
    EXPECT_TRUE(listener.events.empty());
    EXPECT_EQ(Live(), 0u);
}

// The in-game menu's way: inside the transition event, remove every menu and show another page.
TEST_F(MenuManagerTest, AListenerMayReplaceEverythingInsideTheTransitionEvent) {
    ShowSettled("one");
    Show("two");
    bool done = false;
    listener.action = [&](std::uint32_t code, std::uint32_t id, menusystem::CControl*) {
        if (code == EventMenuTransitionDone && id == Id("one") && !done) {
            done = true;
            manager->RemoveAllMenus();
            EXPECT_TRUE(manager->ShowMenu(Id("three"), store.get()));
        }
    };
    clock.Advance(0.3);
    manager->Render(0.0);
    // The new change is not cut short: it runs its own 0.25 s.
    EXPECT_TRUE(manager->IsInputBlocked());
    EXPECT_EQ(Live(), 1u);
    EXPECT_EQ(RunTransition(), 13);
    const std::vector<Event> expected = {{EventMenuTransitionDone, Id("one")},
                                         {EventMenuTransitionDone, Id("three")}};
    EXPECT_EQ(listener.events, expected);
    EXPECT_EQ(manager->GetIncomingMenu()->GetId(), Id("three"));
}

// An overlay's own button removes the overlay inside its click event.
TEST_F(MenuManagerTest, AnOverlayMayRemoveItselfInsideItsClick) {
    ShowSettled("three");
    ASSERT_TRUE(manager->AddMenu(Id("overlay"), store.get()));
    listener.action = [&](std::uint32_t code, std::uint32_t id, menusystem::CControl*) {
        if (code == EventButtonClicked && id == Id("close")) {
            manager->RemoveMenu(Id("overlay"));
            manager->AddMenu(Id("two"), store.get());
        }
    };
    EXPECT_TRUE(Click(150, 120));
    EXPECT_EQ(manager->FindMenu(Id("overlay")), nullptr);
    // The page added during the click did not see it.
    EXPECT_EQ(listener.events, (std::vector<Event>{{EventButtonClicked, Id("close")}}));
    EXPECT_NE(manager->FindMenu(Id("two")), nullptr);
    EXPECT_EQ(menusystem::FocusedControl(), nullptr);
    manager->Render(0.0);
}

TEST_F(MenuManagerTest, DeletingAMenuDropsTheFocusOnlyWhenItHoldsIt) {
    ShowSettled("three");
    ASSERT_TRUE(manager->AddMenu(Id("overlay"), store.get()));
    ASSERT_TRUE(manager->AddMenu(Id("two"), store.get()));
    CMenu* overlay = manager->FindMenu(Id("overlay"));
    // Both pages have a button at the click; the later one ends with the focus.
    Click(150, 120);
    menusystem::CControl* focused = menusystem::FocusedControl();
    ASSERT_NE(focused, nullptr);
    ASSERT_FALSE(focused->BelongsTo(overlay));
    manager->RemoveMenu(Id("overlay"));
    EXPECT_EQ(menusystem::FocusedControl(), focused);
    manager->RemoveMenu(Id("two"));
    EXPECT_EQ(menusystem::FocusedControl(), nullptr);
}

} // namespace
