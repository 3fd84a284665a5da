#include "kit/map/PolylineView.h"

#include <algorithm>
#include <cmath>

#include "kit/map/MapProjection.h"
#include "kit/map/Polyline.h"
#include "kit/ui/Path.h"

namespace kit {

namespace {

// Douglas-Peucker: which points to keep so that none dropped lies further than the
// tolerance from the line drawn.
std::vector<bool> simplified(const std::vector<Point>& points, double tolerance) {
    std::vector<bool> kept(points.size(), false);
    if (points.empty()) return kept;
    kept.front() = kept.back() = true;
    std::vector<std::pair<size_t, size_t>> spans{{0, points.size() - 1}};
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        if (last <= first + 1) continue;
        const Point a = points[first], b = points[last];
        const double dx = b.x - a.x, dy = b.y - a.y, squared = dx * dx + dy * dy;
        double farthest = -1;
        size_t at = first;
        for (size_t i = first + 1; i < last; ++i) {
            // From the segment, not the line through it: a track that turns back is kept.
            const Point p = points[i];
            const double t = squared > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / squared, 0.0, 1.0) : 0;
            const double d = std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
            if (d > farthest) farthest = d, at = i;
        }
        if (farthest <= tolerance) continue;
        kept[at] = true;
        spans.push_back({first, at});
        spans.push_back({at, last});
    }
    return kept;
}

}  // namespace

PolylineView::PolylineView(std::shared_ptr<Polyline> polyline) : OverlayView(polyline) {
    if (!polyline) return;
    units_.reserve(polyline->pointCount());
    for (const Coordinate2D& c : polyline->coordinates()) units_.push_back(MapProjection::unitPoint(c));
    if (units_.empty()) return;
    double x0 = units_[0].x, x1 = x0, y0 = units_[0].y, y1 = y0;
    for (const Point& u : units_) {
        x0 = std::min(x0, u.x), x1 = std::max(x1, u.x);
        y0 = std::min(y0, u.y), y1 = std::max(y1, u.y);
    }
    unitBox_ = {x0, y0, x1 - x0, y1 - y0};
}

std::shared_ptr<Polyline> PolylineView::polyline() const { return std::static_pointer_cast<Polyline>(overlay()); }

void PolylineView::draw(GraphicsContext& g, const MapProjection& projection) const {
    if (units_.size() < 2 || strokeColor().isClear()) return;
    const Point topLeft = projection.pointForUnit(unitBox_.origin);
    const Point bottomRight = projection.pointForUnit({unitBox_.maxX(), unitBox_.maxY()});
    const double reach = std::max(lineWidth(), 1.0);
    const Rect shown(topLeft.x - reach, topLeft.y - reach, bottomRight.x - topLeft.x + 2 * reach,
                     bottomRight.y - topLeft.y + 2 * reach);
    if (!shown.intersects(projection.bounds())) return;

    std::vector<Point> points;
    points.reserve(units_.size());
    for (const Point& u : units_) points.push_back(projection.pointForUnit(u));
    // What lies within half a device pixel of a straighter line adds nothing to the
    // picture but work for the stroker: dense tracks lose most of their points.
    const std::vector<bool> kept = simplified(points, 0.5 / g.scale());
    Path path;
    path.moveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        if (kept[i]) path.lineTo(points[i]);
    g.saveState();
    applyStroke(g);
    g.addPath(path);
    g.strokePath();
    g.restoreState();
}

}  // namespace kit
