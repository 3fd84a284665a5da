// The car service's home: the member button of the navigation bar, the car marker of
// the map, and the small icons of the map, list and position buttons.

#include "Drawing.h"

namespace imagegen {
namespace {

Color carRed() { return Color::rgb255(232, 56, 47); }
Color iconGrey() { return Color::rgb255(90, 90, 90); }

// A white head and shoulders for the bar.
void drawUser(GraphicsContext& g) {
    g.setFillColor(Color::white());
    g.addPath(circle({11, 7.5}, 4.5));
    g.fillPath();
    Path shoulders;
    shoulders.moveTo({3, 20});
    for (const Point& p : cubic({3, 20}, {3, 12}, {19, 12}, {19, 20})) shoulders.lineTo(p);
    shoulders.close();
    g.addPath(shoulders);
    g.fillPath();
}

// A red drop with a small white car in it; its point is the car's place.
void drawCarPin(GraphicsContext& g) {
    Path drop;
    drop.moveTo({15, 35});
    for (const Point& p : cubic({15, 35}, {8, 25}, {1, 20}, {1, 13})) drop.lineTo(p);
    for (const Point& p : cubic({1, 13}, {1, 5}, {7, 0.5}, {15, 0.5})) drop.lineTo(p);
    for (const Point& p : cubic({15, 0.5}, {23, 0.5}, {29, 5}, {29, 13})) drop.lineTo(p);
    for (const Point& p : cubic({29, 13}, {29, 20}, {22, 25}, {15, 35})) drop.lineTo(p);
    drop.close();
    g.setFillColor(carRed());
    g.addPath(drop);
    g.fillPath();
    g.setFillColor(Color::white());
    g.addPath(Path::roundedRect({7, 10, 16, 6}, 2));
    g.fillPath();
    g.addPath(Path::roundedRect({10, 6.5, 10, 5}, 2));
    g.fillPath();
    g.setFillColor(carRed());
    g.addPath(circle({11, 16.5}, 1.8));
    g.fillPath();
    g.addPath(circle({19, 16.5}, 1.8));
    g.fillPath();
}

// Three rows with their bullets.
void drawList(GraphicsContext& g) {
    g.setFillColor(iconGrey());
    fillStrokes(g, {{{2, 3}}, {{2, 8}}, {{2, 13}}}, 2.4);
    fillStrokes(g, {{{6, 3}, {14, 3}}, {{6, 8}, {14, 8}}, {{6, 13}, {14, 13}}}, 1.6);
}

// A folded map.
void drawMap(GraphicsContext& g) {
    g.setFillColor(iconGrey());
    fillStrokes(g, {{{1.5, 3}, {5.5, 1.5}, {10.5, 3}, {14.5, 1.5}, {14.5, 13}, {10.5, 14.5}, {5.5, 13}, {1.5, 14.5},
                     {1.5, 3}},
                    {{5.5, 1.5}, {5.5, 13}},
                    {{10.5, 3}, {10.5, 14.5}}},
                1.3);
}

// Cross hairs around a dot: where the rider is.
void drawLocation(GraphicsContext& g) {
    g.setStrokeColor(iconGrey());
    g.setFillColor(iconGrey());
    strokeOutline(g, circle({11, 11}, 6), 1.8);
    fillStrokes(g, {{{11, 1.5}, {11, 5}}, {{11, 17}, {11, 20.5}}, {{1.5, 11}, {5, 11}}, {{17, 11}, {20.5, 11}}}, 1.8);
    g.addPath(circle({11, 11}, 2.5));
    g.fillPath();
}

const DrawingSet carservice({
    {"vyx_nav_user", {22, 22}, drawUser},
    {"vyx_home_car", {30, 36}, drawCarPin},
    {"vyx_home_list", {16, 16}, drawList},
    {"vyx_home_map", {16, 16}, drawMap},
    {"vyx_home_location", {22, 22}, drawLocation},
});

}  // namespace
}  // namespace imagegen
