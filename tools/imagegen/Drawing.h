#pragma once
// What the image generator's drawings share: the registry each file of drawings joins
// from a static object of its own (so adding images touches only that file), and the
// small geometry helpers the drawings are made of.
//
// Everything is computed from fixed numbers, so every run writes the same bytes.

#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "kit/ui/GraphicsContext.h"

namespace imagegen {

using kit::Color;
using kit::GraphicsContext;
using kit::Path;
using kit::Point;
using kit::Size;

constexpr double pi = std::numbers::pi;

// One bundled image: drawn in points into a canvas of `size`, written at 2x as
// <name>@2x.png.
struct Drawing {
    std::string name;
    Size size;
    std::function<void(GraphicsContext&)> draw;
};

// A static object of a drawings file adds that file's images.
struct DrawingSet {
    explicit DrawingSet(std::vector<Drawing> drawings);
};
// Every image of every file, in registration order.
const std::vector<Drawing>& allDrawings();

Point onCircle(Point center, double radius, double angle);
// A round-capped stroke as a filled outline: the capsule around each segment, all
// wound the same way, so one nonzero fill is their union with round joins and no
// doubled edges where segments meet. A single point gives a dot.
void addStroke(Path& path, const std::vector<Point>& points, double width);
std::vector<Point> cubic(Point p0, Point c1, Point c2, Point p1, int steps = 16);
void fillStrokes(GraphicsContext& g, const std::vector<std::vector<Point>>& lines, double width);
void strokeOutline(GraphicsContext& g, const Path& path, double width);
Path circle(Point center, double radius);

}  // namespace imagegen
