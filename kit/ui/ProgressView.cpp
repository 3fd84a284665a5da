/*
 * Draws the bar as a 2-point track centred vertically across the full width, tinted from the left
 * to width × progress. For example, 0.25 over 200 points fills 50.
 */
#include "kit/ui/ProgressView.h"

#include <algorithm>

#include "kit/ui/Drawing.h"
#include "kit/ui/GraphicsContext.h"

namespace kit {

namespace {

const Color progressTrackGray = Color::rgb255(184, 184, 184);

}  // namespace

ProgressView::ProgressView(ProgressViewStyle style) : View(Rect(0, 0, 0, defaultHeight)), style_(style) {}

void ProgressView::setProgress(double progress, bool animated) {
    // Out-of-range values are clamped: 1.5 becomes 1 and −0.2 becomes 0.
    progress_ = std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

Size ProgressView::sizeThatFits(Size size) const { return {size.width, defaultHeight}; }

void ProgressView::paintContent(GraphicsContext& g, const Rect& b) const {
    constexpr double barHeight = 2;
    Rect track(b.x(), b.midY() - barHeight / 2, b.width(), barHeight);
    g.setFillColor(progressTrackGray);
    g.fillRect(track);
    g.setFillColor(drawing::systemTint);
    g.fillRect({track.x(), track.y(), track.width() * progress_, barHeight});
}

}  // namespace kit
