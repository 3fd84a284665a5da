#pragma once
// Strokes a polyline. A line has no inside, so its fill colour is kept but not drawn.

#include <memory>
#include <vector>

#include "kit/map/OverlayView.h"

namespace kit {

class Polyline;

class PolylineView : public OverlayView {
    KIT_OBJECT;

protected:
    explicit PolylineView(std::shared_ptr<Polyline> polyline);

public:
    std::shared_ptr<Polyline> polyline() const;
    void draw(GraphicsContext& context, const MapProjection& projection) const override;

private:
    // The points' places in the world, worked out once: the line only moves with the map.
    std::vector<Point> units_;
    Rect unitBox_;
};

}  // namespace kit
