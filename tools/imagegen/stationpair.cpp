// The station-to-station screens' images: the voice button inside each station field,
// the button that swaps the two stations, and the refresh button of the result list.

#include "Drawing.h"

#include <cmath>

namespace imagegen {
namespace {

// The navigation bar's blue, so the form's buttons read as one family with it.
Color buttonBlue() { return Color::rgb255(78, 160, 214); }

// A microphone on its stand.
void drawPairVoice(GraphicsContext& g) {
    g.setFillColor(buttonBlue());
    g.addPath(Path::roundedRect({6.5, 1.5, 7, 12}, 3.5));
    g.fillPath();
    std::vector<Point> cup;
    for (int i = 0; i <= 16; ++i) cup.push_back(onCircle({10, 9}, 6, pi * i / 16));
    fillStrokes(g, {cup, {{10, 15}, {10, 19}}, {{6.5, 19.5}, {13.5, 19.5}}}, 1.6);
}

// An arrow up beside an arrow down: the two stations change places.
void drawPairSwap(GraphicsContext& g) {
    g.setFillColor(buttonBlue());
    constexpr double width = 2;
    fillStrokes(g, {{{8, 24}, {8, 4}}, {{3.5, 8.5}, {8, 4}, {12.5, 8.5}}}, width);
    fillStrokes(g, {{{16, 4}, {16, 24}}, {{11.5, 19.5}, {16, 24}, {20.5, 19.5}}}, width);
}

// A circle open at the top right with an arrow head: ask again.
void drawPairRefresh(GraphicsContext& g) {
    g.setFillColor(buttonBlue());
    Point center{11, 11};
    double radius = 7.5;
    std::vector<Point> ring;
    for (int i = 0; i <= 28; ++i) ring.push_back(onCircle(center, radius, -pi * 0.3 + 1.6 * pi * i / 28));
    fillStrokes(g, {ring}, 2);
    Point tip = onCircle(center, radius, -pi * 0.3);
    Path head;
    head.moveTo({tip.x + 4.2, tip.y - 0.5});
    head.lineTo({tip.x - 1.6, tip.y - 4.6});
    head.lineTo({tip.x - 0.6, tip.y + 2.6});
    head.close();
    g.addPath(head);
    g.fillPath();
}

const DrawingSet stationPair({
    {"station_pair_voice", {20, 22}, drawPairVoice},
    {"station_pair_swap", {24, 28}, drawPairSwap},
    {"station_pair_refresh", {22, 22}, drawPairRefresh},
});

}  // namespace
}  // namespace imagegen
