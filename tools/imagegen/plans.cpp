// The journey screens' images: the plan list's section arrows, step pictures and map
// button, the plan detail's separators and way marks, and the plan map's markers.

#include "Drawing.h"

#include <cmath>

namespace imagegen {
namespace {

Color walkGreen() { return Color::rgb255(52, 160, 48); }
Color rideBlue() { return Color::rgb255(24, 112, 204); }
Color railPurple() { return Color::rgb255(150, 64, 172); }
Color arrowGrey() { return Color::rgb255(120, 132, 140); }

// A chevron across a 14 by 8 box, its point down (the section opens) or up (it closes).
void drawChevron(GraphicsContext& g, bool down) {
    g.setFillColor(arrowGrey());
    double tip = down ? 6.5 : 1.5, ends = down ? 1.5 : 6.5;
    fillStrokes(g, {{{1.5, ends}, {7, tip}, {12.5, ends}}}, 2);
}

// A walker striding to the right, in 11.5 by 19.
void drawWalker(GraphicsContext& g) {
    g.setFillColor(walkGreen());
    g.addPath(circle({6.5, 2.6}, 2.1));
    g.fillPath();
    fillStrokes(g,
                {{{6, 6}, {5, 11}},             // body
                 {{5, 11}, {7.5, 14}, {8, 17.5}},  // front leg
                 {{5, 11}, {3.8, 14.5}, {1.8, 17.5}},  // back leg
                 {{5.8, 7}, {8.5, 9.5}},        // front arm
                 {{5.8, 7}, {3, 9.8}}},         // back arm
                1.7);
}

// A ride on a line, bus or rail alike: a stretch of line between two stops, in 11.5 by 19.
void drawLineStep(GraphicsContext& g) {
    g.setFillColor(rideBlue());
    g.fillRect({4.6, 4, 2.3, 11});
    for (double y : {3.6, 15.4}) {
        g.addPath(circle({5.75, y}, 3.1));
        g.fillPath();
    }
    g.setFillColor(Color::white());
    for (double y : {3.6, 15.4}) {
        g.addPath(circle({5.75, y}, 1.4));
        g.fillPath();
    }
}

// The map button: a light rounded key with a thin edge.
void drawMapButton(GraphicsContext& g) {
    Path key = Path::roundedRect({0.5, 0.5, 119, 33}, 6);
    g.addPath(key);
    g.clip();
    g.drawLinearGradient({{0, Color::white()}, {1, Color::rgb255(226, 232, 236)}}, {0, 0}, {0, 34});
    g.setStrokeColor(Color::rgb255(176, 186, 194));
    strokeOutline(g, key, 1);
}

// A pin on a folded map, for the map button.
void drawMapButtonIcon(GraphicsContext& g) {
    g.setStrokeColor(arrowGrey());
    Path fold;
    fold.moveTo({1.5, 6});
    fold.lineTo({6, 4.5});
    fold.lineTo({11, 6});
    fold.lineTo({16.5, 4.5});
    fold.lineTo({16.5, 15});
    fold.lineTo({11, 16.5});
    fold.lineTo({6, 15});
    fold.lineTo({1.5, 16.5});
    fold.close();
    strokeOutline(g, fold, 1.2);
    Point head{9, 5.5};
    g.setFillColor(Color::rgb255(226, 62, 52));
    Path drop;
    drop.moveTo({9, 12.5});
    drop.arc(head, 3.6, pi * 0.8, pi * 2.2, true);
    drop.close();
    g.addPath(drop);
    g.fillPath();
    g.setFillColor(Color::white());
    g.addPath(circle(head, 1.3));
    g.fillPath();
}

// A one-point rule between the summary's columns.
void drawSeparator(GraphicsContext& g) {
    g.setFillColor(Color::rgb255(200, 204, 208));
    g.fillRect({0, 0, 1, 45});
}

// A round mark of 18 points: one arrow straight on (a direct ride), or two that cross
// (a change).
void drawWayMark(GraphicsContext& g, bool change) {
    g.setFillColor(change ? Color::rgb255(236, 140, 32) : Color::rgb255(144, 176, 50));
    g.addPath(circle({9, 9}, 8.5));
    g.fillPath();
    g.setFillColor(Color::white());
    if (!change) {
        fillStrokes(g, {{{4, 9}, {13.5, 9}}, {{10.5, 5.8}, {13.8, 9}, {10.5, 12.2}}}, 1.8);
        return;
    }
    fillStrokes(g, {{{4.5, 12.5}, {13, 5.5}}, {{9.8, 5.2}, {13.2, 5.3}, {13, 8.6}}, {{4.5, 5.5}, {7.6, 8}},
                    {{10.2, 10.3}, {13, 12.5}}},
                1.6);
}

// A chevron pointing on to the plan's detail, 29 points square.
void drawDisclosure(GraphicsContext& g) {
    g.setFillColor(arrowGrey());
    fillStrokes(g, {{{11.5, 8}, {18, 14.5}, {11.5, 21}}}, 2.4);
}

// A stop on the way: a white-edged disc of 22 points with a vehicle in white.
void drawStopDisc(GraphicsContext& g, Color color) {
    g.setFillColor(Color::white());
    g.addPath(circle({11, 11}, 10.5));
    g.fillPath();
    g.setFillColor(color);
    g.addPath(circle({11, 11}, 9));
    g.fillPath();
    g.setFillColor(Color::white());
}

void drawBusStop(GraphicsContext& g) {
    drawStopDisc(g, rideBlue());
    g.addPath(Path::roundedRect({6.5, 5.5, 9, 9.5}, 1.8));
    g.fillPath();
    fillStrokes(g, {{{8.5, 15.5}, {8.5, 16.5}}, {{13.5, 15.5}, {13.5, 16.5}}}, 1.6);
    g.setFillColor(rideBlue());
    g.fillRect({7.8, 7, 6.4, 3.4});
}

// A train front on rails.
void drawRailStop(GraphicsContext& g) {
    drawStopDisc(g, railPurple());
    g.addPath(Path::roundedRect({7, 4.5, 8, 10}, 3));
    g.fillPath();
    fillStrokes(g, {{{8.5, 15.5}, {6.5, 17.5}}, {{13.5, 15.5}, {15.5, 17.5}}}, 1.4);
    g.setFillColor(railPurple());
    g.fillRect({8.4, 6.6, 5.2, 3});
}

// An arrow pointing north; the map turns it to the way it should point.
void drawDirection(GraphicsContext& g) {
    Path arrow;
    arrow.moveTo({11, 2});
    arrow.lineTo({18.5, 19});
    arrow.lineTo({11, 15});
    arrow.lineTo({3.5, 19});
    arrow.close();
    g.setFillColor(rideBlue());
    g.setStrokeColor(Color::white());
    g.setLineJoin(kit::LineJoin::Round);
    g.setLineWidth(1.5);
    g.addPath(arrow);
    g.drawPath(kit::PathDrawingMode::FillStroke);
}

const DrawingSet plans({
    {"plan_bottom", {14, 8}, [](GraphicsContext& g) { drawChevron(g, true); }},
    {"plan_top", {14, 8}, [](GraphicsContext& g) { drawChevron(g, false); }},
    {"plan_route", {11.5, 19}, drawWalker},
    {"plan_line", {11.5, 19}, drawLineStep},
    {"plan_btn", {120, 34}, drawMapButton},
    {"plan_btn_icon", {18, 18}, drawMapButtonIcon},
    {"plan_seq", {1, 45}, drawSeparator},
    {"plan_direct", {18, 18}, [](GraphicsContext& g) { drawWayMark(g, false); }},
    {"plan_change", {18, 18}, [](GraphicsContext& g) { drawWayMark(g, true); }},
    {"plan_arrow", {29, 29}, drawDisclosure},
    {"icon_nav_bus", {22, 22}, drawBusStop},
    {"icon_nav_rail", {22, 22}, drawRailStop},
    {"icon_direction", {22, 22}, drawDirection},
});

}  // namespace
}  // namespace imagegen
