#include <gtest/gtest.h>

#include "kit/foundation/Geometry.h"
#include "kit/foundation/Object.h"

using namespace kit;

TEST(Geometry, RectIntersectionAndContainment) {
    Rect a(0, 0, 100, 50), b(50, 25, 100, 50);
    EXPECT_EQ(a.intersection(b), Rect(50, 25, 50, 25));
    EXPECT_FALSE(a.intersects(Rect(100, 0, 10, 10)));  // touching edges do not intersect
    EXPECT_TRUE(a.contains(Point{0, 0}));
    EXPECT_FALSE(a.contains(Point{100, 10}));
    EXPECT_EQ(a.toString(), "(0, 0, 100, 50)");
}

TEST(Geometry, TransformsComposeAsOnThePhone) {
    // translate then rotate by pi/2: (1,0) -> rotated (0,1) -> translated (10,1)
    auto t = AffineTransform::translation(10, 0).rotated(M_PI / 2);
    Point p = t.apply(Point{1, 0});
    EXPECT_NEAR(p.x, 10, 1e-9);
    EXPECT_NEAR(p.y, 1, 1e-9);
    auto back = t.inverted().apply(p);
    EXPECT_NEAR(back.x, 1, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
}

namespace demo { class Thing : public Object {}; }

TEST(Object, ClassNameDropsNamespace) {
    auto t = make<demo::Thing>();
    EXPECT_EQ(t->className(), "Thing");
    EXPECT_EQ(classNameOf<demo::Thing>(), "Thing");
}
