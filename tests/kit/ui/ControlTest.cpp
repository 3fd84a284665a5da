/*
 * Tests Control's touch tracking and the events it sends, target and action registration and
 * removal, state bits and event names, then Switch, SegmentedControl and ActivityIndicatorView.
 * ControlTouches logs each event by name through controlEventNamed, so a test compares one list of
 * names, and places its touches in root coordinates with the root at the origin. Segments spreads
 * three titled segments over 300 points and records the selected index at every ValueChanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Control.h"
#include "kit/ui/Label.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/Switch.h"

using namespace kit;

namespace {

// A control at (10, 10, 100, 40) in a root view, with every event it sends logged by name.
class ControlTouches : public ::testing::Test {
protected:
    void SetUp() override {
        root->addSubview(control);
        // Each name is turned into its event bit; the lambda keeps the literal's pointer, which
        // stays valid for the program's life.
        for (const char* name : {"TouchDown", "TouchDownRepeat", "TouchDragInside", "TouchDragOutside", "TouchDragEnter",
                                 "TouchDragExit", "TouchUpInside", "TouchUpOutside", "TouchCancel", "ValueChanged"})
            control->addAction(controlEventNamed(name), [this, name](Control&) { events.push_back(name); });
    }

    // taps is the touch's tap count; 2 marks a second tap.
    std::vector<Touch> at(double x, double y, int taps = 1) { return {Touch{{x, y}, control, taps}}; }

    std::shared_ptr<View> root = make<View>(Rect{0, 0, 320, 480});
    std::shared_ptr<Control> control = make<Control>(Rect{10, 10, 100, 40});
    std::vector<std::string> events;
};

TEST_F(ControlTouches, TouchDownComesAloneBeforeTheTouchEnds) {
    // Until the touch ends only TouchDown is sent, with the control highlighted and tracking.
    control->touchesBegan(at(50, 30));
    EXPECT_EQ(events, std::vector<std::string>{"TouchDown"});
    EXPECT_TRUE(control->isHighlighted());
    EXPECT_TRUE(control->isTracking());
}

TEST_F(ControlTouches, TheEndOfATouchDependsOnWhereItIsLifted) {
    struct Case {
        Point up;
        const char* expected;
    };
    // Window coordinates; the control spans x 10..110, y 10..50 and its bounds are exact.
    for (const Case& c : {Case{{50, 30}, "TouchUpInside"}, Case{{10, 10}, "TouchUpInside"},
                          Case{{109.9, 49.9}, "TouchUpInside"}, Case{{110, 30}, "TouchUpOutside"},
                          Case{{50, 51}, "TouchUpOutside"}, Case{{300, 400}, "TouchUpOutside"}}) {
        events.clear();
        control->touchesBegan(at(50, 30));
        control->touchesEnded(at(c.up.x, c.up.y));
        // Left and top edges count as inside, right and bottom as outside: (10, 10) and (109.9,
        // 49.9) are inside, x 110 and y 51 are not.
        EXPECT_EQ(events, (std::vector<std::string>{"TouchDown", c.expected})) << c.up.x << "," << c.up.y;
        // Either way the touch ends with highlight and tracking cleared.
        EXPECT_FALSE(control->isHighlighted());
        EXPECT_FALSE(control->isTracking());
    }
}

TEST_F(ControlTouches, DraggingOutAndBackTracksHighlight) {
    control->touchesBegan(at(50, 30));
    // Leaving sends TouchDragOutside and then TouchDragExit, the exit only on the crossing;
    // returning sends TouchDragInside and then TouchDragEnter.
    control->touchesMoved(at(200, 30));
    EXPECT_FALSE(control->isHighlighted());
    control->touchesMoved(at(60, 30));
    EXPECT_TRUE(control->isHighlighted());
    // A cancel sends TouchCancel, not a touch-up event, and clears the highlight.
    control->touchesCancelled(at(60, 30));
    EXPECT_EQ(events, (std::vector<std::string>{"TouchDown", "TouchDragOutside", "TouchDragExit", "TouchDragInside",
                                                "TouchDragEnter", "TouchCancel"}));
    EXPECT_FALSE(control->isHighlighted());
}

TEST_F(ControlTouches, ASecondTapAlsoSendsTouchDownRepeat) {
    control->touchesBegan(at(50, 30, 2));
    // A tap count of 2 sends both, TouchDown first.
    EXPECT_EQ(events, (std::vector<std::string>{"TouchDown", "TouchDownRepeat"}));
}

TEST_F(ControlTouches, ADisabledControlSwallowsTouches) {
    control->setEnabled(false);
    // A disabled control sends nothing and is not highlighted.
    control->touchesBegan(at(50, 30));
    control->touchesEnded(at(50, 30));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(control->isHighlighted());
}

TEST_F(ControlTouches, AnEndWithoutABeginningSendsNothing) {
    // With no tracked touch, ending one sends nothing.
    control->touchesEnded(at(50, 30));
    EXPECT_TRUE(events.empty());
}

TEST(ControlActions, AnActionIsSkippedOnceItsTargetIsGone) {
    auto control = make<Control>();
    auto target = make<Object>();
    int withTarget = 0, withoutTarget = 0;
    // The control does not keep the target alive: once the test drops it, this action is skipped
    // while the target-less one keeps running.
    control->addTarget(target, [&](Control&) { ++withTarget; }, ControlEventTouchUpInside);
    control->addAction(ControlEventTouchUpInside, [&](Control&) { ++withoutTarget; });

    control->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(withTarget, 1);
    // Registered events are or-ed into one mask.
    EXPECT_EQ(control->allControlEvents(), unsigned(ControlEventTouchUpInside));

    target.reset();
    control->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(withTarget, 1);
    EXPECT_EQ(withoutTarget, 2);
}

TEST(ControlActions, ActionsRunOnlyForTheirEvents) {
    auto control = make<Control>();
    std::vector<std::string> log;
    control->addAction(ControlEventTouchDown | ControlEventTouchUpInside, [&](Control&) { log.push_back("tap"); });
    control->addAction(ControlEventValueChanged, [&](Control&) { log.push_back("value"); });
    control->sendActionsForControlEvents(ControlEventTouchDown);
    // One send can match several actions, which run in registration order; an action bound to two
    // events runs once per matching send.
    control->sendActionsForControlEvents(ControlEventValueChanged | ControlEventTouchUpInside);
    // No action is bound to EditingChanged.
    control->sendActionsForControlEvents(ControlEventEditingChanged);
    EXPECT_EQ(log, (std::vector<std::string>{"tap", "tap", "value"}));
}

TEST(ControlActions, RemovingTargetsByEventAndByTarget) {
    auto control = make<Control>();
    auto a = make<Object>(), b = make<Object>();
    std::string log;
    control->addTarget(a, [&](Control&) { log += "a"; }, ControlEventTouchUpInside | ControlEventValueChanged);
    control->addTarget(b, [&](Control&) { log += "b"; }, ControlEventTouchUpInside);
    control->addAction(ControlEventTouchUpInside, [&](Control&) { log += "n"; });

    // Removes a only for TouchUpInside, so a still runs on the ValueChanged bit of the next send.
    control->removeTarget(a.get(), ControlEventTouchUpInside);
    control->sendActionsForControlEvents(ControlEventTouchUpInside | ControlEventValueChanged);
    EXPECT_EQ(log, "abn");  // a still answers ValueChanged

    log.clear();
    control->removeTarget(nullptr);  // every target, not the target-less action
    control->sendActionsForControlEvents(ControlEventAllEvents);
    EXPECT_EQ(log, "n");

    log.clear();
    // Removing by event takes the target-less action too, leaving no events registered.
    control->removeTargets(ControlEventTouchUpInside);
    control->sendActionsForControlEvents(ControlEventAllEvents);
    EXPECT_EQ(log, "");
    EXPECT_EQ(control->allControlEvents(), 0u);
}

TEST(ControlActions, AnActionMayReleaseTheControlAndChangeTheActions) {
    auto owner = make<View>();
    auto control = make<Control>();
    owner->addSubview(control);
    std::weak_ptr<Control> weak = control;
    int later = 0;
    // The first action clears every action, detaches the control and drops the test's reference;
    // the test expects the control destroyed by the time sending returns.
    control->addAction(ControlEventTouchUpInside, [&](Control& sender) {
        sender.removeTargets();
        sender.removeFromSuperview();
        control.reset();
    });
    control->addAction(ControlEventTouchUpInside, [&](Control&) { ++later; });
    Control* raw = control.get();  // as a caller holding no reference of its own
    raw->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(later, 1);  // the actions of the event as it was sent all run
}

TEST(ControlState, StateBitsAndDescription) {
    struct Case {
        bool enabled, selected, highlighted;
        unsigned state;
        const char* words;
    };
    // Descriptions list the words in the order selected, highlighted, disabled; a plain enabled
    // control describes as an empty string.
    for (const Case& c : {Case{true, false, false, ControlStateNormal, ""},
                          Case{true, true, false, ControlStateSelected, "selected"},
                          Case{true, true, true, ControlStateSelected | ControlStateHighlighted, "selected highlighted"},
                          Case{false, true, false, ControlStateSelected | ControlStateDisabled, "selected disabled"},
                          Case{false, false, false, ControlStateDisabled, "disabled"}}) {
        auto control = make<Control>();
        control->setEnabled(c.enabled);
        control->setSelected(c.selected);
        control->setHighlighted(c.highlighted);
        EXPECT_EQ(control->state(), c.state);
        EXPECT_EQ(control->describeState(), c.words);
    }
}

TEST(ControlState, EventNames) {
    EXPECT_EQ(controlEventNamed("TouchUpInside"), unsigned(ControlEventTouchUpInside));
    EXPECT_EQ(controlEventNamed("EditingDidEndOnExit"), unsigned(ControlEventEditingDidEndOnExit));
    // Lookup is exact and case-sensitive; an unknown or empty name gives 0.
    EXPECT_EQ(controlEventNamed("touchupinside"), 0u);
    EXPECT_EQ(controlEventNamed(""), 0u);
}

TEST(SwitchControl, ATapFlipsItAndCodeDoesNotSendEvents) {
    auto root = make<View>(Rect{0, 0, 320, 480});
    auto toggle = make<Switch>(Rect{20, 20, 200, 200});
    root->addSubview(toggle);
    EXPECT_EQ(toggle->frame(), Rect(20, 20, 51, 31));  // the phone's size whatever is asked

    int changes = 0;
    // The action checks the switch's value, showing the flip happens before ValueChanged is sent.
    toggle->addAction(ControlEventValueChanged, [&](Control& sender) {
        ++changes;
        EXPECT_TRUE(static_cast<Switch&>(sender).isOn());  // already flipped when told
    });
    // Setting the value from code sends no event.
    toggle->setOn(true);
    toggle->setOn(false);
    EXPECT_EQ(changes, 0);

    std::vector<Touch> tap{Touch{{40, 30}, toggle}};
    // The tap at (40, 30) lies inside the switch's 51 by 31 frame at (20, 20).
    toggle->touchesBegan(tap);
    toggle->touchesEnded(tap);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(toggle->describeState(), "on");

    std::vector<Touch> outside{Touch{{200, 300}, toggle}};
    toggle->touchesBegan(tap);
    // Lifting outside the frame leaves the switch as it was.
    toggle->touchesEnded(outside);
    EXPECT_TRUE(toggle->isOn());
}

class Segments : public ::testing::Test {
protected:
    // The frame is set after adding to the root, and layoutIfNeeded places the segment subviews
    // before any tap.
    void SetUp() override {
        root->addSubview(segments);
        segments->setFrame({0, 0, 300, 29});
        segments->layoutIfNeeded();
        segments->addAction(ControlEventValueChanged, [this](Control&) { changes.push_back(segments->selectedSegmentIndex()); });
    }
    void tap(double x) {
        // Every tap is at y 10, inside the 29-point height, so only x picks the segment.
        std::vector<Touch> touch{Touch{{x, 10}, segments}};
        segments->touchesBegan(touch);
        segments->touchesEnded(touch);
    }

    std::shared_ptr<View> root = make<View>(Rect{0, 0, 320, 480});
    std::shared_ptr<SegmentedControl> segments = make<SegmentedControl>(std::vector<std::string>{"实时", "线路", "站点"});
    std::vector<int> changes;
};

TEST_F(Segments, SegmentsAreLabelledSubviewsSharingTheWidth) {
    ASSERT_EQ(segments->numberOfSegments(), 3);
    EXPECT_EQ(segments->selectedSegmentIndex(), SegmentedControl::noSegment);
    ASSERT_EQ(segments->subviews().size(), 3u);
    EXPECT_EQ(segments->subviews()[1]->describeText(), "线路");
    // Three equal segments of 300 / 3 = 100, so the middle one spans x 100 to 200.
    EXPECT_EQ(segments->subviews()[1]->frame(), Rect(100, 0, 100, 29));

    // Fixing segment 0 at 150 leaves the other two to share 300 - 150 = 150, 75 each, so segment 2
    // starts at 225.
    segments->setWidth(150, 0);
    EXPECT_EQ(segments->rectForSegmentAtIndex(0), Rect(0, 0, 150, 29));
    EXPECT_EQ(segments->rectForSegmentAtIndex(2), Rect(225, 0, 75, 29));
}

TEST_F(Segments, ATapSelectsTheSegmentUnderIt) {
    // x 250 falls in segment 2, spanning 200 to 300; x 10 falls in segment 0.
    tap(250);
    tap(250);  // already selected: nothing changes
    tap(10);
    EXPECT_EQ(changes, (std::vector<int>{2, 0}));
    EXPECT_EQ(segments->describeState(), "segment 0");

    segments->setSelectedSegmentIndex(1);  // from code: no event
    // An index with no segment clears the selection rather than being kept.
    segments->setSelectedSegmentIndex(7);
    EXPECT_EQ(segments->selectedSegmentIndex(), SegmentedControl::noSegment);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(Segments, DisabledSegmentsAndMomentaryControls) {
    // Segment 1 spans 100 to 200, so the tap at 150 is ignored.
    segments->setEnabled(false, 1);
    tap(150);
    EXPECT_TRUE(changes.empty());

    // A momentary control sends ValueChanged for every tap, even on the same segment.
    segments->setMomentary(true);
    tap(10);
    tap(10);
    EXPECT_EQ(changes, (std::vector<int>{0, 0}));
}

TEST_F(Segments, InsertingAndRemovingKeepsTheSelectionOnItsSegment) {
    segments->setSelectedSegmentIndex(1);
    // Inserting before the selection shifts it with its segment, from 1 to 2.
    segments->insertSegmentWithTitle("附近", 0);
    EXPECT_EQ(segments->selectedSegmentIndex(), 2);
    EXPECT_EQ(segments->titleForSegmentAtIndex(0), "附近");
    // An index past the end places the segment last, at index 4 of five.
    segments->insertSegmentWithTitle("末尾", 99);
    EXPECT_EQ(segments->titleForSegmentAtIndex(4), "末尾");
    // Removing the selected segment clears the selection.
    segments->removeSegmentAtIndex(2);
    EXPECT_EQ(segments->selectedSegmentIndex(), SegmentedControl::noSegment);
    EXPECT_EQ(segments->subviews().size(), 4u);
}

TEST(ActivityIndicator, HiddenUntilItStarts) {
    auto spinner = make<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
    // The WhiteLarge style gives a 37 by 37 frame.
    EXPECT_EQ(spinner->frame().size, Size(37, 37));
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_EQ(spinner->describeState(), "animating");
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());

    // Turning the option off shows the stopped indicator at once, and stopping no longer hides it.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
    spinner->startAnimating();
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isHidden());
}

}  // namespace
