// The station tab's images and those of the lines through a station: the microphone
// in the search bar, the marker under the selected list, and the clock before a wait.

#include "Drawing.h"

namespace imagegen {
namespace {

Color waitBlue() { return Color::rgb255(119, 171, 214); }

// A microphone standing in its holder, narrow enough to sit inside the search field.
void drawMicrophone(GraphicsContext& g) {
    const Color grey = Color::rgb255(128, 138, 150);
    g.setFillColor(grey);
    g.addPath(Path::roundedRect({3, 3, 6, 11}, 3));
    g.fillPath();
    g.setStrokeColor(grey);
    g.setFillColor(grey);
    Path holder;
    holder.moveTo({1.5, 10});
    holder.arc({6, 10}, 4.5, pi, 0, false);
    strokeOutline(g, holder, 1.2);
    fillStrokes(g, {{{6, 14.5}, {6, 18.5}}, {{3.5, 19}, {8.5, 19}}}, 1.2);
}

// The bar under the selected list's caption.
void drawSegmentMarker(GraphicsContext& g) {
    g.setFillColor(Color::rgb255(109, 179, 227));
    g.addPath(Path::roundedRect({0, 0, 80, 3}, 1.5));
    g.fillPath();
}

// A small clock in the colour of the wait beside it.
void drawWaitClock(GraphicsContext& g) {
    Point center{6, 6};
    g.setStrokeColor(waitBlue());
    strokeOutline(g, circle(center, 5), 1.1);
    g.setFillColor(waitBlue());
    fillStrokes(g, {{{6, 2.8}, center, {8.4, 7.2}}}, 1.1);
}

const DrawingSet stations({
    {"home_v", {12, 24}, drawMicrophone},
    {"station_tab_marker", {80, 3}, drawSegmentMarker},
    {"station_icon_clock", {12, 12}, drawWaitClock},
});

}  // namespace
}  // namespace imagegen
