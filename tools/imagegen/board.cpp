// The arrival board's own images: the refresh button of its title row, the fold arrows
// of the nearest-bus row, the direction header's marker and one-way arrow, and the
// one-time guide over the whole screen (one for each screen height).

#include "Drawing.h"

#include <cmath>

namespace imagegen {
namespace {

Color boardBlue() { return Color::rgb255(44, 181, 253); }

// A circular arrow: three quarters of a ring ending in an arrowhead, in a round button.
void drawBoardRefresh(GraphicsContext& g) {
    Point center{15, 15};
    g.setFillColor(Color::rgb255(234, 247, 252));
    g.addPath(circle(center, 14));
    g.fillPath();
    g.setStrokeColor(boardBlue());
    strokeOutline(g, circle(center, 13.5), 1);
    g.setFillColor(boardBlue());
    std::vector<Point> ring;
    const double radius = 7.5;
    for (int i = 0; i <= 24; ++i) ring.push_back(onCircle(center, radius, -pi / 2 + 1.6 * pi * i / 24));
    fillStrokes(g, {ring}, 2.2);
    // The head points along the ring at its start, clockwise.
    Point tip = onCircle(center, radius, -pi / 2);
    Path head;
    head.moveTo({tip.x + 4.6, tip.y});
    head.lineTo({tip.x - 1.8, tip.y - 4.2});
    head.lineTo({tip.x - 1.8, tip.y + 4.2});
    head.close();
    g.addPath(head);
    g.fillPath();
}

// The bar under the chosen direction.
void drawBoardDirectionMarker(GraphicsContext& g) {
    g.setFillColor(boardBlue());
    g.addPath(Path::roundedRect({0, 0, 100, 4}, 2));
    g.fillPath();
}

// From the first station to the last of a one-way line.
void drawBoardOneWayArrow(GraphicsContext& g) {
    g.setFillColor(boardBlue());
    fillStrokes(g, {{{2, 6}, {20, 6}}, {{15, 1.8}, {21, 6}, {15, 10.2}}}, 2);
}

// The guide: the screen dimmed, with pictures of what the rider can do: tap the
// refresh button or shake the phone to refresh, tap a station of the diagram to wait
// there. Positions follow the board under the status and navigation bars.
std::function<void(GraphicsContext&)> guide(double height) {
    return [height](GraphicsContext& g) {
        g.setFillColor(Color(0, 0, 0, 0.72));
        g.fillRect({0, 0, 320, height});
        const Color white = Color::white();
        const Color soft = Color::white(1, 0.55);

        // The refresh button of the title row, ringed.
        Point refresh{300, 133};
        g.setStrokeColor(white);
        strokeOutline(g, circle(refresh, 19), 2);

        // A phone shaken beside it, joined to the ring by a dotted curve.
        Point phone{218, 236};
        g.setStrokeColor(white);
        strokeOutline(g, Path::roundedRect({phone.x - 17, phone.y - 28, 34, 56}, 6), 2.2);
        g.setFillColor(white);
        fillStrokes(g, {{{phone.x - 5, phone.y - 22}, {phone.x + 5, phone.y - 22}}, {{phone.x, phone.y + 21}}}, 2);
        for (double side : {-1.0, 1.0}) {
            for (double r : {25.0, 32.0}) {
                std::vector<Point> wave;
                for (int i = 0; i <= 8; ++i)
                    wave.push_back(onCircle(phone, r, (side < 0 ? pi : 0) + (i - 4) * pi / 28));
                fillStrokes(g, {wave}, 1.8);
            }
        }
        g.setFillColor(soft);
        auto dots = cubic({phone.x + 20, phone.y - 36}, {phone.x + 40, phone.y - 70}, {refresh.x - 10, refresh.y + 60},
                          {refresh.x - 4, refresh.y + 24}, 12);
        for (const Point& p : dots) fillStrokes(g, {{p}}, 3);

        // The diagram: a road with station ticks in a dotted frame, one station tapped.
        const double top = 300;
        g.setFillColor(soft);
        for (double x = 16; x <= 304; x += 8) fillStrokes(g, {{{x, top}}, {{x, top + 112}}}, 2.4);
        for (double y = top + 8; y < top + 112; y += 8) fillStrokes(g, {{{16, y}}, {{304, y}}}, 2.4);
        g.setFillColor(white);
        fillStrokes(g, {{{30, top + 34}, {290, top + 34}}}, 4);
        for (int i = 0; i < 9; ++i) {
            double x = 40 + i * 30;
            g.addPath(Path::roundedRect({x - 4, top + 44, 8, 52}, 3));
            g.setFillColor(i == 3 ? Color::rgb255(255, 90, 80) : soft);
            g.fillPath();
        }
        // The finger on the fourth station, with a ripple around its tip.
        Point tip{130, top + 70};
        g.setStrokeColor(white);
        strokeOutline(g, circle(tip, 13), 1.6);
        strokeOutline(g, circle(tip, 21), 1);
        g.setFillColor(white);
        fillStrokes(g, {{{tip.x + 4, tip.y + 4}, {tip.x + 4, tip.y + 30}}}, 11);
        g.addPath(Path::roundedRect({tip.x - 4, tip.y + 26, 36, 34}, 10));
        g.fillPath();
        fillStrokes(g, {{{tip.x + 13, tip.y + 24}, {tip.x + 13, tip.y + 32}}, {{tip.x + 22, tip.y + 26},
                                                                               {tip.x + 22, tip.y + 33}}},
                    9);
    };
}

const DrawingSet board({
    {"station_btn_refresh", {30, 30}, drawBoardRefresh},
    {"ele_direction_marker", {100, 4}, drawBoardDirectionMarker},
    {"ele_oneway_arrow", {24, 12}, drawBoardOneWayArrow},
    {"guide_ele", {320, 480}, guide(480)},
    {"guide_ele-h", {320, 568}, guide(568)},
});

}  // namespace
}  // namespace imagegen
