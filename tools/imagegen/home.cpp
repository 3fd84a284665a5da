// The lines tab's start-up pictures: the car-service entry of its navigation bar, the
// four pages of its one-time guide (one set for each screen height), and the launch
// picture the dormant update overlay shows (one for each screen height).

#include "Drawing.h"

namespace imagegen {
namespace {

Color homeBlue() { return Color::rgb255(99, 189, 234); }
Color deepBlue() { return Color::rgb255(44, 132, 196); }

// A small white car seen from the side, for the blue navigation bar.
void drawCarEntry(GraphicsContext& g) {
    g.setFillColor(Color::white());
    Path body;
    body.moveTo({2, 15});
    body.lineTo({2, 11});
    body.lineTo({7, 10});
    body.lineTo({11, 5});
    body.lineTo({21, 5});
    body.lineTo({26, 10});
    body.lineTo({30, 11});
    body.lineTo({30, 15});
    body.close();
    g.addPath(body);
    g.fillPath();
    g.setFillColor(homeBlue());
    g.addPath(Path::roundedRect({12.5, 6.5, 4, 3.5}, 1));
    g.addPath(Path::roundedRect({18, 6.5, 4, 3.5}, 1));
    g.fillPath();
    for (double x : {9.0, 23.0}) {
        g.setFillColor(Color::white());
        g.addPath(circle({x, 16}, 3.6));
        g.fillPath();
        g.setFillColor(homeBlue());
        g.addPath(circle({x, 16}, 1.4));
        g.fillPath();
    }
}

// A bus front: body, windscreen, lights and wheels, centred at `c`, `w` points wide.
void drawBusFront(GraphicsContext& g, Point c, double w, const Color& body, const Color& glass) {
    const double h = w * 1.15;
    g.setFillColor(body);
    g.addPath(Path::roundedRect({c.x - w / 2, c.y - h / 2, w, h}, w * 0.14));
    g.fillPath();
    g.setFillColor(glass);
    g.addPath(Path::roundedRect({c.x - w * 0.38, c.y - h * 0.38, w * 0.76, h * 0.4}, w * 0.06));
    g.fillPath();
    for (double side : {-1.0, 1.0}) {
        g.addPath(circle({c.x + side * w * 0.3, c.y + h * 0.24}, w * 0.07));
        g.fillPath();
        g.setFillColor(body);
        g.fillRect({c.x + side * w * 0.32 - w * 0.08, c.y + h / 2 - 1, w * 0.16, h * 0.1});
        g.setFillColor(glass);
    }
}

// A page of the guide: a coloured field with a picture of one thing the application
// does, and as many dots below as pages, the page's own filled.
std::function<void(GraphicsContext&)> guidePage(int page, double height) {
    return [page, height](GraphicsContext& g) {
        static const Color fields[] = {Color::rgb255(99, 189, 234), Color::rgb255(86, 178, 140),
                                       Color::rgb255(240, 160, 70), Color::rgb255(44, 132, 196)};
        g.setFillColor(fields[page - 1]);
        g.fillRect({0, 0, 320, height});
        const Color white = Color::white();
        const Color soft = Color::white(1, 0.5);
        const Point centre{160, height * 0.42};
        switch (page) {
            case 1:  // a line's buses coming to the rider's station
                drawBusFront(g, centre, 110, white, fields[0]);
                break;
            case 2: {  // a line diagram with a bus on it
                g.setFillColor(white);
                fillStrokes(g, {{{40, centre.y}, {280, centre.y}}}, 6);
                for (int i = 0; i < 7; ++i) fillStrokes(g, {{{50 + i * 36.7, centre.y}}}, 16);
                drawBusFront(g, {123, centre.y - 46}, 40, white, fields[1]);
                break;
            }
            case 3: {  // a pin over a city map
                g.setFillColor(soft);
                for (double x = 40; x <= 280; x += 40) fillStrokes(g, {{{x, centre.y - 90}, {x, centre.y + 90}}}, 2);
                for (double y = -90; y <= 90; y += 45) fillStrokes(g, {{{40, centre.y + y}, {280, centre.y + y}}}, 2);
                g.setFillColor(white);
                g.addPath(circle({centre.x, centre.y - 20}, 30));
                g.fillPath();
                Path tail;
                tail.moveTo({centre.x - 26, centre.y - 5});
                tail.lineTo({centre.x, centre.y + 50});
                tail.lineTo({centre.x + 26, centre.y - 5});
                tail.close();
                g.addPath(tail);
                g.fillPath();
                g.setFillColor(fields[2]);
                g.addPath(circle({centre.x, centre.y - 20}, 12));
                g.fillPath();
                break;
            }
            default: {  // the last page: a wide button to start
                drawBusFront(g, {centre.x, centre.y - 30}, 80, white, fields[3]);
                g.setStrokeColor(white);
                strokeOutline(g, Path::roundedRect({90, height * 0.72, 140, 40}, 20), 2);
                g.setFillColor(white);
                fillStrokes(g, {{{150, height * 0.72 + 12}, {162, height * 0.72 + 20}, {150, height * 0.72 + 28}}},
                            3);
                break;
            }
        }
        for (int i = 1; i <= 4; ++i) {
            g.setFillColor(i == page ? white : soft);
            g.addPath(circle({160 + (i - 2.5) * 16, height - 30}, 4));
            g.fillPath();
        }
    };
}

// The launch picture: the application's blue with a bus front in the middle.
std::function<void(GraphicsContext&)> launchPicture(double height) {
    return [height](GraphicsContext& g) {
        g.drawLinearGradient({{0, homeBlue()}, {1, deepBlue()}}, {0, 0}, {0, height});
        drawBusFront(g, {160, height / 2}, 90, Color::white(), deepBlue());
    };
}

const DrawingSet home({
    {"vyx_home", {32, 22}, drawCarEntry},
    {"vyx_gudie_1", {320, 480}, guidePage(1, 480)},
    {"vyx_gudie_2", {320, 480}, guidePage(2, 480)},
    {"vyx_gudie_3", {320, 480}, guidePage(3, 480)},
    {"vyx_gudie_4", {320, 480}, guidePage(4, 480)},
    {"vyx_gudie_1_h", {320, 568}, guidePage(1, 568)},
    {"vyx_gudie_2_h", {320, 568}, guidePage(2, 568)},
    {"vyx_gudie_3_h", {320, 568}, guidePage(3, 568)},
    {"vyx_gudie_4_h", {320, 568}, guidePage(4, 568)},
    {"Default", {320, 480}, launchPicture(480)},
    {"Default-568h", {320, 568}, launchPicture(568)},
});

}  // namespace
}  // namespace imagegen
