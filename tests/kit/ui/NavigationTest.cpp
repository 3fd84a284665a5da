/*
 * Tests NavigationController's stack operations, the order of appearance callbacks, the bar's
 * layout and items, content frames under extended layout, the delegate, and its interplay with a
 * TabBarController. The fixture, built on ControllerTest, shows a navigation controller rooted at
 * screen A in a window. LoggingScreen records load and appearance calls, which takeLog drains, and
 * settle finishes pending animations. The expected geometry is a 320 by 568 window with a 20-point
 * status bar and a 44-point navigation bar.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ControllerTesting.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"

using namespace kit;
using namespace kit::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class NavigationTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        nav = make<NavigationController>(a);
        window = show(nav);
    }
    // These initialisers run before SetUp, so A and B exist when nav is built. Some tests replace
    // b to get a fresh, unloaded screen.
    std::shared_ptr<LoggingScreen> a = screen("A");
    std::shared_ptr<LoggingScreen> b = screen("B");
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<Window> window;
};

TEST_F(NavigationTest, PushAndPopCallAppearanceInThePhonesOrder) {
    // Both passes use the same nav. b is rebuilt at the end of each pass so the animated pass sees
    // B load again.
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "immediate");
        nav->pushViewController(b, animated);
        EXPECT_EQ(nav->topViewController(), b);  // the model is final at once
        EXPECT_EQ(b->navigationController(), nav);
        // An animated push splits the log: the will calls come at once and the did calls only
        // after settle, and A's view stays in the container until then.
        if (animated) {
            EXPECT_THAT(takeLog(), ElementsAre("B.load", "A.willDisappear", "B.willAppear"));
            EXPECT_EQ(a->view()->superview(), nav->view());  // still sliding out
            settle();
            EXPECT_THAT(takeLog(), ElementsAre("A.didDisappear", "B.didAppear"));
        } else {
            EXPECT_THAT(takeLog(), ElementsAre("B.load", "A.willDisappear", "B.willAppear", "A.didDisappear",
                                               "B.didAppear"));
        }
        // After either path, the old top's view has left the container.
        EXPECT_EQ(a->view()->superview(), nullptr);
        EXPECT_EQ(b->view()->superview(), nav->view());

        EXPECT_EQ(nav->popViewController(animated), b);
        EXPECT_EQ(nav->topViewController(), a);
        EXPECT_EQ(b->parentViewController(), nullptr);
        if (animated) {
            EXPECT_THAT(takeLog(), ElementsAre("B.willDisappear", "A.willAppear"));
            settle();
            EXPECT_THAT(takeLog(), ElementsAre("B.didDisappear", "A.didAppear"));
        } else {
            EXPECT_THAT(takeLog(), ElementsAre("B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"));
        }
        EXPECT_EQ(b->view()->superview(), nullptr);
        EXPECT_EQ(a->view()->superview(), nav->view());
        b = screen("B");
    }
}

TEST_F(NavigationTest, AnimatedPushRecordsASlideOfBothViews) {
    // Loading both views first gives them somewhere to record the running animations.
    a->view();
    b->view();
    nav->pushViewController(b, true);
    auto in = b->view()->runningAnimations();
    auto out = a->view()->runningAnimations();
    ASSERT_EQ(in.size(), 1u);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(in[0].property, "frame");
    // Element 0 is the frame's x: the incoming view starts one screen width, 320, to the right and
    // slides to 0, while the outgoing view moves to a negative x.
    EXPECT_EQ(in[0].from[0], 320);
    EXPECT_EQ(in[0].to[0], 0);
    EXPECT_DOUBLE_EQ(in[0].duration, ViewController::transitionDuration);
    EXPECT_LT(out[0].to[0], 0);
}

TEST_F(NavigationTest, PoppingTheRootDoesNothing) {
    // With only the root on the stack, both pops return nothing, change nothing and log nothing.
    EXPECT_EQ(nav->popViewController(false), nullptr);
    EXPECT_THAT(nav->popToRootViewController(false), IsEmpty());
    EXPECT_THAT(nav->viewControllers(), ElementsAre(a));
    EXPECT_THAT(takeLog(), IsEmpty());
}

TEST_F(NavigationTest, PopToRootAndToAControllerReturnThePoppedInOrder) {
    auto c = screen("C");
    auto d = screen("D");
    nav->setViewControllers({a, b, c, d}, false);
    // A controller that is not in the stack pops nothing.
    EXPECT_THAT(nav->popToViewController(screen("stranger"), false), IsEmpty());
    EXPECT_THAT(nav->popToViewController(c, false), ElementsAre(d));
    log->clear();

    // The popped controllers come back in stack order, bottom first.
    EXPECT_THAT(nav->popToRootViewController(false), ElementsAre(b, c));
    EXPECT_THAT(nav->viewControllers(), ElementsAre(a));
    EXPECT_THAT(nav->childViewControllers(), ElementsAre(a));
    // Controllers that were never on top hear nothing.
    EXPECT_THAT(takeLog(), ElementsAre("C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"));
}

TEST_F(NavigationTest, PushingAControllerAlreadyInTheStackIsIgnored) {
    nav->pushViewController(b, false);
    // A is already in the stack, so this push leaves the stack unchanged.
    nav->pushViewController(a, false);
    EXPECT_THAT(nav->viewControllers(), ElementsAre(a, b));
}

struct ContentCase {
    const char* name;
    unsigned edges;
    bool translucent;
    bool includesOpaqueBars;
    bool barHidden;
    Rect expected;
};

TEST_F(NavigationTest, ContentFrameFollowsExtendedLayoutAndTheBar) {
    // belowBar starts at 64, the 20-point status bar plus the 44-point bar, and is 64 shorter. The
    // cases show that content extends under the bar only when the top edge is in
    // edgesForExtendedLayout and the bar is either translucent or opaque bars are included, while
    // a hidden bar always gives the full frame.
    const Rect full(0, 0, 320, 568), belowBar(0, 64, 320, 504);
    const ContentCase cases[] = {
        {"extends under a translucent bar", RectEdgeAll, true, false, false, full},
        {"no extended edges", RectEdgeNone, true, false, false, belowBar},
        {"only the bottom edge extends", RectEdgeBottom, true, false, false, belowBar},
        {"opaque bar", RectEdgeAll, false, false, false, belowBar},
        {"opaque bar, includes opaque bars", RectEdgeAll, false, true, false, full},
        {"bar hidden", RectEdgeNone, true, false, true, full},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nav->navigationBar()->setTranslucent(c.translucent);
        nav->setNavigationBarHidden(c.barHidden, false);
        b->setEdgesForExtendedLayout(c.edges);
        b->setExtendedLayoutIncludesOpaqueBars(c.includesOpaqueBars);
        nav->pushViewController(b, false);
        EXPECT_EQ(b->view()->frame(), c.expected);
        EXPECT_EQ(nav->navigationBar()->isHidden(), c.barHidden);
        // Popping resets the stack for the next case; b is reused, and each case overwrites its
        // settings.
        nav->popViewController(false);
    }
}

TEST_F(NavigationTest, OpaqueBackgroundImageKeepsContentBelowTheBar) {
    // A background image makes the bar count as opaque, so content starts below it. The image is
    // stored only for the Default metrics.
    nav->navigationBar()->setBackgroundImage(Image::filled({320, 64}, Color::blue()));
    nav->pushViewController(b, false);
    EXPECT_EQ(b->view()->frame(), Rect(0, 64, 320, 504));
    EXPECT_NE(nav->navigationBar()->backgroundImage(BarMetrics::Default), nullptr);
    EXPECT_EQ(nav->navigationBar()->backgroundImage(BarMetrics::LandscapePhone), nullptr);
}

TEST_F(NavigationTest, BarSitsBelowTheStatusBarWithItsBackgroundReachingTheTop) {
    auto bar = nav->navigationBar();
    EXPECT_EQ(bar->superview(), nav->view());
    // Being the last subview keeps the bar drawn above the content.
    EXPECT_EQ(nav->view()->subviews().back(), bar);
    EXPECT_EQ(bar->frame(), Rect(0, 20, 320, 44));
    // The bar sits at y 20 below the status bar, but its background reaches up to y 0 and is 64
    // tall.
    EXPECT_EQ(bar->backgroundFrame(), Rect(0, 0, 320, 64));
}

TEST_F(NavigationTest, ContentFollowsTheContainersSize) {
    a->setEdgesForExtendedLayout(RectEdgeNone);
    // A 519-tall container minus the 64 points above the content leaves 455.
    nav->view()->setFrame({0, 0, 320, 519});
    EXPECT_EQ(a->view()->frame(), Rect(0, 64, 320, 455));
}

TEST_F(NavigationTest, BarShowsTheTopTitleAndABackButtonNamedAfterThePrevious) {
    auto bar = nav->navigationBar();
    auto title = std::dynamic_pointer_cast<Label>(bar->titleItemView());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "A");
    EXPECT_TRUE(title->font().isBold());
    EXPECT_EQ(title->font().pointSize(), 17);
    EXPECT_EQ(bar->backButton(), nullptr);

    struct BackCase {
        const char* name;
        std::string previousTitle;
        std::shared_ptr<BarButtonItem> previousBackItem;
        std::string expected;
    };
    // The back title comes from the previous controller's back item if it has one, else from its
    // title, else from NavigationBar::defaultBackTitle.
    const BackCase cases[] = {
        {"previous title", "首页", nullptr, "首页"},
        {"previous back item", "首页", make<BarButtonItem>("返回首页"), "返回首页"},
        {"untitled previous", "", nullptr, NavigationBar::defaultBackTitle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a->setTitle(c.previousTitle);
        a->navigationItem()->setBackBarButtonItem(c.previousBackItem);
        nav->pushViewController(b, false);
        auto back = std::dynamic_pointer_cast<Button>(bar->backButton());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->currentTitle(), c.expected);
        EXPECT_EQ(std::dynamic_pointer_cast<Label>(bar->titleItemView())->text(), "B");
        nav->popViewController(false);
    }
}

TEST_F(NavigationTest, TappingTheBackButtonPopsAnimated) {
    nav->pushViewController(b, false);
    log->clear();
    auto back = nav->navigationBar()->backButton();
    ASSERT_NE(back, nullptr);
    // In window coordinates the button sits 5 to 8 points from the left edge, centred on y 42,
    // that is 20 plus half of 44.
    Rect inWindow = back->convertRectTo(back->bounds(), nullptr);
    EXPECT_GE(inWindow.x(), 5);
    EXPECT_LE(inWindow.x(), 8);
    EXPECT_NEAR(inWindow.midY(), 20 + 22, 0.5);

    // tap returns true when a view takes the touch. The back button pops with animation, so the
    // did calls only arrive after settle.
    EXPECT_TRUE(window->tap(inWindow.center()));
    EXPECT_EQ(nav->topViewController(), a);
    settle();
    EXPECT_THAT(takeLog(), ElementsAre("B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"));
}

TEST_F(NavigationTest, HiddenBackButtonAndOwnLeftItemReplaceTheBackButton) {
    // Hiding the back button leaves the left slot empty. Unhiding it shows the button again
    // without a new push, and a left item set later takes its place.
    b->navigationItem()->setHidesBackButton(true);
    nav->pushViewController(b, false);
    EXPECT_EQ(nav->navigationBar()->backButton(), nullptr);
    EXPECT_EQ(nav->navigationBar()->leftItemView(), nullptr);

    b->navigationItem()->setHidesBackButton(false);
    EXPECT_NE(nav->navigationBar()->backButton(), nullptr);
    auto close = make<BarButtonItem>(BarButtonSystemItem::Cancel);
    b->navigationItem()->setLeftBarButtonItem(close);
    EXPECT_EQ(nav->navigationBar()->backButton(), nullptr);
    EXPECT_EQ(nav->navigationBar()->leftItemView(), close->view());
}

TEST_F(NavigationTest, BarButtonsAreTappableAndHonourEnabledAndTarget) {
    int taps = 0;
    auto target = make<ViewController>();
    auto save = make<BarButtonItem>("保存", BarButtonItemStyle::Done);
    // The handler runs only while the target lives and the item is enabled.
    save->setTarget(target, [&](BarButtonItem&) { ++taps; });
    a->navigationItem()->setRightBarButtonItem(save);

    auto button = save->view();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->superview(), nav->navigationBar());
    Rect inWindow = button->convertRectTo(button->bounds(), nullptr);
    // The right margin mirrors the back button's 5 to 8 points, centred on y 42.
    EXPECT_GE(320 - inWindow.maxX(), 5);
    EXPECT_LE(320 - inWindow.maxX(), 8);
    EXPECT_NEAR(inWindow.midY(), 42, 0.5);

    EXPECT_TRUE(window->tap(inWindow.center()));
    EXPECT_EQ(taps, 1);
    save->setEnabled(false);
    window->tap(inWindow.center());
    EXPECT_EQ(taps, 1);
    save->setEnabled(true);
    // With the target released, the tap no longer counts even though the item is enabled.
    target.reset();
    window->tap(inWindow.center());
    EXPECT_EQ(taps, 1);
}

TEST_F(NavigationTest, CustomViewsStandInForTitleAndItems) {
    auto titleView = make<View>(Rect(0, 0, 100, 30));
    auto custom = make<View>(Rect(0, 0, 40, 40));
    a->navigationItem()->setTitleView(titleView);
    a->navigationItem()->setRightBarButtonItem(make<BarButtonItem>(custom));
    auto bar = nav->navigationBar();
    EXPECT_EQ(bar->titleItemView(), titleView);
    // Centred in the bar's own coordinates: x is (320 - 100) / 2 = 110 and y is (44 - 30) / 2 = 7.
    EXPECT_EQ(titleView->frame(), Rect(110, 7, 100, 30));
    EXPECT_EQ(bar->rightItemView(), custom);
    EXPECT_EQ(custom->superview(), bar);
}

class RecordingNavigationDelegate : public Object, public NavigationControllerDelegate {
public:
    void willShowViewController(NavigationController&, ViewController& vc, bool animated) override {
        calls.push_back("will " + vc.title() + (animated ? " animated" : ""));
    }
    void didShowViewController(NavigationController&, ViewController& vc, bool) override {
        calls.push_back("did " + vc.title());
    }
    std::vector<std::string> calls;
};

TEST_F(NavigationTest, DelegateHearsAroundTheTransition) {
    auto delegate = make<RecordingNavigationDelegate>();
    nav->setDelegate(delegate);
    nav->pushViewController(b, true);
    // The will call arrives with the push; the did call arrives only once the animation settles.
    EXPECT_THAT(delegate->calls, ElementsAre("will B animated"));
    settle();
    EXPECT_THAT(delegate->calls, ElementsAre("will B animated", "did B"));
}

TEST_F(NavigationTest, PushedControllerHidingTheBottomBarTakesTheWholeTab) {
    auto tabs = make<TabBarController>();
    auto other = screen("other");
    tabs->setViewControllers({nav, other});
    window->setRootViewController(tabs);
    // Inside the tab controller the nav is 519 tall, 49 points short of the 568-point window.
    ASSERT_EQ(nav->view()->frame(), Rect(0, 0, 320, 519));

    b->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(b, false);
    // Pushing a screen that hides the bottom bar removes the tab bar and gives the nav the full
    // 568; popping restores both.
    EXPECT_TRUE(tabs->isBottomBarHidden());
    EXPECT_EQ(tabs->tabBar()->superview(), nullptr);
    EXPECT_EQ(nav->view()->frame(), Rect(0, 0, 320, 568));

    nav->popViewController(false);
    EXPECT_FALSE(tabs->isBottomBarHidden());
    EXPECT_EQ(tabs->tabBar()->superview(), tabs->view());
    EXPECT_EQ(nav->view()->frame(), Rect(0, 0, 320, 519));
}

TEST_F(NavigationTest, StackChangesOffScreenWaitForTheContainersFirstAppearance) {
    auto offscreen = make<NavigationController>(screen("root"));
    // An animated push onto a container whose view is not loaded only changes the stack: nothing
    // loads and no callback fires.
    offscreen->pushViewController(screen("pushed"), true);
    EXPECT_FALSE(offscreen->isViewLoaded());
    EXPECT_THAT(takeLog(), IsEmpty());

    window->setRootViewController(offscreen);
    // A's disappearance comes from nav, the window's earlier root. The off-screen root never
    // loads, only the top screen does, and all the did calls arrive without settle.
    EXPECT_THAT(takeLog(), ElementsAre("pushed.load", "A.willDisappear", "pushed.willAppear", "A.didDisappear",
                                       "pushed.didAppear"));
}

}  // namespace
