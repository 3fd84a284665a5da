/*
 * Drives the status bar notice on the test world's main run loop. A text put up with show stays
 * until the next one replaces it. One put up with showAndDismiss is cleared once dismissDelay has
 * passed, and shownTexts keeps each text in the order shown.
 */
#include <gtest/gtest.h>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/StatusBarNotice.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

using namespace kit;

namespace {

using StatusBarNoticeTest = testing_support::WorldTest<testing_support::UiState>;

TEST_F(StatusBarNoticeTest, OneFormStaysTheOtherHidesAfterASecondUnlessReplaced) {
    StatusBarNotice::show("正在发送图片0%");
    RunLoop::main().runFor(10);
    EXPECT_EQ(StatusBarNotice::text(), "正在发送图片0%") << "stays until the next text";

    StatusBarNotice::showAndDismiss("图片发送成功");
    // Running to 0.1 short of the delay and then the last 0.1 pins the clearing to the moment the
    // delay ends.
    RunLoop::main().runFor(StatusBarNotice::dismissDelay - 0.1);
    EXPECT_EQ(StatusBarNotice::text(), "图片发送成功");
    RunLoop::main().runFor(0.1);
    EXPECT_EQ(StatusBarNotice::text(), "");

    // A text shown before the second is up is not hidden by the earlier one's timer.
    StatusBarNotice::showAndDismiss("图片发送失败");
    RunLoop::main().runFor(0.5);
    // This text is shown half a second after the failure text, so it must outlast that text's
    // pending timer.
    StatusBarNotice::show("正在发送图片40%");
    RunLoop::main().runFor(5);
    EXPECT_EQ(StatusBarNotice::text(), "正在发送图片40%");
    EXPECT_EQ(StatusBarNotice::shownTexts(),
              (std::vector<std::string>{"正在发送图片0%", "图片发送成功", "图片发送失败", "正在发送图片40%"}));
}

}  // namespace
