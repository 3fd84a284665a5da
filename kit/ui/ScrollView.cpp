#include "kit/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/LayoutClass.h"
#include "kit/ui/LayoutProperties.h"
#include "kit/ui/LayoutValues.h"

namespace kit {

namespace {

const LayoutClass<ScrollView> scrollViewLayoutClass("ScrollView");

// A spring (critically damped, angular frequency a second) brings content back inside
// its edges or onto a page in about half a second.
constexpr double kSpring = 14;
// How much of the finger's way past an edge the content follows, as the phone's rubber band.
constexpr double kRubberBand = 0.55;
// A glide slower than this (points a second) has ended; a spring this close has arrived.
constexpr double kStopSpeed = 10;
constexpr double kArrived = 0.25;
// Faster fingers glide as fast as this.
constexpr double kMaxSpeed = 8000;
// A finger this fast turns the page it leaves even short of half of it.
constexpr double kFlickSpeed = 300;
// The finger's speed is taken over its last tenth of a second.
constexpr TimeInterval kSpeedWindow = 0.1;

// How far content dragged `beyond` points past an edge shows past it: less and less
// of each further point, never more than the view's own length.
double rubberBand(double beyond, double length) {
    if (length <= 0) return 0;
    return std::copysign((1 - 1 / (std::abs(beyond) * kRubberBand / length + 1)) * length, beyond);
}

}  // namespace

ScrollView::ScrollView(Rect frame) : View(frame) {
    setClipsToBounds(true);
}

void ScrollView::setContentSize(Size size) {
    const Size old = contentSize_;
    contentSize_ = size;
    setNeedsDisplay();
    // Content that shrinks under an offset past its new end (a table's section closed
    // while scrolled down) brings the offset back to that end, as a phone's scroll view
    // does; otherwise what lies before it could no longer be reached. A finger or a glide
    // that is moving the content keeps it, and ends within the edges by itself.
    if ((size.width >= old.width && size.height >= old.height) || fingerDragging_ || dragging_ || decelerating_) return;
    const Point offset = contentOffset(), max = maximumContentOffset();
    const Point within{std::min(offset.x, max.x), std::min(offset.y, max.y)};
    if (within != offset) setContentOffset(within);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    // Code that places the content takes it from a glide, as on the phone.
    stopGlide(false);
    Rect target = bounds();
    target.origin = offset;
    if (!animated || !View::areAnimationsEnabled()) {
        setBounds(target);
        return;
    }
    Point from = contentOffset();
    std::weak_ptr<Object> weak = weak_from_this();
    View::animate(
        scrollAnimationDuration,
        [&] {
            setBounds(target);
            recordAnimation("contentOffset", {from.x, from.y}, {offset.x, offset.y});
        },
        [weak](bool) {
            auto self = std::static_pointer_cast<ScrollView>(weak.lock());
            if (!self) return;
            if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(*self);
        });
}

void ScrollView::setContentInset(const EdgeInsets& inset) {
    contentInset_ = inset;
    setNeedsLayout();
}

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumContentOffset() const {
    Point min = minimumContentOffset();
    Size size = bounds().size;
    return {std::max(min.x, contentSize_.width + contentInset_.right - size.width),
            std::max(min.y, contentSize_.height + contentInset_.bottom - size.height)};
}

Point ScrollView::clampedOffset(Point offset) const {
    Point min = minimumContentOffset();
    Point max = maximumContentOffset();
    return {std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
}

void ScrollView::setZoomScale(double scale, bool animated) {
    scale = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
    if (scale == zoomScale_) return;
    const double ratio = scale / std::exchange(zoomScale_, scale);
    auto d = delegate();
    auto zoomed = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    if (!zoomed) return;
    // The view scales about its centre: it is moved back to the content's origin, and
    // the point in the middle of what shows stays in the middle, as a pinch keeps it.
    const Size base = zoomed->bounds().size;
    const Size visible = bounds().size;
    const Point middle = {contentOffset().x + visible.width / 2, contentOffset().y + visible.height / 2};
    auto apply = [&] {
        zoomed->setTransform(AffineTransform::scale(scale, scale));
        zoomed->setCenter({base.width * scale / 2, base.height * scale / 2});
    };
    if (animated) View::animate(scrollAnimationDuration, apply);
    else apply();
    setContentSize({base.width * scale, base.height * scale});
    setContentOffset(clampedOffset({middle.x * ratio - visible.width / 2, middle.y * ratio - visible.height / 2}));
    if (auto current = delegate()) current->scrollViewDidZoom(*this);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Point offset = contentOffset();
    Size size = bounds().size;
    auto axis = [](double current, double visible, double lo, double hi) {
        if (hi - lo > visible || lo < current) return lo;
        if (hi > current + visible) return hi - visible;
        return current;
    };
    Point target = clampedOffset({axis(offset.x, size.width, rect.minX(), rect.maxX()),
                                  axis(offset.y, size.height, rect.minY(), rect.maxY())});
    if (target != offset) setContentOffset(target, animated);
}

void ScrollView::dragBy(double dx, double dy) {
    if (!scrollEnabled_) return;
    auto keepAlive = weak_from_this().lock();
    stopGlide(false);
    dragging_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
    Point offset = contentOffset();
    Point dragged = clampedOffset({offset.x + dx, offset.y + dy});
    setContentOffset(dragged);
    dragging_ = false;

    Point settled = dragged;
    if (pagingEnabled_) {
        Size page = bounds().size;
        auto nearestPage = [](double value, double pageLength) {
            return pageLength > 0 ? std::round(value / pageLength) * pageLength : value;
        };
        settled = clampedOffset({nearestPage(dragged.x, page.width), nearestPage(dragged.y, page.height)});
    }
    bool decelerates = settled != dragged;
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerates);
    if (!decelerates) return;
    decelerating_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    setContentOffset(settled);
    decelerating_ = false;
    if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
}

void ScrollView::pullDown(double distance) {
    if (!scrollEnabled_ || distance <= 0) return;
    auto keepAlive = weak_from_this().lock();
    stopGlide(false);
    dragging_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
    setContentOffset({contentOffset().x, minimumContentOffset().y - distance});
    dragging_ = false;
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, false);
    const double top = minimumContentOffset().y;
    if (contentOffset().y < top) setContentOffset({contentOffset().x, top}, true);
}

void ScrollView::pinchBy(double factor) {
    auto keepAlive = weak_from_this().lock();
    auto d = delegate();
    auto zoomed = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    if (!zoomed) return;
    d->scrollViewWillBeginZooming(*this, zoomed.get());
    setZoomScale(zoomScale_ * factor);
    if (auto current = delegate()) current->scrollViewDidEndZooming(*this, zoomed.get(), zoomScale_);
}

void ScrollView::scrollToTop() {
    if (!scrollsToTop_) return;
    if (auto d = delegate(); d && !d->scrollViewShouldScrollToTop(*this)) return;
    setContentOffset({contentOffset().x, minimumContentOffset().y});
    if (auto d = delegate()) d->scrollViewDidScrollToTop(*this);
}

// ---- the finger

bool ScrollView::movesAlong(bool horizontal) const {
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return horizontal ? hi.x > lo.x || (bounces_ && alwaysBounceHorizontal_)
                      : hi.y > lo.y || (bounces_ && alwaysBounceVertical_);
}

void ScrollView::moveContent(Point offset) {
    Rect moved = bounds();
    moved.origin = offset;
    setBounds(moved);
}

void ScrollView::recordSample(Point windowPoint) {
    const TimeInterval now = Clock::currentTime();
    std::erase_if(samples_, [now](const Sample& s) { return s.time < now - kSpeedWindow; });
    samples_.push_back({now, windowPoint});
}

Point ScrollView::fingerVelocity() const {
    if (samples_.size() < 2) return {};
    const Sample &first = samples_.front(), &last = samples_.back();
    const TimeInterval span = last.time - first.time;
    // Moves that all came at one moment tell no speed.
    if (span <= 0) return {};
    // The content goes against the finger: a finger going up shows what lies below.
    auto speed = [span](double from, double to) { return std::clamp((from - to) / span, -kMaxSpeed, kMaxSpeed); };
    return {speed(first.point.x, last.point.x), speed(first.point.y, last.point.y)};
}

bool ScrollView::fingerDown(Point windowPoint) {
    fingerStart_ = windowPoint;
    fingerDragging_ = false;
    samples_.clear();
    recordSample(windowPoint);
    dragOffset_ = contentOffset();
    if (!glideTimer_) return false;
    auto keepAlive = weak_from_this().lock();
    stopGlide(true);
    return true;
}

bool ScrollView::fingerStartsDrag(Point windowPoint) const {
    if (!scrollEnabled_) return false;
    return (movesAlong(true) && std::abs(windowPoint.x - fingerStart_.x) >= dragThreshold) ||
           (movesAlong(false) && std::abs(windowPoint.y - fingerStart_.y) >= dragThreshold);
}

void ScrollView::fingerMoved(Point windowPoint) {
    if (!scrollEnabled_) return;
    auto keepAlive = weak_from_this().lock();
    recordSample(windowPoint);
    if (!fingerDragging_) {
        // The content follows from where the finger passed the threshold, so that it
        // does not jump by it when the drag begins.
        const double dx = windowPoint.x - fingerStart_.x, dy = windowPoint.y - fingerStart_.y;
        const double moved = std::hypot(dx, dy);
        const double past = moved > dragThreshold ? dragThreshold / moved : 1;
        dragOrigin_ = {fingerStart_.x + dx * past, fingerStart_.y + dy * past};
        dragOffset_ = contentOffset();
        fingerDragging_ = true;
        dragging_ = true;
        if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
    }
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    const Size size = bounds().size;
    auto follow = [this](bool moves, double start, double moved, double lo, double hi, double length) {
        if (!moves) return start;
        const double wanted = start - moved;
        if (wanted < lo) return bounces_ ? lo + rubberBand(wanted - lo, length) : lo;
        if (wanted > hi) return bounces_ ? hi + rubberBand(wanted - hi, length) : hi;
        return wanted;
    };
    moveContent({follow(movesAlong(true), dragOffset_.x, windowPoint.x - dragOrigin_.x, lo.x, hi.x, size.width),
                 follow(movesAlong(false), dragOffset_.y, windowPoint.y - dragOrigin_.y, lo.y, hi.y, size.height)});
}

void ScrollView::fingerUp(Point windowPoint) {
    auto keepAlive = weak_from_this().lock();
    recordSample(windowPoint);
    const bool dragged = std::exchange(fingerDragging_, false);
    const Point velocity = dragged ? fingerVelocity() : Point{};
    samples_.clear();
    if (!dragged) {
        // A finger that only caught a glide lets what is past an edge or between pages go back.
        if (clampedOffset(contentOffset()) != contentOffset() || pagingEnabled_) startGlide({});
        return;
    }
    dragging_ = false;
    // Whether anything moves on once the finger has gone: a speed along an axis that
    // moves, content past an edge, or a page not reached.
    const Point offset = contentOffset();
    bool glides = clampedOffset(offset) != offset;
    if (pagingEnabled_) {
        const Size page = bounds().size;
        glides = glides || (page.width > 0 && std::fmod(offset.x, page.width) != 0) ||
                 (page.height > 0 && std::fmod(offset.y, page.height) != 0) ||
                 std::abs(velocity.x) >= kFlickSpeed || std::abs(velocity.y) >= kFlickSpeed;
    } else {
        glides = glides || (movesAlong(true) && std::abs(velocity.x) >= kStopSpeed) ||
                 (movesAlong(false) && std::abs(velocity.y) >= kStopSpeed);
    }
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, glides);
    if (glides) startGlide(velocity);
}

void ScrollView::fingerCancelled() {
    auto keepAlive = weak_from_this().lock();
    const bool dragged = std::exchange(fingerDragging_, false);
    samples_.clear();
    if (!dragged) return;
    dragging_ = false;
    const bool outside = clampedOffset(contentOffset()) != contentOffset();
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, outside);
    if (outside) startGlide({});
}

bool ScrollView::wheelBy(double dx, double dy) {
    if (!scrollEnabled_) return false;
    if (!movesAlong(true)) dx = 0;
    if (!movesAlong(false)) dy = 0;
    if (pagingEnabled_) {
        const Size page = bounds().size;
        const Point offset = contentOffset();
        auto turn = [](double delta, double at, double length) {
            if (delta == 0 || length <= 0) return 0.0;
            return (std::round(at / length) + (delta > 0 ? 1 : -1)) * length - at;
        };
        dx = turn(dx, offset.x, page.width);
        dy = turn(dy, offset.y, page.height);
    }
    const Point offset = contentOffset();
    if (clampedOffset({offset.x + dx, offset.y + dy}) == offset) return false;
    dragBy(dx, dy);
    return true;
}

// ---- gliding

void ScrollView::startGlide(Point velocity) {
    auto keepAlive = weak_from_this().lock();
    const Point offset = contentOffset();
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    const Size size = bounds().size;
    auto axis = [&](bool horizontal, double at, double speed, double start, double lo, double hi, double page) {
        Axis a;
        a.position = at;
        if (!movesAlong(horizontal)) {
            a.spring = at != std::clamp(at, lo, hi);
            a.target = std::clamp(at, lo, hi);
            a.done = !a.spring;
            return a;
        }
        a.done = false;
        a.velocity = speed;
        if (pagingEnabled_ && page > 0) {
            // The page the drag left, the next one in the finger's way for a flick, else
            // the one most of the view shows.
            const double left = std::round(start / page);
            double target = std::abs(speed) >= kFlickSpeed ? left + (speed > 0 ? 1 : -1) : std::round(at / page);
            target = std::clamp(target, left - 1, left + 1);
            a.spring = true;
            a.target = std::clamp(target * page, lo, hi);
        } else if (at < lo || at > hi) {
            a.spring = true;
            a.target = std::clamp(at, lo, hi);
        }
        return a;
    };
    glideX_ = axis(true, offset.x, velocity.x, dragOffset_.x, lo.x, hi.x, size.width);
    glideY_ = axis(false, offset.y, velocity.y, dragOffset_.y, lo.y, hi.y, size.height);
    if (glideTimer_) glideTimer_->invalidate();
    decelerating_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    lastGlideTime_ = Clock::currentTime();
    std::weak_ptr<Object> weak = weak_from_this();
    glideTimer_ = Timer::scheduledTimer(
        glideStep,
        [weak](Timer& timer) {
            if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) self->glide();
            else timer.invalidate();
        },
        true);
    // Nothing left to do (the delegate placed the content already): ends at the first step.
}

void ScrollView::stepAxis(Axis& a, double dt, double lo, double hi, bool bounce) const {
    if (a.done) return;
    if (!a.spring) {
        // Exponential slowing: after t seconds the speed is rate^(1000 t) of what it was.
        const double keep = std::pow(decelerationRate, 1000 * dt);
        a.position += a.velocity * (keep - 1) / (1000 * std::log(decelerationRate));
        a.velocity *= keep;
        if (a.position < lo || a.position > hi) {
            const double edge = a.position < lo ? lo : hi;
            if (!bounce) {
                a.position = edge;
                a.done = true;
                return;
            }
            // Past the edge with the speed it has: out a little, then back on the spring.
            a.spring = true;
            a.target = edge;
        } else if (std::abs(a.velocity) < kStopSpeed) {
            a.position = std::clamp(std::round(a.position), lo, hi);
            a.done = true;
        }
        return;
    }
    const double x = a.position - a.target, v = a.velocity, fade = std::exp(-kSpring * dt);
    const double c = v + kSpring * x;
    a.position = a.target + (x + c * dt) * fade;
    a.velocity = (v - kSpring * c * dt) * fade;
    if (std::abs(a.position - a.target) < kArrived && std::abs(a.velocity) < kStopSpeed) {
        a.position = a.target;
        a.done = true;
    }
}

void ScrollView::glide() {
    auto keepAlive = weak_from_this().lock();
    const TimeInterval now = Clock::currentTime();
    const double dt = std::clamp(now - lastGlideTime_, 0.0, 0.1);
    lastGlideTime_ = now;
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    stepAxis(glideX_, dt, lo.x, hi.x, bounces_);
    stepAxis(glideY_, dt, lo.y, hi.y, bounces_);
    moveContent({glideX_.position, glideY_.position});
    if (glideX_.done && glideY_.done) stopGlide(true);
}

void ScrollView::stopGlide(bool tellEnd) {
    if (!glideTimer_) return;
    std::exchange(glideTimer_, nullptr)->invalidate();
    decelerating_ = false;
    if (!tellEnd) return;
    if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
}

void ScrollView::setBounds(const Rect& newBounds) {
    Rect old = bounds();
    View::setBounds(newBounds);
    if (bounds().origin == old.origin) return;
    // A size change has been reported through boundsSizeChanged already.
    if (bounds().size == old.size) boundsDidChange(old.size);
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::boundsSizeChanged(Size oldSize) {
    View::boundsSizeChanged(oldSize);
    boundsDidChange(oldSize);
}

void ScrollView::registerLayoutProperties(LayoutProperties& p) {
    View::registerLayoutProperties(p);
    p.add<ScrollView>("contentSize", layout::size, &ScrollView::setContentSize);
}

}  // namespace kit
