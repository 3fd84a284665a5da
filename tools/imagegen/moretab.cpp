// The more tab's row icons (a white picture on a rounded tile of its own colour) and
// the application's icon, which the share sheet sends as WeChat's thumbnail and the
// software-support page shows.

#include "Drawing.h"

namespace imagegen {
namespace {

constexpr Size iconSize{24, 24};
constexpr double line = 1.6;

void tile(GraphicsContext& g, const Color& color) {
    g.setFillColor(color);
    g.addPath(Path::roundedRect({0.5, 0.5, 23, 23}, 5));
    g.fillPath();
    g.setFillColor(Color::white());
    g.setStrokeColor(Color::white());
}

// A police light on its base.
void drawAlarm(GraphicsContext& g) {
    tile(g, Color::rgb255(224, 90, 79));
    Path dome;
    dome.moveTo({7, 16});
    dome.lineTo({7, 11});
    dome.arc({12, 11}, 5, pi, 2 * pi, false);
    dome.lineTo({17, 16});
    dome.close();
    g.addPath(dome);
    g.fillPath();
    g.fillRect({5, 17, 14, 2.5});
    fillStrokes(g, {{{12, 3.5}, {12, 4.5}}, {{5, 6}, {6, 7}}, {{19, 6}, {18, 7}}}, 1.4);
}

// A notice board on a post.
void drawNotice(GraphicsContext& g) {
    tile(g, Color::rgb255(245, 166, 35));
    strokeOutline(g, Path::roundedRect({5, 5, 14, 10}, 1.5), line);
    fillStrokes(g, {{{8, 8.5}, {16, 8.5}}, {{8, 11.5}, {13, 11.5}}, {{12, 15}, {12, 19.5}}}, 1.4);
}

// Two speech bubbles.
void drawFeedback(GraphicsContext& g) {
    tile(g, Color::rgb255(80, 200, 120));
    strokeOutline(g, Path::roundedRect({4.5, 5, 11, 8}, 3), line);
    fillStrokes(g, {{{7, 13}, {6, 16}, {9.5, 13}}}, 1.2);
    g.addPath(Path::roundedRect({10, 10.5, 10, 7}, 3));
    g.fillPath();
    fillStrokes(g, {{{17, 17}, {18.5, 19.5}}}, 1.6);
}

// A clock.
void drawWait(GraphicsContext& g) {
    tile(g, Color::rgb255(99, 189, 234));
    strokeOutline(g, circle({12, 12}, 7), line);
    fillStrokes(g, {{{12, 7.5}, {12, 12}, {15.5, 14}}}, 1.6);
}

// Three joined dots.
void drawShare(GraphicsContext& g) {
    tile(g, Color::rgb255(155, 89, 182));
    fillStrokes(g, {{{7, 12}, {16.5, 7}}, {{7, 12}, {16.5, 17}}}, 1.4);
    for (Point p : {Point{7, 12}, Point{16.5, 7}, Point{16.5, 17}}) {
        g.addPath(circle(p, 2.6));
        g.fillPath();
    }
}

// A train's front.
void drawMoreTabSubway(GraphicsContext& g) {
    tile(g, Color::rgb255(52, 152, 219));
    strokeOutline(g, Path::roundedRect({7, 4.5, 10, 13}, 3), line);
    g.fillRect({8.5, 7, 7, 4});
    fillStrokes(g, {{{9.5, 14.5}}, {{14.5, 14.5}}, {{9, 18}, {7, 20}}, {{15, 18}, {17, 20}}}, 1.6);
}

// A star.
void drawComment(GraphicsContext& g) {
    tile(g, Color::rgb255(241, 196, 15));
    Path star;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 ? 3.2 : 7.5;
        const Point p = onCircle({12, 12.8}, radius, -pi / 2 + i * pi / 5);
        if (i == 0) star.moveTo(p);
        else star.lineTo(p);
    }
    star.close();
    g.addPath(star);
    g.fillPath();
}

// An "i" in a ring.
void drawAbout(GraphicsContext& g) {
    tile(g, Color::rgb255(26, 188, 156));
    strokeOutline(g, circle({12, 12}, 7), line);
    fillStrokes(g, {{{12, 8.3}}, {{12, 11}, {12, 15.8}}}, 1.8);
}

// An arrow up out of a tray.
void drawVersion(GraphicsContext& g) {
    tile(g, Color::rgb255(127, 140, 141));
    fillStrokes(g, {{{12, 5}, {12, 14}}, {{8, 9}, {12, 5}, {16, 9}}, {{6, 14}, {6, 18}, {18, 18}, {18, 14}}}, 1.6);
}

// The application's icon: a white bus front on the bar's blue.
void drawAppIcon(GraphicsContext& g) {
    g.setFillColor(Color::rgb255(99, 189, 234));
    g.addPath(Path::roundedRect({0, 0, 60, 60}, 12));
    g.fillPath();
    g.setFillColor(Color::white());
    g.addPath(Path::roundedRect({15, 10, 30, 36}, 6));
    g.fillPath();
    g.setFillColor(Color::rgb255(99, 189, 234));
    g.addPath(Path::roundedRect({19, 15, 22, 14}, 2));
    g.fillPath();
    for (Point p : {Point{22, 37}, Point{38, 37}}) {
        g.addPath(circle(p, 2.5));
        g.fillPath();
    }
    g.setFillColor(Color::white());
    g.fillRect({18, 46, 6, 5});
    g.fillRect({36, 46, 6, 5});
}

const DrawingSet moretab({
    {"more_icon_alarm", iconSize, drawAlarm},
    {"more_icon_notice", iconSize, drawNotice},
    {"more_icon_feedback", iconSize, drawFeedback},
    {"more_icon_wait", iconSize, drawWait},
    {"more_icon_share", iconSize, drawShare},
    {"more_icon_subway", iconSize, drawMoreTabSubway},
    {"more_icon_comment", iconSize, drawComment},
    {"more_icon_about", iconSize, drawAbout},
    {"more_icon_version", iconSize, drawVersion},
    {"Icon", {60, 60}, drawAppIcon},
});

}  // namespace
}  // namespace imagegen
