#include "kit/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kit/ui/LayoutClass.h"
#include "kit/ui/LayoutProperties.h"
#include "kit/ui/LayoutValues.h"

namespace kit {

namespace {

const LayoutClass<ScrollView> layoutClass("ScrollView");

}  // namespace

ScrollView::ScrollView(Rect frame) : View(frame) {
    setClipsToBounds(true);
}

void ScrollView::setContentSize(Size size) {
    contentSize_ = size;
    setNeedsDisplay();
}

void ScrollView::setContentOffset(Point offset, bool animated) {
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
