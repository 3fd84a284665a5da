#include "kit/ui/ProgressView.h"

#include <algorithm>

namespace kit {

ProgressView::ProgressView(ProgressViewStyle style) : View(Rect(0, 0, 0, defaultHeight)), style_(style) {}

void ProgressView::setProgress(double progress, bool animated) {
    progress_ = std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

Size ProgressView::sizeThatFits(Size size) const { return {size.width, defaultHeight}; }

}  // namespace kit
