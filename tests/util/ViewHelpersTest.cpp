/*
 * Exercises the free helper functions for screens, buttons, gesture recognizers, images, search
 * bars, map views and tables. The screen tests place a controller hierarchy on a key window, call
 * back() or tap the bar button that the uniform configuration installs, then run the main loop for
 * a second so animated transitions finish. Cancellation is checked with two requests to a closed
 * local port, each tagged with a different owner screen, so that only the leaving screen's request
 * should go silent. The remaining tests are mostly table-driven and compare frames, pixels, map
 * regions and scroll offsets with numbers worked out from their inputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/TarvexEngine.h"
#include "kit/foundation/RunLoop.h"
#include "kit/map/MapView.h"
#include "kit/net/HttpEngine.h"
#include "kit/ui/Application.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/SearchBarBackground.h"
#include "kit/ui/Window.h"
#include "support/CoreState.h"
#include "support/TestWorld.h"
#include "support/UiState.h"
#include "util/ImageHelpers.h"
#include "util/MapViewHelpers.h"
#include "util/TableViewHelpers.h"
#include "util/ViewControllerHelpers.h"
#include "util/ViewHelpers.h"

namespace {

using kit::Color;
using kit::Image;
using kit::ImageOrientation;
using kit::Rect;
using kit::Size;

// Screens leave through animated transitions, so the clock is virtual and settled.
class ViewHelpersTest : public testing_support::WorldTest<testing_support::UiState, testing_support::CoreState> {
protected:
    // One second of virtual time lets push, pop and dismiss animations finish before the hierarchy
    // is read.
    static void settle() { kit::RunLoop::main().runFor(1); }

    // Each test keeps the returned window in a local for its whole body, so the hierarchy under
    // test stays on screen.
    static std::shared_ptr<kit::Window> showOnWindow(const std::shared_ptr<kit::ViewController>& root) {
        auto window = kit::make<kit::Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        return window;
    }
};

// A class of its own, so that only the leaving screen's requests carry its tag.
class LeavingScreen : public kit::ViewController {};

// A request whose failure arrives as soon as the run loop turns (nothing listens on
// port 1), unless it is cancelled first; counts its handler's calls.
std::shared_ptr<int> refusedRequest(const kit::Object& owner, const std::string& path) {
    // The counter is shared so that the handler, which can run after this function returns, and
    // the test both see the same count.
    auto calls = std::make_shared<int>(0);
    // The owner's address is the tag that back() cancels by; the other screen's request carries a
    // different tag.
    TarvexEngine::shareEngine()->pathURL("http://127.0.0.1:1/" + path, kit::Value(), "GET",
                                         RequestOptions{.showErrorDefaultMessage = false}, &owner,
                                         [calls](const ApiResult&) { ++*calls; });
    return calls;
}

// After back(): the leaving screen's request never answers, while another screen's,
// made at the same time, does.
void expectOnlyTheLeavingScreensRequestCancelled(const std::shared_ptr<int>& leaving,
                                                 const std::shared_ptr<int>& staying) {
    // The wait ends only when the staying request has failed and no request is still in flight, so
    // a leaving count of 0 then means the request was cancelled, not merely late.
    EXPECT_TRUE(kit::RunLoop::main().runUntil(
        [&] { return *staying > 0 && !kit::net::HttpEngine::anyInFlight(); }));
    EXPECT_EQ(*leaving, 0);
    EXPECT_EQ(*staying, 1);
}

TEST_F(ViewHelpersTest, BackCancelsTheScreensRequestsAndPopsAPushedScreen) {
    auto root = kit::make<kit::ViewController>();
    auto pushed = kit::make<LeavingScreen>();
    auto navigation = kit::make<kit::NavigationController>(root);
    // The navigation controller is the window's root, so the pushed screen below is the top of a
    // live stack.
    auto window = showOnWindow(navigation);
    navigation->pushViewController(pushed, false);
    auto leaving = refusedRequest(*pushed, "a");
    auto staying = refusedRequest(*root, "b");

    // Called on a pushed screen, back() pops that screen off its navigation stack.
    back(*pushed);
    settle();

    EXPECT_EQ(navigation->viewControllers(), std::vector<std::shared_ptr<kit::ViewController>>{root});
    expectOnlyTheLeavingScreensRequestCancelled(leaving, staying);
}

TEST_F(ViewHelpersTest, BackCancelsTheScreensRequestsAndDismissesThePresentedRootOfANavigationController) {
    auto home = kit::make<kit::ViewController>();
    auto window = showOnWindow(home);
    auto root = kit::make<LeavingScreen>();
    auto navigation = kit::make<kit::NavigationController>(root);
    home->presentViewController(navigation, false);
    auto leaving = refusedRequest(*root, "a");
    auto staying = refusedRequest(*home, "b");

    // The leaving screen is the root of a presented navigation controller, so back() dismisses the
    // whole controller rather than popping.
    back(*root);
    settle();

    EXPECT_EQ(home->presentedViewController(), nullptr);
    // Dismissal leaves the navigation stack intact with its single root; only the controller's
    // view leaves the hierarchy.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(navigation->view()->superview(), nullptr);
    expectOnlyTheLeavingScreensRequestCancelled(leaving, staying);
}

TEST_F(ViewHelpersTest, TheUniformBackButtonLeavesTheScreenWithoutKeepingItAlive) {
    auto root = kit::make<kit::ViewController>();
    auto pushed = kit::make<kit::ViewController>();
    auto navigation = kit::make<kit::NavigationController>(root);
    auto window = showOnWindow(navigation);
    navigation->pushViewController(pushed, false);
    configureLeftBarButtonUniformly(*pushed);
    // The uniform configuration puts a button in as the left item's custom view.
    auto button = std::dynamic_pointer_cast<kit::Button>(pushed->navigationItem()->leftBarButtonItem()->customView());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->frame().size, Image::named("nav_back.png")->size());  // the bar places it
    EXPECT_EQ(pushed->edgesForExtendedLayout(), kit::RectEdgeNone);

    // This runs the button's touch-up-inside actions directly, without a real touch.
    button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    settle();
    EXPECT_EQ(navigation->topViewController(), root);

    // Once the test drops its own pointer, nothing else holds the screen: neither the stack it
    // left nor the button's action.
    std::weak_ptr<kit::ViewController> gone = pushed;
    pushed.reset();
    EXPECT_TRUE(gone.expired());
}

// A screen that stops work of its own before it leaves, as the arrival board stops its
// refresh timer.
class TimedScreen : public kit::ViewController, public BackOverride {
public:
    // The stop is counted first, then the free back() helper takes over. The :: prefix is needed
    // because an unqualified call inside this member would find the member back() itself.
    void back() override {
        ++stopped;
        ::back(*this);
    }
    int stopped = 0;
};

TEST_F(ViewHelpersTest, TheUniformBackButtonRunsTheScreensOwnWayOut) {
    auto root = kit::make<kit::ViewController>();
    auto screen = kit::make<TimedScreen>();
    auto navigation = kit::make<kit::NavigationController>(root);
    auto window = showOnWindow(navigation);
    navigation->pushViewController(screen, false);
    configureLeftBarButtonUniformly(*screen);
    auto button = std::dynamic_pointer_cast<kit::Button>(screen->navigationItem()->leftBarButtonItem()->customView());
    ASSERT_NE(button, nullptr);

    button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    settle();

    // The button's action goes through the screen's override exactly once, and the free helper
    // that the override calls still pops the screen.
    EXPECT_EQ(screen->stopped, 1);
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(ViewHelpersTest, ButtonWithImageTakesTheImageSizeForTheZeroFrame) {
    const auto image = Image::filled({44, 30}, Color::red());
    struct Case {
        const char* name;
        Rect frame;
        kit::ImagePtr image;
        Rect expected;
    } cases[] = {
        {"zero frame", Rect(), image, Rect(0, 0, 44, 30)},
        {"own frame", Rect(5, 6, 10, 10), image, Rect(5, 6, 10, 10)},
        {"zero frame, no image", Rect(), nullptr, Rect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A zero frame takes the image's size at the origin, 44 x 30 here. Any other frame is kept
        // even when it is smaller than the image, and with no image a zero frame stays zero.
        auto button = buttonWithFrame(c.frame, {}, nullptr, c.image);
        EXPECT_EQ(button->frame(), c.expected);
        EXPECT_EQ(button->buttonType(), kit::ButtonType::Custom);
        EXPECT_TRUE(button->showsTouchWhenHighlighted());
        EXPECT_EQ(button->image(kit::ControlStateNormal), c.image);
    }
}

TEST_F(ViewHelpersTest, ButtonActionRunsOnTouchUpInsideWhileTheTargetLives) {
    auto target = kit::make<kit::Object>();
    int taps = 0;
    auto button = buttonWithFrame(Rect(), target, [&](kit::Control&) { ++taps; }, nullptr);
    // Touch-down alone fires nothing; only touch-up-inside does.
    button->sendActionsForControlEvents(kit::ControlEventTouchDown);
    EXPECT_EQ(taps, 0);
    button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
    // After the target's only outside pointer is released, the action no longer runs.
    target.reset();
    button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
}

TEST_F(ViewHelpersTest, TapRecognizerFormsMakeALabelAnswerTaps) {
    using Add = std::function<void(kit::View&, std::weak_ptr<kit::Object>, kit::GestureRecognizer::Action)>;
    auto delegate = std::make_shared<kit::GestureRecognizerDelegate>();
    struct Case {
        const char* form;
        Add add;
        int taps;
        bool withDelegate;
    };
    // The four overload forms, with or without a delegate and with or without a tap count; the
    // form without a count requires one tap.
    for (const Case& c : {
             Case{"plain", [](auto& v, auto t, auto a) { addTapGestureRecognizerWithTarget(v, t, a); }, 1, false},
             Case{"delegate",
                  [&](auto& v, auto t, auto a) { addTapGestureRecognizerWithTarget(v, t, a, delegate); }, 1, true},
             Case{"taps", [](auto& v, auto t, auto a) { addTapGestureRecognizerWithTarget(v, t, a, 2); }, 2, false},
             Case{"both",
                  [&](auto& v, auto t, auto a) { addTapGestureRecognizerWithTarget(v, t, a, delegate, 2); }, 2, true},
         }) {
        auto screen = kit::make<kit::ViewController>();
        auto label = labelWithFrame(Rect(10, 100, 200, 40), "换乘", Color::black(), kit::TextAlignment::Left,
                                    kit::Font(14));
        screen->view()->addSubview(label);
        auto window = showOnWindow(screen);
        auto target = kit::make<kit::Object>();
        int tapped = 0;
        c.add(*label, target, [&](kit::GestureRecognizer&) { ++tapped; });

        // The helper switches on user interaction for the view it is given.
        EXPECT_TRUE(label->isUserInteractionEnabled()) << c.form;
        ASSERT_EQ(label->gestureRecognizers().size(), 1u) << c.form;
        auto tap = std::dynamic_pointer_cast<kit::TapGestureRecognizer>(label->gestureRecognizers().front());
        ASSERT_TRUE(tap) << c.form;
        EXPECT_EQ(tap->numberOfTapsRequired(), c.taps) << c.form;
        EXPECT_EQ(tap->delegate(), c.withDelegate ? delegate : nullptr) << c.form;
        // The point (50, 120) lies inside the label's frame, 10 to 210 across and 100 to 140 down.
        // A double-tap form gets two taps and still fires its action only once.
        for (int i = 0; i < c.taps; ++i) window->tap({50, 120});
        EXPECT_EQ(tapped, 1) << c.form;
    }
}

TEST_F(ViewHelpersTest, TitledButtonKeepsItsImageAtTheLeftCentredVertically) {
    auto button = buttonWithFrame(Rect(0, 0, 100, 40), {}, nullptr, "线路", Image::filled({20, 10}, Color::red()));
    // For a 100 x 40 button and a 20 x 10 image: top and bottom are 15 = (40 - 10) / 2, and right
    // is 80 = 100 - 20, which pins the image to the left edge.
    EXPECT_EQ(button->imageEdgeInsets(), (kit::EdgeInsets{15, 0, 15, 80}));
    EXPECT_EQ(button->title(kit::ControlStateNormal), "线路");
    EXPECT_EQ(button->titleLabel()->font().pointSize(), kit::Font::systemFontSize());
}

TEST_F(ViewHelpersTest, FitSizeScalesTheLongerSideToTheBox) {
    struct Case {
        Size size, box, expected;
    } cases[] = {
        {{3264, 2448}, {1024, 1024}, {1024, 768}},
        {{2448, 3264}, {1024, 1024}, {768, 1024}},
        {{800, 600}, {1024, 1024}, {800, 600}},
        {{1500, 500}, {1024, 300}, {1024, 1024.0 / 3}},  // higher than the box
        {{1024, 500}, {1024, 1024}, {1024, 500}},         // touching the box counts as too big
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height);
        // The longer side is scaled to the box: 3264 x 2448 becomes 1024 x (2448 x 1024 / 3264) =
        // 768. Sizes under the box stay as they are. 1500 x 500 scales by width to 341.33 high,
        // even though the box is only 300 high.
        Size fitted = fitSize(c.size, c.box);
        EXPECT_DOUBLE_EQ(fitted.width, c.expected.width);
        EXPECT_DOUBLE_EQ(fitted.height, c.expected.height);
    }
}

TEST_F(ViewHelpersTest, ImageWithColorInAFrameFillsOnlyTheFrameFromItsOrigin) {
    // The fill is drawn from the frame's origin inside an image of the frame's size, so (3, 2)
    // falls inside it and (0, 0) stays transparent.
    auto image = imageWithColor(Color::red(), Rect(2, 1, 4, 3));
    ASSERT_EQ(image->size(), (Size{4, 3}));
    EXPECT_EQ(image->pixel(3, 2), Color::red());
    EXPECT_EQ(image->pixel(0, 0).a, 0);
    // Without a frame the image is a single pixel.
    EXPECT_EQ(imageWithColor(Color::blue())->size(), (Size{1, 1}));
}

const Color orange = Color::rgb255(255, 128, 0);

// A 3 x 2 bitmap of six colours, so that every turn and mirror shows.
std::shared_ptr<Image> sixColours(ImageOrientation orientation) {
    // Colour i goes to column i % 3 and row i / 3: red, green and blue on the top row, then white,
    // black and orange.
    const Color colours[] = {Color::red(), Color::green(), Color::blue(), Color::white(), Color::black(), orange};
    auto image = kit::GraphicsContext::render({3, 2}, 1, [&](kit::GraphicsContext& g) {
        for (int i = 0; i < 6; ++i) {
            g.setFillColor(colours[i]);
            g.fillRect(Rect(i % 3, i / 3, 1, 1));
        }
    });
    image->setOrientation(orientation);
    return image;
}

TEST_F(ViewHelpersTest, FixOrientationOfAPortraitPhotoSwapsTheSidesAndStandsItUpright) {
    auto photo = sixColours(ImageOrientation::Right);
    auto upright = fixOrientation(photo);
    ASSERT_EQ(upright->pixelWidth(), 2);
    ASSERT_EQ(upright->pixelHeight(), 3);
    EXPECT_EQ(upright->orientation(), ImageOrientation::Up);
    // Turned a quarter clockwise: the stored top-left corner is now the top-right one.
    EXPECT_EQ(upright->pixel(1, 0), Color::red());
    // A stored pixel (x, y) lands at (1 - y, x): red at (0, 0) moves to (1, 0), white at (0, 1) to
    // (0, 0), and orange at (2, 1) to (0, 2).
    EXPECT_EQ(upright->pixel(0, 0), Color::white());
    EXPECT_EQ(upright->pixel(0, 2), orange);
}

TEST_F(ViewHelpersTest, FixOrientationDrawsEveryOrientationAsTheScreenShowsIt) {
    for (auto orientation : {ImageOrientation::Down, ImageOrientation::Left, ImageOrientation::Right,
                             ImageOrientation::UpMirrored, ImageOrientation::DownMirrored,
                             ImageOrientation::LeftMirrored, ImageOrientation::RightMirrored}) {
        SCOPED_TRACE(int(orientation));
        auto photo = sixColours(orientation);
        // The reference is the photo drawn with drawImage, which honours the orientation flag; the
        // upright copy must match it pixel for pixel.
        auto shown = kit::GraphicsContext::render(photo->size(), 1, [&](kit::GraphicsContext& g) {
            g.drawImage(*photo, Rect({0, 0}, photo->size()));
        });
        auto upright = fixOrientation(photo);
        ASSERT_EQ(upright->size(), shown->size());
        for (int y = 0; y < shown->pixelHeight(); ++y)
            for (int x = 0; x < shown->pixelWidth(); ++x) EXPECT_EQ(upright->pixel(x, y), shown->pixel(x, y));
    }
    auto up = sixColours(ImageOrientation::Up);
    // An image that is already upright comes back as the same object, not a copy.
    EXPECT_EQ(fixOrientation(up), up);
}

TEST_F(ViewHelpersTest, ImageFromViewDrawsTheViewAsTheScreenShowsIt) {
    // Placed away from the origin: the snapshot starts at the view's own corner.
    auto view = kit::make<kit::View>(Rect(50, 50, 40, 40));
    view->setBackgroundColor(Color::red());
    const Color frameColour = Color::rgb255(0, 128, 255);
    configureWithBorderColor(*view, frameColour, 2, 0);
    auto inner = kit::make<kit::View>(Rect(20, 20, 20, 20));
    inner->setBackgroundColor(Color::blue());
    view->addSubview(inner);
    auto hidden = kit::make<kit::View>(Rect(0, 20, 20, 20));
    hidden->setBackgroundColor(Color::green());
    hidden->setHidden(true);
    view->addSubview(hidden);
    view->addSubview(imageViewWithFrame(Rect(0, 0, 4, 4), Image::filled({1, 1}, Color::white())));
    // A shared wait carries its text: the snapshot must show labels, not only colours.
    view->addSubview(labelWithFrame(Rect(4, 4, 16, 16), "站", Color::black(), kit::TextAlignment::Center,
                                    kit::Font(14)));

    auto snapshot = imageFromView(*view);
    ASSERT_EQ(snapshot->size(), (Size{40, 40}));
    // In the view's own coordinates the blue square covers 20 to 40 both ways. The hidden green
    // square at x 0 to 20, y 20 to 40 leaves the red background showing at (8, 30).
    EXPECT_EQ(snapshot->pixel(30, 30), Color::blue());
    EXPECT_EQ(snapshot->pixel(8, 30), Color::red());  // the hidden subview adds nothing
    EXPECT_EQ(snapshot->pixel(3, 3), Color::white());
    // The 4 x 4 white image view covers (1, 1) as well as (3, 3), so the frame colour there shows
    // that the border is drawn on top of it.
    EXPECT_EQ(snapshot->pixel(1, 1), frameColour);  // the border lies over the subviews
    EXPECT_EQ(snapshot->pixel(39, 10), frameColour);
    // Only the black glyph can be dark on all three channels here: the red background, the border
    // colour, the blue square and the white image each have a channel at full value.
    int inked = 0;
    for (int y = 4; y < 20; ++y)
        for (int x = 4; x < 20; ++x) {
            const Color c = snapshot->pixel(x, y);
            if (c.r < 0.5 && c.g < 0.5 && c.b < 0.5) ++inked;
        }
    EXPECT_GT(inked, 0);
}

TEST_F(ViewHelpersTest, PixelFiltersWorkOnEachColour) {
    struct Case {
        const char* name;
        kit::ImagePtr (*filter)(const Image&);
        Color expected;
    } cases[] = {
        {"blackWhite", blackWhite, Color::rgb255(60, 60, 60)},
        {"cartoon", cartoon, Color::black()},
        {"memory", memory, Color::rgb255(180, 120, 60)},
        {"scanLine", scanLine, Color::rgb255(60, 120, 180)},
    };
    // Every filter reads the same flat (30, 60, 90) colour. blackWhite gives their mean, 60, on
    // each channel; scanLine gives (60, 120, 180) on row 0 while row 1 keeps the source colour.
    auto source = Image::filled({2, 2}, Color::rgb255(30, 60, 90));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto filtered = c.filter(*source);
        EXPECT_EQ(filtered->pixel(0, 0), c.expected);
    }
    EXPECT_EQ(scanLine(*source)->pixel(0, 1), Color::rgb255(30, 60, 90));
    // bopo trims a 17 x 9 image to 16 x 8; on a white image it leaves (4, 4) white and (0, 0)
    // black.
    auto halftone = bopo(*Image::filled({17, 9}, Color::white()));
    EXPECT_EQ(halftone->pixelWidth(), 16);
    EXPECT_EQ(halftone->pixelHeight(), 8);
    EXPECT_EQ(halftone->pixel(4, 4), Color::white());
    EXPECT_EQ(halftone->pixel(0, 0), Color::black());
}

TEST_F(ViewHelpersTest, SearchBarLosesItsBackgroundOnlyWhenAsked) {
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear);
        auto bar = searchBarWithFrame(Rect(0, 0, 320, 44), clear, kit::TextFieldViewMode::WhileEditing);
        // Asking for a clear bar removes its background view. In both cases the bar gets a
        // background image whose corner pixel is transparent.
        EXPECT_EQ(bar->backgroundView()->superview() == bar, !clear);
        EXPECT_EQ(bar->textField()->clearButtonMode(), kit::TextFieldViewMode::WhileEditing);
        ASSERT_NE(bar->backgroundImage(), nullptr);
        EXPECT_EQ(bar->backgroundImage()->pixel(0, 0).a, 0);
    }
}

TEST_F(ViewHelpersTest, VerificationRegionIgnoresImpossibleRegions) {
    const kit::CoordinateRegion start{{22.54, 114.06}, {0.1, 0.1}};
    struct Case {
        const char* name;
        kit::CoordinateRegion region;
        bool set;
    } cases[] = {
        {"unset position (0, 0)", {{0, 0}, {0.05, 0.05}}, false},
        {"latitude 91", {{91, 114}, {0.05, 0.05}}, false},
        {"longitude -181", {{22.5, -181}, {0.05, 0.05}}, false},
        {"latitude delta 181", {{22.5, 114}, {181, 0.05}}, false},
        {"longitude delta -181", {{22.5, 114}, {0.05, -181}}, false},
        {"on the equator", {{0, 114}, {0.05, 0.05}}, true},
        {"the city", {{22.5, 114.0}, {0.05, 0.05}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = kit::make<kit::MapView>(Rect(0, 0, 320, 480));
        // Each impossible region leaves the start region in place. Only the exact (0, 0) centre
        // counts as unset, so a point on the equator at longitude 114 is accepted. Latitude past
        // 90, longitude past 180, and deltas past 180 in either direction are refused.
        map->setRegion(start);
        setVerificationRegion(*map, c.region, true);
        EXPECT_EQ(map->region(), c.set ? c.region : start);
    }
}

// The framed points land inside the bounds less the margin, and the box they make
// reaches the inner rectangle's sides in one direction at least: as close as it fits.
TEST_F(ViewHelpersTest, AFittedRegionShowsEveryPointWithinTheMargin) {
    const kit::EdgeInsets margin{48, 24, 24, 24};
    const kit::Rect bounds(0, 0, 320, 504);
    // Reading the insets as top, left, bottom, right, the inner rectangle runs 24 to 296 across
    // and 48 to 456 down, 272 x 432.
    const kit::Rect inner = margin.inset(bounds);
    struct Case {
        const char* name;
        std::vector<kit::Coordinate2D> points;
        size_t shown;  // how many of them are framed
    };
    const Case cases[] = {
        {"a line north to south", {{22.50, 114.05}, {22.56, 114.06}, {22.62, 114.05}}, 3},
        {"a line west to east", {{22.54, 113.90}, {22.55, 114.10}, {22.54, 114.30}}, 3},
        {"unset positions are left out", {{0, 0}, {22.54, 114.05}, {0, 0}, {22.55, 114.07}}, 2},
        {"and so are positions off the globe", {{22.54, 114.05}, {91, 114}, {22.55, 181}, {22.56, 114.06}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = kit::make<kit::MapView>(bounds, kit::MapCoordinateSystem::Bd09);
        fitCoordinates(*map, c.points, false, margin);
        double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
        size_t shown = 0;
        for (const auto& at : c.points) {
            // The test skips the same points the helper leaves out: latitude beyond ±90, longitude
            // beyond ±180, or exactly (0, 0).
            if (std::fabs(at.latitude) > 90 || std::fabs(at.longitude) > 180 || (at.latitude == 0 && at.longitude == 0))
                continue;
            ++shown;
            const kit::Point p = map->convertCoordinate(at, map.get());
            EXPECT_GE(p.x, inner.minX() - 1e-6);
            EXPECT_LE(p.x, inner.maxX() + 1e-6);
            EXPECT_GE(p.y, inner.minY() - 1e-6);
            EXPECT_LE(p.y, inner.maxY() + 1e-6);
            left = std::min(left, p.x), right = std::max(right, p.x);
            top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        }
        EXPECT_EQ(shown, c.shown);
        // Within 0.01 points, the extent of the framed points matches the inner width or the inner
        // height, whichever limits the fit.
        const bool fillsWidth = std::fabs(right - left - inner.width()) < 0.01;
        const bool fillsHeight = std::fabs(bottom - top - inner.height()) < 0.01;
        EXPECT_TRUE(fillsWidth || fillsHeight) << right - left << " x " << bottom - top;
        // Centred in the inner rectangle.
        if (fillsWidth) {
            EXPECT_NEAR((left + right) / 2, inner.midX(), 0.01);
        }
        if (fillsHeight) {
            EXPECT_NEAR((top + bottom) / 2, inner.midY(), 0.01);
        }
    }

    // One place: centred in the inner rectangle, as close as the map goes.
    auto map = kit::make<kit::MapView>(bounds, kit::MapCoordinateSystem::Bd09);
    fitCoordinates(*map, {{22.54, 114.05}}, false, margin);
    // A single point has no extent to fit, so the map zooms all the way in and puts the point at
    // the inner centre, (160, 264).
    EXPECT_EQ(map->zoomLevel(), kit::MapProjection::kMaximumZoom);
    const kit::Point p = map->convertCoordinate({22.54, 114.05}, map.get());
    EXPECT_NEAR(p.x, inner.midX(), 0.01);
    EXPECT_NEAR(p.y, inner.midY(), 0.01);

    // Nothing to frame: the map stays where it was.
    const kit::CoordinateRegion start{{22.54, 114.06}, {0.1, 0.1}};
    // An empty list and a list of only rejected points behave alike: regionFitting gives nothing
    // and the map keeps its region.
    for (const auto& nothing : {std::vector<kit::Coordinate2D>{}, std::vector<kit::Coordinate2D>{{0, 0}, {95, 10}}}) {
        map->setRegion(start);
        fitCoordinates(*map, nothing, false);
        EXPECT_EQ(map->region(), start);
        EXPECT_FALSE(regionFitting(*map, nothing));
    }
}

TEST_F(ViewHelpersTest, ZoomLevelsMapToSpansThroughTheMercatorPixelSpace) {
    // The pixel-space conversions invert each other to within 1e-5 degrees.
    EXPECT_NEAR(pixelSpaceXToLongitude(longitudeToPixelSpaceX(114.06)), 114.06, 1e-5);
    EXPECT_NEAR(pixelSpaceYToLatitude(latitudeToPixelSpaceY(22.54)), 22.54, 1e-5);
    auto map = kit::make<kit::MapView>(Rect(0, 0, 320, 480));
    map->setRegion({{22.54, 114.06}, {1, 1}});
    setZoomLevel(*map, 15, false);
    auto atFifteen = map->region().span;
    // At zoom 15 the expected span is 320 x 32 divided by the constant, turned from radians into
    // degrees; one level deeper halves it.
    EXPECT_NEAR(atFifteen.longitudeDelta, 320 * 32 / 85445659.44705395 * 180 / 3.141592653589793, 1e-6);
    setZoomLevel(*map, 16, false);
    EXPECT_NEAR(map->region().span.longitudeDelta * 2, atFifteen.longitudeDelta, 1e-6);
    setZoomLevel(*map, 40, false);
    auto clamped = map->region().span;
    setZoomLevel(*map, 28, false);
    // Zoom 40 and zoom 28 give the same span, so 28 already lies at or past the level setZoomLevel
    // clamps to.
    EXPECT_EQ(map->region().span, clamped);
}

// Reports count rows for any section it is asked about, each row a fresh default cell.
class Rows : public kit::TableViewDataSource {
public:
    explicit Rows(int count) : count_(count) {}
    int numberOfRowsInSection(kit::TableView&, int) override { return count_; }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
        return kit::make<kit::TableViewCell>();
    }

private:
    int count_;
};

TEST_F(ViewHelpersTest, ScrollToBottomMovesOnlyContentTallerThanTheTable) {
    struct Case {
        int rows;
        double offset;
    } cases[] = {{3, 0}, {10, 10 * 44 - 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        auto rows = std::make_shared<Rows>(c.rows);
        auto table = tableViewWithFrame(Rect(0, 0, 320, 200), kit::TableViewStyle::Plain, nullptr, rows, {});
        table->reloadData();
        scrollToBottom(*table);
        EXPECT_EQ(table->contentOffset(), (kit::Point{0, c.offset}));
        scrollToTop(*table);
        EXPECT_EQ(table->contentOffset(), (kit::Point{0, 0}));
    }
}

}  // namespace
