#include "kit/ui/PagingScrollView.h"

namespace kit {

PagingScrollView::PagingScrollView(Rect frame) : ScrollView(frame) { setPagingEnabled(true); }

void PagingScrollView::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty() || !isScrollEnabled()) return;
    tracking_ = true;
    start_ = touches.front().windowLocation;
    startOffset_ = contentOffset();
}

void PagingScrollView::touchesMoved(const std::vector<Touch>& touches) {
    if (!tracking_ || touches.empty()) return;
    const Point p = touches.front().windowLocation;
    // The content moves with the finger: a finger going left shows what lies right.
    setContentOffset(clampedOffset({startOffset_.x + start_.x - p.x, startOffset_.y + start_.y - p.y}));
}

void PagingScrollView::touchesEnded(const std::vector<Touch>& touches) {
    if (!tracking_ || touches.empty()) return;
    tracking_ = false;
    const Point p = touches.front().windowLocation;
    // The whole drag again as one, so the delegate hears it and the page settles.
    setContentOffset(startOffset_);
    dragBy(start_.x - p.x, start_.y - p.y);
}

void PagingScrollView::touchesCancelled(const std::vector<Touch>&) {
    if (!tracking_) return;
    tracking_ = false;
    setContentOffset(startOffset_);
}

}  // namespace kit
