// Draws every image the application bundles, as @2x PNGs, into the folder given on the
// command line. resources/images is this program's output: change a drawing here, then
// run scripts/images to rebuild it and redraw the folder, and commit both together (a
// test checks that the committed images are what this program draws).
//
// Everything is computed from fixed numbers, so every run writes the same bytes.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "kit/ui/GraphicsContext.h"
#include "kit/ui/Image.h"

namespace {

using kit::Color;
using kit::GraphicsContext;
using kit::Path;
using kit::Point;
using kit::Size;

constexpr double scale = 2;
constexpr double pi = std::numbers::pi;

// The tab button lifts its image 10 points above centre, which leaves the bottom of a
// 24-point icon just above the label; the drawings stay within y 1.5..21.5.
constexpr Size tabIconSize{24, 24};
constexpr double iconLine = 2;

Color tabNormal() { return Color::rgb255(184, 212, 230); }
Color tabSelected() { return Color::white(); }

Point onCircle(Point center, double radius, double angle) {
    return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
}

// A round-capped stroke as a filled outline: the capsule around each segment, all
// wound the same way, so one nonzero fill is their union with round joins and no
// doubled edges where segments meet. A single point gives a dot.
void addStroke(Path& path, const std::vector<Point>& points, double width) {
    double r = width / 2;
    auto capsule = [&](Point a, Point b) {
        double along = std::atan2(b.y - a.y, b.x - a.x);
        path.moveTo(onCircle(b, r, along - pi / 2));
        path.arc(b, r, along - pi / 2, along + pi / 2, true);
        path.arc(a, r, along + pi / 2, along + 3 * pi / 2, true);
        path.close();
    };
    if (points.size() == 1) capsule(points[0], points[0]);
    for (size_t i = 1; i < points.size(); ++i) capsule(points[i - 1], points[i]);
}

std::vector<Point> cubic(Point p0, Point c1, Point c2, Point p1, int steps = 16) {
    std::vector<Point> out;
    for (int i = 0; i <= steps; ++i) {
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

// A bus seen from the front: body, windscreen, headlights and wheels.
void drawBus(GraphicsContext& g) {
    strokeOutline(g, Path::roundedRect({5, 2.5, 14, 15.5}, 3), iconLine);
    g.addPath(Path::roundedRect({7.5, 5.5, 9, 6}, 1));
    g.fillPath();
    fillStrokes(g, {{{9, 14.8}}, {{15, 14.8}}, {{8, 19}, {8, 20.2}}, {{16, 19}, {16, 20.2}}}, 2.6);
}

// A map pin: a drop whose point marks the stop, with a hole in its head.
void drawPin(GraphicsContext& g) {
    Point head{12, 8.9};
    double radius = 6.4;
    Point tip{12, 19.8};
    // Where the sides leave the head: tangent from the tip to the circle.
    double spread = std::acos(radius / (tip.y - head.y));
    Path drop;
    drop.moveTo(onCircle(head, radius, pi / 2 + spread));
    drop.arc(head, radius, pi / 2 + spread, 2 * pi + pi / 2 - spread, true);
    drop.lineTo(tip);
    drop.close();
    strokeOutline(g, drop, iconLine);
    strokeOutline(g, circle(head, 2.4), iconLine);
}

// Two routes crossing, each ending in an arrowhead: change from one line to another.
void drawTransfer(GraphicsContext& g) {
    auto route = [](double fromY, double toY) {
        std::vector<Point> points{{3, fromY}};
        auto curve = cubic({7, fromY}, {12, fromY}, {12, toY}, {17, toY});
        points.insert(points.end(), curve.begin(), curve.end());
        points.push_back({20.5, toY});
        return points;
    };
    auto head = [](double y) { return std::vector<Point>{{17, y - 3.5}, {20.5, y}, {17, y + 3.5}}; };
    fillStrokes(g, {route(6.5, 16.5), route(16.5, 6.5), head(6.5), head(16.5)}, iconLine);
}

// A gear: eight teeth around a hub.
void drawGear(GraphicsContext& g) {
    Point center{12, 11.5};
    constexpr int teeth = 8;
    constexpr double outer = 9, root = 6.6;
    constexpr double step = 2 * pi / teeth;
    // The teeth narrow towards their tips.
    constexpr double tipHalf = step * 0.17, baseHalf = step * 0.27;
    Path gear;
    for (int i = 0; i < teeth; ++i) {
        double mid = i * step - pi / 2;
        Point baseStart = onCircle(center, root, mid - baseHalf);
        if (i == 0) gear.moveTo(baseStart);
        else gear.lineTo(baseStart);
        gear.lineTo(onCircle(center, outer, mid - tipHalf));
        gear.lineTo(onCircle(center, outer, mid + tipHalf));
        gear.arc(center, root, mid + baseHalf, mid + step - baseHalf, true);
    }
    gear.close();
    strokeOutline(g, gear, iconLine * 0.9);
    strokeOutline(g, circle(center, 2.8), iconLine);
}

// The more tab's marker: a red dot in a white ring, readable on the bar's blue.
void drawBadge(GraphicsContext& g) {
    Point center{5, 5};
    g.setFillColor(Color::white());
    g.addPath(circle(center, 5));
    g.fillPath();
    g.setFillColor(Color::rgb255(232, 52, 44));
    g.addPath(circle(center, 3.7));
    g.fillPath();
}

// The back button: a white chevron at the left of a 44-point touch area.
void drawBackChevron(GraphicsContext& g) {
    g.setFillColor(Color::white());
    fillStrokes(g, {{{19, 7.5}, {11.5, 15}, {19, 22.5}}}, 2.6);
}

// Behind most screens: light grey with faint diagonal hairlines. The lines run at 45
// degrees every 10 points, so the tile repeats without seams.
void drawBackground(GraphicsContext& g) {
    g.setFillColor(Color::rgb255(244, 244, 244));
    g.fillRect({0, 0, 20, 20});
    g.setStrokeColor(Color::rgb255(236, 238, 240));
    g.setLineWidth(0.5);
    Path lines;
    for (double c = 0; c <= 40; c += 10) {
        lines.moveTo({c + 1, -1});
        lines.lineTo({c - 21, 21});
    }
    g.addPath(lines);
    g.strokePath();
}

struct Drawing {
    std::string name;
    Size size;
    std::function<void(GraphicsContext&)> draw;
};

// A tab icon in one colour: strokes take the stroke colour and fills the fill colour.
std::function<void(GraphicsContext&)> inColor(void (*draw)(GraphicsContext&), Color color) {
    return [draw, color](GraphicsContext& g) {
        g.setStrokeColor(color);
        g.setFillColor(color);
        draw(g);
    };
}

std::vector<Drawing> drawings() {
    std::vector<Drawing> out;
    const std::pair<const char*, void (*)(GraphicsContext&)> tabs[] = {
        {"tab_bus", drawBus}, {"tab_station", drawPin}, {"tab_transfer", drawTransfer}, {"tab_more", drawGear}};
    for (const auto& [name, draw] : tabs) {
        out.push_back({name, tabIconSize, inColor(draw, tabNormal())});
        out.push_back({std::string(name) + "_selected", tabIconSize, inColor(draw, tabSelected())});
    }
    out.push_back({"tab_badge", {10, 10}, drawBadge});
    out.push_back({"nav_back", {44, 30}, drawBackChevron});
    out.push_back({"home_bg", {20, 20}, drawBackground});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    int failures = 0;
    for (const auto& drawing : drawings()) {
        std::string path = folder + "/" + drawing.name + "@2x.png";
        if (!GraphicsContext::render(drawing.size, scale, drawing.draw)->writePNG(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
