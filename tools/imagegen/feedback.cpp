// The feedback conversation's bubbles, list background and send button, and the subway
// map viewer's map, tip panel and zoom buttons.

#include "Drawing.h"

#include <vector>

namespace imagegen {
namespace {

// A speech bubble with its tail at the top left, where the writer's name stands. The
// tail and the rounded corners lie within the caps the cell stretches around (22
// points from the left, 12 from the top), so any size keeps their shape.
void drawBubble(GraphicsContext& g, const Color& fill, const Color& edge) {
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

void drawTalk(GraphicsContext& g) { drawBubble(g, Color::rgb255(205, 236, 176), Color::rgb255(150, 196, 120)); }
void drawReply(GraphicsContext& g) { drawBubble(g, Color::white(), Color::rgb255(196, 204, 212)); }

// A faint diagonal weave, repeated behind the conversation.
void drawBackground(GraphicsContext& g) {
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

// The network: a few lines across a light city, stations as white rings, transfers as
// larger rings. Drawn taller than a phone screen, so the viewer fits it to the height.
constexpr Size kMapSize{420, 630};

struct MetroLine {
    Color color;
    std::vector<Point> stops;
};

std::vector<MetroLine> metroLines() {
    return {
        {Color::rgb255(0, 166, 80), {{20, 300}, {90, 300}, {160, 300}, {210, 300}, {280, 300}, {350, 300}, {400, 300}}},
        {Color::rgb255(244, 152, 0), {{60, 90}, {110, 140}, {160, 190}, {210, 240}, {210, 300}, {210, 380}, {260, 430}, {330, 500}, {380, 560}}},
        {Color::rgb255(0, 120, 200), {{210, 40}, {210, 120}, {280, 190}, {280, 300}, {280, 380}, {210, 450}, {140, 520}, {90, 590}}},
        {Color::rgb255(220, 40, 40), {{30, 440}, {90, 400}, {160, 380}, {210, 380}, {280, 380}, {360, 380}, {400, 350}}},
        {Color::rgb255(150, 80, 170), {{360, 70}, {330, 130}, {280, 190}, {200, 190}, {160, 190}, {90, 220}, {40, 250}}},
    };
}

void drawSubway(GraphicsContext& g) {
    g.setFillColor(Color::rgb255(250, 249, 245));
    g.fillRect({0, 0, kMapSize.width, kMapSize.height});
    // The bay and a river, so the map reads as a city.
    g.setFillColor(Color::rgb255(205, 228, 242));
    Path bay;
    bay.moveTo({0, 560});
    bay.lineTo({60, 530});
    bay.lineTo({170, 600});
    bay.lineTo({260, 630});
    bay.lineTo({0, 630});
    bay.close();
    g.addPath(bay);
    g.fillPath();
    fillStrokes(g, {cubic({420, 120}, {320, 240}, {140, 250}, {0, 330}, 24)}, 7);
    g.setFillColor(Color::rgb255(222, 238, 214));
    g.addPath(Path::roundedRect({300, 220, 90, 50}, 12));
    g.fillPath();

    const auto lines = metroLines();
    for (const auto& line : lines) {
        g.setFillColor(line.color);
        fillStrokes(g, {line.stops}, 6);
    }
    // A stop two lines share is a transfer.
    std::vector<Point> seen, transfers;
    for (const auto& line : lines) {
        for (const Point& stop : line.stops) {
            bool again = false;
            for (const Point& p : seen) again = again || (p.x == stop.x && p.y == stop.y);
            if (again) transfers.push_back(stop);
            else seen.push_back(stop);
        }
    }
    for (const Point& stop : seen) {
        g.setFillColor(Color::white());
        g.addPath(circle(stop, 4.5));
        g.fillPath();
        g.setFillColor(Color::rgb255(70, 70, 70));
        strokeOutline(g, circle(stop, 4.5), 1.5);
    }
    for (const Point& stop : transfers) {
        g.setFillColor(Color::white());
        g.addPath(circle(stop, 7));
        g.fillPath();
        g.setFillColor(Color::rgb255(30, 30, 30));
        strokeOutline(g, circle(stop, 7), 2);
    }
    // The legend: one swatch per line.
    for (size_t i = 0; i < lines.size(); ++i) {
        g.setFillColor(lines[i].color);
        g.addPath(Path::roundedRect({16, 20 + 14 * double(i), 22, 8}, 3));
        g.fillPath();
    }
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
    {"background", {16, 16}, drawBackground},
    {"send", {58, 30}, drawSend},
    {"subway", kMapSize, drawSubway},
    {"subway_bg_tip", {30, 30}, drawTip},
    {"subway_plus_default", {44, 44}, [](GraphicsContext& g) { drawZoomButton(g, true, true); }},
    {"subway_plus_disabled", {44, 44}, [](GraphicsContext& g) { drawZoomButton(g, true, false); }},
    {"subway_narrow_default", {44, 44}, [](GraphicsContext& g) { drawZoomButton(g, false, true); }},
    {"subway_narrow_disabled", {44, 44}, [](GraphicsContext& g) { drawZoomButton(g, false, false); }},
});

}  // namespace
}  // namespace imagegen
