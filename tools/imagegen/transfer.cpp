// Images of the transfer form and of the point picker: the fields' voice and map
// buttons, the swap arrows, the confirm button of the bar, the picker's cross-hair, its
// locate button and the strip behind its hint.

#include "Drawing.h"

#include <cmath>

namespace imagegen {
namespace {

Color formBlue() { return Color::rgb255(62, 150, 206); }
constexpr double fieldIconLine = 1.6;

// A microphone on its stand.
void drawTransferVoice(GraphicsContext& g) {
    g.setStrokeColor(formBlue());
    g.setFillColor(formBlue());
    g.addPath(Path::roundedRect({7, 2.5, 6, 10}, 3));
    g.fillPath();
    const Point cupCenter{10, 9.5};
    Path cup;
    cup.moveTo(onCircle(cupCenter, 5.5, 0));
    cup.arc(cupCenter, 5.5, 0, pi, true);
    strokeOutline(g, cup, fieldIconLine);
    fillStrokes(g, {{{10, 15}, {10, 17.5}}, {{7, 17.5}, {13, 17.5}}}, fieldIconLine);
}

// A map pin with a dot in its head.
void drawMapPin(GraphicsContext& g) {
    Point head{10, 8};
    const double radius = 5.6;
    Point tip{10, 18};
    const double spread = std::acos(radius / (tip.y - head.y));
    Path drop;
    drop.moveTo(onCircle(head, radius, pi / 2 + spread));
    drop.arc(head, radius, pi / 2 + spread, 2 * pi + pi / 2 - spread, true);
    drop.lineTo(tip);
    drop.close();
    g.setFillColor(Color::rgb255(226, 68, 58));
    g.addPath(drop);
    g.fillPath();
    g.setFillColor(Color::white());
    g.addPath(circle(head, 2.2));
    g.fillPath();
}

// Two arrows, one up and one down, side by side: start and end change places.
void drawTransferSwap(GraphicsContext& g) {
    g.setFillColor(formBlue());
    fillStrokes(g, {{{5, 14}, {5, 2.5}}, {{1.8, 5.7}, {5, 2.5}, {8.2, 5.7}}}, 1.8);
    fillStrokes(g, {{{11, 2}, {11, 13.5}}, {{7.8, 10.3}, {11, 13.5}, {14.2, 10.3}}}, 1.8);
}

// The bar's confirm button: a white tick in the same 44 by 30 touch area as the back button.
void drawEnter(GraphicsContext& g) {
    g.setFillColor(Color::white());
    fillStrokes(g, {{{13, 15.5}, {19.5, 22}, {31, 9}}}, 2.6);
}

// The cross-hair over the map's centre: a ring with four ticks and a dot, red on a
// white halo so that it reads on any tile.
void drawCross(GraphicsContext& g) {
    const Point c{20, 20};
    const std::vector<std::vector<Point>> ticks{
        {{20, 3}, {20, 12}}, {{20, 28}, {20, 37}}, {{3, 20}, {12, 20}}, {{28, 20}, {37, 20}}};
    g.setFillColor(Color(1, 1, 1, 0.85));
    fillStrokes(g, ticks, 4.2);
    g.setStrokeColor(Color(1, 1, 1, 0.85));
    strokeOutline(g, circle(c, 9), 4.2);
    g.setFillColor(Color::rgb255(226, 68, 58));
    fillStrokes(g, ticks, 2);
    g.setStrokeColor(Color::rgb255(226, 68, 58));
    strokeOutline(g, circle(c, 9), 2);
    g.addPath(circle(c, 2.2));
    g.fillPath();
}

// The locate button: a white rounded square with a grey edge around a blue target.
void drawTransferLocate(GraphicsContext& g) {
    g.setFillColor(Color(0, 0, 0, 0.18));
    g.addPath(Path::roundedRect({2, 3, 36, 36}, 6));
    g.fillPath();
    g.setFillColor(Color::white());
    g.addPath(Path::roundedRect({2, 2, 36, 36}, 6));
    g.fillPath();
    g.setStrokeColor(Color::rgb255(190, 190, 190));
    strokeOutline(g, Path::roundedRect({2.5, 2.5, 35, 35}, 5.5), 1);
    const Point c{20, 20};
    g.setStrokeColor(formBlue());
    g.setFillColor(formBlue());
    strokeOutline(g, circle(c, 7.5), 2);
    fillStrokes(g, {{{20, 9}, {20, 12.5}}, {{20, 27.5}, {20, 31}}, {{9, 20}, {12.5, 20}}, {{27.5, 20}, {31, 20}}}, 2);
    g.addPath(circle(c, 3));
    g.fillPath();
}

// Behind the picker's hint: a dark, half-transparent strip.
void drawStrip(GraphicsContext& g) {
    g.setFillColor(Color(0, 0, 0, 0.55));
    g.fillRect({0, 0, 320, 32});
}

const DrawingSet transfer({
    {"transfer_voice", {20, 20}, drawTransferVoice},
    {"transfer_map", {20, 20}, drawMapPin},
    {"transfer_swap", {16, 16}, drawTransferSwap},
    {"nav_enter", {44, 30}, drawEnter},
    {"selectmap_cross", {40, 40}, drawCross},
    {"selectmap_location", {40, 40}, drawTransferLocate},
    {"label_bg", {320, 32}, drawStrip},
});

}  // namespace
}  // namespace imagegen
