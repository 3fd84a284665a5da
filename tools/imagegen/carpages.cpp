// The car service's member pages: the licence placeholder, the car detail's header and
// row icons, the records' settings button, the about pages and their page dots.

#include "Drawing.h"

namespace imagegen {
namespace {

Color accent() { return Color::rgb255(99, 189, 234); }
Color carInk() { return Color::rgb255(120, 130, 140); }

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
    g.setFillColor(carInk());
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

// The car detail's header: a car of the service parked on a street of the city, under
// a sky in the service's colour, with room above for nothing but sky.
void drawDetailHeader(GraphicsContext& g) {
    const double w = 320, h = 120;
    g.saveState();
    g.clipToRect({0, 0, w, h});
    g.drawLinearGradient({{0, Color::rgb255(120, 200, 240)}, {1, Color::rgb255(214, 239, 251)}}, {0, 0}, {0, 86});
    g.restoreState();
    // The skyline behind the street.
    g.setFillColor(Color::rgb255(176, 219, 242));
    const double towers[][3] = {{8, 40, 26},  {38, 28, 20},  {62, 50, 30}, {96, 36, 18},  {210, 44, 24},
                                {238, 26, 22}, {264, 54, 18}, {286, 38, 28}, {126, 58, 14}, {184, 60, 20}};
    for (const auto& t : towers) g.fillRect({t[0], 86 - t[1], t[2], t[1]});
    // The street: pavement, road and its lane marks.
    g.setFillColor(Color::rgb255(206, 212, 218));
    g.fillRect({0, 86, w, 6});
    g.setFillColor(Color::rgb255(96, 104, 114));
    g.fillRect({0, 92, w, h - 92});
    g.setFillColor(Color::rgb255(236, 240, 244));
    for (double x = 6; x < w; x += 34) g.fillRect({x, 106, 18, 2.5});

    // The car, seen from the side, standing on the road.
    const double x0 = 104, ground = 100;
    g.setFillColor(Color::rgb255(40, 60, 80, 0.25));
    g.addPath(Path::roundedRect({x0 + 4, ground - 3, 104, 6}, 3));
    g.fillPath();
    Path body;
    body.moveTo({x0, ground - 12});
    body.lineTo({x0 + 2, ground - 26});
    body.lineTo({x0 + 24, ground - 30});
    body.lineTo({x0 + 40, ground - 50});
    body.lineTo({x0 + 78, ground - 50});
    body.lineTo({x0 + 96, ground - 30});
    body.lineTo({x0 + 110, ground - 26});
    body.lineTo({x0 + 112, ground - 12});
    body.close();
    g.setFillColor(Color::white());
    g.addPath(body);
    g.fillPath();
    g.setFillColor(accent());
    g.fillRect({x0 + 1, ground - 22, 111, 6});
    // Windows.
    g.setFillColor(Color::rgb255(150, 190, 215));
    Path front, back;
    front.moveTo({x0 + 30, ground - 31});
    front.lineTo({x0 + 43, ground - 46});
    front.lineTo({x0 + 56, ground - 46});
    front.lineTo({x0 + 56, ground - 31});
    front.close();
    back.moveTo({x0 + 60, ground - 31});
    back.lineTo({x0 + 60, ground - 46});
    back.lineTo({x0 + 76, ground - 46});
    back.lineTo({x0 + 89, ground - 31});
    back.close();
    g.addPath(front);
    g.addPath(back);
    g.fillPath();
    // Lights.
    g.setFillColor(Color::rgb255(255, 214, 90));
    g.addPath(Path::roundedRect({x0 + 104, ground - 25, 7, 4}, 1.5));
    g.fillPath();
    g.setFillColor(Color::rgb255(230, 70, 60));
    g.addPath(Path::roundedRect({x0 + 1, ground - 25, 5, 4}, 1.5));
    g.fillPath();
    for (double x : {x0 + 26, x0 + 88}) {
        g.setFillColor(Color::rgb255(50, 54, 60));
        g.addPath(circle({x, ground - 10}, 11));
        g.fillPath();
        g.setFillColor(Color::rgb255(200, 206, 212));
        g.addPath(circle({x, ground - 10}, 5));
        g.fillPath();
    }
}

void drawDot(GraphicsContext& g, const Color& color) {
    g.setFillColor(color);
    g.addPath(circle({4, 4}, 3.5));
    g.fillPath();
}

const DrawingSet carpages({
    {"vyx_drive_default", {100, 64}, drawDriveDefault},
    {"vyx_detail_header", {320, 120}, drawDetailHeader},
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
