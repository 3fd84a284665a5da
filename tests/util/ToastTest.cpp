/*
 * Exercises the process-wide toast by showing text, then reading the geometry and styling of its
 * box view and label, and the alpha animation recorded on the box. Time moves only when the main
 * run loop runs on the fixture's virtual clock, so the start and end of a fade can be checked to
 * the exact second. The orientation cases set the status bar orientation and then post the device
 * notification, and the toast reacts to it. The toast is one object for the whole process, so each
 * test reads its current state after its own show() calls rather than a fresh object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"
#include "support/TestWorld.h"
#include "support/UiState.h"
#include "support/UtilState.h"
#include "util/GlobalPopupAlert.h"

namespace {

class ToastTest : public testing_support::WorldTest<testing_support::UiState, testing_support::UtilState> {
protected:
    // makeKeyAndVisible makes this the key window, which show() attaches to and centres on when no
    // view is given.
    void SetUp() override {
        window->makeKeyAndVisible();
        GlobalPopupAlert::sharedInstance();  // made at launch, before the device turns
    }

    // These accessors go through the shared instance, so they always reflect the most recent
    // show().
    static const std::shared_ptr<kit::View>& box() { return GlobalPopupAlert::sharedInstance()->roundView(); }
    static const std::shared_ptr<kit::Label>& label() { return GlobalPopupAlert::sharedInstance()->label(); }
    // The default width of 240 is the label's width: the 260-point box less 10 on each side, so
    // measured heights match what the label lays out.
    static double textHeight(const std::string& text, double width = 240) {
        return label()->font().measure(text, width).height;
    }

    // The fade recorded on the box, if any.
    static std::optional<kit::PropertyAnimation> fade() {
        // Only the first alpha animation counts; once a fade ends it leaves runningAnimations, and
        // this returns nullopt.
        for (const auto& animation : box()->runningAnimations())
            if (animation.property == "alpha") return animation;
        return std::nullopt;
    }

    // The world's virtual clock drives the main run loop, so runFor advances now() by exactly the
    // seconds given.
    std::shared_ptr<kit::VirtualClock> clock = world.sharedClock();
    std::shared_ptr<kit::Window> window = kit::make<kit::Window>();
};

TEST_F(ToastTest, IsOneObjectForTheProcess) {
    EXPECT_EQ(GlobalPopupAlert::sharedInstance(), GlobalPopupAlert::sharedInstance());
}

TEST_F(ToastTest, OneLineTextGivesABoxOfOneLinePlusMarginsCentredOnTheKeyWindow) {
    const std::string text = "已添加到收藏";
    GlobalPopupAlert::show(text);
    double height = textHeight(text);
    EXPECT_LT(height, 2 * label()->font().lineHeight());
    EXPECT_EQ(box()->superview(), window);
    EXPECT_EQ(window->subviews().back(), box());
    // The box is 260 wide at x 30 and 40 taller than the text; centred on y 284, a 17-point text
    // height gives a 57-high box at y 255.5. The label spans the full box height, inset by 10 on
    // each side.
    EXPECT_EQ(box()->frame(), kit::Rect(30, 284 - (height + 40) / 2, 260, height + 40));
    EXPECT_EQ(label()->frame(), kit::Rect(10, 0, 240, height + 40));
    EXPECT_EQ(label()->text(), text);
    EXPECT_EQ(box()->alpha(), 1);
    EXPECT_FALSE(box()->isHidden());
    EXPECT_EQ(box()->backgroundColor(), kit::Color::black());
    EXPECT_EQ(box()->layer().cornerRadius, 10);
    EXPECT_TRUE(box()->clipsToBounds());
    EXPECT_EQ(label()->textColor(), kit::Color::white());
    EXPECT_EQ(label()->textAlignment(), kit::TextAlignment::Center);
    EXPECT_EQ(label()->numberOfLines(), 0);
}

TEST_F(ToastTest, LongTextWrapsWithinTheLabelAndTheBoxGrowsWithoutLimit) {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "网络连接失败，请稍后再试。";
    GlobalPopupAlert::show(text);
    double height = textHeight(text);
    // More than 568 points of text still gets a box exactly 40 taller, so nothing caps the box at
    // the window's height.
    EXPECT_GT(height, 568);
    EXPECT_EQ(box()->frame().size, kit::Size(260, height + 40));
    EXPECT_EQ(box()->center(), window->center());
}

TEST_F(ToastTest, ShowsOverAGivenView) {
    auto panel = kit::make<kit::View>(kit::Rect(0, 100, 320, 200));
    window->addSubview(panel);
    GlobalPopupAlert::show("x", panel);
    EXPECT_EQ(box()->superview(), panel);
    // Sized for the key window, as the toast always centres on it.
    EXPECT_EQ(box()->center(), window->center());
}

TEST_F(ToastTest, FadesOverOneSecondAfterTheDelay) {
    kit::TimeInterval start = clock->now();
    GlobalPopupAlert::show("已保存", 1.5);
    auto animation = fade();
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->from, std::vector<double>{1});
    EXPECT_EQ(animation->to, std::vector<double>{0});
    EXPECT_DOUBLE_EQ(animation->start, start + 1.5);
    EXPECT_DOUBLE_EQ(animation->duration, 1.0);

    // The fade runs from 1.5 to 2.5 seconds after show(); at 2.4 it is still recorded, and at 2.6
    // it is gone with alpha left at 0.
    kit::RunLoop::main().runFor(2.4);
    EXPECT_TRUE(fade());
    kit::RunLoop::main().runFor(0.2);
    EXPECT_FALSE(fade());
    EXPECT_EQ(box()->alpha(), 0);
}

TEST_F(ToastTest, ASecondToastReplacesTheFirstAndFadesOnItsOwnTime) {
    // Right away, while the first still waits for its fade, and while it fades.
    for (kit::TimeInterval gap : {0.0, 1.8}) {
        SCOPED_TRACE(gap);
        GlobalPopupAlert::show("第一条", 1.5);
        kit::RunLoop::main().runFor(gap);
        kit::TimeInterval second = clock->now();
        GlobalPopupAlert::show("第二条", 1.5);
        EXPECT_EQ(label()->text(), "第二条");
        // A second show() reuses the single box and never adds it to the window twice.
        EXPECT_EQ(std::count(window->subviews().begin(), window->subviews().end(), box()), 1);
        auto animation = fade();
        ASSERT_TRUE(animation);
        EXPECT_EQ(animation->from, std::vector<double>{1});
        EXPECT_DOUBLE_EQ(animation->start, second + 1.5);
        EXPECT_DOUBLE_EQ(animation->duration, 1.0);
        // The first toast's pending or running fade is dropped, leaving only the new one.
        EXPECT_EQ(box()->runningAnimations().size(), 1u);
        // Three seconds is past the second fade's end at 2.5, so the next gap starts from a
        // settled box.
        kit::RunLoop::main().runFor(3);
    }
}

TEST_F(ToastTest, InLandscapeTheBoxStandsRotatedWithItsSidesSwapped) {
    struct Case {
        kit::InterfaceOrientation orientation;
        double angle;
        bool landscape;
    };
    // The expected angle for each orientation: upside down is a half turn the negative way, and
    // landscape left is three quarter turns.
    const Case cases[] = {{kit::InterfaceOrientation::Portrait, 0, false},
                          {kit::InterfaceOrientation::PortraitUpsideDown, -M_PI, false},
                          {kit::InterfaceOrientation::LandscapeRight, M_PI / 2, true},
                          {kit::InterfaceOrientation::LandscapeLeft, 3 * M_PI / 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        kit::Application::shared().setStatusBarOrientation(c.orientation);
        kit::NotificationCenter::defaultCenter().post(kit::Device::orientationDidChangeNotification);
        auto expected = kit::AffineTransform::rotation(c.angle);
        const auto& actual = box()->transform();
        // Only the 2 x 2 rotation part is compared, within 1e-9, because sine and cosine of these
        // angles are not exact in floating point.
        for (auto [a, e] : {std::pair{actual.a, expected.a}, {actual.b, expected.b}, {actual.c, expected.c},
                            {actual.d, expected.d}})
            EXPECT_NEAR(a, e, 1e-9);

        GlobalPopupAlert::show("横屏");
        // The text is measured at the label's current width, whatever the orientation has made it.
        double height = textHeight("横屏", label()->bounds().width());
        // In landscape the box's own bounds swap width and height, so after a quarter turn it
        // still spans 260 across the screen.
        EXPECT_EQ(box()->bounds().size, c.landscape ? kit::Size(height + 40, 260) : kit::Size(260, height + 40));
        EXPECT_EQ(box()->center(), window->center());
    }
}

TEST_F(ToastTest, TurningTheDeviceRotatesTheBoxAnimated) {
    kit::Application::shared().setStatusBarOrientation(kit::InterfaceOrientation::LandscapeLeft);
    kit::NotificationCenter::defaultCenter().post(kit::Device::orientationDidChangeNotification);
    auto running = box()->runningAnimations();
    auto rotation = std::find_if(running.begin(), running.end(),
                                 [](const kit::PropertyAnimation& a) { return a.property == "transform"; });
    ASSERT_NE(rotation, running.end());
    // The turn is recorded as a 0.3-second transform animation rather than applied at once.
    EXPECT_DOUBLE_EQ(rotation->duration, 0.3);
}

}  // namespace
