/*
 * Tests that a page control turns one page per tap toward the tapped half, clamps pages set from
 * code without sending value-changed actions, and paints its dots with custom images. The fixture
 * puts a three-page control into a root view and counts value-changed actions. tapAt runs one
 * touch through touchesBegan and then touchesEnded, so each test sees a whole tap.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/ui/GraphicsContext.h"
#include "kit/ui/PageControl.h"

using namespace kit;

namespace {

// A three-page control at (0, 0, 100, 20) in a root view; its value changes are counted.
class PageControlTouches : public ::testing::Test {
protected:
    void SetUp() override {
        root->addSubview(control);
        control->setNumberOfPages(3);
        // The counter grows only on value-changed actions, so comparing it with expected totals
        // separates tap-driven page changes from silent ones.
        control->addAction(ControlEventValueChanged, [this](Control&) { ++changes; });
    }
    void tapAt(double x) {
        // y 10 is the vertical middle of the 20-point control, so only x decides which half is
        // tapped.
        std::vector<Touch> touch{Touch{{x, 10}, control, 1}};
        control->touchesBegan(touch);
        control->touchesEnded(touch);
    }

    std::shared_ptr<View> root = make<View>(Rect{0, 0, 320, 480});
    std::shared_ptr<PageControl> control = make<PageControl>(Rect{0, 0, 100, 20});
    int changes = 0;
};

TEST_F(PageControlTouches, ATapOnEitherHalfTurnsOnePageThatWayAndStopsAtTheEnds) {
    struct Step {
        double x;
        int page;
        int changes;
    };
    // Right, right, right at the last page (no change), then left back to the first and
    // once more at the first (no change).
    for (const Step& s : {Step{80, 1, 1}, Step{80, 2, 2}, Step{80, 2, 2}, Step{10, 1, 3}, Step{10, 0, 4},
                          Step{10, 0, 4}}) {
        // In the 100-wide control, x 80 is on the right half and x 10 on the left. The page goes
        // 1, 2, stays 2, then 1, 0, stays 0, and the counter moves only when the page does.
        tapAt(s.x);
        EXPECT_EQ(control->currentPage(), s.page) << "tap at " << s.x;
        EXPECT_EQ(changes, s.changes) << "tap at " << s.x;
    }
}

TEST_F(PageControlTouches, PagesSetFromCodeStayInRangeAndSendNothing) {
    // With three pages the valid range is 0 to 2, so 7 clamps to 2 and -1 clamps to 0.
    control->setCurrentPage(7);
    EXPECT_EQ(control->currentPage(), 2);
    control->setCurrentPage(-1);
    EXPECT_EQ(control->currentPage(), 0);
    control->setCurrentPage(2);
    control->setNumberOfPages(2);
    EXPECT_EQ(control->currentPage(), 1) << "fewer pages pull the current one in";
    EXPECT_EQ(changes, 0);
    // The described state counts from one, so index 1 of two pages reads as "page 2/2".
    EXPECT_EQ(control->describeState(), "page 2/2");
}

TEST(PageControlDrawing, DotsUseTheActiveAndInactiveImagesWhenBothAreSet) {
    auto control = make<PageControl>(Rect{0, 0, 100, 20});
    control->setNumberOfPages(2);
    control->setCurrentPage(1);
    control->setActiveImage(Image::filled({7, 7}, Color::rgb255(255, 0, 0)));
    control->setInactiveImage(Image::filled({7, 7}, Color::rgb255(0, 0, 255)));
    auto image = GraphicsContext::render({100, 20}, 1, [&](GraphicsContext& g) {
        control->paintContent(g, control->bounds());
    });
    // Dot 0 is inactive and should show blue at its centre; dot 1 is current and should show red.
    // Midpoints summing to 100 put the row symmetric about x 50.
    const Rect first = control->dotRect(0), second = control->dotRect(1);
    EXPECT_EQ(image->pixel(int(first.midX()), int(first.midY())), Color::rgb255(0, 0, 255));
    EXPECT_EQ(image->pixel(int(second.midX()), int(second.midY())), Color::rgb255(255, 0, 0));
    EXPECT_DOUBLE_EQ(first.midX() + second.midX(), 100) << "the row is centred";
}

}  // namespace
