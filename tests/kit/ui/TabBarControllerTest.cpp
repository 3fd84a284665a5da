/*
 * Tests the tab bar controller in a 320 by 568 window. It covers when a child is loaded and shown,
 * the appearance calls made while switching, and how the bar and children are framed. It also
 * covers what replacing the tabs does to the selection, and how taps on bar items go through the
 * delegate, disabled items and navigation tabs. Each test starts from three logging screens A, B
 * and C set as the tabs, with A selected.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ControllerTesting.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"

using namespace kit;
using namespace kit::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class TabBarControllerTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        tabs->setViewControllers({a, b, c});
    }
    // Converts the item view's bounds to window coordinates, so a tap there reaches the item
    // through the window's hit testing.
    Point centreOfItem(size_t index) const {
        auto view = tabs->tabBar()->itemView(index);
        return view->convertRectTo(view->bounds(), nullptr).center();
    }

    std::shared_ptr<LoggingScreen> a = screen("A");
    std::shared_ptr<LoggingScreen> b = screen("B");
    std::shared_ptr<LoggingScreen> c = screen("C");
    std::shared_ptr<TabBarController> tabs = make<TabBarController>();
};

TEST_F(TabBarControllerTest, SelectedChildAppearsWithTheWindowAndFillsTheAreaAboveTheBar) {
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_THAT(*log, IsEmpty());
    auto window = make<Window>();
    // Only the selected child is loaded when the window takes the controller; its appearance calls
    // wait until the window becomes visible.
    window->setRootViewController(tabs);
    EXPECT_THAT(*log, ElementsAre("A.load"));  // not shown before the window is
    window->makeKeyAndVisible();
    EXPECT_THAT(takeLog(), ElementsAre("A.load", "A.willAppear", "A.didAppear"));

    // The bar is 49 high at the bottom (568 - 49 = 519), and the selected child fills the 519
    // points above it; B stays unloaded until selected.
    EXPECT_EQ(tabs->view()->frame(), Rect(0, 0, 320, 568));
    EXPECT_EQ(tabs->tabBar()->frame(), Rect(0, 519, 320, 49));
    EXPECT_EQ(a->view()->frame(), Rect(0, 0, 320, 519));
    EXPECT_FALSE(b->isViewLoaded());
}

TEST_F(TabBarControllerTest, HidingTheSystemBarKeepsTheChildAboveItsPlace) {
    show(tabs);
    tabs->tabBar()->setHidden(true);
    tabs->setSelectedIndex(1);
    EXPECT_EQ(b->view()->frame(), Rect(0, 0, 320, 519));
    EXPECT_EQ(tabs->tabBar()->frame(), Rect(0, 519, 320, 49));
}

TEST_F(TabBarControllerTest, SelectingSwapsTheChildViewsWithAppearanceCalls) {
    show(tabs);
    tabs->setSelectedIndex(2);
    EXPECT_EQ(tabs->selectedViewController(), c);
    EXPECT_EQ(tabs->tabBar()->selectedItem(), c->tabBarItem());
    // The new child loads first, then the two children's will and did calls interleave. The old
    // view leaves, and the bar stays the last subview, on top.
    EXPECT_THAT(takeLog(), ElementsAre("C.load", "A.willDisappear", "C.willAppear", "A.didDisappear", "C.didAppear"));
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(c->view()->superview(), tabs->view());
    EXPECT_EQ(tabs->view()->subviews().back(), tabs->tabBar());

    // Index 2 is already selected and -1 and 3 are out of range, so none of these change anything
    // or make any calls.
    for (int ignored : {2, -1, 3}) tabs->setSelectedIndex(ignored);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_THAT(takeLog(), IsEmpty());
}

TEST_F(TabBarControllerTest, ReplacingTheTabsKeepsTheSelectedOneWhenItStays) {
    tabs->setSelectedIndex(1);
    // B stays selected because it is still a tab, now at index 1. A, dropped, loses its parent,
    // and the bar items follow the new order.
    tabs->setViewControllers({c, b});
    EXPECT_EQ(tabs->selectedViewController(), b);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(a->parentViewController(), nullptr);
    EXPECT_THAT(tabs->tabBar()->items(), ElementsAre(c->tabBarItem(), b->tabBarItem()));

    // With B gone the selection falls to the only tab; with no tabs the index is -1 and nothing is
    // selected.
    tabs->setViewControllers({a});
    EXPECT_EQ(tabs->selectedViewController(), a);
    tabs->setViewControllers({});
    EXPECT_EQ(tabs->selectedIndex(), -1);
    EXPECT_EQ(tabs->selectedViewController(), nullptr);
}

class SelectionDelegate : public Object, public TabBarControllerDelegate {
public:
    explicit SelectionDelegate(std::string refusedTitle) : refused(std::move(refusedTitle)) {}
    // Records each title it is asked about and refuses only the one it was built with.
    bool shouldSelectViewController(TabBarController&, ViewController& vc) override {
        asked.push_back(vc.title());
        return vc.title() != refused;
    }
    void didSelectViewController(TabBarController&, ViewController& vc) override { selected.push_back(vc.title()); }
    std::string refused;
    std::vector<std::string> asked, selected;
};

TEST_F(TabBarControllerTest, TouchingATabAsksTheDelegateAndSelects) {
    auto window = show(tabs);
    auto delegate = make<SelectionDelegate>("C");
    tabs->setDelegate(delegate);

    EXPECT_TRUE(window->tap(centreOfItem(1)));
    EXPECT_EQ(tabs->selectedViewController(), b);
    // C is refused, so the selection and the highlighted bar item stay on B, and didSelect is
    // called for B alone.
    window->tap(centreOfItem(2));
    EXPECT_EQ(tabs->selectedViewController(), b);
    EXPECT_EQ(tabs->tabBar()->selectedItem(), b->tabBarItem());
    EXPECT_THAT(delegate->asked, ElementsAre("B", "C"));
    EXPECT_THAT(delegate->selected, ElementsAre("B"));

    tabs->setSelectedIndex(0);  // programmatic selection does not ask
    EXPECT_THAT(delegate->asked, ElementsAre("B", "C"));
}

TEST_F(TabBarControllerTest, DisabledItemIgnoresTouches) {
    auto window = show(tabs);
    b->tabBarItem()->setEnabled(false);
    window->tap(centreOfItem(1));
    EXPECT_EQ(tabs->selectedIndex(), 0);
}

TEST_F(TabBarControllerTest, TouchingTheSelectedNavigationTabPopsItToTheRoot) {
    auto root = screen("root");
    auto nav = make<NavigationController>(root);
    tabs->setViewControllers({nav, b});
    auto window = show(tabs);
    nav->pushViewController(screen("pushed"), false);

    // The tab already selected is tapped again: its stack pops to its root and the tab stays
    // selected, checked after settle.
    window->tap(centreOfItem(0));
    settle();
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(tabs->selectedViewController(), nav);
}

TEST_F(TabBarControllerTest, SelectingATabWhoseTopHidesTheBottomBarHidesIt) {
    auto pushed = screen("pushed");
    pushed->setHidesBottomBarWhenPushed(true);
    auto nav = make<NavigationController>(screen("root"));
    nav->pushViewController(pushed, false);
    tabs->setViewControllers({a, nav});
    show(tabs);
    EXPECT_FALSE(tabs->isBottomBarHidden());

    // The stack's top hides the bottom bar, so selecting its tab hides the bar and lets the stack
    // fill all 568 points; going back to A restores the bar and A's 519.
    tabs->setSelectedIndex(1);
    EXPECT_TRUE(tabs->isBottomBarHidden());
    EXPECT_EQ(nav->view()->frame(), Rect(0, 0, 320, 568));
    tabs->setSelectedIndex(0);
    EXPECT_FALSE(tabs->isBottomBarHidden());
    EXPECT_EQ(a->view()->frame(), Rect(0, 0, 320, 519));
}

TEST_F(TabBarControllerTest, ItemChangesShowOnTheBar) {
    show(tabs);
    a->tabBarItem()->setTitle("公交");
    auto button = tabs->tabBar()->itemView(0);
    EXPECT_EQ(button->describeText(), "公交");
    EXPECT_EQ(tabs->tabBar()->itemView(1)->frame().x(), 320.0 / 3);
}

}  // namespace

TEST_F(TabBarControllerTest, AScreenThatHidesTheBottomBarKeepsItHiddenForScreensPushedAboveIt) {
    auto hiding = screen("hiding");
    hiding->setHidesBottomBarWhenPushed(true);
    auto nav = make<NavigationController>(screen("root"));
    tabs->setViewControllers({nav});
    show(tabs);

    nav->pushViewController(hiding, false);
    nav->pushViewController(screen("above"), false);
    settle();
    EXPECT_TRUE(tabs->isBottomBarHidden());
    // While the hiding screen is still in the stack under the popped one, the bar stays hidden; it
    // returns only once that screen is popped too.
    nav->popViewController(false);
    settle();
    EXPECT_TRUE(tabs->isBottomBarHidden());
    nav->popViewController(false);
    settle();
    EXPECT_FALSE(tabs->isBottomBarHidden());
}
