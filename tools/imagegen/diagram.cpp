// The line diagram's images: the band behind the road, the road segments of one
// station each (grey before the waiting station, red at it, green after it), the bus
// markers that stand on the road and the badge that counts buses sharing a spot.
//
// The diagram places these by their sizes: a segment starts at its station's column (14
// points for the default small font + 2) and runs on under the next station's dot, so
// the road has no gaps with larger fonts either (columns 39 points apart at the default
// size, 45 at a small font of 18); the station's dot sits over the column, and a
// marker's point meets the top of the dot when its bus stands at a station.

#include "Drawing.h"

#include <cmath>

namespace imagegen {
namespace {

constexpr Size roadSize{45, 14};
constexpr double dotCenterX = 7;  // the middle of the station column
constexpr double dotRadius = 7;   // as wide as the column, hiding the previous segment's end
constexpr double roadWidth = 5;

Color roadGrey() { return Color::rgb255(196, 201, 206); }
Color roadRed() { return Color::rgb255(226, 62, 52); }
Color roadGreen() { return Color::rgb255(64, 176, 98); }

// The band the road runs along: clear at the top, fading into the screens' light blue
// at the road. The same in every column, so stretching it along the strip shows no seam.
void drawDiagramBackground(GraphicsContext& g) {
    g.drawLinearGradient({{0, Color::rgb255(234, 247, 252, 0)}, {1, Color::rgb255(234, 247, 252)}}, {0, 0}, {0, 24});
}

// The road through the column and the gap, the station's dot over it: white in a ring
// of the road's colour.
std::function<void(GraphicsContext&)> segment(Color color) {
    return [color](GraphicsContext& g) {
        const double middle = roadSize.height / 2;
        g.setFillColor(color);
        g.fillRect({0, middle - roadWidth / 2, roadSize.width, roadWidth});
        g.addPath(circle({dotCenterX, middle}, dotRadius));
        g.fillPath();
        g.setFillColor(Color::white());
        g.addPath(circle({dotCenterX, middle}, dotRadius - 2.4));
        g.fillPath();
    };
}

// The waiting station: a solid red dot with a white heart, so it stands out among the
// ringed ones.
void drawRedSegment(GraphicsContext& g) {
    const double middle = roadSize.height / 2;
    g.setFillColor(roadRed());
    g.fillRect({0, middle - roadWidth / 2, roadSize.width, roadWidth});
    g.addPath(circle({dotCenterX, middle}, dotRadius));
    g.fillPath();
    g.setFillColor(Color::white());
    g.addPath(circle({dotCenterX, middle}, 2.6));
    g.fillPath();
}

// A marker with a bus seen from the front, pointing down at the road.
std::function<void(GraphicsContext&)> busMarker(Color color) {
    return [color](GraphicsContext& g) {
        Path marker = Path::roundedRect({0.5, 0.5, 21, 19}, 5);
        marker.moveTo({7.5, 19});
        marker.lineTo({11, 24.5});
        marker.lineTo({14.5, 19});
        marker.close();
        g.setFillColor(color);
        g.addPath(marker);
        g.fillPath();

        g.setFillColor(Color::white());
        g.addPath(Path::roundedRect({5, 3, 12, 12}, 2.5));
        g.fillPath();
        fillStrokes(g, {{{7.5, 15.5}, {7.5, 16.5}}, {{14.5, 15.5}, {14.5, 16.5}}}, 2);
        g.setFillColor(color);
        g.addPath(Path::roundedRect({6.8, 5, 8.4, 4.6}, 1));
        g.fillPath();
        fillStrokes(g, {{{8.3, 12.4}}, {{13.7, 12.4}}}, 1.8);
    };
}

// Red with a white rim; the diagram writes the count over it.
void drawCountBackground(GraphicsContext& g) {
    g.setFillColor(Color::white());
    g.addPath(circle({8, 8}, 8));
    g.fillPath();
    g.setFillColor(roadRed());
    g.addPath(circle({8, 8}, 6.6));
    g.fillPath();
}

const DrawingSet diagram({
    {"ele_bg", {320, 24}, drawDiagramBackground},
    {"ele_road_grey", roadSize, segment(roadGrey())},
    {"ele_road_red", roadSize, drawRedSegment},
    {"ele_road_green", roadSize, segment(roadGreen())},
    {"ele_bus_icon", {22, 25}, busMarker(Color::rgb255(33, 150, 243))},
    {"ele_bus_icon_gray", {22, 25}, busMarker(Color::rgb255(168, 172, 176))},
    {"ele_count_bg", {16, 16}, drawCountBackground},
});

}  // namespace
}  // namespace imagegen
