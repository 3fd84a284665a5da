// Where the phone's screen goes on a desktop: the window's scale, size and place for
// displays of many sizes, the size a resized window settles on, and the point under
// the pointer in a window whose drawable is not its size.

#include "kit/frontend/WindowGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kit;
using namespace kit::render;

namespace {

const Size kScreen{320, 568};

TEST(WindowGeometry, TheWindowIsTheLargestThatFitsTheUsableAreaAndLiesInIt) {
    struct Case {
        const char* display;
        DesktopRect usable;
        DesktopInsets frame;
        double scale;
        DesktopRect window;
    };
    const Case cases[] = {
        // 568 points into 1024 pixels: 1.80 (the fixed 2x window stood at y = -56 here).
        {"1280 x 1024", {0, 0, 1280, 1024}, {}, 1024.0 / 568, {351, 0, 577, 1024}},
        // A top panel of 32 and a title bar of 30: the frame stays on the display.
        {"1920 x 1080, panel and title bar", {0, 32, 1920, 1048}, {1, 30, 1, 1}, 1017.0 / 568, {673, 62, 573, 1017}},
        {"3840 x 2160, high density", {0, 0, 3840, 2160}, {}, 2160.0 / 568, {1311, 0, 1217, 2160}},
        {"the phone's own pixels", {0, 0, 640, 1136}, {}, 2, {0, 0, 640, 1136}},
        {"1366 x 768 with a dock at the left", {64, 0, 1302, 768}, {}, 768.0 / 568, {498, 0, 433, 768}},
        // Narrower than the phone's aspect: the width decides.
        {"1080 x 1920 upright", {0, 0, 1080, 1920}, {}, 1080.0 / 320, {0, 1, 1080, 1917}},
        {"a second display to the right", {1920, 0, 1280, 1024}, {}, 1024.0 / 568, {2271, 0, 577, 1024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        const WindowPlacement placed = fitWindow(kScreen, c.usable, c.frame);
        EXPECT_NEAR(placed.scale, c.scale, 1e-9);
        EXPECT_EQ(placed.frame, c.window);
        const DesktopRect& w = placed.frame;
        EXPECT_GE(w.x - c.frame.left, c.usable.x);
        EXPECT_GE(w.y - c.frame.top, c.usable.y);
        EXPECT_LE(w.x + w.width + c.frame.right, c.usable.x + c.usable.width);
        EXPECT_LE(w.y + w.height + c.frame.bottom, c.usable.y + c.usable.height);
    }
}

TEST(WindowGeometry, AnAreaWithoutRoomGetsTheScaleOneAtItsCorner) {
    const WindowPlacement placed = fitWindow(kScreen, {10, 20, 0, 0}, {});
    EXPECT_EQ(placed.scale, 1);
    EXPECT_EQ(placed.frame, (DesktopRect{10, 20, 320, 568}));
}

TEST(WindowGeometry, AResizedWindowKeepsTheScreensAspect) {
    const DesktopRect before{100, 50, 577, 1024};
    const double largest = 1024.0 / 568;
    struct Case {
        const char* resize;
        int width, height;
        int settledWidth, settledHeight;
    };
    const Case cases[] = {
        {"narrower: the height follows", 400, 1024, 400, 710},
        {"lower: the width follows", 577, 852, 480, 852},
        {"both smaller: the smaller scale", 480, 600, 338, 600},
        {"wider than the display allows", 900, 1024, 577, 1024},
        {"below a quarter of the phone", 40, 1024, 80, 142},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resize);
        const DesktopRect settled = keepAspect(kScreen, {100, 50, c.width, c.height}, before, largest);
        EXPECT_EQ(settled, (DesktopRect{100, 50, c.settledWidth, c.settledHeight}));
    }
}

TEST(WindowGeometry, TheScreenFillsTheDrawableAndThePointerFindsItsPoints) {
    struct Case {
        const char* window;
        DesktopRect size, pixels;
        double scale;
        DesktopRect frame;
        int x, y;  // the pointer, in the window's coordinates
        Point point;
    };
    const Case cases[] = {
        {"the phone's pixels", {0, 0, 640, 1136}, {0, 0, 640, 1136}, 2, {0, 0, 640, 1136}, 320, 568, {160, 284}},
        {"fractional", {0, 0, 577, 1024}, {0, 0, 577, 1024}, 1024.0 / 568, {0, 0, 577, 1024}, 0, 1024, {0, 568}},
        // Wider than the aspect: black at both sides, none of it on the screen.
        {"too wide", {0, 0, 700, 1136}, {0, 0, 700, 1136}, 2, {30, 0, 640, 1136}, 30, 100, {0, 50}},
        // A desktop that scales windows twice: the drawable has twice the window's units.
        {"high density", {0, 0, 320, 568}, {0, 0, 640, 1136}, 2, {0, 0, 640, 1136}, 160, 284, {160, 284}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const ScreenLayout layout = layoutScreen(kScreen, c.pixels);
        EXPECT_NEAR(layout.scale, c.scale, 1e-9);
        EXPECT_EQ(layout.frame, c.frame);
        const Point p = layout.pointAt(c.x, c.y, c.size, c.pixels);
        EXPECT_NEAR(p.x, c.point.x, 1e-9);
        EXPECT_NEAR(p.y, c.point.y, 1e-9);
    }
}

}  // namespace
