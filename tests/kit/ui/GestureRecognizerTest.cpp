/*
 * Tests tap gesture recognizers through a shown window: a panel across the screen holds a tile
 * that logs its own touch phases, and recognizers made by recognizer() push their names into fired
 * when they act. Touches come from window->tap or from separate touchDown, touchMove and touchUp
 * calls, and time between taps passes on the main run loop's clock. The tests cover the state and
 * location seen by an action, cancelling the view's own touches, how far a touch may move, timing
 * and distance between taps in a row, which of two nested recognizers acts, a control's tap, what
 * blocks a recognizer, weak targets, a recognizer moving between views, an alert arriving
 * mid-touch, and an action removing its view.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ControllerTesting.h"
#include "kit/ui/Control.h"
#include "kit/ui/GestureRecognizer.h"

using namespace kit;
using namespace kit::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Writes the touches it gets, by phase.
class TouchLog : public View {
public:
    using View::View;
    // Phase names go in as they arrive, so tests compare whole sequences such as began then
    // cancelled.
    void touchesBegan(const std::vector<Touch>&) override { calls.push_back("began"); }
    void touchesMoved(const std::vector<Touch>&) override { calls.push_back("moved"); }
    void touchesEnded(const std::vector<Touch>&) override { calls.push_back("ended"); }
    void touchesCancelled(const std::vector<Touch>&) override { calls.push_back("cancelled"); }
    std::vector<std::string> calls;
};

class Delegate : public GestureRecognizerDelegate {
public:
    bool shouldReceiveTouch(GestureRecognizer&, const Touch&) override { return receives; }
    bool shouldBegin(GestureRecognizer&) override { return begins; }
    bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override { return together; }
    // By default the delegate lets the recognizer receive and begin but not act together with
    // another; each test flips only the field it needs.
    bool receives = true, begins = true, together = false;
};

// A panel across the middle of the screen with a tile in it; the tile spans window
// points (20, 120) to (120, 220).
class GestureTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        auto root = make<ViewController>();
        root->view()->addSubview(panel);
        panel->addSubview(tile);
        // The panel sits at y 100 and the tile at (20, 20) inside it, which puts the tile at
        // window (20, 120).
        window = show(root);
    }

    // A tap recognizer on the view whose action logs its name.
    std::shared_ptr<TapGestureRecognizer> recognizer(View& view, std::string name, int taps = 1) {
        // The name is captured by value; since fired is shared, the order of names shows which
        // recognizers acted and in what order.
        auto r = make<TapGestureRecognizer>(target, [this, name](GestureRecognizer&) { fired.push_back(name); });
        r->setNumberOfTapsRequired(taps);
        view.addGestureRecognizer(r);
        return r;
    }
    // The pause runs on the virtual clock, so it is exactly the time between this tap and the one
    // before.
    void tapAfter(TimeInterval pause, Point p) {
        RunLoop::main().runFor(pause);
        window->tap(p);
    }

    std::shared_ptr<View> panel = make<View>(Rect(0, 100, 320, 200));
    std::shared_ptr<TouchLog> tile = make<TouchLog>(Rect(20, 20, 100, 100));
    std::shared_ptr<Object> target = make<Object>();
    std::shared_ptr<Window> window;
    std::vector<std::string> fired;
};

TEST_F(GestureTest, ATapActsWithTheGestureRecognizedAndTheLocationKnown) {
    auto tap = recognizer(*tile, "tile");
    GestureRecognizerState during{};
    Point where;
    tap->addTarget(target, [&](GestureRecognizer& sender) {
        during = sender.state();
        where = sender.locationInView(tile.get());
    });

    // (30, 150) lies in the tile 10 points from its left and 30 from its top, which gives the
    // expected (10, 30).
    EXPECT_TRUE(window->tap({30, 150}));
    EXPECT_THAT(fired, ElementsAre("tile"));
    EXPECT_EQ(during, GestureRecognizerState::Recognized);
    EXPECT_EQ(where, Point(10, 30));
    EXPECT_EQ(tap->locationInView(nullptr), Point(30, 150));
    EXPECT_EQ(tap->state(), GestureRecognizerState::Possible);  // ready for the next tap
    EXPECT_EQ(tap->view(), tile);
}

TEST_F(GestureTest, TheViewsTouchIsCancelledUnlessTheRecognizerLeavesIt) {
    for (bool cancels : {true, false}) {
        tile->calls.clear();
        auto tap = recognizer(*tile, "tile");
        tap->setCancelsTouchesInView(cancels);
        window->tap({30, 150});
        // The view gets its touch ended only when the recognizer is told to leave it alone.
        EXPECT_THAT(tile->calls, ElementsAre("began", cancels ? "cancelled" : "ended")) << cancels;
        // Removing the recognizer keeps each pass to one recognizer, so both passes fire once and
        // fired ends with two entries.
        tile->removeGestureRecognizer(tap.get());
    }
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(GestureTest, ATapIsLiftedNearWhereItBegan) {
    struct Case {
        std::vector<Point> moves;
        Point up;
        bool fires;
    };
    // Down at (30, 150); the allowance is 10 points from there.
    for (const Case& c : {Case{{}, {30, 150}, true}, Case{{{36, 158}}, {36, 158}, true},
                          Case{{}, {30, 161}, false}, Case{{{45, 150}}, {30, 150}, false}}) {
        fired.clear();
        tile->calls.clear();
        auto tap = recognizer(*tile, "tile");
        window->touchDown({30, 150});
        for (Point p : c.moves) window->touchMove(p);
        window->touchUp(c.up);
        EXPECT_EQ(fired.size(), c.fires ? 1u : 0u) << c.up.x << "," << c.up.y;
        // No cancelsTouchesInView is set here, and a recognized tap still cancels the tile's
        // touch.
        EXPECT_EQ(tile->calls.back(), c.fires ? "cancelled" : "ended");
        EXPECT_EQ(tap->state(), GestureRecognizerState::Possible);
        tile->removeGestureRecognizer(tap.get());
    }
}

TEST_F(GestureTest, TapsInARowCountWhileCloseInTimeAndPlace) {
    struct Case {
        const char* what;
        int required;
        std::vector<std::pair<TimeInterval, Point>> taps;  // pause before each, where
        size_t fires;
    };
    Point here{30, 150}, near{35, 155}, far{80, 150};
    // The cases put the time limit between 0.3 and 0.4 seconds; after a late tap the sequence
    // starts again from it, and after recognizing the count starts from zero.
    for (const Case& c : {
             Case{"double", 2, {{0, here}, {0.3, near}}, 1},
             Case{"one tap short", 2, {{0, here}}, 0},
             Case{"too slow", 2, {{0, here}, {0.4, here}}, 0},
             Case{"too far", 2, {{0, here}, {0.1, far}}, 0},
             Case{"a slow tap starts over", 2, {{0, here}, {0.4, here}, {0.2, here}}, 1},
             Case{"four taps are two doubles", 2, {{0, here}, {0.1, here}, {0.1, here}, {0.1, here}}, 2},
             Case{"triple", 3, {{0, here}, {0.2, here}, {0.2, here}}, 1},
         }) {
        fired.clear();
        RunLoop::main().runFor(1);  // nothing carries over from the last case
        auto tap = recognizer(*tile, "tile", c.required);
        for (const auto& [pause, p] : c.taps) tapAfter(pause, p);
        EXPECT_EQ(fired.size(), c.fires) << c.what;
        tile->removeGestureRecognizer(tap.get());
    }
}

TEST_F(GestureTest, TheRecognizerNearestTheTouchWinsUnlessBothMayAct) {
    auto delegate = std::make_shared<Delegate>();
    auto inner = recognizer(*tile, "tile");
    auto outer = recognizer(*panel, "panel");

    window->tap({30, 150});
    // Only the tile's recognizer acts on a tap in the tile, and the panel's stays Possible.
    EXPECT_THAT(fired, ElementsAre("tile"));
    EXPECT_EQ(outer->state(), GestureRecognizerState::Possible);

    fired.clear();
    window->tap({200, 150});  // the panel beside the tile
    EXPECT_THAT(fired, ElementsAre("panel"));

    fired.clear();
    delegate->together = true;
    // Allowing simultaneous recognition on the outer recognizer alone is enough for both to act,
    // the tile's first.
    outer->setDelegate(delegate);
    window->tap({30, 150});
    EXPECT_THAT(fired, ElementsAre("tile", "panel"));
}

TEST_F(GestureTest, AControlKeepsItsTapFromItsSuperviewsRecognizers) {
    // In window points the button spans (150, 120) to (250, 164), so (200, 140) lands on it.
    auto button = make<Control>(Rect(150, 20, 100, 44));
    panel->addSubview(button);
    button->addAction(ControlEventTouchUpInside, [&](Control&) { fired.push_back("button"); });
    recognizer(*panel, "panel");

    window->tap({200, 140});
    EXPECT_THAT(fired, ElementsAre("button"));

    // Its own recognizer is another matter.
    fired.clear();
    recognizer(*button, "own");
    window->tap({200, 140});
    EXPECT_THAT(fired, ElementsAre("own"));
    // When the button's own recognizer takes the tap, the control's action does not run and the
    // button is not left highlighted.
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(GestureTest, WhatKeepsARecognizerFromActing) {
    struct Case {
        const char* what;
        std::function<void(TapGestureRecognizer&, Delegate&)> setUp;
    };
    for (const Case& c : {
             Case{"the delegate keeps the touch from it", [](auto&, Delegate& d) { d.receives = false; }},
             Case{"the delegate will not let it begin", [](auto&, Delegate& d) { d.begins = false; }},
             Case{"disabled", [](TapGestureRecognizer& r, auto&) { r.setEnabled(false); }},
             Case{"two touches required", [](TapGestureRecognizer& r, auto&) { r.setNumberOfTouchesRequired(2); }},
         }) {
        fired.clear();
        tile->calls.clear();
        auto delegate = std::make_shared<Delegate>();
        auto tap = recognizer(*tile, "tile");
        tap->setDelegate(delegate);
        c.setUp(*tap, *delegate);
        window->tap({30, 150});
        EXPECT_THAT(fired, IsEmpty()) << c.what;
        // In every case the tile still sees its touch begin and end normally, as if no recognizer
        // were there.
        EXPECT_THAT(tile->calls, ElementsAre("began", "ended")) << c.what;
        EXPECT_EQ(tap->state(), GestureRecognizerState::Possible) << c.what;
        tile->removeGestureRecognizer(tap.get());
    }
}

TEST_F(GestureTest, TargetsAreHeldWeakly) {
    auto tap = recognizer(*tile, "tile");
    // Once the test drops the only other reference to the target, the action registered with it no
    // longer runs.
    target.reset();
    window->tap({30, 150});
    EXPECT_THAT(fired, IsEmpty());
}

TEST_F(GestureTest, ARecognizerBelongsToOneViewAtATime) {
    auto tap = recognizer(*tile, "tile");
    // Adding the recognizer to the panel takes it off the tile.
    panel->addGestureRecognizer(tap);
    EXPECT_THAT(tile->gestureRecognizers(), IsEmpty());
    EXPECT_THAT(panel->gestureRecognizers(), ElementsAre(tap));
    EXPECT_EQ(tap->view(), panel);

    panel->removeGestureRecognizer(tap.get());
    EXPECT_EQ(tap->view(), nullptr);
    window->tap({30, 150});
    EXPECT_THAT(fired, IsEmpty());
}

TEST_F(GestureTest, AnAlertComingUpMidTouchCancelsTheGesture) {
    recognizer(*tile, "tile");
    window->touchDown({30, 150});
    auto alert = make<View>();
    Application::shared().addVisibleAlert(alert);
    // touchUp returns false because the touch was already ended by the alert's arrival, and the
    // tile saw it cancelled.
    EXPECT_FALSE(window->touchUp({30, 150}));
    EXPECT_THAT(fired, IsEmpty());
    EXPECT_THAT(tile->calls, ElementsAre("began", "cancelled"));

    Application::shared().removeVisibleAlert(alert.get());
    window->tap({30, 150});
    EXPECT_THAT(fired, ElementsAre("tile"));
}

TEST_F(GestureTest, AnActionMayTakeTheViewAway) {
    auto tap = recognizer(*tile, "tile");
    // The second action runs in the same recognition as the logging one; it removes the tile and
    // drops the test's reference to it.
    tap->addTarget(target, [this](GestureRecognizer&) {
        tile->removeFromSuperview();
        tile.reset();
    });
    window->tap({30, 150});
    EXPECT_THAT(fired, ElementsAre("tile"));
    // A second touchUp returning false shows the first tap's touch was fully finished even though
    // its view went away.
    EXPECT_FALSE(window->touchUp({30, 150}));  // nothing is left down
}

}  // namespace
