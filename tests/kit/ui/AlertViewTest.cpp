/*
 * Checks the alert and action sheet controls: how button indices follow from the titles given at
 * construction, how shown alerts are laid out over the window, and the order of delegate calls
 * when a button is tapped through the Driver or a dismissal comes from code. Recorder implements
 * both delegate interfaces and appends one string per call, so a test can compare the whole
 * sequence at once. AlertPresentationTest first shows a bare view controller in a window. On
 * tear-down it resigns any first responder, so a focused text field does not outlive its test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ControllerTesting.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/frontend/Driver.h"
#include "kit/ui/TextField.h"

using namespace kit;
using namespace kit::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Writes every delegate call, for alerts and sheets alike.
class Recorder : public AlertViewDelegate, public ActionSheetDelegate {
public:
    void clickedButtonAtIndex(AlertView&, int i) override { note("clicked", i); }
    void willPresentAlertView(AlertView&) override { calls.push_back("willPresent"); }
    void didPresentAlertView(AlertView&) override { calls.push_back("didPresent"); }
    void willDismissWithButtonIndex(AlertView&, int i) override { note("willDismiss", i); }
    void didDismissWithButtonIndex(AlertView&, int i) override { note("didDismiss", i); }

    void clickedButtonAtIndex(ActionSheet&, int i) override { note("clicked", i); }
    void willPresentActionSheet(ActionSheet&) override { calls.push_back("willPresent"); }
    void didPresentActionSheet(ActionSheet&) override { calls.push_back("didPresent"); }
    void willDismissWithButtonIndex(ActionSheet&, int i) override { note("willDismiss", i); }
    void didDismissWithButtonIndex(ActionSheet&, int i) override { note("didDismiss", i); }

    std::vector<std::string> calls;

private:
    // Calls that carry an index are written as the name, a space and the index, e.g. "clicked 1".
    void note(const char* what, int index) { calls.push_back(std::string(what) + " " + std::to_string(index)); }
};

// Fixture for tests that need a live window. driver.alert(title) taps the button with that title
// on the topmost alert and returns whether one was found, and driver.type enters text into the
// focused field.
class AlertPresentationTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        window = show(make<ViewController>());
    }
    void TearDown() override {
        if (auto responder = Responder::currentFirstResponder()) responder->resignFirstResponder();
        ControllerTest::TearDown();
    }

    // Builds an alert with a fixed title and message, wired to the shared recorder, so only the
    // button titles vary between tests.
    std::shared_ptr<AlertView> alert(std::string cancel, std::vector<std::string> others) {
        return make<AlertView>("提示", "网络不给力", recorder, std::move(cancel), std::move(others));
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    Driver driver{nullptr};
};

// A cancel title, when given, takes index 0 and the other buttons follow it. An empty cancel title
// gives cancelButtonIndex -1 and starts the others at 0, and having no others gives
// firstOtherButtonIndex -1. Out-of-range indices, numberOfButtons itself or -1, return an empty
// title.
TEST(AlertViewButtons, IndexedCancelFirstThenOthers) {
    struct Case {
        std::string cancel;
        std::vector<std::string> others;
        int cancelIndex, firstOther;
        std::vector<std::string> titles;
    };
    for (const Case& c : {
             Case{"取消", {"确定", "重试"}, 0, 1, {"取消", "确定", "重试"}},
             Case{"", {"确定", "重试"}, -1, 0, {"确定", "重试"}},
             Case{"知道了", {}, 0, -1, {"知道了"}},
             Case{"", {}, -1, -1, {}},
         }) {
        auto alert = make<AlertView>("t", "m", nullptr, c.cancel, c.others);
        EXPECT_EQ(alert->cancelButtonIndex(), c.cancelIndex) << c.cancel;
        EXPECT_EQ(alert->firstOtherButtonIndex(), c.firstOther) << c.cancel;
        std::vector<std::string> titles;
        for (int i = 0; i < alert->numberOfButtons(); ++i) titles.push_back(alert->buttonTitleAtIndex(i));
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(alert->buttonTitleAtIndex(alert->numberOfButtons()), "");
        EXPECT_EQ(alert->buttonTitleAtIndex(-1), "");
    }
}

// Added buttons go after the existing ones and return their index. With cancel at 0, the first
// added button gets 1, which also becomes firstOtherButtonIndex.
TEST(AlertViewButtons, AddedButtonsGoLastAndReturnTheirIndex) {
    auto alert = make<AlertView>("t", "m", nullptr, "取消");
    EXPECT_EQ(alert->addButtonWithTitle("拨打"), 1);
    EXPECT_EQ(alert->addButtonWithTitle("复制"), 2);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->numberOfButtons(), 3);
}

// describeText joins title and message with " | ", and drops the separator when either part is
// empty.
TEST(AlertViewText, DescribesTitleAndMessage) {
    EXPECT_EQ(make<AlertView>("提示", "网络不给力")->describeText(), "提示 | 网络不给力");
    EXPECT_EQ(make<AlertView>("", "网络不给力")->describeText(), "网络不给力");
    EXPECT_EQ(make<AlertView>("提示", "")->describeText(), "提示");
}

// show() sends willPresent at once, and didPresent only after one turn of the main run loop. A tap
// reports the click and then both dismiss calls with the same index, and the alert leaves the
// application's visibleAlerts.
TEST_F(AlertPresentationTest, ATapTellsTheClickThenDismissesWithThatIndex) {
    auto shown = alert("取消", {"确定"});
    shown->show();
    EXPECT_THAT(recorder->calls, ElementsAre("willPresent"));
    RunLoop::main().runFor(0);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_THAT(Application::shared().visibleAlerts(), ElementsAre(shown));

    ASSERT_TRUE(driver.alert("确定"));
    EXPECT_THAT(recorder->calls,
                ElementsAre("willPresent", "didPresent", "clicked 1", "willDismiss 1", "didDismiss 1"));
    EXPECT_FALSE(shown->isVisible());
    EXPECT_THAT(Application::shared().visibleAlerts(), IsEmpty());
}

// A dismissal from code reports willDismiss and didDismiss with the given index but no click.
// Dismissing the alert a second time adds no calls.
TEST_F(AlertPresentationTest, ADismissFromCodeDoesNotTellOfAClick) {
    auto shown = alert("取消", {"确定"});
    shown->show();
    shown->dismissWithClickedButtonIndex(0, true);
    // Dismissed before it had come up: the presentation is never reported.
    RunLoop::main().runFor(0);
    EXPECT_THAT(recorder->calls, ElementsAre("willPresent", "willDismiss 0", "didDismiss 0"));
    shown->dismissWithClickedButtonIndex(0, true);
    EXPECT_EQ(recorder->calls.size(), 3u);
}

// The test holds no reference after the block, so weak staying alive shows that the application
// owns a shown alert. Tapping its only button dismisses it and releases that last owner.
TEST_F(AlertPresentationTest, TheApplicationKeepsAShownAlertAlive) {
    std::weak_ptr<AlertView> weak;
    {
        auto shown = make<AlertView>("提示", "已保存", nullptr, "好");
        shown->show();
        weak = shown;
    }
    ASSERT_FALSE(weak.expired());
    EXPECT_TRUE(driver.alert("好"));
    EXPECT_TRUE(weak.expired());
}

// The alert view covers the whole window, and its box is centred exactly across and within one
// point down. The expected frames imply a box 270 wide: two buttons split it into 135-wide halves
// along the bottom 44 points.
TEST_F(AlertPresentationTest, LaysOutACentredBoxOverTheWindow) {
    auto two = alert("取消", {"确定"});
    two->show();
    EXPECT_EQ(two->frame(), window->bounds());
    Rect box = two->boxView()->frame();
    EXPECT_EQ(box.width(), AlertView::boxWidth);
    EXPECT_EQ(box.midX(), window->bounds().midX());
    EXPECT_NEAR(box.midY(), window->bounds().midY(), 1);
    // Two buttons share the bottom row, cancel on the left.
    Rect cancel = two->buttonAtIndex(0)->frame(), ok = two->buttonAtIndex(1)->frame();
    EXPECT_EQ(cancel, Rect(0, box.height() - 44, 135, 44));
    EXPECT_EQ(ok, Rect(135, box.height() - 44, 135, 44));
    // Dismissed without animation before the next alert is shown.
    two->dismissWithClickedButtonIndex(0, false);

    // Any other number stack, the cancel button at the bottom.
    auto three = alert("取消", {"拨打", "复制"});
    three->show();
    double height = three->boxView()->frame().height();
    // Stacked rows are 44 high. Cancel takes the bottom row (height - 44) and the others fill from
    // the top in index order, so index 1 sits at height - 132 and index 2 at height - 88.
    EXPECT_EQ(three->buttonAtIndex(0)->frame(), Rect(0, height - 44, 270, 44));
    EXPECT_EQ(three->buttonAtIndex(1)->frame(), Rect(0, height - 132, 270, 44));
    EXPECT_EQ(three->buttonAtIndex(2)->frame(), Rect(0, height - 88, 270, 44));
}

// LoginAndPasswordInput adds two fields, and only the second is secure. An index past the last
// field returns nullptr. After show the first field takes input, so driver.type fills it, and
// tapping a button leaves no first responder. Switching back to Default removes the field that
// PlainTextInput added.
TEST_F(AlertPresentationTest, TextStylesAddFieldsAndTheFirstTakesTheKeyboard) {
    auto login = alert("取消", {"登录"});
    login->setAlertViewStyle(AlertViewStyle::LoginAndPasswordInput);
    ASSERT_TRUE(login->textFieldAtIndex(1));
    EXPECT_FALSE(login->textFieldAtIndex(0)->isSecureTextEntry());
    EXPECT_TRUE(login->textFieldAtIndex(1)->isSecureTextEntry());
    EXPECT_EQ(login->textFieldAtIndex(2), nullptr);

    login->show();
    ASSERT_TRUE(driver.type("rider"));
    EXPECT_EQ(login->textFieldAtIndex(0)->text(), "rider");
    driver.alert("登录");
    EXPECT_EQ(Responder::currentFirstResponder(), nullptr);

    auto plain = alert("取消", {});
    plain->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    plain->setAlertViewStyle(AlertViewStyle::Default);
    EXPECT_EQ(plain->textFieldAtIndex(0), nullptr);
}

// Only the most recently shown alert receives taps. The first tap on "好" dismisses second and
// leaves first visible, and a title that no button carries makes driver.alert return false.
TEST_F(AlertPresentationTest, TheTopmostAlertTakesTheTaps) {
    auto first = make<AlertView>("一", "", recorder, "好");
    auto second = make<AlertView>("二", "", nullptr, "好");
    first->show();
    second->show();
    EXPECT_TRUE(driver.alert("好"));
    EXPECT_FALSE(second->isVisible());
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(driver.alert("没有这个"));
}

// Sheet indices run destructive, then others, then cancel: 0, 1 to 2, and 3 here.
// addButtonWithTitle appends after cancel without moving it. With no titles at all every special
// index is -1, and setCancelButtonIndex can mark an added button as cancel.
TEST(ActionSheetButtons, DestructiveFirstThenOthersThenCancel) {
    auto sheet = make<ActionSheet>("分享到", nullptr, "取消", "删除", std::vector<std::string>{"微信", "微博"});
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "微博");
    // Added later: after the cancel button, as on the phone.
    EXPECT_EQ(sheet->addButtonWithTitle("短信"), 4);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);

    auto bare = make<ActionSheet>("选择");
    EXPECT_EQ(bare->cancelButtonIndex(), -1);
    EXPECT_EQ(bare->destructiveButtonIndex(), -1);
    EXPECT_EQ(bare->firstOtherButtonIndex(), -1);
    bare->setCancelButtonIndex(bare->addButtonWithTitle("取消"));
    EXPECT_EQ(bare->cancelButtonIndex(), 0);
}

// showInView puts the sheet into visibleAlerts after one run-loop turn. Button frames are
// converted to window coordinates (nullptr target) to check three things: cancel ends one margin
// above the window bottom, another margin separates it from the others, and the others touch each
// other. "微博" is index 1 because there is no destructive button.
TEST_F(AlertPresentationTest, ASheetSitsAtTheBottomAndReportsTaps) {
    auto sheet = make<ActionSheet>("分享到", recorder, "取消", "", std::vector<std::string>{"微信", "微博"});
    sheet->showInView(window->rootViewController()->view().get());
    RunLoop::main().runFor(0);
    EXPECT_THAT(Application::shared().visibleAlerts(), ElementsAre(sheet));

    // Cancel set apart at the very bottom, the others above it in index order.
    auto inWindow = [&](int i) {
        return sheet->buttonAtIndex(i)->convertRectTo(sheet->buttonAtIndex(i)->bounds(), nullptr);
    };
    double bottom = window->bounds().height() - ActionSheet::margin;
    EXPECT_EQ(inWindow(2).maxY(), bottom);
    EXPECT_EQ(inWindow(1).maxY(), inWindow(2).minY() - ActionSheet::margin);
    EXPECT_EQ(inWindow(0).maxY(), inWindow(1).minY());

    ASSERT_TRUE(driver.alert("微博"));
    EXPECT_THAT(recorder->calls,
                ElementsAre("willPresent", "didPresent", "clicked 1", "willDismiss 1", "didDismiss 1"));
    EXPECT_THAT(Application::shared().visibleAlerts(), IsEmpty());
}

}  // namespace
