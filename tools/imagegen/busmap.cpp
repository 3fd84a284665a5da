// The line maps' images: the bus marker, the station pins, the start and end icons
// of a line, the bubble over a selected bus and the locate button. They sit on the
// map's beige land and white streets, so each has a dark rim or a shadow.

#include "Drawing.h"

#include <cmath>
#include <functional>
#include <vector>

namespace imagegen {
namespace {

const Color busBody = Color::rgb255(245, 124, 0);
const Color rim = Color::rgb255(70, 70, 70);
const Color waitingRed = Color::rgb255(226, 40, 40);
const Color startGreen = Color::rgb255(30, 160, 70);
const Color endRed = Color::rgb255(214, 48, 40);
const Color shadow(0, 0, 0, 0.35);

// A station: a white dot with a dark rim, centred on its place.
void drawWhitePin(GraphicsContext& g) {
    const Point c{7, 7};
    g.drawPathShadow(circle(c, 5.5), {0, 0.5}, 1.5, shadow);
    g.setFillColor(rim);
    g.addPath(circle(c, 5.5));
    g.fillPath();
    g.setFillColor(Color::white());
    g.addPath(circle(c, 3.8));
    g.fillPath();
}

// The waiting station: a larger red dot with a white ring.
void drawRedPin(GraphicsContext& g) {
    const Point c{9, 9};
    g.drawPathShadow(circle(c, 7.5), {0, 0.5}, 1.5, shadow);
    g.setFillColor(Color::white());
    g.addPath(circle(c, 7.5));
    g.fillPath();
    g.setFillColor(waitingRed);
    g.addPath(circle(c, 5.8));
    g.fillPath();
    g.setFillColor(Color::white());
    g.addPath(circle(c, 2));
    g.fillPath();
}

// A drop-shaped pin whose point, at the picture's foot, marks the station.
Path drop(Point head, double radius, Point tip) {
    const double spread = std::acos(radius / (tip.y - head.y));
    Path path;
    path.moveTo(onCircle(head, radius, pi / 2 + spread));
    path.arc(head, radius, pi / 2 + spread, 2 * pi + pi / 2 - spread, true);
    path.lineTo(tip);
    path.close();
    return path;
}

void drawTerminalPin(GraphicsContext& g, const Color& colour, const std::function<void(Point)>& mark) {
    const Point head{13, 12}, tip{13, 33.5};
    const Path pin = drop(head, 10.5, tip);
    g.drawPathShadow(pin, {0, 1}, 2, shadow);
    g.setFillColor(colour);
    g.addPath(pin);
    g.fillPath();
    g.setStrokeColor(Color::white());
    strokeOutline(g, drop(head, 10.5, {13, 32.5}), 1.5);
    g.setFillColor(Color::white());
    mark(head);
}

// The first station: green, with a flag.
void drawStart(GraphicsContext& g) {
    drawTerminalPin(g, startGreen, [&](Point head) {
        fillStrokes(g, {{{head.x - 3.5, head.y - 6}, {head.x - 3.5, head.y + 6}}}, 1.6);
        Path flag;
        flag.moveTo({head.x - 3, head.y - 6});
        flag.lineTo({head.x + 5.5, head.y - 3});
        flag.lineTo({head.x - 3, head.y});
        flag.close();
        g.addPath(flag);
        g.fillPath();
    });
}

// The last station: red, with a chequered finish flag.
void drawEnd(GraphicsContext& g) {
    drawTerminalPin(g, endRed, [&](Point head) {
        fillStrokes(g, {{{head.x - 4.5, head.y - 6}, {head.x - 4.5, head.y + 6}}}, 1.6);
        const double left = head.x - 3.5, top = head.y - 6;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                if ((row + column) % 2 == 0) g.fillRect({left + column * 2.8, top + row * 2.4, 2.8, 2.4});
        strokeOutline(g, Path::rect({head.x - 3.5, head.y - 6, 8.4, 7.2}), 0.8);
    });
}

// The bubble over a selected bus: a white card with a rule under its title row and
// an arrow down to the marker.
void drawMapBubble(GraphicsContext& g) {
    const double bottom = 96, arrow = 9, middle = 90;
    Path bubble = Path::roundedRect({2, 1, 176, bottom - 1}, 8);
    bubble.moveTo({middle - arrow, bottom - 0.5});
    bubble.lineTo({middle, bottom + arrow});
    bubble.lineTo({middle + arrow, bottom - 0.5});
    bubble.close();
    g.drawPathShadow(bubble, {0, 1}, 2, Color(0, 0, 0, 0.4));
    g.setFillColor(Color::white());
    g.addPath(bubble);
    g.fillPath();
    g.setFillColor(Color::rgb255(220, 220, 220));
    g.fillRect({12, 32.5, 156, 1});
}

// The locate button: a white rounded square with a blue crosshair.
void drawMapLocate(GraphicsContext& g) {
    const kit::Rect square{1.5, 1.5, 27, 27};
    g.drawPathShadow(Path::roundedRect(square, 5), {0, 1}, 2, shadow);
    g.setFillColor(Color::white());
    g.addPath(Path::roundedRect(square, 5));
    g.fillPath();
    g.setStrokeColor(Color::rgb255(190, 190, 190));
    strokeOutline(g, Path::roundedRect(square, 5), 0.8);
    const Point c{15, 15};
    const Color blue = Color::rgb255(0, 122, 255);
    g.setFillColor(blue);
    g.setStrokeColor(blue);
    strokeOutline(g, circle(c, 6.5), 2);
    fillStrokes(g, {{{c.x, 4.5}, {c.x, 9}}, {{c.x, 21}, {c.x, 25.5}}, {{4.5, c.y}, {9, c.y}}, {{21, c.y}, {25.5, c.y}}},
                2);
    g.addPath(circle(c, 2.5));
    g.fillPath();
}

const DrawingSet busmap({
    {"station_white_pin", {14, 14}, drawWhitePin},
    {"station_red_pin", {18, 18}, drawRedPin},
    {"icon_nav_start", {26, 35}, drawStart},
    {"icon_nav_end", {26, 35}, drawEnd},
    {"bus_selected_pin", {180, 106}, drawMapBubble},
    {"homepage_map_button_77x77", {30, 30}, drawMapLocate},
});

}  // namespace
}  // namespace imagegen
