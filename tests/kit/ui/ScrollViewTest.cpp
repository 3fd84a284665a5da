#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Button.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Window.h"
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

// Content that shrinks under the offset (a list's section closed while scrolled down)
// brings the offset back to its new end; content that shrinks past the offset, or grows,
// leaves it where it is, and so does the pull past the top that a refresh holds.
TEST_F(Scrolling, ContentThatShrinksUnderTheOffsetBringsItToTheNewEnd) {
    struct Case {
        const char* name;
        double offset, height, expected;
    } cases[] = {
        {"shrinks under the offset", 500, 700, 300},
        {"shrinks below the view", 500, 300, 0},
        {"shrinks past the offset", 100, 700, 100},
        {"grows", 500, 2000, 500},
        {"pulled past the top", -60, 300, -60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setContentSize({320, 1000});
        scroll->setContentOffset({0, c.offset});
        scroll->setContentSize({320, c.height});
        EXPECT_EQ(scroll->contentOffset().y, c.expected);
    }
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

// A finger on a list in a window, as the window front end's mouse delivers it: the
// 320 x 400 list shows 320 x 1000 of content from y 64, with a tall button in it.
class FingerScrolling : public Scrolling {
protected:
    void SetUp() override {
        Scrolling::SetUp();
        window->addSubview(scroll);
        button->addTarget(window, [this](Control&) { ++taps; }, ControlEventTouchUpInside);
        button->addTarget(window, [this](Control&) { ++cancels; }, ControlEventTouchCancel);
        scroll->addSubview(button);
        window->makeKeyAndVisible();
    }
    // A finger from `from` moved in steps of `step` points, `interval` seconds apart on
    // the clock, then lifted where it stopped.
    void swipe(Point from, Point step, int steps, TimeInterval interval) {
        ASSERT_TRUE(window->touchDown(from));
        Point at = from;
        for (int i = 0; i < steps; ++i) {
            RunLoop::main().runFor(interval);
            at = {at.x + step.x, at.y + step.y};
            window->touchMove(at);
        }
        window->touchUp(at);
    }
    // Lets a glide run to its end, noting the furthest offsets it passed through.
    void glideToTheEnd() {
        for (int i = 0; i < 600 && scroll->isDecelerating(); ++i) {
            RunLoop::main().runFor(ScrollView::glideStep);
            lowest = std::min(lowest, scroll->contentOffset().y);
            highest = std::max(highest, scroll->contentOffset().y);
        }
    }

    std::shared_ptr<Window> window = make<Window>(Rect{0, 0, 320, 568});
    std::shared_ptr<Button> button = make<Button>(ButtonType::Custom, Rect{0, 100, 320, 200});
    int taps = 0, cancels = 0;
    double lowest = 1e9, highest = -1e9;
};

// Within the threshold a move stays with the button; past it the list takes the touch
// and the button hears it cancelled. A sideways move on a list that only goes up and
// down is never a drag.
TEST_F(FingerScrolling, SmallMovesStayTapsAndLongerOnesDrag) {
    struct Case {
        const char* move;
        Point by;
        bool tap;
        double offset;
    };
    const Case cases[] = {
        {"still", {0, 0}, true, 0},
        {"a few points", {3, -6}, true, 0},
        {"just short of the threshold", {0, -9.5}, true, 0},
        {"sideways far", {-60, 0}, true, 0},
        // The list follows from where the finger passed the threshold.
        {"up past the threshold", {0, -30}, false, 20},
        {"up a long way", {0, -210}, false, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        scroll->setContentOffset({0, 0});
        taps = cancels = 0;
        const Point down{160, 250};
        ASSERT_TRUE(window->touchDown(down));
        window->touchMove({down.x + c.by.x / 2, down.y + c.by.y / 2});
        window->touchMove({down.x + c.by.x, down.y + c.by.y});
        window->touchUp({down.x + c.by.x, down.y + c.by.y});
        EXPECT_EQ(taps, c.tap ? 1 : 0);
        EXPECT_EQ(cancels, c.tap ? 0 : 1);
        EXPECT_EQ(scroll->contentOffset(), Point(0, c.offset));
        EXPECT_FALSE(scroll->isDecelerating()) << "the finger never moved on the clock: no speed";
    }
}

TEST_F(FingerScrolling, ADragTellsTheDelegateAsTheConsolesDoes) {
    swipe({160, 400}, {0, -20}, 3, 0);
    EXPECT_EQ(delegate->log, (Log{"willDrag", "scroll 0,10", "scroll 0,30", "scroll 0,50", "endDrag"}));
    EXPECT_FALSE(scroll->isDragging());
}

// Let go at 1200 points a second, the list glides on and slows as the phone's does: the
// speed falls to 0.998 of itself each millisecond, so the glide goes 1200 / (1000 *
// -ln 0.998) = 599 points (less the last few points it stops short of at a crawl).
// While a finger holds the content, shrinking it moves nothing under the finger: the
// content goes back within its edges once the finger lets go.
TEST_F(FingerScrolling, ContentThatShrinksUnderAFingerWaitsForItToLetGo) {
    scroll->setContentOffset({0, 500});
    ASSERT_TRUE(window->touchDown({160, 450}));
    window->touchMove({160, 430});
    window->touchMove({160, 410});
    ASSERT_TRUE(scroll->isDragging());
    const double held = scroll->contentOffset().y;
    scroll->setContentSize({320, 700});
    EXPECT_EQ(scroll->contentOffset().y, held);
    window->touchUp({160, 410});
    glideToTheEnd();
    EXPECT_EQ(scroll->contentOffset().y, 300);
}

TEST_F(FingerScrolling, AGlideSlowsDownAndEnds) {
    scroll->setContentSize({320, 3000});
    swipe({160, 450}, {0, -20}, 10, 1.0 / 60);
    const double released = scroll->contentOffset().y;
    EXPECT_EQ(released, 190);
    EXPECT_EQ(delegate->log.back(), "willDecelerate");
    ASSERT_TRUE(scroll->isDecelerating());
    RunLoop::main().runFor(0.2);
    const double early = scroll->contentOffset().y - released;
    RunLoop::main().runFor(0.2);
    const double later = scroll->contentOffset().y - released - early;
    EXPECT_GT(early, later) << "slower as it goes";
    glideToTheEnd();
    EXPECT_FALSE(scroll->isDecelerating());
    const double glided = scroll->contentOffset().y - released;
    EXPECT_GT(glided, 590);
    EXPECT_LE(glided, 600);
    EXPECT_EQ(delegate->log.back(), "endDecelerate " + RecordingScrollDelegate::offset(*scroll));
    EXPECT_EQ(std::count(delegate->log.begin(), delegate->log.end(), delegate->log.back()), 1);
    const Point rest = scroll->contentOffset();
    RunLoop::main().runFor(1);
    EXPECT_EQ(scroll->contentOffset(), rest);
}

// Pulled past the top the list follows less and less of the finger, and let go it
// springs back to the top. Flung at the end, it runs past it and comes back.
TEST_F(FingerScrolling, ABounceReturnsInsideTheEdges) {
    swipe({160, 200}, {0, 50}, 4, 0);
    const double pulled = scroll->contentOffset().y;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -190) << "less than the finger's way";
    ASSERT_TRUE(scroll->isDecelerating());
    glideToTheEnd();
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(delegate->log.back(), "endDecelerate 0,0");

    scroll->setContentOffset({0, 300});  // 300 from the end, and flung at 1800 points a second
    lowest = 1e9, highest = -1e9;
    swipe({160, 450}, {0, -30}, 5, 1.0 / 60);
    glideToTheEnd();
    EXPECT_GT(highest, 600 + 5) << "past the end on the way";
    EXPECT_EQ(scroll->contentOffset().y, 600);

    // Without bounces the edge stops the list.
    scroll->setBounces(false);
    scroll->setContentOffset({0, 0});
    swipe({160, 200}, {0, 50}, 4, 1.0 / 60);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    glideToTheEnd();
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

// A finger on a gliding list stops it where it is, and is no tap on what it touched.
TEST_F(FingerScrolling, AFingerCatchesAGlide) {
    scroll->setContentSize({320, 3000});
    button->setFrame({0, 200, 320, 600});
    swipe({160, 450}, {0, -20}, 10, 1.0 / 60);
    RunLoop::main().runFor(0.1);
    ASSERT_TRUE(scroll->isDecelerating());
    const Point caught = scroll->contentOffset();
    const Point onButton{160, 300};
    ASSERT_EQ(window->hitTest(onButton), button);
    ASSERT_TRUE(window->touchDown(onButton));
    window->touchUp(onButton);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(taps, 0);
    RunLoop::main().runFor(1);
    EXPECT_EQ(scroll->contentOffset(), caught);
}

// Let go between pages, a paging view settles on the page most of it shows, or for a
// flick on the next page in the finger's way.
TEST_F(FingerScrolling, APagingViewSettlesOnAPage) {
    scroll->setPagingEnabled(true);
    scroll->setContentSize({960, 400});
    struct Case {
        const char* swipe;
        double by;  // finger points a step, 4 steps
        TimeInterval interval;
        double page;
    };
    const Case cases[] = {
        {"a third of a page, slowly", -25, 0.5, 0},
        {"over half a page, slowly", -50, 0.5, 320},
        {"a short flick", -10, 1.0 / 60, 320},
        {"a flick back", 10, 1.0 / 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swipe);
        const double start = c.by > 0 ? 320 : 0;
        scroll->setContentOffset({start, 0});
        swipe({160, 200}, {c.by, 0}, 4, c.interval);
        glideToTheEnd();
        EXPECT_EQ(scroll->contentOffset(), Point(c.page, 0));
    }
}

}  // namespace
