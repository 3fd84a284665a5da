// The feedback conversation's bubbles, list background and send button, and the subway
// map viewer's tip panel and zoom buttons (the map itself is subway.cpp).

#include "Drawing.h"

#include <vector>

namespace imagegen {
namespace {

// A speech bubble with its tail at the top left, where the writer's name stands. The
// tail and the rounded corners lie within the caps the cell stretches around (22
// points from the left, 12 from the top), so any size keeps their shape.
void drawFeedbackBubble(GraphicsContext& g, const Color& fill, const Color& edge) {
    Path bubble;
    bubble.addRoundedRect({6.5, 0.5, 38, 29}, 8);
    bubble.moveTo({7, 6});
    bubble.lineTo({0.5, 9});
    bubble.lineTo({7, 12});
    bubble.close();
    g.setFillColor(fill);
    g.addPath(bubble);
    g.fillPath();
    g.setStrokeColor(edge);
    strokeOutline(g, Path::roundedRect({6.5, 0.5, 38, 29}, 8), 1);
}

void drawTalk(GraphicsContext& g) { drawFeedbackBubble(g, Color::rgb255(205, 236, 176), Color::rgb255(150, 196, 120)); }
void drawReply(GraphicsContext& g) { drawFeedbackBubble(g, Color::white(), Color::rgb255(196, 204, 212)); }

// A faint diagonal weave, repeated behind the conversation.
void drawFeedbackBackground(GraphicsContext& g) {
    g.setFillColor(Color::rgb255(236, 239, 242));
    g.fillRect({0, 0, 16, 16});
    g.setFillColor(Color::rgb255(228, 232, 236));
    fillStrokes(g, {{{0, 16}, {16, 0}}}, 1);
}

// 58 points wide: beside a field of the bar's width less 74 at x 6, with 10 to the edge.
void drawSend(GraphicsContext& g) {
    g.setFillColor(Color::rgb255(46, 139, 214));
    g.addPath(Path::roundedRect({0.5, 0.5, 57, 29}, 5));
    g.fillPath();
}

// A dark translucent panel; the viewer stretches it around its text from the middle.
void drawTip(GraphicsContext& g) {
    g.setFillColor(Color::rgb255(0, 0, 0, 0.65));
    g.addPath(Path::roundedRect({0, 0, 30, 30}, 8));
    g.fillPath();
}

// A round white button with a plus or a minus, grey when the map cannot zoom further.
void drawZoomButton(GraphicsContext& g, bool plus, bool enabled) {
    g.setFillColor(Color::rgb255(255, 255, 255, 0.95));
    g.addPath(circle({22, 22}, 20));
    g.fillPath();
    g.setFillColor(Color::rgb255(180, 186, 192));
    strokeOutline(g, circle({22, 22}, 20), 1);
    g.setFillColor(enabled ? Color::rgb255(60, 66, 72) : Color::rgb255(200, 204, 208));
    std::vector<std::vector<Point>> marks{{{13, 22}, {31, 22}}};
    if (plus) marks.push_back({{22, 13}, {22, 31}});
    fillStrokes(g, marks, 3);
}

const DrawingSet feedback({
    {"feedback_talk", {45, 30}, drawTalk},
    {"feedback_reply", {45, 30}, drawReply},
    {"background", {16, 16}, drawFeedbackBackground},
    {"send", {58, 30}, drawSend},
    {"subway_bg_tip", {30, 30}, drawTip},
    {"subway_plus_default", {44, 44}, [](GraphicsContext& g) { drawZoomButton(g, true, true); }},
    {"subway_plus_disabled", {44, 44}, [](GraphicsContext& g) { drawZoomButton(g, true, false); }},
    {"subway_narrow_default", {44, 44}, [](GraphicsContext& g) { drawZoomButton(g, false, true); }},
    {"subway_narrow_disabled", {44, 44}, [](GraphicsContext& g) { drawZoomButton(g, false, false); }},
});

}  // namespace
}  // namespace imagegen
