/*
 * Tests the Path builder through its element list: rounded rectangles as a move plus four corner
 * arcs, resolving arc-to-point elements into a line and a centred arc, bounding boxes that include
 * arc extents, and rectangles with equality. points() yields only the start point of a rounded
 * rectangle but all four corners of a plain rectangle.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kit/ui/Path.h"

using namespace kit;

namespace {

// Each of the four fields is compared within 1e-9 because arc extents come from trigonometry and
// would miss exact equality by rounding; the rectangle's text is printed on failure.
void expectNear(Rect actual, Rect expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << actual.toString();
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << actual.toString();
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << actual.toString();
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << actual.toString();
}

}  // namespace

TEST(Path, RoundedRectStartsAtTheLeftMiddleWithFourCornerArcs) {
    Path p = Path::roundedRect({2, 2, 40, 17}, 8);
    const auto& e = p.elements();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].op, Path::Op::Move);
    // The start is the left edge x 2 at the vertical middle: 2 + 17 / 2 = 10.5.
    EXPECT_EQ(e[0].p[0], (Point{2, 10.5}));
    // The corners run from top-left around on screen: (2, 2), (2 + 40, 2), (42, 2 + 17), (2, 19).
    // Each arc element carries its corner as the point and keeps radius 8.
    const Point corners[] = {{2, 2}, {42, 2}, {42, 19}, {2, 19}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(e[i + 1].op, Path::Op::ArcToPoint);
        EXPECT_EQ(e[i + 1].p[0], corners[i]);
        EXPECT_EQ(e[i + 1].radius, 8);
    }
    EXPECT_EQ(e[5].op, Path::Op::Close);
    EXPECT_EQ(p.points(), std::vector<Point>{(Point{2, 10.5})});
    // The box equals the rectangle, since the rounded corners stay inside it.
    expectNear(p.boundingBox(), {2, 2, 40, 17});
}

TEST(Path, ArcToPointBecomesALineAndACentredArc) {
    Path p;
    p.moveTo({0, 20});
    // Worked: coming up the left edge from (0, 20) to the corner (0, 0) and turning toward (20, 0)
    // with radius 5, the tangent points lie 5 from the corner. The line ends at (0, 5), the centre
    // is (5, 5), and the arc starts at angle pi, left of the centre.
    p.arcToPoint({0, 0}, {20, 0}, 5);
    Path resolved = p.withArcsResolved();
    const auto& e = resolved.elements();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1].op, Path::Op::Line);
    EXPECT_NEAR(e[1].p[0].x, 0, 1e-9);
    EXPECT_NEAR(e[1].p[0].y, 5, 1e-9);
    EXPECT_EQ(e[2].op, Path::Op::Arc);
    EXPECT_NEAR(e[2].center.x, 5, 1e-9);
    EXPECT_NEAR(e[2].center.y, 5, 1e-9);
    EXPECT_NEAR(e[2].start, M_PI, 1e-9);
    // The remainder accepts any angle equal to -pi/2 modulo a full turn, for example 3pi/2.
    EXPECT_NEAR(std::remainder(e[2].end + M_PI_2, 2 * M_PI), 0, 1e-9);  // straight up
    EXPECT_TRUE(e[2].clockwise);  // left edge up into the top edge turns clockwise on screen

    // A straight "corner" is just a line to it.
    Path straight;
    straight.moveTo({0, 0});
    // Three collinear points leave no corner to round, so resolving gives a plain line.
    straight.arcToPoint({10, 0}, {20, 0}, 5);
    Path line = straight.withArcsResolved();
    EXPECT_EQ(line.elements()[1].op, Path::Op::Line);
}

TEST(Path, BoundingBoxesTakeInTheArcsExtent) {
    struct Case {
        const char* name;
        bool clockwise;
        Rect expected;
    };
    // Half a circle from angle 0 to pi: clockwise on screen (y down) sweeps the lower half.
    const Case cases[] = {{"lower half", true, {-10, 0, 20, 10}}, {"upper half", false, {-10, -10, 20, 10}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Path p;
        p.arc({0, 0}, 10, 0, M_PI, c.clockwise);
        expectNear(p.boundingBox(), c.expected);
    }
    // An empty path reports a default-constructed rectangle.
    EXPECT_EQ(Path().boundingBox(), Rect());
}

TEST(Path, RectanglesAndEquality) {
    Path r = Path::rect({1, 2, 3, 4});
    // Corners from the origin, clockwise on screen: (1, 2), (1 + 3, 2), (4, 2 + 4), (1, 6).
    EXPECT_EQ(r.points(), (std::vector<Point>{{1, 2}, {4, 2}, {4, 6}, {1, 6}}));
    EXPECT_EQ(r, Path::rect({1, 2, 3, 4}));
    EXPECT_FALSE(r == Path::rect({1, 2, 3, 5}));
    Path open;
    open.moveTo({1, 2});
    open.lineTo({4, 2});
    // An open path sharing the rectangle's first two points still compares unequal.
    EXPECT_FALSE(r == open);
}
