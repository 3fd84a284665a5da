// One step back, as the window's Escape key and the console's `back` take it.

#include "kit/frontend/BackCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/frontend/Driver.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/ControllerTesting.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PopupMenu.h"

using namespace kit;
using namespace kit::testing;

namespace {

// A stack with its first screen, as a tab's.
class StackDelegate : public ApplicationDelegate, public AlertViewDelegate, public ActionSheetDelegate {
public:
    // The window holds one navigation stack rooted at `first`, as a tab would, so the root screen
    // alone has nothing to go back from.
    bool didFinishLaunchingWithOptions(const Value&) override {
        first = make<ViewController>();
        first->setTitle("线路");
        stack = make<NavigationController>(first);
        window = make<Window>();
        window->setRootViewController(stack);
        window->makeKeyAndVisible();
        return true;
    }
    // Each answer is recorded with its button index, so the tests can tell which button the back
    // command tapped.
    void clickedButtonAtIndex(AlertView&, int index) override { answers.push_back("alert " + std::to_string(index)); }
    void clickedButtonAtIndex(ActionSheet&, int index) override { answers.push_back("sheet " + std::to_string(index)); }

    std::shared_ptr<ViewController> first;
    std::shared_ptr<NavigationController> stack;
    std::shared_ptr<Window> window;
    std::vector<std::string> answers;
};

// Launches through the Driver, whose factory always builds a StackDelegate. That is why the static
// cast of the shared application's delegate holds.
class BackTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        driver.launch();
        app = std::static_pointer_cast<StackDelegate>(Application::shared().delegate());
    }
    // Runs the console's back command and dereferences its reply, so every case here expects some
    // text back. A reply that starts with "error:" means nothing was done.
    std::string back() { return *driver.runCommand("back"); }

    Driver driver{[] { return make<StackDelegate>(); }};
    std::shared_ptr<StackDelegate> app;
};

// A pushed screen goes back through the bar's left button, and only once settle has run does the
// stack shrink to one. A screen's own left button runs its own action instead.
TEST_F(BackTest, APushedScreenGoesThroughItsBackButtonAndATabsOwnScreenStays) {
    EXPECT_EQ(back(), "error: nothing to go back from");
    auto pushed = make<ViewController>();
    app->stack->pushViewController(pushed, false);
    EXPECT_EQ(back(), "tapped the bar's left button");
    settle();
    EXPECT_EQ(app->stack->viewControllers().size(), 1u);

    // A screen's own left button (the application's back button) is what it runs.
    auto own = make<ViewController>();
    int ownBacks = 0;
    own->navigationItem()->setLeftBarButtonItem(
        make<BarButtonItem>("返回", BarButtonItemStyle::Plain, [&](BarButtonItem&) { ++ownBacks; }));
    app->stack->pushViewController(own, false);
    EXPECT_EQ(back(), "tapped the bar's left button");
    EXPECT_EQ(ownBacks, 1);

    // Without a bar the screen is taken off its stack.
    app->stack->setNavigationBarHidden(true, false);
    // With the bar hidden there is no left button to tap, so the command pops the screen itself.
    // That leaves only `first`, which again has nothing to go back from.
    EXPECT_EQ(back(), "popped the screen");
    settle();
    EXPECT_EQ(app->stack->topViewController(), app->first);
    EXPECT_EQ(back(), "error: nothing to go back from");
}

// The cancel button answers with its index: 0 for the alert, and 2 for the sheet, after its two
// other buttons. An empty cancel title means there is no cancel button, so that alert stays on
// screen.
TEST_F(BackTest, AnAlertIsAnsweredWithItsCancelButtonAndOneWithoutStays) {
    make<AlertView>("提示", "确定删除?", app, "取消", std::vector<std::string>{"删除"})->show();
    EXPECT_EQ(back(), "tapped 取消");
    EXPECT_EQ(app->answers, std::vector<std::string>{"alert 0"});
    EXPECT_TRUE(Application::shared().visibleAlerts().empty());

    make<ActionSheet>("分享", app, "取消", "", std::vector<std::string>{"微信", "微博"})->showInView(app->first->view().get());
    EXPECT_EQ(back(), "tapped 取消");
    EXPECT_EQ(app->answers.back(), "sheet 2");
    EXPECT_TRUE(Application::shared().visibleAlerts().empty());

    make<AlertView>("提示", "已保存", app, "", std::vector<std::string>{"好"})->show();
    EXPECT_EQ(back(), "error: the alert on top has no cancel button");
    EXPECT_EQ(Application::shared().visibleAlerts().size(), 1u);
}

// Closing the menu must not run the item's action, so `chosen` stays 0.
TEST_F(BackTest, AMenuIsClosedWithoutRunningAnItem) {
    int chosen = 0;
    PopupMenu::show(app->first->view(), {100, 100, 40, 40},
                    {{"地图", nullptr, {}, [&](const PopupMenuItem&) { ++chosen; }}});
    ASSERT_TRUE(PopupMenu::current());
    EXPECT_EQ(back(), "closed the menu");
    EXPECT_FALSE(PopupMenu::current());
    EXPECT_EQ(chosen, 0);
}

TEST_F(BackTest, APresentedScreenClosesThroughItsBarsLeftButton) {
    auto sheet = make<ViewController>();
    auto sheetStack = make<NavigationController>(sheet);
    std::weak_ptr<ViewController> weak = sheet;
    // The button's closure holds the sheet only weakly. A strong capture would make the sheet keep
    // itself alive through its own navigation item.
    sheet->navigationItem()->setLeftBarButtonItem(make<BarButtonItem>(
        "关闭", BarButtonItemStyle::Plain, [weak](BarButtonItem&) {
            if (auto screen = weak.lock()) screen->dismissViewController(false);
        }));
    app->stack->presentViewController(sheetStack, false);
    ASSERT_EQ(Application::shared().visibleScreen(), sheet);
    EXPECT_EQ(back(), "tapped the bar's left button");
    EXPECT_EQ(Application::shared().visibleScreen(), app->first);

    // One with no button of its own has no way back.
    auto bare = make<ViewController>();
    // Presented without a navigation controller, the screen has no bar and so no left button. Back
    // refuses and leaves it on screen.
    app->stack->presentViewController(bare, false);
    EXPECT_EQ(back(), "error: the screen has no way back");
    EXPECT_EQ(Application::shared().visibleScreen(), bare);
}

}  // namespace
