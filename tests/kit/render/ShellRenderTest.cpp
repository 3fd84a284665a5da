// The launched application's screen as the renderer draws it, read back as pixels.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "RenderTesting.h"
#include "app/ASTableViewController.h"
#include "util/GlobalPopupAlert.h"
#include "core/PublicMessages.h"
#include "kit/render/Renderer.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "support/AppTesting.h"
#include "util/ViewControllerHelpers.h"

namespace {

using render_testing::countPixels;
using render_testing::isNear;
using render_testing::Rgb;
using render_testing::rgbAt;

// Reference colours compared through isNear, so slight shading still matches: strip at the tab
// bar's edges, unselectedTitle and shellWhite on title glyphs, navigationBar where the status bar
// lies over it.
const Rgb strip{133, 189, 231};
const Rgb unselectedTitle{184, 212, 230};
const Rgb shellWhite{255, 255, 255};
const Rgb navigationBar{99, 189, 234};
// Pixels per point in the rendered image; every point coordinate is multiplied by it, so point
// (100, 3) reads pixel (200, 6).
constexpr int scale = 2;

class ShellRenderTest : public testing_support::AppTest {
protected:
    // Every test draws the launched application, so launch has to follow the base fixture's own
    // setup.
    void SetUp() override {
        AppTest::SetUp();
        launch();
    }

    // Renders at the renderer's default scale; the helpers below assume that is 2, which the first
    // test checks.
    std::shared_ptr<kit::Image> render() { return renderer.renderWindow(*kit::Application::shared().keyWindow()); }

    // Gives null if the root controller is of another class; the helpers below use it without
    // checking.
    std::shared_ptr<ASTableViewController> shell() const {
        return std::dynamic_pointer_cast<ASTableViewController>(
            kit::Application::shared().keyWindow()->rootViewController());
    }

    // Pixels of a rect given in points that pass the test.
    static int count(const kit::Image& image, const kit::Rect& points, const std::function<bool(const Rgb&)>& test) {
        // Each edge is scaled and truncated separately, so the rect {140, 0, 40, 20} spans pixel
        // columns 280 to 360 and rows 0 to 40.
        return countPixels(image, int(points.minX() * scale), int(points.minY() * scale), int(points.maxX() * scale),
                           int(points.maxY() * scale), test);
    }

    // Truncation after scaling means half-point offsets reach single pixels: box.minX() + 0.5
    // lands on the second pixel column of the box.
    static Rgb at(const kit::Image& image, double x, double y) { return rgbAt(image, int(x * scale), int(y * scale)); }

    // Each tab title's glyphs: how many are white, how many the unselected blue-grey.
    struct TitleInk {
        // Both counts come only from the title label's frame, so strip pixels around the label
        // enter neither.
        int white, unselected;
    };
    // The title label is found by tag inside the tab's button, and converting its bounds to
    // nullptr gives window points, which match the image's point space; tab must be below
    // buttons().size().
    TitleInk titleInk(const kit::Image& image, size_t tab) const {
        auto label = shell()->buttons()[tab]->viewWithTag(ASTableViewController::titleLabelTag);
        kit::Rect frame = label->convertRectTo(label->bounds(), nullptr);
        return {count(image, frame, [](const Rgb& p) { return isNear(p, shellWhite, 8); }),
                count(image, frame, [](const Rgb& p) { return isNear(p, unselectedTitle, 8); })};
    }

    // The selected tab needs over 40 white pixels and over four times as many white as blue-grey,
    // so 120 white against 25 passes while 120 against 30 fails; every other tab needs over 40
    // blue-grey pixels and no white at all.
    void expectSelectedTitle(const kit::Image& image, size_t selected) const {
        for (size_t tab = 0; tab < shell()->buttons().size(); ++tab) {
            SCOPED_TRACE("tab " + std::to_string(tab));
            TitleInk ink = titleInk(image, tab);
            if (tab == selected) {
                EXPECT_GT(ink.white, 40);
                EXPECT_GT(ink.white, 4 * ink.unselected);
            } else {
                EXPECT_GT(ink.unselected, 40);
                EXPECT_EQ(ink.white, 0);
            }
        }
    }

    kit::render::Renderer renderer;
};

// 320 by 568 points at scale 2.
TEST_F(ShellRenderTest, DrawsTheWholeScreenAtTwiceItsPointSize) {
    auto image = render();
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 1136);
    EXPECT_EQ(image->scale(), 2);
}

TEST_F(ShellRenderTest, TabStripShowsItsColourAroundTheButtonContent) {
    auto image = render();
    // Near each tab's corners and along its top, away from the picture and the title.
    for (int tab = 0; tab < 4; ++tab) {
        // The tabs are taken to be 80 points wide and four across the 320-point screen; the probes
        // at 3 and 77 points in stay inside one tab.
        double left = 80.0 * tab;
        for (kit::Point p : {kit::Point{left + 3, 521}, {left + 77, 521}, {left + 3, 545}, {left + 77, 545},
                             {left + 40, 520}}) {
            SCOPED_TRACE(testing::Message() << "tab " << tab << " at " << p.x << "," << p.y);
            EXPECT_TRUE(isNear(at(*image, p.x, p.y), strip)) << at(*image, p.x, p.y);
        }
    }
    // Nothing of the bar reaches above its top edge.
    EXPECT_FALSE(isNear(at(*image, 3, 518), strip));
}

TEST_F(ShellRenderTest, OnlyTheSelectedTabHasAWhiteTitle) {
    expectSelectedTitle(*render(), 0);
    // The tap goes by the second tab's title and must succeed before the redraw is checked against
    // tab index 1.
    ASSERT_TRUE(driver->tap("站点").ok);
    expectSelectedTitle(*render(), 1);
}

TEST_F(ShellRenderTest, StatusBarIsTransparentOverTheNavigationBarWithTheTimeInBlack) {
    auto image = render();
    // The navigation bar colour under the status bar shows that the status bar draws no background
    // of its own.
    EXPECT_TRUE(isNear(at(*image, 100, 3), navigationBar)) << at(*image, 100, 3);
    // Left of the lines tab's title.
    EXPECT_TRUE(isNear(at(*image, 20, 40), navigationBar)) << at(*image, 20, 40);
    // The region 140 to 180 by 0 to 20 points is where the time is drawn; a pixel counts as dark
    // only when all three channels are below 60.
    int dark = count(*image, {140, 0, 40, 20}, [](const Rgb& p) { return p.r < 60 && p.g < 60 && p.b < 60; });
    EXPECT_GT(dark, 20);

    kit::Application::shared().setStatusBarHidden(true);
    image = render();
    // Only red is tested here, so any dark pixel left in the region would fail the check.
    EXPECT_EQ(count(*image, {140, 0, 40, 20}, [](const Rgb& p) { return p.r < 60; }), 0);
}

TEST_F(ShellRenderTest, ToastIsADarkRoundedBoxAtTheCentreUntilItHasFaded) {
    // An empty title with a message shows the shared toast; its box must sit at (160, 284), half
    // of 320 by 568.
    Public::alertOK("", "无此线路");
    auto image = render();
    kit::Rect box = GlobalPopupAlert::sharedInstance()->roundView()->frame();
    ASSERT_EQ(box.center(), kit::Point(160, 284));
    auto dark = [](const Rgb& p) { return p.r < 30 && p.g < 30 && p.b < 30; };
    // The middle of the box, above the text, and its sides.
    for (kit::Point p : {kit::Point{160, box.minY() + 4}, {box.minX() + 4, 284}, {box.maxX() - 4, 284}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_TRUE(dark(at(*image, p.x, p.y))) << at(*image, p.x, p.y);
    }
    // Over 50 near-white pixels inside the box are the message text.
    EXPECT_GT(count(*image, box, [](const Rgb& p) { return isNear(p, {255, 255, 255}, 8); }), 50);
    // Rounded: the very corner shows the screen behind, a little further in is the box.
    EXPECT_FALSE(dark(at(*image, box.minX() + 0.5, box.minY() + 0.5)));
    EXPECT_TRUE(dark(at(*image, box.minX() + 5, box.minY() + 5)));

    // The run loop then runs long enough for the toast to fade, after which the top middle of the
    // box must no longer be dark.
    clock->advance(0);
    kit::RunLoop::main().runFor(3);
    image = render();
    EXPECT_FALSE(dark(at(*image, 160, box.minY() + 4)));
}

TEST_F(ShellRenderTest, APoppedScreenIsNoLongerDrawnOnceTheTransitionHasRun) {
    // The first child of the shell must be a navigation controller, or the ASSERT stops the test.
    auto navigation = std::dynamic_pointer_cast<kit::NavigationController>(shell()->viewControllers()[0]);
    ASSERT_NE(navigation, nullptr);
    const Rgb magenta{255, 0, 255};
    auto pushed = kit::make<kit::ViewController>();
    // Pushed without animation so it is on screen at once; the colour set after the push still
    // shows, because the view is read when rendering.
    navigation->pushViewController(pushed, false);
    pushed->view()->setBackgroundColor(kit::Color::rgb255(255, 0, 255));
    auto isMagenta = [&](const Rgb& p) { return isNear(p, magenta); };

    auto image = render();
    EXPECT_TRUE(isMagenta(at(*image, 160, 300)));

    // Popping starts the transition, and running the loop lets it finish; after that not one
    // magenta pixel may remain anywhere in the 320 by 568 screen.
    back(*pushed);
    kit::RunLoop::main().runFor(1);
    image = render();
    EXPECT_EQ(count(*image, {0, 0, 320, 568}, isMagenta), 0);
}

TEST_F(ShellRenderTest, VisibleAlertsAreDrawnOverEverything) {
    // Title, message, no delegate, a cancel title and one other button title.
    auto alert = kit::make<kit::AlertView>("提示", "确定要删除吗？", nullptr, "取消", std::vector<std::string>{"确定"});
    alert->show();
    auto image = render();
    kit::Rect box = alert->boxView()->frame();
    // Three points below the top edge, in the middle, the alert box is white.
    EXPECT_TRUE(isNear(at(*image, box.midX(), box.minY() + 3), shellWhite));
    // The dimming covers the status bar and the tab strip too.
    Rgb dimmedStrip = at(*image, 3, 545);
    // Dimming has to lower blue by more than 40 both on the tab strip at (3, 545) and under the
    // status bar at (100, 3).
    EXPECT_LT(dimmedStrip.b, strip.b - 40) << dimmedStrip;
    EXPECT_LT(at(*image, 100, 3).b, navigationBar.b - 40);
}

TEST_F(ShellRenderTest, ShotCommandWritesTheScreenAsAPNGRelativeToTheCurrentDirectory) {
    // The relative name is resolved against the current directory, which is switched to a sandbox
    // folder and restored straight after the command, before any expectation can stop the test.
    auto folder = std::filesystem::path(kit::paths::sandboxRoot()) / "shots";
    std::filesystem::create_directories(folder);
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    auto result = driver->runCommand("shot screen.png");
    std::filesystem::current_path(previous);
    EXPECT_EQ(result, "ok");
    auto written = kit::Image::fromFile((folder / "screen.png").string());
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->pixelWidth(), 640);
    EXPECT_EQ(written->pixelHeight(), 1136);
    // Pixel (6, 1042) is point (3, 521), one of the strip probes from the tab bar test.
    EXPECT_TRUE(isNear(rgbAt(*written, 6, 1042), strip));

    // A folder that does not exist and a missing name each give a fixed error text instead of
    // "ok".
    EXPECT_EQ(driver->runCommand("shot /no/such/folder/screen.png"), "error: could not write /no/such/folder/screen.png");
    EXPECT_EQ(driver->runCommand("shot"), "error: shot needs a file name");
}

}  // namespace
