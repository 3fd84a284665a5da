// Where a shake lands: the first responder and the chain above it, else the screen
// the rider sees in the selected tab (or what is presented on top) and its parents.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "ControllerTesting.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TextField.h"

using namespace kit;
using namespace kit::testing;
using ::testing::ElementsAre;

namespace {

// Notes the shakes it hears under its name; one that does not listen hands them on,
// as a screen without a shake handler does.
template <class Base>
class ShakeListener : public Base {
public:
    // Every listener writes into the one log the fixture holds, so a test reads who heard a shake
    // in the order they heard it.
    ShakeListener(std::shared_ptr<Log> heard, std::string name) : heard_(std::move(heard)), name_(std::move(name)) {}

    // When false, the listener acts like a screen with no shake handler: the motion goes to the
    // base class, which passes it on up the chain.
    bool listens = true;

    void motionEnded(MotionType motion) override {
        if (listens) heard_->push_back(name_);
        else Base::motionEnded(motion);
    }

private:
    std::shared_ptr<Log> heard_;
    std::string name_;
};

using Screen = ShakeListener<ViewController>;
using Shell = ShakeListener<TabBarController>;
using ShakeDelegate = ShakeListener<ApplicationDelegate>;

// A tab shell whose first tab is a navigation stack, as the application's.
class ShakeRoutingTest : public ControllerTest {
protected:
    // The delegate is launched before the shell is shown. Tab 0 is the stack rooted at home and
    // tab 1 is other; board stays off the stack until a test pushes it.
    void SetUp() override {
        ControllerTest::SetUp();
        heard = std::make_shared<Log>();
        delegate = make<ShakeDelegate>(heard, "delegate");
        shell = make<Shell>(heard, "shell");
        home = listener("home");
        board = listener("board");
        other = listener("other");
        stack = make<NavigationController>(home);
        Application::shared().launch(delegate);
        shell->setViewControllers({stack, other});
        show(shell);
    }
    void TearDown() override {
        // The first responder is looked up globally, so a text field left focused by one test or
        // loop case would otherwise keep taking shakes in the next.
        if (auto responder = Responder::currentFirstResponder()) responder->resignFirstResponder();
        ControllerTest::TearDown();
    }

    std::shared_ptr<Screen> listener(const std::string& name) { return make<Screen>(heard, name); }
    // Who heard the shake.
    Log shake() {
        Application::shared().sendMotion(MotionType::Shake);
        // Swapping the log for an empty one makes each call return only the names this shake
        // reached.
        return std::exchange(*heard, {});
    }

    std::shared_ptr<Log> heard;
    std::shared_ptr<ShakeDelegate> delegate;
    std::shared_ptr<Shell> shell;
    std::shared_ptr<Screen> home, board, other;
    std::shared_ptr<NavigationController> stack;
};

TEST_F(ShakeRoutingTest, TheScreenOnTopOfTheSelectedTabHearsIt) {
    EXPECT_THAT(shake(), ElementsAre("home"));

    stack->pushViewController(board, false);
    EXPECT_THAT(shake(), ElementsAre("board"));

    // Switching tabs moves the shake to the other tab's screen; going back and popping returns it
    // to home.
    shell->setSelectedIndex(1);
    EXPECT_THAT(shake(), ElementsAre("other"));
    shell->setSelectedIndex(0);
    stack->popToRootViewController(false);
    EXPECT_THAT(shake(), ElementsAre("home"));
}

TEST_F(ShakeRoutingTest, WhatIsPresentedOnTopHearsIt) {
    stack->pushViewController(board, false);
    auto form = listener("form");
    // The presented navigation controller is not a listener, so its root, form, is the one that
    // hears.
    board->presentViewController(make<NavigationController>(form), false);
    EXPECT_THAT(shake(), ElementsAre("form"));

    auto sheet = listener("sheet");
    form->presentViewController(sheet, false);
    EXPECT_THAT(shake(), ElementsAre("sheet"));

    // Dismissing from board removes both the form's stack and the sheet shown above it, leaving
    // board on top again.
    board->dismissViewController(false);
    EXPECT_THAT(shake(), ElementsAre("board"));
}

TEST_F(ShakeRoutingTest, AFirstResponderThatIgnoresItPassesItUpToItsScreen) {
    stack->pushViewController(board, false);
    // The field has no shake handler, so the shake walks up from it to the controller of the view
    // it sits in, board.
    auto field = make<TextField>(Rect{10, 80, 200, 30});
    board->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_THAT(shake(), ElementsAre("board"));
}

TEST_F(ShakeRoutingTest, TheTabShellHearsWhatNoScreenBelowHandles) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"a pushed screen", [this] { stack->pushViewController(board, false); }},
        {"a presented screen",
         [this] {
             auto form = listener("form");
             form->listens = false;
             home->presentViewController(make<NavigationController>(form), false);
         }},
        {"a first responder",
         [this] {
             auto field = make<TextField>(Rect{10, 80, 200, 30});
             home->view()->addSubview(field);
             ASSERT_TRUE(field->becomeFirstResponder());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilding the fixture gives each case fresh screens, a fresh log and no leftover first
        // responder.
        TearDown();
        SetUp();
        // With the screens below muted, the motion passes through the stack or the presented
        // controller to the shell, then past a muted shell to the delegate.
        home->listens = board->listens = false;
        c.arrange();
        EXPECT_THAT(shake(), ElementsAre("shell"));
        shell->listens = false;
        EXPECT_THAT(shake(), ElementsAre("delegate"));  // and on to the application's delegate
    }
}

}  // namespace
