// The car service's member pages: the licence placeholder, the car detail's row icons,
// the records' settings button, the about pages and their page dots.

#include "Drawing.h"

namespace imagegen {
namespace {

Color accent() { return Color::rgb255(99, 189, 234); }
Color ink() { return Color::rgb255(120, 130, 140); }

// A licence card: a pale card with a portrait and three lines of text.
void drawDriveDefault(GraphicsContext& g) {
    g.setFillColor(Color::rgb255(236, 238, 240));
    g.addPath(Path::roundedRect({0.5, 0.5, 99, 63}, 5));
    g.fillPath();
    g.setStrokeColor(Color::rgb255(200, 205, 210));
    strokeOutline(g, Path::roundedRect({0.5, 0.5, 99, 63}, 5), 1);
    g.setFillColor(Color::rgb255(190, 196, 202));
    g.addPath(circle({24, 24}, 8));
    g.fillPath();
    g.addPath(Path::roundedRect({12, 34, 24, 18}, 8));
    g.fillPath();
    fillStrokes(g, {{{46, 18}, {88, 18}}, {{46, 32}, {80, 32}}, {{46, 46}, {70, 46}}}, 4);
}

// A small car seen from the side.
void drawCarIcon(GraphicsContext& g) {
    g.setFillColor(accent());
    g.addPath(Path::roundedRect({2, 10, 20, 8}, 3));
    g.fillPath();
    g.addPath(Path::roundedRect({6, 5, 12, 8}, 3));
    g.fillPath();
    g.setFillColor(Color::white());
    g.addPath(Path::roundedRect({8, 7, 8, 4}, 1));
    g.fillPath();
    g.setFillColor(ink());
    g.addPath(circle({7, 18.5}, 2.5));
    g.addPath(circle({17, 18.5}, 2.5));
    g.fillPath();
}

// A map pin.
void drawLocationIcon(GraphicsContext& g) {
    g.setFillColor(accent());
    fillStrokes(g, {cubic({12, 22}, {5, 14}, {5, 12}, {5, 10}, 8), cubic({12, 22}, {19, 14}, {19, 12}, {19, 10}, 8)}, 2);
    g.addPath(circle({12, 9.5}, 7));
    g.fillPath();
    g.setFillColor(Color::white());
    g.addPath(circle({12, 9.5}, 3));
    g.fillPath();
}

// A clock face: the car's state.
void drawStatusIcon(GraphicsContext& g) {
    g.setFillColor(accent());
    g.addPath(circle({12, 12}, 9.5));
    g.fillPath();
    g.setFillColor(Color::white());
    fillStrokes(g, {{{12, 6}, {12, 12}, {16, 14}}}, 2);
}

// A white cog for the navigation bar.
void drawSettingIcon(GraphicsContext& g) {
    g.setFillColor(Color::white());
    std::vector<std::vector<Point>> teeth;
    for (int i = 0; i < 8; ++i) {
        const double angle = i * pi / 4;
        teeth.push_back({onCircle({11, 11}, 6, angle), onCircle({11, 11}, 9.5, angle)});
    }
    fillStrokes(g, teeth, 3.5);
    g.addPath(circle({11, 11}, 7));
    g.fillPath();
    g.setFillColor(Color::rgb255(60, 60, 60));
    g.addPath(circle({11, 11}, 3));
    g.fillPath();
}

// The service's wide blue button, behind the white title the screens set on it.
void drawWideButton(GraphicsContext& g) {
    g.setFillColor(accent());
    g.addPath(Path::roundedRect({0.5, 0.5, 289, 43}, 5));
    g.fillPath();
}

void drawDot(GraphicsContext& g, const Color& color) {
    g.setFillColor(color);
    g.addPath(circle({4, 4}, 3.5));
    g.fillPath();
}

const DrawingSet carpages({
    {"vyx_drive_default", {100, 64}, drawDriveDefault},
    {"vyx_detail_icon_car", {24, 24}, drawCarIcon},
    {"vyx_detail_icon_location", {24, 24}, drawLocationIcon},
    {"vyx_detail_icon_status", {24, 24}, drawStatusIcon},
    {"vyx_detail_setting", {22, 22}, drawSettingIcon},
    {"vyx_login_btn", {290, 44}, drawWideButton},
    {"vyx_about_selected", {8, 8}, [](GraphicsContext& g) { drawDot(g, Color::rgb255(230, 70, 60)); }},
    {"vyx_about_default", {8, 8}, [](GraphicsContext& g) { drawDot(g, Color::white()); }},
});

}  // namespace
}  // namespace imagegen
