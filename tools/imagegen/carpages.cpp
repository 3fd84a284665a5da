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

// An about page: sky over a road with the service's car; page 3 at dusk.
void drawAboutPage(GraphicsContext& g, Size size, bool dusk) {
    const Color top = dusk ? Color::rgb255(250, 170, 120) : Color::rgb255(120, 200, 240);
    const Color bottom = dusk ? Color::rgb255(255, 225, 190) : Color::rgb255(225, 244, 252);
    g.saveState();
    g.addRect({0, 0, size.width, size.height});
    g.clip();
    g.drawLinearGradient({{0, top}, {1, bottom}}, {0, 0}, {0, size.height});
    g.restoreState();
    const double road = size.height * 0.7;
    g.setFillColor(Color::rgb255(90, 96, 104));
    g.fillRect({0, road, size.width, size.height - road});
    g.setFillColor(Color::white());
    for (double x = 10; x < size.width; x += 60) g.fillRect({x, road + 40, 30, 4});
    // The car, centred above the road.
    const double cx = size.width / 2, base = road + 10;
    g.setFillColor(dusk ? Color::rgb255(230, 80, 70) : accent());
    g.addPath(Path::roundedRect({cx - 90, base - 50, 180, 40}, 12));
    g.fillPath();
    g.addPath(Path::roundedRect({cx - 55, base - 85, 110, 45}, 16));
    g.fillPath();
    g.setFillColor(Color::rgb255(235, 245, 250));
    g.addPath(Path::roundedRect({cx - 45, base - 77, 42, 30}, 6));
    g.addPath(Path::roundedRect({cx + 3, base - 77, 42, 30}, 6));
    g.fillPath();
    g.setFillColor(Color::rgb255(40, 40, 40));
    g.addPath(circle({cx - 52, base - 8}, 16));
    g.addPath(circle({cx + 52, base - 8}, 16));
    g.fillPath();
    g.setFillColor(Color::rgb255(200, 200, 200));
    g.addPath(circle({cx - 52, base - 8}, 6));
    g.addPath(circle({cx + 52, base - 8}, 6));
    g.fillPath();
    // The sun or the moon.
    g.setFillColor(dusk ? Color::rgb255(255, 240, 200) : Color::rgb255(255, 220, 90));
    g.addPath(circle({size.width - 70, size.height * 0.18}, 28));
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
    {"vyx_gudie_2", {320, 480}, [](GraphicsContext& g) { drawAboutPage(g, {320, 480}, false); }},
    {"vyx_gudie_3", {320, 480}, [](GraphicsContext& g) { drawAboutPage(g, {320, 480}, true); }},
    {"vyx_gudie_2_h", {320, 568}, [](GraphicsContext& g) { drawAboutPage(g, {320, 568}, false); }},
    {"vyx_gudie_3_h", {320, 568}, [](GraphicsContext& g) { drawAboutPage(g, {320, 568}, true); }},
});

}  // namespace
}  // namespace imagegen
