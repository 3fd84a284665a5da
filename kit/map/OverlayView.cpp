/*
 * Holds the overlay it draws and sets the view's stroke style on a context.
 */
#include "kit/map/OverlayView.h"

#include "kit/map/Overlay.h"

namespace kit {

OverlayView::OverlayView(std::shared_ptr<Overlay> overlay) : overlay_(std::move(overlay)) {}

void OverlayView::applyStroke(GraphicsContext& g) const {
    // Zero or less strokes 1/scale points: at scale 2 that is 0.5, one device pixel.
    g.setLineWidth(lineWidth_ > 0 ? lineWidth_ : 1 / g.scale());
    g.setLineJoin(lineJoin_);
    g.setLineCap(lineCap_);
    g.setStrokeColor(strokeColor_);
    g.setAlpha(alpha_);
}

}  // namespace kit
