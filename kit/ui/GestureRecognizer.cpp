/*
 * Holds what every recognizer shares: weak targets with their actions, the enabled flag, the
 * state, the delegate and the window location of the last touch seen. The base touch callbacks
 * only record that location, and a cancellation ends the gesture. Subclasses move the state on
 * through setState, which asks the delegate before a gesture leaves Possible. The window then
 * calls sendActions and resetIfFinished. The tap recognizer counts taps across separate touch
 * sequences, using the first tap's start point and the time the last tap ended.
 */
#include "kit/ui/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "kit/ui/View.h"

namespace kit {

namespace {

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

GestureRecognizer::GestureRecognizer(std::weak_ptr<Object> target, Action action) {
    addTarget(std::move(target), std::move(action));
}

void GestureRecognizer::addTarget(std::weak_ptr<Object> target, Action action) {
    entries_.push_back({std::move(target), std::move(action)});
}

void GestureRecognizer::removeTarget(const Object* target) {
    // Entries whose target has already died are dropped too, whatever target was asked for.
    std::erase_if(entries_, [target](const Entry& e) {
        auto strong = e.target.lock();
        return !target || !strong || strong.get() == target;
    });
}

void GestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Forcing Possible and calling reset means a later enable starts counting from nothing.
    if (!enabled) {
        state_ = GestureRecognizerState::Possible;
        reset();
    }
}

Point GestureRecognizer::locationInView(const View* view) const {
    return Touch{lastLocation_, {}}.locationIn(view);
}

void GestureRecognizer::touchesBegan(const std::vector<Touch>& touches) { remember(touches); }

void GestureRecognizer::touchesMoved(const std::vector<Touch>& touches) { remember(touches); }

void GestureRecognizer::touchesEnded(const std::vector<Touch>& touches) { remember(touches); }

void GestureRecognizer::touchesCancelled(const std::vector<Touch>&) {
    // Only a gesture that has begun can be Cancelled; one still Possible, or already finished,
    // becomes Failed.
    bool underWay = state_ == GestureRecognizerState::Began || state_ == GestureRecognizerState::Changed;
    setState(underWay ? GestureRecognizerState::Cancelled : GestureRecognizerState::Failed);
}

void GestureRecognizer::remember(const std::vector<Touch>& touches) {
    if (!touches.empty()) lastLocation_ = touches.front().windowLocation;
}

bool GestureRecognizer::receivesTouch(const Touch& touch) {
    auto d = delegate();
    return enabled_ && (!d || d->shouldReceiveTouch(*this, touch));
}

void GestureRecognizer::setState(GestureRecognizerState state) {
    // Recognized equals Ended, so moving straight from Possible to Ended also asks shouldBegin;
    // Began to Changed never asks again.
    bool begins = state == GestureRecognizerState::Began || state == GestureRecognizerState::Recognized;
    if (state_ == GestureRecognizerState::Possible && begins) {
        if (auto d = delegate(); d && !d->shouldBegin(*this)) state = GestureRecognizerState::Failed;
    }
    state_ = state;
}

void GestureRecognizer::sendActions() {
    // An action may change the targets or release the view that owns this recognizer.
    auto keepAlive = weak_from_this().lock();
    std::erase_if(entries_, [](const Entry& e) { return e.target.expired(); });
    // The loop runs over a copy, so an action that adds or removes targets does not disturb it.
    for (const auto& e : std::vector(entries_))
        if (auto target = e.target.lock()) e.action(*this);
}

void GestureRecognizer::resetIfFinished() {
    // Only Ended (Recognized), Cancelled and Failed go back to Possible.
    if (state_ == GestureRecognizerState::Possible || state_ == GestureRecognizerState::Began ||
        state_ == GestureRecognizerState::Changed)
        return;
    state_ = GestureRecognizerState::Possible;
    reset();
}

// ---- Taps ----------------------------------------------------------------------

void TapGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    GestureRecognizer::touchesBegan(touches);
    // Once the state has left Possible, for example after a Failed tap, further touches are
    // ignored until resetIfFinished.
    if (state() != GestureRecognizerState::Possible || touches.empty()) return;
    if (int(touches.size()) != numberOfTouchesRequired_) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    Point p = touches.front().windowLocation;
    // With one tap counted, a new touch 0.2 s after it lifted and 4 points from the start
    // continues the series; 0.5 s later or 12 points away restarts the count from this touch.
    bool continues = taps_ > 0 && Clock::currentTime() - lastTapEnd_ <= maximumTapInterval &&
                     distance(p, start_) <= allowableMovement;
    if (!continues) {
        taps_ = 0;
        start_ = p;
    }
}

void TapGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    GestureRecognizer::touchesMoved(touches);
    if (state() == GestureRecognizerState::Possible) staysNearStart(touches);
}

void TapGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    GestureRecognizer::touchesEnded(touches);
    // A lift farther than allowableMovement from the start fails the gesture inside
    // staysNearStart.
    if (state() != GestureRecognizerState::Possible || !staysNearStart(touches)) return;
    lastTapEnd_ = Clock::currentTime();
    // With two taps required, the first lift leaves taps_ at 1 and the state Possible; the second
    // makes 2 and recognizes.
    if (++taps_ >= numberOfTapsRequired_) setState(GestureRecognizerState::Recognized);
}

void TapGestureRecognizer::reset() { taps_ = 0; }

bool TapGestureRecognizer::staysNearStart(const std::vector<Touch>& touches) {
    // With no touch to check, it counts as staying near.
    if (touches.empty()) return true;
    if (distance(touches.front().windowLocation, start_) <= allowableMovement) return true;
    setState(GestureRecognizerState::Failed);
    return false;
}

}  // namespace kit
