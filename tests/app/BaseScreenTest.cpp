/*
 * Tests PMViewController's overlay and toast calls by driving the main run loop on the test
 * world's virtual clock. Each test shows overlays or a toast and runs the loop for a set time. It
 * then inspects ProgressHUD's overlays on the screen's view, or GlobalPopupAlert's shared label
 * and fade. Overlays appear only once the loop has run, and the tests give each hide a second of
 * loop time to finish.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/PMViewController.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Window.h"
#include "support/TestWorld.h"
#include "support/UiState.h"
#include "support/UtilState.h"
#include "util/GlobalPopupAlert.h"

namespace {

// The base screen of the application's screens: its overlays and its toasts.
class BaseScreenTest : public testing_support::WorldTest<testing_support::UiState, testing_support::UtilState> {
protected:
    // Puts the screen into a visible key window before each test; the last test takes it out again
    // so the screen can be released.
    void SetUp() override {
        window->makeKeyAndVisible();
        window->setRootViewController(screen);
    }

    static const std::shared_ptr<kit::Label>& label() { return GlobalPopupAlert::sharedInstance()->label(); }
    // The toast's fade, if one is under way.
    static std::optional<kit::PropertyAnimation> fade() {
        // Looks only at the alpha animation of the toast's round view and ignores other running
        // animations.
        for (const auto& animation : GlobalPopupAlert::sharedInstance()->roundView()->runningAnimations())
            if (animation.property == "alpha") return animation;
        return std::nullopt;
    }

    std::shared_ptr<kit::VirtualClock> clock = world.sharedClock();
    std::shared_ptr<kit::Window> window = kit::make<kit::Window>();
    std::shared_ptr<PMViewController> screen = kit::make<PMViewController>();
};

TEST_F(BaseScreenTest, OverlayCallsRunOnTheMainQueue) {
    screen->showHUD();
    EXPECT_EQ(kit::ProgressHUD::HUDForView(screen->view().get()), nullptr);
    // runFor(0) lets the queued show run; until then the view has no overlay.
    kit::RunLoop::main().runFor(0);
    auto hud = kit::ProgressHUD::HUDForView(screen->view().get());
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->labelText(), "加载中...");
    EXPECT_TRUE(hud->isShowing());

    screen->setHUDTitle("正在提交");
    EXPECT_EQ(hud->labelText(), "正在提交");

    screen->hideHUD();
    kit::RunLoop::main().runFor(1);
    EXPECT_EQ(kit::ProgressHUD::HUDForView(screen->view().get()), nullptr);
}

TEST_F(BaseScreenTest, EachShowAddsAnOverlayAndEachHideRemovesOne) {
    screen->showHUDFromTitle("一");
    screen->showHUDFromTitle("二");
    kit::RunLoop::main().runFor(0);
    EXPECT_EQ(kit::ProgressHUD::allHUDsForView(screen->view().get()).size(), 2u);
    screen->hideHUD();
    kit::RunLoop::main().runFor(1);
    EXPECT_EQ(kit::ProgressHUD::allHUDsForView(screen->view().get()).size(), 1u);
}

// Two requests finishing together: the second hide must not land on the overlay
// that is still fading out, or the other one stays over the screen for good.
TEST_F(BaseScreenTest, HidesInQuickSuccessionEachTakeTheirOwnOverlay) {
    screen->showHUDFromTitle("一");
    screen->showHUDFromTitle("二");
    kit::RunLoop::main().runFor(0);
    auto huds = kit::ProgressHUD::allHUDsForView(screen->view().get());
    ASSERT_EQ(huds.size(), 2u);

    screen->hideHUD();
    // Runs the loop just long enough to start the first hide, so its overlay is still fading when
    // the title change and the second hide arrive. The first hide took the overlay shown last.
    kit::RunLoop::main().runFor(0);
    // The title goes to the overlay that is still up.
    screen->setHUDTitle("正在提交...");
    EXPECT_EQ(huds[0]->labelText(), "正在提交...");
    EXPECT_EQ(huds[1]->labelText(), "二");

    screen->hideHUD();
    kit::RunLoop::main().runFor(1);
    EXPECT_TRUE(kit::ProgressHUD::allHUDsForView(screen->view().get()).empty());
}

TEST_F(BaseScreenTest, TipWaitHUDShowsTheToastThreeTenthsOfASecondLater) {
    kit::TimeInterval start = clock->now();
    GlobalPopupAlert::show("旧提示");
    screen->hideHUD();
    screen->showTipWaitHUD("提交成功");
    kit::RunLoop::main().runFor(0.29);
    EXPECT_EQ(label()->text(), "旧提示");
    kit::RunLoop::main().runFor(0.02);
    EXPECT_EQ(label()->text(), "提交成功");
    auto animation = fade();
    ASSERT_TRUE(animation);
    // The toast appears 0.3 s after the call and starts fading 1.5 s after that.
    EXPECT_NEAR(animation->start, start + 0.3 + 1.5, 1e-6);
}

TEST_F(BaseScreenTest, TipShowsEvenAfterTheScreenHasGone) {
    screen->showTipWaitHUD("已退出");
    window->setRootViewController(nullptr);
    std::weak_ptr<PMViewController> weak = screen;
    screen.reset();
    // Nothing else holds the screen, so the toast's later display cannot depend on the screen
    // still being alive.
    EXPECT_TRUE(weak.expired());
    kit::RunLoop::main().runFor(0.5);
    EXPECT_EQ(label()->text(), "已退出");
}

}  // namespace
