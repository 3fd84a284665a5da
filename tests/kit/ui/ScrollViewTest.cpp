#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/ScrollView.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

using namespace kit;

namespace {

class RecordingScrollDelegate : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView& s) override { log.push_back("scroll " + offset(s)); }
    void scrollViewWillBeginDragging(ScrollView& s) override { log.push_back("willDrag"); }
    void scrollViewDidEndDragging(ScrollView& s, bool decelerate) override {
        log.push_back(decelerate ? "endDrag decelerate" : "endDrag");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { log.push_back("willDecelerate"); }
    void scrollViewDidEndDecelerating(ScrollView& s) override { log.push_back("endDecelerate " + offset(s)); }
    void scrollViewDidEndScrollingAnimation(ScrollView& s) override { log.push_back("endAnimation"); }
    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return zoomed; }
    void scrollViewWillBeginZooming(ScrollView&, View*) override { log.push_back("willZoom"); }
    void scrollViewDidZoom(ScrollView&) override { log.push_back("zoom"); }
    void scrollViewDidEndZooming(ScrollView&, View* view, double scale) override {
        log.push_back("endZoom " + std::to_string(int(scale * 10)));
    }

    static std::string offset(ScrollView& s) {
        return std::to_string(int(s.contentOffset().x)) + "," + std::to_string(int(s.contentOffset().y));
    }

    std::vector<std::string> log;
    std::shared_ptr<View> zoomed;
};

// A 320 x 400 window onto 320 x 1000 of content.
class Scrolling : public testing_support::WorldTest<testing_support::UiState> {
protected:
    void SetUp() override {
        scroll->setContentSize({320, 1000});
        scroll->setDelegate(delegate);
    }
    using Log = std::vector<std::string>;

    std::shared_ptr<ScrollView> scroll = make<ScrollView>(Rect{0, 64, 320, 400});
    std::shared_ptr<RecordingScrollDelegate> delegate = std::make_shared<RecordingScrollDelegate>();
};

TEST_F(Scrolling, TheOffsetIsTheBoundsOrigin) {
    scroll->setContentOffset({0, 120});
    EXPECT_EQ(scroll->bounds(), Rect(0, 120, 320, 400));
    EXPECT_EQ(scroll->frame(), Rect(0, 64, 320, 400));
    scroll->setContentOffset({0, 120});  // no change, no report
    EXPECT_EQ(delegate->log, Log{"scroll 0,120"});

    auto root = make<View>(Rect{0, 0, 320, 568});
    root->addSubview(scroll);
    auto child = make<View>(Rect{0, 200, 10, 10});
    scroll->addSubview(child);
    EXPECT_EQ(child->convertPointTo({0, 0}, nullptr), Point(0, 64 + 200 - 120));
    EXPECT_EQ(root->hitTest({5, 64 + 200 - 120 + 5}), child);
}

TEST_F(Scrolling, ResizingDoesNotReportAScroll) {
    scroll->setFrame({0, 0, 320, 200});
    EXPECT_TRUE(delegate->log.empty());
}

TEST_F(Scrolling, DraggingStaysWithinTheContentAndItsInsets) {
    scroll->setContentInset({64, 0, 49, 0});
    struct Case {
        double dy;
        double expected;
    };
    // Reachable: -64 (the top inset) to 1000 + 49 - 400 = 649.
    for (const Case& c : {Case{100, 100}, Case{-500, -64}, Case{5000, 649}, Case{0, 649}}) {
        scroll->dragBy(0, c.dy);
        EXPECT_EQ(scroll->contentOffset().y, c.expected) << c.dy;
    }
    scroll->dragBy(50, 0);  // content no wider than the view
    EXPECT_EQ(scroll->contentOffset().x, 0);
}

TEST_F(Scrolling, ADragTellsTheDelegateItBeganAndEnded) {
    scroll->dragBy(0, 30);
    EXPECT_EQ(delegate->log, (Log{"willDrag", "scroll 0,30", "endDrag"}));
    EXPECT_FALSE(scroll->isDragging());

    delegate->log.clear();
    scroll->setScrollEnabled(false);
    scroll->dragBy(0, 30);
    EXPECT_TRUE(delegate->log.empty());
}

TEST_F(Scrolling, PagingSettlesOnTheNearestPage) {
    scroll->setPagingEnabled(true);
    scroll->setContentSize({960, 400});
    scroll->dragBy(200, 0);
    EXPECT_EQ(scroll->contentOffset(), Point(320, 0));
    EXPECT_EQ(delegate->log, (Log{"willDrag", "scroll 200,0", "endDrag decelerate", "willDecelerate", "scroll 320,0",
                                  "endDecelerate 320,0"}));

    delegate->log.clear();
    scroll->dragBy(320, 0);  // lands on a page: nothing to settle
    EXPECT_EQ(delegate->log, (Log{"willDrag", "scroll 640,0", "endDrag"}));
}

TEST_F(Scrolling, AnimatedScrollingSetsTheOffsetAtOnceAndReportsTheEnd) {
    scroll->setContentOffset({0, 300}, true);
    EXPECT_EQ(scroll->contentOffset(), Point(0, 300));
    auto running = scroll->runningAnimations();
    auto recorded = std::find_if(running.begin(), running.end(),
                                 [](const PropertyAnimation& a) { return a.property == "contentOffset"; });
    ASSERT_NE(recorded, running.end());
    EXPECT_EQ(recorded->from, (std::vector<double>{0, 0}));
    EXPECT_EQ(recorded->to, (std::vector<double>{0, 300}));
    EXPECT_EQ(recorded->duration, ScrollView::scrollAnimationDuration);

    RunLoop::main().runFor(0.2);
    EXPECT_EQ(delegate->log, Log{"scroll 0,300"});
    RunLoop::main().runFor(0.2);
    EXPECT_EQ(delegate->log, (Log{"scroll 0,300", "endAnimation"}));
}

TEST_F(Scrolling, ScrollingARectIntoViewMovesTheLeastNeeded) {
    scroll->scrollRectToVisible({0, 500, 320, 50}, false);
    EXPECT_EQ(scroll->contentOffset().y, 150);  // bottom edge aligned
    scroll->scrollRectToVisible({0, 100, 320, 50}, false);
    EXPECT_EQ(scroll->contentOffset().y, 100);  // top edge aligned
    scroll->scrollRectToVisible({0, 200, 320, 50}, false);
    EXPECT_EQ(scroll->contentOffset().y, 100);  // already in view
    scroll->scrollRectToVisible({0, 990, 320, 50}, false);
    EXPECT_EQ(scroll->contentOffset().y, 600);  // not past the end
}

TEST_F(Scrolling, ScrollingToTopAsksTheDelegate) {
    scroll->setContentOffset({0, 300});
    scroll->scrollToTop();
    EXPECT_EQ(scroll->contentOffset().y, 0);
    scroll->setContentOffset({0, 300});
    scroll->setScrollsToTop(false);
    scroll->scrollToTop();
    EXPECT_EQ(scroll->contentOffset().y, 300);
}

TEST_F(Scrolling, ZoomingIsClampedAndScalesTheDelegatesView) {
    delegate->zoomed = make<View>(Rect{0, 0, 100, 50});
    scroll->setMinimumZoomScale(0.5);
    scroll->setMaximumZoomScale(3);
    scroll->setZoomScale(10);
    EXPECT_EQ(scroll->zoomScale(), 3);
    EXPECT_EQ(delegate->zoomed->transform(), AffineTransform::scale(3, 3));
    EXPECT_EQ(scroll->contentSize(), Size(300, 150));
    EXPECT_EQ(delegate->log, Log{"zoom"});

    delegate->log.clear();
    scroll->pinchBy(0.5);
    EXPECT_EQ(scroll->zoomScale(), 1.5);
    EXPECT_EQ(delegate->log, (Log{"willZoom", "zoom", "endZoom 15"}));
}

TEST_F(Scrolling, ZoomingKeepsTheViewAtTheOriginAndTheMiddleInTheMiddle) {
    // A 320 x 1000 picture in the 320 x 400 window, scrolled so that y 500 is in the middle.
    delegate->zoomed = make<View>(Rect{0, 0, 320, 1000});
    scroll->setMaximumZoomScale(4);
    scroll->setContentOffset({0, 300});
    scroll->setZoomScale(2);
    EXPECT_EQ(delegate->zoomed->frame(), Rect(0, 0, 640, 2000));
    EXPECT_EQ(scroll->contentOffset(), Point(160, 800)) << "picture point (160, 500) stays in the middle";
    // Near an edge the offset stays within the content.
    scroll->setContentOffset({0, 0});
    scroll->setZoomScale(1);
    EXPECT_EQ(delegate->zoomed->frame(), Rect(0, 0, 320, 1000));
    EXPECT_EQ(scroll->contentOffset(), Point(0, 0));
}

TEST_F(Scrolling, NothingZoomsWithoutAZoomingView) {
    scroll->setMaximumZoomScale(3);
    scroll->pinchBy(2);
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_TRUE(delegate->log.empty());
}

TEST_F(Scrolling, TheDelegateIsHeldWeakly) {
    delegate.reset();
    scroll->setContentOffset({0, 10});
    EXPECT_EQ(scroll->delegate(), nullptr);
}

}  // namespace
