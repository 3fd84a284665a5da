/*
 * Tests view controllers through the ControllerTest fixture, whose screen helper makes controllers
 * that record lifecycle events as 'name.event' strings in log. The first group covers one
 * controller at a time: lazy view loading, outlets, titles, container lookup, the responder chain
 * and default settings. PresentationTest shows a root controller in a window before each test,
 * then checks modal presentation: where the presented view goes, the exact order of appearance
 * callbacks, deferred completion when animated, which controllers may dismiss, and how a screen
 * inside containers presents from the top of its tree.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ControllerTesting.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"

using namespace kit;
using namespace kit::testing;
using ::testing::ElementsAre;

namespace {

using ViewControllerTest = ControllerTest;

// Before first access isViewLoaded is false, viewIfLoaded is null and nothing is logged;
// afterwards the same view comes back, load is logged once, and the view fills the screen, is
// white and knows its controller.
TEST_F(ViewControllerTest, ViewLoadsOnFirstUseOnlyOnce) {
    auto vc = screen("A");
    EXPECT_FALSE(vc->isViewLoaded());
    EXPECT_EQ(vc->viewIfLoaded(), nullptr);
    EXPECT_TRUE(log->empty());

    auto view = vc->view();
    EXPECT_EQ(vc->view(), view);
    EXPECT_THAT(*log, ElementsAre("A.load"));
    EXPECT_EQ(view->frame(), Device::current().screenBounds());
    EXPECT_EQ(view->backgroundColor(), Color::white());
    EXPECT_EQ(view->viewControllerOwner(), vc);
}

// An unknown layout name still yields a view, sized to the screen like the default one.
TEST_F(ViewControllerTest, MissingLayoutFileFallsBackToAPlainView) {
    auto vc = make<ViewController>();
    vc->setNibName("NoSuchLayoutAnywhere");
    ASSERT_NE(vc->view(), nullptr);
    EXPECT_EQ(vc->view()->frame(), Device::current().screenBounds());
}

// outlet searches below the root, finding a label nested in a box, and matches both name and
// class: a Label is also a View but not a Button, and an unknown name gives null.
TEST_F(ViewControllerTest, OutletsAreNamedViewsOfTheRightClass) {
    auto vc = make<ViewController>();
    auto root = make<View>(Rect(0, 0, 320, 568));
    auto box = make<View>();
    auto label = make<Label>();
    label->setName("title");
    box->addSubview(label);
    root->addSubview(box);
    vc->setView(root);

    EXPECT_EQ(vc->outlet<Label>("title"), label);
    EXPECT_EQ(vc->outlet<View>("title"), label);
    EXPECT_EQ(vc->outlet<Button>("title"), nullptr);
    EXPECT_EQ(vc->outlet<Label>("missing"), nullptr);
}

// navigationItem returns the same object each time and setTitle writes through to it and to the
// tab bar item; setTabBarItem replaces that item outright.
TEST_F(ViewControllerTest, TitleAlsoTitlesTheBarItems) {
    auto vc = make<ViewController>();
    auto item = vc->navigationItem();
    vc->setTitle("线路");
    EXPECT_EQ(item->title(), "线路");
    EXPECT_EQ(vc->navigationItem(), item);
    EXPECT_EQ(vc->tabBarItem()->title(), "线路");

    auto replacement = make<TabBarItem>("换乘", nullptr, 3);
    vc->setTabBarItem(replacement);
    EXPECT_EQ(vc->tabBarItem(), replacement);
}

// Lookup climbs the parents: child is in inner, inner is nav's root, nav is in tabs. A navigation
// controller is not its own navigationController, and removing child from inner cuts it off from
// both containers.
TEST_F(ViewControllerTest, ContainersAreFoundByWalkingUpTheParents) {
    auto inner = screen("inner");
    auto child = screen("child");
    auto nav = make<NavigationController>(inner);
    auto tabs = make<TabBarController>();
    tabs->setViewControllers({nav});
    inner->addChildViewController(child);

    EXPECT_EQ(child->parentViewController(), inner);
    EXPECT_EQ(child->navigationController(), nav);
    EXPECT_EQ(child->tabBarController(), tabs);
    EXPECT_EQ(nav->navigationController(), nullptr);

    child->removeFromParentViewController();
    EXPECT_EQ(child->parentViewController(), nullptr);
    EXPECT_TRUE(inner->childViewControllers().empty());
    EXPECT_EQ(child->navigationController(), nullptr);
}

// The chain runs root view, its controller, the window, the application, then the application's
// delegate; a plain controller cannot become first responder.
TEST_F(ViewControllerTest, NextResponderIsTheViewsSuperviewThenTheWindowAndApplication) {
    auto root = screen("root");
    auto delegate = make<ApplicationDelegate>();
    Application::shared().setDelegate(delegate);
    auto window = show(root);

    EXPECT_EQ(root->view()->nextResponder(), root);
    EXPECT_EQ(root->nextResponder(), window);
    EXPECT_EQ(window->nextResponder().get(), &Application::shared());
    EXPECT_EQ(Application::shared().nextResponder(), delegate);
    EXPECT_FALSE(root->canBecomeFirstResponder());
}

TEST_F(ViewControllerTest, LayoutSettingsHaveThePhonesDefaults) {
    auto vc = make<ViewController>();
    EXPECT_EQ(vc->edgesForExtendedLayout(), unsigned(RectEdgeAll));
    EXPECT_FALSE(vc->extendedLayoutIncludesOpaqueBars());
    EXPECT_TRUE(vc->automaticallyAdjustsScrollViewInsets());
    EXPECT_FALSE(vc->hidesBottomBarWhenPushed());
    // actionNamed gives null for this name.
    EXPECT_EQ(vc->actionNamed("anything"), nullptr);
}

// Presentation.

class PresentationTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        // The base SetUp runs first, then root is shown, so every presentation test starts with
        // root visible in window.
        window = show(root);
    }
    std::shared_ptr<LoggingScreen> root = screen("root");
    std::shared_ptr<Window> window;
};

TEST_F(PresentationTest, PresentedControllerCoversTheWindowAboveTheRoot) {
    auto modal = screen("modal");
    bool completed = false;
    // Without animation the completion runs before present returns; load comes first, then both
    // will callbacks, then both did callbacks, the disappearing side before the appearing one.
    root->presentViewController(modal, false, [&] { completed = true; });

    EXPECT_TRUE(completed);
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root);
    EXPECT_EQ(modal->view()->superview(), window);
    EXPECT_EQ(window->subviews().back(), modal->view());
    EXPECT_EQ(modal->view()->frame(), Rect(0, 0, 320, 568));
    EXPECT_THAT(takeLog(), ElementsAre("modal.load", "root.willDisappear", "modal.willAppear", "root.didDisappear",
                                       "modal.didAppear"));
}

TEST_F(PresentationTest, AnimatedPresentAndDismissFinishOnTheClock) {
    auto modal = screen("modal");
    // Loading the view beforehand keeps load out of the logged sequence.
    modal->view();
    log->clear();
    int completions = 0;
    root->presentViewController(modal, true, [&] { ++completions; });
    EXPECT_THAT(takeLog(), ElementsAre("root.willDisappear", "modal.willAppear"));
    EXPECT_EQ(modal->view()->frame(), Rect(0, 0, 320, 568));  // the model is final at once
    ASSERT_FALSE(modal->view()->runningAnimations().empty());
    EXPECT_EQ(modal->view()->runningAnimations()[0].property, "frame");
    EXPECT_EQ(completions, 0);
    // Until settle runs the animations, only the will callbacks have fired and the completion has
    // not run.
    settle();
    EXPECT_THAT(takeLog(), ElementsAre("root.didDisappear", "modal.didAppear"));
    EXPECT_EQ(completions, 1);

    // Dismissal clears the presented link at once but removes the view only when settle finishes
    // the slide.
    modal->dismissViewController(true, [&] { ++completions; });
    EXPECT_THAT(takeLog(), ElementsAre("modal.willDisappear", "root.willAppear"));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(modal->view()->superview(), window);  // still sliding away
    settle();
    EXPECT_THAT(takeLog(), ElementsAre("modal.didDisappear", "root.didAppear"));
    EXPECT_EQ(modal->view()->superview(), nullptr);
    EXPECT_EQ(completions, 2);
}

// Which controller may call dismiss: the presenter, the presented one, or any screen
// inside a presented navigation controller; each takes the whole presented tree away.
TEST_F(PresentationTest, DismissFromPresenterPresentedOrInsideAPresentedNavigation) {
    enum class Caller { Presenter, PresentedRoot, PushedInside };
    // Each round presents a fresh nav holding two screens; only second, the visible one, and root
    // get appearance callbacks, while first stays silent.
    for (auto caller : {Caller::Presenter, Caller::PresentedRoot, Caller::PushedInside}) {
        auto first = screen("first");
        auto second = screen("second");
        auto nav = make<NavigationController>(first);
        root->presentViewController(nav, false);
        nav->pushViewController(second, false);
        ASSERT_EQ(first->presentingViewController(), root);

        auto dismisser = caller == Caller::Presenter ? std::static_pointer_cast<ViewController>(root)
                         : caller == Caller::PresentedRoot ? std::static_pointer_cast<ViewController>(first)
                                                           : std::static_pointer_cast<ViewController>(second);
        log->clear();
        dismisser->dismissViewController(false);

        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(nav->presentingViewController(), nullptr);
        EXPECT_EQ(nav->view()->superview(), nullptr);
        EXPECT_THAT(takeLog(), ElementsAre("second.willDisappear", "root.willAppear", "second.didDisappear",
                                           "root.didAppear"));
    }
}

TEST_F(PresentationTest, APresentingControllerDismissesOnlyWhatItPresented) {
    auto first = screen("first");
    auto second = screen("second");
    root->presentViewController(first, false);
    first->presentViewController(second, false);
    EXPECT_EQ(second->presentingViewController(), first);

    // first's dismiss takes away what first presented, second, not first itself, which stays
    // presented by root and on top of the window.
    first->dismissViewController(false);
    EXPECT_EQ(first->presentedViewController(), nullptr);
    EXPECT_EQ(root->presentedViewController(), first);
    EXPECT_EQ(window->subviews().back(), first->view());
}

TEST_F(PresentationTest, ASecondPresentWhilePresentingIsIgnored) {
    auto first = screen("first");
    auto second = screen("second");
    root->presentViewController(first, false);
    bool completed = false;
    // While root already presents first, presenting second does nothing: the completion never runs
    // and second gets no presenter.
    root->presentViewController(second, false, [&] { completed = true; });
    EXPECT_FALSE(completed);
    EXPECT_EQ(root->presentedViewController(), first);
    EXPECT_EQ(second->presentingViewController(), nullptr);
}

TEST_F(PresentationTest, ScreenInsideAContainerPresentsFromTheTopOfItsTree) {
    auto inner = screen("inner");
    auto nav = make<NavigationController>(inner);
    auto tabs = make<TabBarController>();
    tabs->setViewControllers({nav});
    window->setRootViewController(tabs);
    log->clear();

    auto modal = screen("modal");
    // inner sits in nav inside tabs, the window's root; tabs, the top of the tree, does the
    // presenting, yet inner reports the modal as presented and nav shows it as visible until inner
    // dismisses.
    inner->presentViewController(modal, false);
    EXPECT_EQ(modal->presentingViewController(), tabs);
    EXPECT_EQ(inner->presentedViewController(), modal);
    EXPECT_EQ(nav->visibleViewController(), modal);
    EXPECT_THAT(takeLog(), ElementsAre("modal.load", "inner.willDisappear", "modal.willAppear", "inner.didDisappear",
                                       "modal.didAppear"));

    inner->dismissViewController(false);
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    EXPECT_EQ(nav->visibleViewController(), inner);
}

}  // namespace
