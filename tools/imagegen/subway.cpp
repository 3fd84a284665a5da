// The subway map viewer's map: the simulated default city's metro lines as the journey
// planner knows them, drawn as a rider's network map with every station named, the
// lines named at their ends and a legend. One line runs west to east, the other south
// to north; they cross at the centre, where riders change.

#include "Drawing.h"

#include <cmath>
#include <string>
#include <vector>

#include "kit/ui/Font.h"
#include "sim/City.h"

namespace imagegen {
namespace {

// Stations 36 points apart (two blocks of the city); the map is drawn taller than a
// phone screen, so the viewer fits it to the height and the rider zooms in.
constexpr double kStep = 36;
constexpr double kMarginX = 60;
constexpr double kTop = 80;
constexpr Size kMapSize{624, 634};
// The city's blocks are 18 points here (the stations' step is two blocks).
constexpr double kBlock = kStep / 2;

Color paper() { return Color::rgb255(250, 249, 245); }
Color ink() { return Color::rgb255(40, 44, 50); }
Color lineColor(size_t index) { return index == 0 ? Color::rgb255(0, 166, 80) : Color::rgb255(244, 152, 0); }

struct MetroLine {
    std::string name;                   // "地铁1号线"
    std::vector<std::string> stations;  // west to east, or south to north
};

std::vector<MetroLine> metroLines() {
    const sim::City city;
    std::vector<MetroLine> lines;
    for (const sim::Line* line : city.railLinesOf(sim::City::kDefaultCityCode)) {
        MetroLine metro{line->name, {}};
        for (const sim::Station& station : line->directions.front().stations) metro.stations.push_back(station.name);
        lines.push_back(std::move(metro));
    }
    return lines;
}

// "地铁1号线" reads "1号线" on the line's end badges.
std::string shortName(const std::string& name) {
    const std::string prefix = "地铁";
    return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
}

void text(GraphicsContext& g, const std::string& s, const kit::Rect& r, const kit::Font& font, const Color& color,
          kit::TextAlignment alignment = kit::TextAlignment::Left) {
    g.setFillColor(color);
    g.drawText(s, r, font, alignment, kit::LineBreakMode::Clip);
}

void badge(GraphicsContext& g, const std::string& name, Point centre, const Color& color) {
    g.setFillColor(color);
    g.addPath(Path::roundedRect({centre.x - 26, centre.y - 9, 52, 18}, 9));
    g.fillPath();
    text(g, shortName(name), {centre.x - 26, centre.y - 8, 52, 16}, kit::Font::boldSystemFont(11), Color::white(),
         kit::TextAlignment::Center);
}

void station(GraphicsContext& g, Point p, bool transfer) {
    const double r = transfer ? 7.5 : 4.5;
    g.setFillColor(Color::white());
    g.addPath(circle(p, r));
    g.fillPath();
    g.setFillColor(transfer ? ink() : Color::rgb255(70, 70, 70));
    strokeOutline(g, circle(p, r), transfer ? 2.5 : 1.5);
}

void drawSubway(GraphicsContext& g) {
    const auto lines = metroLines();
    g.setFillColor(paper());
    g.fillRect({0, 0, kMapSize.width, kMapSize.height});

    const size_t count = lines.empty() ? 0 : lines.front().stations.size();
    const double span = kStep * double(count > 0 ? count - 1 : 0);
    const Point centre{kMarginX + span / 2, kTop + span / 2};

    // The river runs west to east five and a half blocks north of the centre.
    g.setFillColor(Color::rgb255(205, 228, 242));
    std::vector<Point> river;
    for (double x = -10; x <= kMapSize.width + 10; x += 8)
        river.push_back({x, centre.y - 5.5 * kBlock + 6 * std::sin(x / 60)});
    fillStrokes(g, {river}, 12);

    // Title and legend.
    text(g, "深圳地铁线路图", {16, 12, 240, 20}, kit::Font::boldSystemFont(16), ink());
    for (size_t i = 0; i < lines.size(); ++i) {
        const double y = 40 + 18 * double(i);
        g.setFillColor(lineColor(i));
        g.addPath(Path::roundedRect({16, y + 3, 24, 8}, 4));
        g.fillPath();
        const std::string& first = lines[i].stations.front();
        const std::string& last = lines[i].stations.back();
        text(g, lines[i].name + "  " + first + " — " + last, {46, y - 1, 230, 16}, kit::Font::systemFont(11), ink());
    }

    // The lines, under their stations.
    auto at = [&](size_t line, size_t index) {
        const double offset = kStep * double(index);
        return line == 0 ? Point{kMarginX + offset, centre.y} : Point{centre.x, kTop + span - offset};
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        g.setFillColor(lineColor(i));
        fillStrokes(g, {{at(i, 0), at(i, lines[i].stations.size() - 1)}}, 7);
    }

    const kit::Font name = kit::Font::systemFont(11);
    const size_t middle = count / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& stations = lines[i].stations;
        for (size_t k = 0; k < stations.size(); ++k) {
            const Point p = at(i, k);
            const bool transfer = k == middle && lines.size() > 1;
            station(g, p, transfer);
            if (transfer) continue;
            if (i == 0) {
                // West to east, names above and below in turn, each half starting below
                // its station next to the centre so that the crossing keeps clear.
                const bool below = (k % 2 == 0) == (k < middle);
                text(g, stations[k], {p.x - 36, below ? p.y + 10 : p.y - 24, 72, 14}, name, ink(),
                     kit::TextAlignment::Center);
            } else {
                text(g, stations[k], {p.x + 12, p.y - 7, 110, 14}, name, ink());
            }
        }
    }
    // The station where the lines cross: a dark tag above to the left, tied to the
    // crossing's ring by a short stroke, so it does not read as the next station's name.
    if (lines.size() > 1 && count > 0) {
        const kit::Rect tag{centre.x - 126, centre.y - 46, 104, 18};
        g.setFillColor(ink());
        fillStrokes(g, {{{tag.maxX() - 4, tag.maxY() - 2}, {centre.x - 5, centre.y - 5}}}, 1.5);
        g.addPath(Path::roundedRect(tag, 9));
        g.fillPath();
        text(g, lines[0].stations[middle] + " 换乘", {tag.x(), tag.y() + 1, tag.width(), 16},
             kit::Font::boldSystemFont(11), Color::white(), kit::TextAlignment::Center);
    }
    // Each line's name at both of its ends.
    for (size_t i = 0; i < lines.size(); ++i) {
        const Point first = at(i, 0), last = at(i, lines[i].stations.size() - 1);
        if (i == 0) {
            badge(g, lines[i].name, {first.x - 31, first.y}, lineColor(i));
            badge(g, lines[i].name, {last.x + 31, last.y}, lineColor(i));
        } else {
            badge(g, lines[i].name, {first.x, first.y + 22}, lineColor(i));
            badge(g, lines[i].name, {last.x, last.y - 22}, lineColor(i));
        }
    }
}

const DrawingSet subway({
    {"subway", kMapSize, drawSubway},
});

}  // namespace
}  // namespace imagegen
