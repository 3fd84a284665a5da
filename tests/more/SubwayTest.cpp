// The subway map viewer as a rider uses it: the picture's fit, the zoom buttons, the
// double tap and the pinch, the buttons' pictures at the limits, and the tip's timing.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/NotificationCenter.h"
#include "app/ASTableViewController.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "more/SubwayViewController.h"
#include "kit/ui/Device.h"
#include "support/AppTesting.h"
#include "support/Shots.h"

namespace {

class Subway : public testing_support::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        launch();
        settle();
    }
    // Pushed as the more tab pushes it; the clock stands where the screen loaded.
    std::shared_ptr<SubwayViewController> open() {
        // EXPECT rather than ASSERT lets open return null when the command fails; the caller's
        // ASSERT_TRUE then stops the test.
        EXPECT_EQ(driver->runCommand("subway"), "ok");
        auto stack = std::dynamic_pointer_cast<kit::NavigationController>(
            delegate()->tabBarController()->selectedViewController());
        // Null comes back if the selected tab is not a navigation stack or its top is not the
        // subway screen.
        return stack ? std::dynamic_pointer_cast<SubwayViewController>(stack->topViewController()) : nullptr;
    }
    // A tap on a zoom button, and the step's 0.1 s.
    void zoom(const char* button) {
        ASSERT_TRUE(driver->tap(button).ok) << button;
        // 0.1 s is the length of one zoom step's animation, so the new scale has settled when this
        // returns.
        driver->wait(0.1);
    }
    static std::string picture(const std::shared_ptr<kit::Button>& button) {
        auto image = button->image(kit::ControlStateNormal);
        // An empty name stands for no image, so a missing picture fails the comparison with a
        // readable value instead of crashing.
        return image ? image->name() : "";
    }
};

TEST(SubwayFit, TallerPicturesFitTheHeightWiderOnesTheWidthSmallerOnesStay) {
    // In these cases the picture is scaled to the height when it is taller than 504, otherwise to
    // the width when it is wider than 320. For 420x630, the factor 504/630 = 0.8 gives 336x504,
    // wider than the view. For 640x400, the factor 320/640 = 0.5 gives 320x200. A picture that
    // already fits, exactly or smaller, gets no frame.
    const kit::Size view{320, 504};
    struct Case {
        kit::Size picture;
        std::optional<kit::Rect> frame;
    };
    const Case cases[] = {
        {{420, 630}, kit::Rect{0, 0, 336, 504}},
        {{200, 1008}, kit::Rect{0, 0, 100, 504}},
        {{640, 400}, kit::Rect{0, 0, 320, 200}},
        {{320, 504}, std::nullopt},
        {{100, 80}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The widths are all different, so the width alone tells which case failed.
        SCOPED_TRACE(c.picture.width);
        EXPECT_EQ(SubwayViewController::fittedFrame(c.picture, view), c.frame);
    }
}

TEST_F(Subway, OpensOnTheFittedMapWithinItsLimits) {
    bool tabBarHidden = false;
    auto owner = std::make_shared<int>();
    kit::NotificationCenter::defaultCenter().addObserver(owner, "hideCustomTabBar",
                                                         [&](const kit::Notification&) { tabBarHidden = true; });
    auto subway = open();
    ASSERT_TRUE(subway);
    EXPECT_EQ(subway->title(), "地铁线路图");
    EXPECT_TRUE(tabBarHidden);
    auto scroll = subway->scrollView();
    EXPECT_EQ(scroll->minimumZoomScale(), 0.8);
    EXPECT_EQ(scroll->maximumZoomScale(), 4.0);
    EXPECT_EQ(scroll->zoomScale(), 1.0);
    EXPECT_FALSE(scroll->bounces());
    EXPECT_FALSE(scroll->showsVerticalScrollIndicator());
    const auto map = kit::Image::named("subway.png");
    ASSERT_TRUE(map);
    // The expected frame comes from the same fittedFrame function, using the scroll view's size
    // and the bundled map.
    const auto fitted = SubwayViewController::fittedFrame(map->size(), scroll->frame().size);
    ASSERT_TRUE(fitted) << "the bundled map is taller than the screen";
    EXPECT_EQ(subway->imageView()->frame(), *fitted);
    EXPECT_EQ(scroll->contentSize(), fitted->size);
    EXPECT_EQ(subway->imageView()->image(), map);
    // Opened from a tab whose bar shows, the map still reaches the foot of the screen.
    driver->wait(1);
    // The scroll view's bounds, converted to window coordinates, must end at the screen's height,
    // so no bar is left covering the foot of the map.
    EXPECT_EQ(scroll->convertRectTo(scroll->bounds(), nullptr).maxY(), kit::Device::current().screenSize.height);
    testing_support::keepShot(*driver, "subway-map");
    // Zoomed in on the middle of the map, once the tip has gone.
    driver->wait(5);
    scroll->setZoomScale(2.0);
    const kit::Size content = scroll->contentSize(), shown = scroll->bounds().size;
    // This offset centres the view: half of the extra content on each axis.
    scroll->setContentOffset({(content.width - shown.width) / 2, (content.height - shown.height) / 2});
    driver->wait(0.1);
    testing_support::keepShot(*driver, "subway-map-zoomed");
}

TEST_F(Subway, ZoomStepsStopAtTheLimitsAndTheButtonsShowIt) {
    auto subway = open();
    auto scroll = subway->scrollView();
    scroll->setZoomScale(3.0);
    // Each step adds 0.4 to the scale. From 3.0 that gives 3.4 and then 3.8. The next step would
    // be 4.2, so it clamps to the 4.0 maximum and stays there.
    for (double expected : {3.4, 3.8, 4.0, 4.0}) {
        zoom("放大");
        EXPECT_NEAR(scroll->zoomScale(), expected, 1e-9);
    }
    EXPECT_EQ(picture(subway->plusButton()), "subway_plus_disabled@2x.png");
    EXPECT_EQ(picture(subway->narrowButton()), "subway_narrow_default@2x.png");
    EXPECT_TRUE(subway->plusButton()->isEnabled()) << "only the picture changes";

    // Eight steps down from 4.0 add up to a hair above 0.8 in binary; that is the limit.
    for (int step = 1; step <= 8; ++step) zoom("缩小");
    EXPECT_NEAR(scroll->zoomScale(), 0.8, 1e-9);
    EXPECT_EQ(picture(subway->narrowButton()), "subway_narrow_disabled@2x.png");
    EXPECT_EQ(picture(subway->plusButton()), "subway_plus_default@2x.png");
    // A ninth step cannot go below the minimum, and the narrow button's picture stays disabled.
    zoom("缩小");
    EXPECT_NEAR(scroll->zoomScale(), 0.8, 1e-9);
    EXPECT_EQ(picture(subway->narrowButton()), "subway_narrow_disabled@2x.png");

    // Another sender changes nothing.
    subway->updateZoom(nullptr);
    driver->wait(0.1);
    EXPECT_NEAR(scroll->zoomScale(), 0.8, 1e-9);
}

TEST_F(Subway, ADoubleTapZoomsInAndAtTheLargestScaleOut) {
    auto subway = open();
    auto scroll = subway->scrollView();
    struct Case {
        double from, to;
    };
    // A double tap adds 0.4 (1.0 to 1.4, 0.8 to 1.2), clamping at 4.0 (3.8 to 4.0). At the maximum
    // it takes 0.4 away instead (4.0 to 3.6).
    for (const Case& c : {Case{1.0, 1.4}, Case{3.8, 4.0}, Case{4.0, 3.6}, Case{0.8, 1.2}}) {
        SCOPED_TRACE(c.from);
        scroll->setZoomScale(c.from);
        EXPECT_NE(driver->runCommand("doubletap @scrollView")->find("zoom"), std::string::npos);
        driver->wait(0.1);
        EXPECT_NEAR(scroll->zoomScale(), c.to, 1e-9);
    }
    // Four steps up from 2.4 reach 4.0 exactly enough for the next double tap to go out.
    scroll->setZoomScale(2.4);
    // If the summed steps were not seen as the maximum, the fifth tap would stay at 4.0 instead of
    // going out to 3.6.
    for (int i = 0; i < 4; ++i) subway->doubleTap(), driver->wait(0.1);
    EXPECT_NEAR(scroll->zoomScale(), 4.0, 1e-9);
    subway->doubleTap();
    driver->wait(0.1);
    EXPECT_NEAR(scroll->zoomScale(), 3.6, 1e-9);
}

TEST_F(Subway, APinchZoomsWithinTheLimitsAndUpdatesTheButtons) {
    auto subway = open();
    // The reply gives the resulting scale with two decimals, after clamping. So 10 reads 4.00 and
    // 0.01 reads 0.80.
    EXPECT_EQ(driver->runCommand("pinch 2"), "zoom 2.00");
    EXPECT_EQ(driver->runCommand("pinch 10"), "zoom 4.00");
    EXPECT_EQ(picture(subway->plusButton()), "subway_plus_disabled@2x.png");
    EXPECT_EQ(driver->runCommand("pinch 0.01"), "zoom 0.80");
    EXPECT_EQ(picture(subway->narrowButton()), "subway_narrow_disabled@2x.png");
    EXPECT_EQ(picture(subway->plusButton()), "subway_plus_default@2x.png");
    // A pinch factor of zero is refused with an error text, and the zoom is left as it was.
    EXPECT_EQ(driver->runCommand("pinch 0"), "error: pinch F (F > 0)");
    // The zoomed map stays at the content's origin, as large as the content.
    const kit::Rect frame = subway->imageView()->frame();
    EXPECT_NEAR(frame.x(), 0, 1e-9);
    EXPECT_NEAR(frame.y(), 0, 1e-9);
    EXPECT_NEAR(frame.width(), subway->scrollView()->contentSize().width, 1e-9);
}

TEST_F(Subway, TheTipFadesInAfterHalfASecondAndIsGoneAfterFiveAndAHalf) {
    auto subway = open();
    auto tip = subway->tipView();
    ASSERT_TRUE(tip);
    EXPECT_FALSE(tip->superview());
    // At 0.45 s the tip is still not in the view tree.
    driver->wait(0.45);
    EXPECT_FALSE(tip->superview());
    driver->wait(0.05);  // 0.5 s: on screen, starting from transparent
    ASSERT_EQ(tip->superview(), subway->view());
    EXPECT_NEAR(tip->presentationAlpha(), 0, 1e-6);
    const kit::Rect frame = tip->frame();
    // The tip is centred in a 320-point width. Its bottom sits 50 points above the foot of the
    // scroll view.
    EXPECT_DOUBLE_EQ(frame.x(), (320 - frame.width()) / 2);
    EXPECT_DOUBLE_EQ(frame.maxY(), subway->scrollView()->frame().height() - 50);
    for (const auto& button : {subway->plusButton(), subway->narrowButton()})
        EXPECT_FALSE(frame.intersects(button->frame())) << "the tip leaves the zoom buttons clear";
    ASSERT_TRUE(subway->tipImageView()->image());
    // A left cap greater than zero means the tip's image stretches, keeping its ends as they are,
    // instead of scaling as a whole.
    EXPECT_GT(subway->tipImageView()->image()->leftCapWidth(), 0);
    driver->wait(1.0);  // 1.5 s: fully shown
    EXPECT_NEAR(tip->presentationAlpha(), 1, 1e-6);
    testing_support::keepShot(*driver, "subway-tip");
    // The waits add up to 0.45 + 0.05 + 1.0 + 2.95 = 4.45 s, still before the fade-out begins at
    // 4.5 s.
    driver->wait(2.95);  // 4.45 s: still shown
    EXPECT_NEAR(tip->presentationAlpha(), 1, 1e-6);
    driver->wait(0.1);  // 4.55 s: fading
    EXPECT_LT(tip->presentationAlpha(), 1);
    EXPECT_EQ(tip->superview(), subway->view());
    driver->wait(0.9);  // 5.45 s
    EXPECT_EQ(tip->superview(), subway->view());
    driver->wait(0.1);  // 5.55 s: removed
    EXPECT_FALSE(tip->superview());
}

TEST_F(Subway, LeavingBeforeTheTipStartsCallsNothingBack) {
    std::weak_ptr<SubwayViewController> weak = open();
    auto stack = std::dynamic_pointer_cast<kit::NavigationController>(
        delegate()->tabBarController()->selectedViewController());
    stack->popViewController(false);
    // Ten seconds covers every tip timer. The screen must be freed anyway, so no pending timer
    // keeps it alive.
    driver->wait(10);
    EXPECT_TRUE(weak.expired());
}

}  // namespace
