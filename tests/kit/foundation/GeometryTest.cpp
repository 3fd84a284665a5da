/*
 * Checks Rect overlap and containment, the composition and inversion of AffineTransform, how gtest
 * prints the geometry types, and that className gives an Object subclass's name without its
 * namespace.
 */
#include <gtest/gtest.h>

#include "kit/foundation/Geometry.h"
#include "kit/foundation/Object.h"

using namespace kit;

TEST(Geometry, RectIntersectionAndContainment) {
    Rect a(0, 0, 100, 50), b(50, 25, 100, 50);
    // a spans x 0 to 100 and y 0 to 50, b spans x 50 to 150 and y 25 to 75, so they share x 50 to
    // 100 and y 25 to 50: origin (50, 25), size 50 by 25.
    EXPECT_EQ(a.intersection(b), Rect(50, 25, 50, 25));
    EXPECT_FALSE(a.intersects(Rect(100, 0, 10, 10)));  // touching edges do not intersect
    EXPECT_TRUE(a.contains(Point{0, 0}));
    // x = 100 is a's right edge, so containment leaves out the far edges.
    EXPECT_FALSE(a.contains(Point{100, 10}));
    EXPECT_EQ(a.toString(), "(0, 0, 100, 50)");
}

TEST(Geometry, TransformsComposeAsOnThePhone) {
    // translate then rotate by pi/2: (1,0) -> rotated (0,1) -> translated (10,1)
    auto t = AffineTransform::translation(10, 0).rotated(M_PI / 2);
    Point p = t.apply(Point{1, 0});
    EXPECT_NEAR(p.x, 10, 1e-9);
    EXPECT_NEAR(p.y, 1, 1e-9);
    // The inverse maps (10, 1) back to (1, 0); the tolerance allows for cos(pi/2) not being
    // exactly zero in doubles.
    auto back = t.inverted().apply(p);
    EXPECT_NEAR(back.x, 1, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
}

// What a failed comparison shows: the numbers, every digit that tells two apart.
TEST(Geometry, PrintsAsInitialisers) {
    EXPECT_EQ(::testing::PrintToString(Point{10, -2.5}), "{10, -2.5}");
    EXPECT_EQ(::testing::PrintToString(Size{260, 0.1 + 0.2}), "{260, 0.30000000000000004}");
    EXPECT_EQ(::testing::PrintToString(Rect(30, 284, 260, 70)), "{30, 284, 260, 70}");
    EXPECT_EQ(::testing::PrintToString(EdgeInsets{64, 0, 49, 0}), "{64, 0, 49, 0}");
    EXPECT_EQ(::testing::PrintToString(AffineTransform::translation(3, 4)), "{1, 0, 0, 1, 3, 4}");
}

namespace demo { class Thing : public Object {}; }

TEST(Object, ClassNameDropsNamespace) {
    auto t = make<demo::Thing>();
    EXPECT_EQ(t->className(), "Thing");
    EXPECT_EQ(classNameOf<demo::Thing>(), "Thing");
}
