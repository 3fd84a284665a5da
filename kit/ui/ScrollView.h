#pragma once
// A view whose bounds origin is the offset into a larger content. Scrolling is driven
// by code, by the driver's dragBy, or by a finger the window hands on: the content
// follows the finger, stretches past its edges while the view bounces, and once the
// finger lifts glides on at the finger's speed, slowing as the phone's lists do, springs
// back inside its edges or settles on a page. The delegate hears of every offset change.

#include <memory>
#include <vector>

#include "kit/ui/View.h"

namespace kit {

class ScrollView;

// Every callback has a default, so a delegate implements only what it needs.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView& scrollView) {}
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) {}
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {}
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView& scrollView) { return nullptr; }
    virtual void scrollViewWillBeginZooming(ScrollView& scrollView, View* view) {}
    virtual void scrollViewDidZoom(ScrollView& scrollView) {}
    virtual void scrollViewDidEndZooming(ScrollView& scrollView, View* view, double scale) {}
    virtual bool scrollViewShouldScrollToTop(ScrollView& scrollView) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView& scrollView) {}
};

class Timer;

class ScrollView : public View {
    KIT_OBJECT;

public:
    static constexpr TimeInterval scrollAnimationDuration = 0.3;
    // How far a finger moves (points) before it drags a scroll view under it; a touch
    // that moves less stays a tap on what it touched.
    static constexpr double dragThreshold = 10;
    // The speed a glide keeps after each millisecond, as the phone's normal deceleration.
    static constexpr double decelerationRate = 0.998;
    // The glide's steps, on the clock.
    static constexpr TimeInterval glideStep = 1.0 / 60;

protected:
    explicit ScrollView(Rect frame = {});

public:
    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    // Not limited to the scroll range (as on the phone); animated records a
    // "contentOffset" animation and reports scrollViewDidEndScrollingAnimation when it ends.
    void setContentOffset(Point offset, bool animated = false);
    const EdgeInsets& contentInset() const { return contentInset_; }
    virtual void setContentInset(const EdgeInsets& inset);
    const EdgeInsets& scrollIndicatorInsets() const { return scrollIndicatorInsets_; }
    void setScrollIndicatorInsets(const EdgeInsets& inset) { scrollIndicatorInsets_ = inset; }
    // The offsets the user can reach: from (-left, -top) to the content's end plus insets.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool b) { scrollEnabled_ = b; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool b) { pagingEnabled_ = b; }
    bool bounces() const { return bounces_; }
    void setBounces(bool b) { bounces_ = b; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool b) { alwaysBounceHorizontal_ = b; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
    void setShowsHorizontalScrollIndicator(bool b) { showsHorizontalIndicator_ = b; setNeedsDisplay(); }
    bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
    void setShowsVerticalScrollIndicator(bool b) { showsVerticalIndicator_ = b; setNeedsDisplay(); }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool b) { scrollsToTop_ = b; }
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool b) { directionalLock_ = b; }
    bool isDragging() const { return dragging_; }
    // Gliding after a finger lifted: slowing down, springing back inside the edges or
    // settling on a page.
    bool isDecelerating() const { return decelerating_; }

    double zoomScale() const { return zoomScale_; }
    // Clamped to the limits; scales the delegate's zooming view (kept at the content's
    // origin) and the content size, keeping the middle of what shows in the middle.
    void setZoomScale(double scale, bool animated = false);
    double minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(double s) { minimumZoomScale_ = s; }
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double s) { maximumZoomScale_ = s; }

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }

    // Scrolls the least needed to show the rect (in content coordinates).
    void scrollRectToVisible(const Rect& rect, bool animated);
    // The user's drag: moves the offset by (dx, dy) within the reachable range (a positive
    // dy shows content further down), with the delegate's dragging callbacks; with paging,
    // settles on the nearest page. Does nothing while scrolling is disabled.
    void dragBy(double dx, double dy);
    // The user's pull beyond the top (as the bounce lets a finger): the offset goes
    // `distance` points above the reachable range while dragging, then, let go, back
    // to it unless the delegate has made room there (a refresh header loading).
    void pullDown(double distance);
    // The user's pinch: scales the zoom by the factor within the limits, with the
    // delegate's zooming callbacks. Nothing zooms without the delegate's zooming view.
    void pinchBy(double factor);
    // The status-bar tap: back to the top when scrollsToTop and the delegate agree.
    void scrollToTop();

    // A finger on the view, in window coordinates, as the window hands it on (to every
    // scroll view under the finger until one of them drags).
    // Down: a glide under way stops where it is; true when one did, and the touch is
    // then this view's alone (it only caught the content, as on the phone).
    bool fingerDown(Point windowPoint);
    // Whether the finger, now there, has moved dragThreshold from where it went down
    // along an axis this view can scroll (or bounce on).
    bool fingerStartsDrag(Point windowPoint) const;
    // The first move begins the drag; the content follows the finger from where it
    // passed the threshold, past the edges by a fraction of the way while it bounces.
    void fingerMoved(Point windowPoint);
    // Ends the drag: a glide at the finger's speed of its last tenth of a second.
    void fingerUp(Point windowPoint);
    // The touch was taken away (an alert came up): the content goes back inside its edges.
    void fingerCancelled();
    // A wheel's turn over the view: moves by the points within the reachable range; a
    // paging view turns one page. False when the view cannot move that way.
    bool wheelBy(double dx, double dy);

    void setBounds(const Rect& bounds) override;

    // The content size, besides a view's.
    static void registerLayoutProperties(LayoutProperties& properties);

protected:
    // After the bounds changed (offset or size), before the delegate hears of a scroll.
    virtual void boundsDidChange(Size oldSize) {}
    void boundsSizeChanged(Size oldSize) override;
    Point clampedOffset(Point offset) const;

private:
    struct Sample {
        TimeInterval time;
        Point point;
    };
    // One axis of a glide: where it is and how fast it goes (points a second); free
    // until it leaves the reachable range, or from the start when it must reach a page,
    // then on a spring to its target (the edge it passed, or the page).
    struct Axis {
        double position = 0, velocity = 0;
        bool spring = false, done = true;
        double target = 0;
    };
    // Whether the content may move along x (or y): it is larger than the view, or the
    // view bounces on that axis anyway.
    bool movesAlong(bool horizontal) const;
    void moveContent(Point offset);
    void recordSample(Point windowPoint);
    Point fingerVelocity() const;
    void startGlide(Point velocity);
    void glide();
    // Stops a glide where it is, telling the delegate its end when asked to.
    void stopGlide(bool tellEnd);
    // Steps one axis by dt; lo and hi bound the reachable range.
    void stepAxis(Axis& axis, double dt, double lo, double hi, bool bounce) const;

    // The finger: where it went down, where the drag began (the threshold passed) and the
    // offset then, and its latest positions for its speed.
    Point fingerStart_, dragOrigin_, dragOffset_;
    bool fingerDragging_ = false;
    std::vector<Sample> samples_;
    std::shared_ptr<Timer> glideTimer_;
    TimeInterval lastGlideTime_ = 0;
    Axis glideX_, glideY_;

    Size contentSize_;
    EdgeInsets contentInset_;
    EdgeInsets scrollIndicatorInsets_;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool showsHorizontalIndicator_ = true;
    bool showsVerticalIndicator_ = true;
    bool scrollsToTop_ = true;
    bool directionalLock_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    double zoomScale_ = 1;
    double minimumZoomScale_ = 1;
    double maximumZoomScale_ = 1;
    std::weak_ptr<ScrollViewDelegate> delegate_;
};

}  // namespace kit
