/*
 * Holds the registry that each drawings file's static DrawingSet appends to, and implements the
 * geometry helpers the drawings share. The registry is a function-local static, so it exists on
 * first use no matter which file's static object runs first.
 */
#include "Drawing.h"

#include <cmath>

namespace imagegen {

namespace {
std::vector<Drawing>& registry() {
    static std::vector<Drawing> drawings;
    return drawings;
}
}  // namespace

// Appends after any drawings already registered; across files, this follows static initialisation
// order.
DrawingSet::DrawingSet(std::vector<Drawing> drawings) {
    for (auto& drawing : drawings) registry().push_back(std::move(drawing));
}

const std::vector<Drawing>& allDrawings() { return registry(); }

Point onCircle(Point center, double radius, double angle) {
    return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
}

void addStroke(Path& path, const std::vector<Point>& points, double width) {
    double r = width / 2;
    auto capsule = [&](Point a, Point b) {
        double along = std::atan2(b.y - a.y, b.x - a.x);
        path.moveTo(onCircle(b, r, along - pi / 2));
        path.arc(b, r, along - pi / 2, along + pi / 2, true);
        path.arc(a, r, along + pi / 2, along + 3 * pi / 2, true);
        path.close();
    };
    // With one point, both half-circles share a centre and close into a full dot; an empty list
    // adds nothing.
    if (points.size() == 1) capsule(points[0], points[0]);
    for (size_t i = 1; i < points.size(); ++i) capsule(points[i - 1], points[i]);
}

std::vector<Point> cubic(Point p0, Point c1, Point c2, Point p1, int steps) {
    std::vector<Point> out;
    for (int i = 0; i <= steps; ++i) {
        // Steps must be positive; t runs from 0 to 1 inclusive, so 16 steps give 17 points, the
        // first being p0 and the last p1.
        double t = double(i) / steps, u = 1 - t;
        out.push_back({u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p1.x,
                       u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p1.y});
    }
    return out;
}

void fillStrokes(GraphicsContext& g, const std::vector<std::vector<Point>>& lines, double width) {
    Path path;
    for (const auto& line : lines) addStroke(path, line, width);
    g.addPath(path);
    g.fillPath();
}

void strokeOutline(GraphicsContext& g, const Path& path, double width) {
    g.setLineWidth(width);
    g.addPath(path);
    g.strokePath();
}

Path circle(Point center, double radius) {
    Path path;
    path.moveTo(onCircle(center, radius, 0));
    path.arc(center, radius, 0, 2 * pi, true);
    path.close();
    return path;
}

}  // namespace imagegen
