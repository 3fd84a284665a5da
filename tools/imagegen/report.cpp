// The incident-report screens: the form's send button and camera tile, and the entry's
// call and report icons.

#include "Drawing.h"

namespace imagegen {
namespace {

Color alarmRed() { return Color::rgb255(224, 90, 79); }
Color tileGrey() { return Color::rgb255(201, 214, 223); }

// A red rounded button behind the white title the form sets on it.
void drawSendButton(GraphicsContext& g) {
    g.setFillColor(alarmRed());
    g.addPath(Path::roundedRect({0.5, 0.5, 59, 29}, 5));
    g.fillPath();
}

// A camera body with its lens, outlined in grey on a pale tile with a dashed feel.
void drawCamera(GraphicsContext& g, Point center, double scale, const Color& color) {
    g.setStrokeColor(color);
    g.setFillColor(color);
    strokeOutline(g, Path::roundedRect({center.x - 13 * scale, center.y - 8 * scale, 26 * scale, 18 * scale}, 3 * scale),
                  2 * scale);
    g.fillRect({center.x - 5 * scale, center.y - 11 * scale, 10 * scale, 3.5 * scale});
    strokeOutline(g, circle({center.x, center.y + 1 * scale}, 5 * scale), 2 * scale);
}

void drawCameraTile(GraphicsContext& g) {
    g.setFillColor(Color::rgb255(244, 247, 249));
    g.addPath(Path::roundedRect({0.5, 0.5, 75, 79}, 5));
    g.fillPath();
    strokeOutline(g, Path::roundedRect({0.5, 0.5, 75, 79}, 5), 1);
    g.setStrokeColor(tileGrey());
    strokeOutline(g, Path::roundedRect({0.5, 0.5, 75, 79}, 5), 1);
    drawCamera(g, {38, 36}, 1, Color::rgb255(140, 160, 175));
    g.setFillColor(Color::rgb255(140, 160, 175));
    fillStrokes(g, {{{38, 58}, {38, 68}}, {{33, 63}, {43, 63}}}, 2);
}

// A white handset.
void drawTel(GraphicsContext& g) {
    g.setFillColor(Color::white());
    fillStrokes(g, {cubic({5, 4}, {3, 12}, {10, 20}, {19, 19}, 20)}, 4);
    fillStrokes(g, {{{4, 3}, {8, 7}}, {{16, 18}, {20, 15}}}, 4.5);
}

void drawReport(GraphicsContext& g) { drawCamera(g, {12, 12}, 0.8, Color::white()); }

const DrawingSet report({
    {"rightSendbtn", {60, 30}, drawSendButton},
    {"cameraBtn", {76, 80}, drawCameraTile},
    {"alarm_tel", {24, 24}, drawTel},
    {"alarm_report", {24, 24}, drawReport},
});

}  // namespace
}  // namespace imagegen
