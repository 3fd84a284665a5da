/*
 * Tests the progress overlay: it covers its container and centres a dark box sized to the
 * indicator or custom view plus label, with details text wrapping below the label. It fades over
 * animationDuration before removal, can be shown again mid-fade, is found topmost first, and
 * honours grace time, minimum show time and delayed hides. showHUD adds one to the fixture's
 * container and counts completion calls, which come once per finished hide. Time moves only
 * through RunLoop::main().runFor.
 */
#include <gtest/gtest.h>

#include "ControllerTesting.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"

using namespace kit;
using namespace kit::testing;

namespace {

class ProgressHUDTest : public ControllerTest {
protected:
    // The container is 455 tall, so a centred box has its middle at y 455 / 2 = 227.5 in local
    // bounds.
    std::shared_ptr<View> container = make<View>(Rect(0, 64, 320, 455));
    int completions = 0;

    std::shared_ptr<ProgressHUD> showHUD(bool animated = false) {
        auto hud = ProgressHUD::showHUDAddedTo(container.get(), animated);
        hud->setCompletionBlock([this] { ++completions; });
        return hud;
    }
    bool inContainer(const std::shared_ptr<ProgressHUD>& hud) const { return hud->superview() == container; }
};

TEST_F(ProgressHUDTest, CoversItsViewWithACentredBoxThatGrowsWithItsContent) {
    struct Case {
        ProgressHUDMode mode;
        Size custom;     // the custom view's size, in CustomView mode
        Size indicator;  // what the box must make room for above the label
    };
    // Both progress modes make room for a 37x37 indicator, custom-view mode for the custom view's
    // own size, and text mode for nothing.
    for (const Case& c :
         {Case{ProgressHUDMode::Indeterminate, {}, {37, 37}}, Case{ProgressHUDMode::Determinate, {}, {37, 37}},
          Case{ProgressHUDMode::CustomView, {120, 30}, {120, 30}}, Case{ProgressHUDMode::Text, {}, {0, 0}}}) {
        auto hud = showHUD();
        hud->setMode(c.mode);
        // A custom view is set in every mode, but the expected sizes show it only counts in
        // custom-view mode.
        hud->setCustomView(make<View>(Rect({}, c.custom)));
        hud->setLabelText("正在加载");
        hud->layoutIfNeeded();

        EXPECT_EQ(hud->frame(), container->bounds());
        EXPECT_EQ(hud->alpha(), 1);
        EXPECT_EQ(hud->describeText(), "正在加载");
        Size label = Font::boldSystemFont(16).measure("正在加载");
        // The padding between indicator and label exists only when something sits above the label.
        double gap = c.indicator.height > 0 ? ProgressHUD::padding : 0;
        Rect box = hud->boxView()->frame();
        // The box width is the wider of indicator and label plus 40. Its height is indicator, gap
        // and label plus 40; in text mode that is the label's size plus 40 each way.
        EXPECT_EQ(box.size,
                  Size(std::max(c.indicator.width, label.width) + 40, c.indicator.height + gap + label.height + 40))
            << int(c.mode);
        EXPECT_NEAR(box.midX(), 160, 0.5);
        EXPECT_NEAR(box.midY(), 455 / 2.0, 0.5);
        EXPECT_EQ(hud->boxView()->backgroundColor(), Color(0, 0, 0, 0.8));
        EXPECT_EQ(hud->label()->frame().size, label);
        EXPECT_EQ(hud->indicator() != nullptr, c.indicator.height > 0);
        ProgressHUD::hideHUDForView(container.get(), false);
    }
}

TEST_F(ProgressHUDTest, DetailsWrapWithinTheViewAndSitBelowTheLabel) {
    auto hud = showHUD();
    hud->setMode(ProgressHUDMode::Text);
    hud->setLabelText("提交失败");
    std::string details = "服务器暂时无法处理您的请求，请检查网络连接后稍后再试，或者联系客服";
    hud->setDetailsLabelText(details);
    hud->layoutIfNeeded();

    Rect box = hud->boxView()->frame();
    // Details wrap at the screen width less four margins, and the box may grow only two margins
    // beyond that.
    double maxContent = 320 - 4 * hud->margin();
    EXPECT_LE(box.width(), maxContent + 2 * hud->margin());
    Rect labelFrame = hud->label()->frame(), detailsFrame = hud->detailsLabel()->frame();
    EXPECT_EQ(detailsFrame.minY(), labelFrame.maxY() + ProgressHUD::padding);
    EXPECT_EQ(detailsFrame.height(), Font::boldSystemFont(12).measure(details, maxContent).height);
    EXPECT_GT(detailsFrame.height(), Font::boldSystemFont(12).lineHeight());
    // The details sit padding below the label, and the box ends one margin below them.
    EXPECT_EQ(box.height(), detailsFrame.maxY() + hud->margin());
}

TEST_F(ProgressHUDTest, AnAnimatedHideFadesThenRemovesTheOverlay) {
    auto hud = showHUD(true);
    // Alpha reads 1 at once; the fade in is recorded as a single running animation of
    // animationDuration.
    EXPECT_EQ(hud->alpha(), 1);  // the model changes at once; the fade is recorded
    ASSERT_EQ(hud->runningAnimations().size(), 1u);
    EXPECT_EQ(hud->runningAnimations()[0].duration, ProgressHUD::animationDuration);

    EXPECT_TRUE(ProgressHUD::hideHUDForView(container.get(), true));
    // At 0.2 s the fade out is still running and the overlay attached. By 0.4 s it has been
    // removed at alpha 0 and completion has run once.
    RunLoop::main().runFor(0.2);
    EXPECT_TRUE(inContainer(hud));
    EXPECT_EQ(completions, 0);
    RunLoop::main().runFor(0.2);
    EXPECT_FALSE(inContainer(hud));
    EXPECT_EQ(hud->alpha(), 0);
    EXPECT_EQ(completions, 1);
    // With no overlay left, a second hide finds nothing and returns false.
    EXPECT_FALSE(ProgressHUD::hideHUDForView(container.get(), true));
}

TEST_F(ProgressHUDTest, ShowingAgainDuringTheFadeKeepsItUp) {
    auto hud = showHUD();
    hud->hide(true);
    // Showing during the fade cancels the pending removal, so no completion runs.
    hud->show(false);
    RunLoop::main().runFor(1);
    EXPECT_TRUE(inContainer(hud));
    EXPECT_EQ(hud->alpha(), 1);
    EXPECT_EQ(completions, 0);
}

TEST_F(ProgressHUDTest, OverlaysAreFoundTopmostFirst) {
    EXPECT_EQ(ProgressHUD::HUDForView(container.get()), nullptr);
    auto lower = showHUD();
    // A plain view added between the two overlays does not stop the lookup from finding the upper
    // overlay first. Hiding all reports both.
    container->addSubview(make<View>());
    auto upper = showHUD();
    EXPECT_EQ(ProgressHUD::HUDForView(container.get()), upper);

    EXPECT_EQ(ProgressHUD::hideAllHUDsForView(container.get(), false), 2);
    EXPECT_FALSE(inContainer(lower));
    EXPECT_FALSE(inContainer(upper));
    EXPECT_EQ(completions, 2);
}

TEST_F(ProgressHUDTest, AnOverlayMadeByHandStaysInItsViewWhenHidden) {
    // Made by hand without asking for removal on hide, the overlay stays attached at alpha 0 after
    // hiding.
    auto hud = make<ProgressHUD>(container.get());
    container->addSubview(hud);
    hud->show(false);
    hud->hide(false);
    EXPECT_TRUE(inContainer(hud));
    EXPECT_EQ(hud->alpha(), 0);
}

TEST_F(ProgressHUDTest, GraceTimeAndMinimumShowTime) {
    // A task that ends within the grace time never shows the overlay.
    auto quick = make<ProgressHUD>(container.get());
    container->addSubview(quick);
    quick->setRemoveFromSuperViewOnHide(true);
    quick->setGraceTime(0.5);
    quick->show(false);
    RunLoop::main().runFor(0.3);
    // Within the 0.5 s grace time the overlay stays invisible. Hiding at 0.3 s means it never
    // appears, and with removal on hide it leaves the container.
    EXPECT_EQ(quick->alpha(), 0);
    quick->hide(false);
    RunLoop::main().runFor(1);
    EXPECT_EQ(quick->alpha(), 0);
    EXPECT_FALSE(inContainer(quick));

    auto slow = make<ProgressHUD>(container.get());
    container->addSubview(slow);
    slow->setGraceTime(0.5);
    slow->setMinShowTime(1);
    slow->show(false);
    // Grace ends at 0.5 s, so at 0.6 s it is visible. Hidden 0.1 s after appearing with a 1 s
    // minimum, it stays until 1.5 s: up at 1.4, gone by 1.6.
    RunLoop::main().runFor(0.6);
    EXPECT_EQ(slow->alpha(), 1);
    // Hidden 0.1 s after it appeared: it stays until it has been up a full second.
    slow->hide(false);
    RunLoop::main().runFor(0.8);
    EXPECT_EQ(slow->alpha(), 1);
    RunLoop::main().runFor(0.2);
    EXPECT_EQ(slow->alpha(), 0);
}

TEST_F(ProgressHUDTest, HidesAfterADelay) {
    auto hud = showHUD();
    // A hide delayed by 2 s leaves it attached at 1.9 s; by 2.1 s it is removed with one
    // completion.
    hud->hide(false, 2);
    RunLoop::main().runFor(1.9);
    EXPECT_TRUE(inContainer(hud));
    RunLoop::main().runFor(0.2);
    EXPECT_FALSE(inContainer(hud));
    EXPECT_EQ(completions, 1);
}

}  // namespace
