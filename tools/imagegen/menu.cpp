// Images that several line screens share: the navigation bar's menu button, the
// pictures of the pop-up menu's entries (white on the menu's dark panel) and the clock
// that marks a get-off station.

#include "Drawing.h"

#include <cmath>

namespace imagegen {
namespace {

constexpr Size menuIconSize{20, 20};
constexpr double menuLine = 1.6;

// Three bullet rows, white, in the same 44 by 30 touch area as the back button.
void drawNavList(GraphicsContext& g) {
    g.setFillColor(Color::white());
    for (double y : {8.5, 15.0, 21.5}) fillStrokes(g, {{{14, y}}, {{19, y}, {31, y}}}, 2.4);
}

// A folded map: three panels with a route across them.
void drawMapIcon(GraphicsContext& g) {
    g.setStrokeColor(Color::white());
    g.setFillColor(Color::white());
    Path fold;
    fold.moveTo({2.5, 5});
    fold.lineTo({7.5, 3});
    fold.lineTo({12.5, 5});
    fold.lineTo({17.5, 3});
    fold.lineTo({17.5, 15});
    fold.lineTo({12.5, 17});
    fold.lineTo({7.5, 15});
    fold.lineTo({2.5, 17});
    fold.close();
    strokeOutline(g, fold, menuLine);
    fillStrokes(g, {{{7.5, 3.5}, {7.5, 14.5}}, {{12.5, 5.5}, {12.5, 16.5}}}, 1);
}

// A speech bubble with three dots.
void drawCommentIcon(GraphicsContext& g) {
    g.setStrokeColor(Color::white());
    g.setFillColor(Color::white());
    Path bubble;
    bubble.moveTo({5, 3.5});
    bubble.lineTo({15, 3.5});
    bubble.arc({15, 6.5}, 3, -pi / 2, 0, true);
    bubble.lineTo({18, 11.5});
    bubble.arc({15, 11.5}, 3, 0, pi / 2, true);
    bubble.lineTo({9, 14.5});
    bubble.lineTo({5, 17.5});
    bubble.lineTo({5.5, 14.5});
    bubble.arc({5, 11.5}, 3, pi / 2, pi, true);
    bubble.lineTo({2, 6.5});
    bubble.arc({5, 6.5}, 3, pi, 3 * pi / 2, true);
    bubble.close();
    strokeOutline(g, bubble, menuLine);
    fillStrokes(g, {{{6.5, 9}}, {{10, 9}}, {{13.5, 9}}}, 2);
}

// A pencil across the icon, its tip at the lower left.
void drawCorrectionIcon(GraphicsContext& g) {
    g.setStrokeColor(Color::white());
    g.setFillColor(Color::white());
    Path pencil;
    pencil.moveTo({3, 17});
    pencil.lineTo({4.2, 12.6});
    pencil.lineTo({13.6, 3.2});
    pencil.lineTo({16.8, 6.4});
    pencil.lineTo({7.4, 15.8});
    pencil.close();
    strokeOutline(g, pencil, menuLine);
    fillStrokes(g, {{{11.8, 5}, {15, 8.2}}}, 1.2);
}

// Three joined dots: passing something on.
void drawShareIcon(GraphicsContext& g) {
    g.setStrokeColor(Color::white());
    g.setFillColor(Color::white());
    Point a{5, 10}, b{15, 4.5}, c{15, 15.5};
    fillStrokes(g, {{a, b}, {a, c}}, 1.4);
    for (Point p : {a, b, c}) {
        g.addPath(circle(p, 2.6));
        g.fillPath();
    }
}

// A small red clock face with its hands at ten past ten.
void drawClock(GraphicsContext& g) {
    Point center{8, 8};
    g.setFillColor(Color::white());
    g.addPath(circle(center, 7));
    g.fillPath();
    g.setStrokeColor(Color::rgb255(226, 62, 52));
    strokeOutline(g, circle(center, 6.2), 1.4);
    g.setFillColor(Color::rgb255(226, 62, 52));
    fillStrokes(g, {{onCircle(center, 3.6, -pi * 0.83), center, onCircle(center, 4.6, -pi * 0.17)}}, 1.3);
}

const DrawingSet menu({
    {"nav_list", {44, 30}, drawNavList},
    {"ele_icon_map", menuIconSize, drawMapIcon},
    {"ele_icon_comment", menuIconSize, drawCommentIcon},
    {"ele_icon_correction", menuIconSize, drawCorrectionIcon},
    {"ele_icon_share", menuIconSize, drawShareIcon},
    {"ele_clock", {16, 16}, drawClock},
});

}  // namespace
}  // namespace imagegen
