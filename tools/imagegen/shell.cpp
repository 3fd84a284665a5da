// The shell's images: tab icons, the more tab's marker, the back button and the
// screens' background.

#include "Drawing.h"

#include <cmath>

namespace imagegen {
namespace {

// The tab button lifts its image 10 points above centre, which leaves the bottom of a
// 24-point icon just above the label; the drawings stay within y 1.5..21.5.
constexpr Size tabIconSize{24, 24};
constexpr double iconLine = 2;

Color tabNormal() { return Color::rgb255(184, 212, 230); }
Color tabSelected() { return Color::white(); }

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
void drawShellBackground(GraphicsContext& g) {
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


// A tab icon in one colour: strokes take the stroke colour and fills the fill colour.
std::function<void(GraphicsContext&)> inColor(void (*draw)(GraphicsContext&), Color color) {
    return [draw, color](GraphicsContext& g) {
        g.setStrokeColor(color);
        g.setFillColor(color);
        draw(g);
    };
}


std::vector<Drawing> shellDrawings() {
    std::vector<Drawing> out;
    const std::pair<const char*, void (*)(GraphicsContext&)> tabs[] = {
        {"tab_bus", drawBus}, {"tab_station", drawPin}, {"tab_transfer", drawTransfer}, {"tab_more", drawGear}};
    for (const auto& [name, draw] : tabs) {
        out.push_back({name, tabIconSize, inColor(draw, tabNormal())});
        out.push_back({std::string(name) + "_selected", tabIconSize, inColor(draw, tabSelected())});
    }
    out.push_back({"tab_badge", {10, 10}, drawBadge});
    out.push_back({"nav_back", {44, 30}, drawBackChevron});
    out.push_back({"home_bg", {20, 20}, drawShellBackground});
    return out;
}

const DrawingSet shell(shellDrawings());

}  // namespace
}  // namespace imagegen
