// The line search, line list and stations-of-a-line screens: the history row's delete
// button and separator, the line icon of search results, the information mark of a
// line without real-time service, the city control's arrow, and the direction
// header's marker and one-way arrow.

#include "Drawing.h"

namespace imagegen {
namespace {

Color lineBlue() { return Color::rgb255(99, 189, 234); }
// The stations screen's header, in the colour of its one-way station names.
Color directionBlue() { return Color::rgb255(106, 179, 229); }

// A grey disc with a white cross.
void drawDelete(GraphicsContext& g) {
    g.setFillColor(Color::rgb255(196, 200, 204));
    g.addPath(circle({11, 11}, 9));
    g.fillPath();
    g.setFillColor(Color::white());
    fillStrokes(g, {{{7.5, 7.5}, {14.5, 14.5}}, {{14.5, 7.5}, {7.5, 14.5}}}, 1.8);
}

// A hairline with a white highlight below it, between history rows.
void drawRowLine(GraphicsContext& g) {
    g.setFillColor(Color::rgb255(218, 222, 226));
    g.fillRect({0, 0, 300, 1});
    g.setFillColor(Color::white());
    g.fillRect({0, 1, 300, 1});
}

// A blue tile with a white bus front.
void drawLineIcon(GraphicsContext& g) {
    g.setFillColor(lineBlue());
    g.addPath(Path::roundedRect({0.5, 0.5, 18, 18}, 4));
    g.fillPath();
    g.setStrokeColor(Color::white());
    g.setFillColor(Color::white());
    strokeOutline(g, Path::roundedRect({5, 3.5, 9, 10.5}, 2), 1.4);
    g.fillRect({6.2, 5.5, 6.6, 3.6});
    fillStrokes(g, {{{7, 11.8}}, {{12, 11.8}}, {{6.8, 15}, {6.8, 15.6}}, {{12.2, 15}, {12.2, 15.6}}}, 1.6);
}

// A blue disc with a white "i".
void drawInfo(GraphicsContext& g) {
    g.setFillColor(lineBlue());
    g.addPath(circle({8, 8}, 7.5));
    g.fillPath();
    g.setFillColor(Color::white());
    fillStrokes(g, {{{8, 4.6}}, {{8, 7.4}, {8, 11.8}}}, 1.8);
}

// A small white triangle pointing down, beside the city name.
void drawCityArrow(GraphicsContext& g) {
    g.setFillColor(Color::white());
    Path arrow;
    arrow.moveTo({0.5, 0.5});
    arrow.lineTo({9.5, 0.5});
    arrow.lineTo({5, 5.5});
    arrow.close();
    g.addPath(arrow);
    g.fillPath();
}

// Under the chosen direction: a rounded bar.
void drawLinesDirectionMarker(GraphicsContext& g) {
    g.setFillColor(directionBlue());
    g.addPath(Path::roundedRect({0, 0, 130, 4}, 2));
    g.fillPath();
}

// From the first station to the last of a line that runs one way.
void drawLinesOneWayArrow(GraphicsContext& g) {
    g.setFillColor(directionBlue());
    fillStrokes(g, {{{2, 8}, {21, 8}}, {{15.5, 3}, {21, 8}, {15.5, 13}}}, 2);
}

const DrawingSet lines({
    {"home_btn_delete", {22, 22}, drawDelete},
    {"home_header_line", {300, 2}, drawRowLine},
    {"home_city_arrow", {10, 6}, drawCityArrow},
    {"list_icon", {19, 19}, drawLineIcon},
    {"station_icon_info", {16, 16}, drawInfo},
    {"station_direction_marker", {130, 4}, drawLinesDirectionMarker},
    {"station_oneway_arrow", {24, 16}, drawLinesOneWayArrow},
});

}  // namespace
}  // namespace imagegen
