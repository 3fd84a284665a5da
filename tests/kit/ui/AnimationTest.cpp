/*
 * Checks View animations against a virtual clock. A property set inside an animation block changes
 * the model value at once and leaves a record in runningAnimations with the block's delay,
 * duration and curve. Presentation values move along that curve as the clock advances. Completion
 * and did-stop handlers run from the main run loop once delay plus duration has passed, never
 * inside the animate call. Expected start times are written relative to the fixture's start.
 */
#include <gtest/gtest.h>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/View.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

using namespace kit;

// start is captured when the fixture is built, and RunLoop::main().runFor advances the shared
// clock, so record times and elapsed time are measured from it.
class Animation : public testing_support::WorldTest<testing_support::UiState> {
protected:
    std::shared_ptr<VirtualClock> clock = world.sharedClock();
    TimeInterval start = clock->now();
    std::shared_ptr<View> v = make<View>(Rect{0, 0, 100, 100});
};

// Delay 0.2 plus duration 0.3 ends at 0.5. After 0.49 s both records remain and the completion has
// not run. At 0.51 s the completion has run once with done true and the records are gone. Records
// keep the order the properties were set in and store from and to as flat lists of numbers.
TEST_F(Animation, ModelChangesAtOnceAndTheRecordLastsItsDuration) {
    int finished = 0;
    View::animate(0.3, 0.2, AnimationOptionCurveEaseIn, [&] {
        v->setFrame({10, 20, 50, 60});
        EXPECT_TRUE(View::isInsideAnimationBlock());
        v->setAlpha(0);
    }, [&](bool done) { finished += done; });
    EXPECT_FALSE(View::isInsideAnimationBlock());
    EXPECT_EQ(v->frame(), Rect(10, 20, 50, 60));
    EXPECT_EQ(v->alpha(), 0);

    auto running = v->runningAnimations();
    ASSERT_EQ(running.size(), 2u);
    EXPECT_EQ(running[0].property, "frame");
    EXPECT_EQ(running[0].from, (std::vector<double>{0, 0, 100, 100}));
    EXPECT_EQ(running[0].to, (std::vector<double>{10, 20, 50, 60}));
    EXPECT_EQ(running[0].start, start + 0.2);
    EXPECT_EQ(running[0].duration, 0.3);
    EXPECT_EQ(running[0].curve, AnimationCurve::EaseIn);
    EXPECT_EQ(running[1].property, "alpha");

    RunLoop::main().runFor(0.49);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(v->runningAnimations().size(), 2u);
    RunLoop::main().runFor(0.02);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(v->runningAnimations().empty());
}

// A block that changes nothing still calls its completion, and only after the 0.25 s duration.
TEST_F(Animation, CompletionRunsEvenWhenNothingChanged) {
    bool finished = false;
    View::animate(0.25, [] {}, [&](bool done) { finished = done; });
    RunLoop::main().runFor(0.2);
    EXPECT_FALSE(finished);
    RunLoop::main().runFor(0.1);
    EXPECT_TRUE(finished);
}

// With zero duration, or with a nonzero one while animations are disabled, no record is made and
// the completion runs on the next run-loop turn without the clock moving. Alpha is toggled so that
// each pass sets a value different from the current one.
TEST_F(Animation, WithoutDurationOrWhenDisabledItEndsOnTheNextTurn) {
    for (bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "disabled" : "no duration");
        View::setAnimationsEnabled(!disabled);
        bool finished = false;
        View::animate(disabled ? 1.0 : 0.0, [&] { v->setAlpha(v->alpha() == 1 ? 0.5 : 1); },
                      [&](bool done) { finished = done; });
        EXPECT_FALSE(finished);  // never inside the call
        EXPECT_TRUE(v->runningAnimations().empty());
        RunLoop::main().runFor(0);
        EXPECT_TRUE(finished);
        EXPECT_EQ(clock->now(), start);
    }
}

// An inner animate call applies its own timing only to the changes made inside it. Changes made
// after it in the outer block go back to the outer 1.0 s. Red is recorded as RGBA 1, 0, 0, 1.
TEST_F(Animation, NestedBlocksRecordWithTheInnermostTiming) {
    auto other = make<View>();
    View::animate(1.0, [&] {
        v->setCenter({10, 10});
        View::animate(0.1, 0.5, AnimationOptionCurveLinear, [&] { other->setAlpha(0.5); });
        v->setBackgroundColor(Color::red());
    });
    auto outer = v->runningAnimations();
    ASSERT_EQ(outer.size(), 2u);
    EXPECT_EQ(outer[0].duration, 1.0);
    EXPECT_EQ(outer[1].property, "backgroundColor");
    EXPECT_EQ(outer[1].to, (std::vector<double>{1, 0, 0, 1}));
    auto inner = other->runningAnimations();
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].duration, 0.1);
    EXPECT_EQ(inner[0].start, start + 0.5);
    EXPECT_EQ(inner[0].curve, AnimationCurve::Linear);
}

// beginAnimations names the records made until commitAnimations, and the settings made in between
// apply to them. A transform is recorded as six numbers, here a 2× scale. The did-stop handler
// runs once the 0.3 s duration has passed.
TEST_F(Animation, BeginAndCommitNameTheRecordsAndCallDidStop) {
    bool stopped = false;
    View::beginAnimations("Animation");
    View::setAnimationCurve(AnimationCurve::EaseIn);
    View::setAnimationDuration(0.3);
    View::setAnimationDidStop([&] { stopped = true; });
    v->setTransform(AffineTransform::scale(2, 2));
    View::commitAnimations();

    auto running = v->runningAnimations();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].property, "transform");
    EXPECT_EQ(running[0].name, "Animation");
    EXPECT_EQ(running[0].curve, AnimationCurve::EaseIn);
    EXPECT_EQ(running[0].to, (std::vector<double>{2, 0, 0, 2, 0, 0}));
    RunLoop::main().runFor(0.29);
    EXPECT_FALSE(stopped);
    RunLoop::main().runFor(0.02);
    EXPECT_TRUE(stopped);
}

TEST_F(Animation, ANewAnimationOfAPropertyReplacesTheOneInFlight) {
    // A toast fading out is brought back and fades again from the start.
    View::animate(1.0, 2.0, AnimationOptionNone, [&] { v->setAlpha(0); });
    RunLoop::main().runFor(1);
    v->setAlpha(1);  // outside a block: no record
    View::animate(1.0, 2.0, AnimationOptionNone, [&] { v->setAlpha(0); });
    auto running = v->runningAnimations();
    ASSERT_EQ(running.size(), 1u);
    // A delay of 2 measured from start+1 puts the new record at start+3. Its from value is the 1
    // set outside a block, and it replaces the first record instead of joining it.
    EXPECT_EQ(running[0].start, start + 3);
    EXPECT_EQ(running[0].from, std::vector<double>{1});
}

// Setters outside a block change only the model. Block settings such as setAnimationDuration, and
// a commitAnimations with nothing open, have no effect.
TEST_F(Animation, ChangesOutsideBlocksAreNotRecorded) {
    v->setFrame({1, 2, 3, 4});
    v->setAlpha(0.3);
    EXPECT_TRUE(v->runningAnimations().empty());
    View::setAnimationDuration(5);  // no block open: ignored
    View::commitAnimations();
    EXPECT_FALSE(View::isInsideAnimationBlock());
}

TEST_F(Animation, AChangeWithoutAnimationEndsTheOneInFlightOnScreen) {
    // A bar slid out and at once put back without animation, and a fade interrupted by
    // an immediate change, show the new value at once rather than the old slide's.
    View::animate(0.3, 0, AnimationOptionCurveEaseIn, [&] {
        v->setFrame({-100, 0, 100, 100});
        v->setAlpha(0);
    });
    // Setting frame with animations disabled drops the frame record in flight, and setting alpha
    // outside any block does the same for the alpha record.
    View::setAnimationsEnabled(false);
    v->setFrame({0, 0, 100, 100});
    View::setAnimationsEnabled(true);
    v->setAlpha(1);
    clock->advance(0.1);
    EXPECT_EQ(v->presentationFrame(), Rect(0, 0, 100, 100));
    EXPECT_EQ(v->presentationAlpha(), 1);
    EXPECT_TRUE(v->runningAnimations().empty());

    auto scroll = make<View>(Rect{0, 0, 100, 100});
    View::animate(0.3, [&] { scroll->setBounds({0, 200, 100, 100}); });
    // A bounds change outside a block overrides the bounds animation in flight in the same way.
    scroll->setBounds({0, 50, 100, 100});
    EXPECT_EQ(scroll->presentationBounds(), Rect(0, 50, 100, 100));
}

// Linear curve with a 1 s delay and a 1 s duration. At 1.5 s the progress is one half, so alpha is
// 0.5 and x is 50, and past 2 s the presentation values equal the model.
TEST_F(Animation, PresentationValuesFollowTheCurveOnTheClock) {
    View::animate(1.0, 1.0, AnimationOptionCurveLinear, [&] {
        v->setAlpha(0);
        v->setFrame({100, 0, 100, 100});
    });
    EXPECT_EQ(v->alpha(), 0);
    EXPECT_EQ(v->presentationAlpha(), 1) << "still the start value during the delay";
    clock->advance(1.5);
    EXPECT_NEAR(v->presentationAlpha(), 0.5, 1e-9);
    EXPECT_NEAR(v->presentationFrame().x(), 50, 1e-9);
    clock->advance(0.6);
    EXPECT_EQ(v->presentationAlpha(), 0);
    EXPECT_EQ(v->presentationFrame(), Rect(100, 0, 100, 100));
}

// A transition applies the block's changes at once and plays the flip on the presentation
// transform only. Its a component falls to near 0 at the midpoint (0.375 of 0.75 s) and is back
// near 1 before the end, while the model transform stays identity. The completion runs only after
// the full 0.75 s.
TEST_F(Animation, AFlipChangesTheViewAtOnceAndNarrowsItHalfwayThrough) {
    auto a = make<View>(Rect{0, 0, 100, 100});
    auto b = make<View>(Rect{0, 0, 100, 100});
    v->addSubview(a);
    bool finished = false;
    View::transition(*v, 0.75, AnimationTransition::FlipFromLeft, [&] {
        a->removeFromSuperview();
        v->addSubview(b);
    }, [&](bool done) { finished = done; });
    EXPECT_EQ(v->subviews().size(), 1u);
    EXPECT_EQ(v->subviews().front(), b);
    EXPECT_EQ(v->runningTransition(), AnimationTransition::FlipFromLeft);
    EXPECT_EQ(v->presentationTransform().a, 1);

    RunLoop::main().runFor(0.375);
    EXPECT_LT(v->presentationTransform().a, 0.05) << "edge on, halfway";
    EXPECT_EQ(v->transform(), AffineTransform::identity()) << "the model is untouched";
    RunLoop::main().runFor(0.37);
    EXPECT_FALSE(finished);
    EXPECT_GT(v->presentationTransform().a, 0.9);
    RunLoop::main().runFor(0.01);
    EXPECT_TRUE(finished);
    EXPECT_EQ(v->runningTransition(), AnimationTransition::None);
    EXPECT_EQ(v->presentationTransform(), AffineTransform::identity());

    // A new flip takes over from one in flight; with animations off nothing plays.
    View::transition(*v, 0.75, AnimationTransition::FlipFromLeft, nullptr);
    View::transition(*v, 0.75, AnimationTransition::FlipFromRight, nullptr);
    EXPECT_EQ(v->runningTransition(), AnimationTransition::FlipFromRight);
    // The takeover leaves a single record, the new flip.
    EXPECT_EQ(v->runningAnimations().size(), 1u);
    RunLoop::main().runFor(1);
    View::setAnimationsEnabled(false);
    // With animations disabled, a transition plays nothing and leaves runningTransition at None.
    View::transition(*v, 0.75, AnimationTransition::FlipFromRight, nullptr);
    View::setAnimationsEnabled(true);
    EXPECT_EQ(v->runningTransition(), AnimationTransition::None);
}
