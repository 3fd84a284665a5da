// The riders' community screens: the stars of the ratings (small in the list, large
// on the form), the write button of the ratings list, and the pictures of an empty
// notice board and an empty ratings list.

#include "Drawing.h"

#include <cmath>

namespace imagegen {
namespace {

Color starYellow() { return Color::rgb255(247, 181, 41); }
Color starGrey() { return Color::rgb255(203, 209, 214); }
Color emptyGrey() { return Color::rgb255(176, 188, 198); }

// A five-pointed star filling a square of `side`, its points up.
Path star(double side) {
    const Point c{side / 2, side * 0.54};
    const double outer = side * 0.48, inner = outer * 0.45;
    Path p;
    for (int i = 0; i < 10; ++i) {
        const Point q = onCircle(c, i % 2 ? inner : outer, -pi / 2 + i * pi / 5);
        if (i == 0) p.moveTo(q);
        else p.lineTo(q);
    }
    p.close();
    return p;
}

void drawStar(GraphicsContext& g, double side, const Color& color) {
    g.setFillColor(color);
    g.addPath(star(side));
    g.fillPath();
}

// Grey, with its left half yellow.
void drawHalfStar(GraphicsContext& g, double side) {
    drawStar(g, side, starGrey());
    g.saveState();
    g.clipToRect({0, 0, side / 2, side});
    drawStar(g, side, starYellow());
    g.restoreState();
}

// A pen over a line, white for the navigation bar, in a 44 by 30 touch area.
void drawWriteButton(GraphicsContext& g) {
    g.setFillColor(Color::white());
    fillStrokes(g, {{{16, 22}, {27, 11}}}, 2.6);
    fillStrokes(g, {{{14, 25}, {30, 25}}}, 1.6);
    fillStrokes(g, {{{28.5, 9.5}, {30, 8}}}, 2.6);
}

// A sheet with lines and a speech bubble, the empty board's and list's picture.
void drawEmptySheet(GraphicsContext& g, bool bubble) {
    g.setStrokeColor(emptyGrey());
    g.setFillColor(emptyGrey());
    Path sheet;
    sheet.moveTo({30, 14});
    sheet.lineTo({90, 14});
    sheet.lineTo({90, 106});
    sheet.lineTo({30, 106});
    sheet.close();
    strokeOutline(g, sheet, 3);
    fillStrokes(g, {{{42, 36}, {78, 36}}, {{42, 52}, {78, 52}}, {{42, 68}, {66, 68}}}, 3);
    if (bubble) {
        g.addPath(circle({88, 92}, 16));
        g.fillPath();
        g.setFillColor(Color::white());
        fillStrokes(g, {{{81, 92}}, {{88, 92}}, {{95, 92}}}, 3.2);
    } else {
        fillStrokes(g, {{{52, 86}}, {{60, 86}}, {{68, 86}}}, 3.2);
    }
}

const DrawingSet community({
    {"comment_star_yellow", {12, 12}, [](GraphicsContext& g) { drawStar(g, 12, starYellow()); }},
    {"comment_star_half", {12, 12}, [](GraphicsContext& g) { drawHalfStar(g, 12); }},
    {"comment_star_gray", {12, 12}, [](GraphicsContext& g) { drawStar(g, 12, starGrey()); }},
    {"comment_create_star_yellow", {30, 30}, [](GraphicsContext& g) { drawStar(g, 30, starYellow()); }},
    {"comment_create_star_gray", {30, 30}, [](GraphicsContext& g) { drawStar(g, 30, starGrey()); }},
    {"nav_comment", {44, 30}, drawWriteButton},
    {"notice_bg_empty", {120, 120}, [](GraphicsContext& g) { drawEmptySheet(g, false); }},
    {"comment_bg_empty", {120, 120}, [](GraphicsContext& g) { drawEmptySheet(g, true); }},
});

}  // namespace
}  // namespace imagegen
