// The map on a phone screen in the driver against the simulator's tile server: tiles
// replace the grid as they arrive, are fetched once and cancelled once out of view,
// damaged ones stay empty; the rider taps, drags and zooms; the console reads and
// moves the map; and a map of the city centre reads as one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "MapTesting.h"
#include "kit/foundation/Text.h"
#include "kit/map/CalloutView.h"
#include "kit/map/MapTiles.h"

namespace {

using kit::Coordinate2D;
using kit::Point;
using kit::Rect;
using map_testing::isGrid;
using map_testing::isTileLand;
using map_testing::Recorder;
using map_testing::Stop;

class MapOnScreenTest : public map_testing::MapScreenTest {
protected:
    // Share of the frame's pixels (every fourth in each direction) that pass.
    template <class Test>
    static double share(const kit::Image& image, Test test) {
        int hits = 0, all = 0;
        for (int y = 0; y < image.pixelHeight(); y += 4)
            for (int x = 0; x < image.pixelWidth(); x += 4, ++all) hits += test(image.pixel(x, y));
        return double(hits) / all;
    }
    // Holds every tile reply back until holdsEnd(), however long drawing takes.
    void holdTiles() {
        sim::Fault fault;
        fault.kind = sim::Fault::Kind::Hold;
        fault.sticky = true;
        simulator.setFault("*", fault);
    }
    void holdsEnd() { simulator.clearFaults(); }
    std::string tilePath(const kit::TileKey& key) const {
        return loader->urlFor(key).substr(std::string("http://tiles.sim.local").size());
    }
};

TEST_F(MapOnScreenTest, TilesReplaceTheGridAsTheyArrive) {
    holdTiles();
    launch(15);
    const size_t tiles = map().tilesInView().size();
    EXPECT_GE(tiles, 6u) << "a phone screen at zoom 15 spans several tiles";
    auto before = frame();
    EXPECT_GT(share(*before, isGrid), 0.5) << "nothing has arrived: the neutral grid";
    EXPECT_EQ(share(*before, isTileLand), 0);

    holdsEnd();
    ASSERT_TRUE(awaitTiles());
    auto after = frame();
    EXPECT_LT(share(*after, isGrid), 0.01);
    EXPECT_GT(share(*after, isTileLand), 0.2) << "the city's land shows";
    EXPECT_EQ(tileRequests().size(), tiles);
    for (const auto& key : map().tilesInView()) EXPECT_EQ(key.zoom, 15);
}

// While the camera stands still the map keeps its drawn tiles and overlays and draws
// only what moves over them; whatever changes under the markers shows in the next frame.
TEST_F(MapOnScreenTest, TheKeptTilesNeverHideAChangeBeneathTheMarkers) {
    auto pixels = [&] {
        auto image = frame();
        return std::vector<uint32_t>(image->data(), image->data() + image->pixelWidth() * image->pixelHeight());
    };
    holdTiles();
    launch(16);
    const auto drawn = pixels();  // a new camera: drawn directly
    EXPECT_EQ(pixels(), drawn) << "the kept picture is the same picture";
    holdsEnd();
    ASSERT_TRUE(awaitTiles());
    EXPECT_GT(share(*frame(), isTileLand), 0.2) << "tiles that arrive replace the kept grid";

    const Point west{40, 300}, east{280, 300};
    auto line = kit::Polyline::withCoordinates({map().convertPoint(west, &map()), map().convertPoint(east, &map())});
    map().addOverlay(line);
    frame();
    const kit::Color track = pixelAt(*frame(), {160, 300});
    EXPECT_NEAR(track.g * 255, 162, 12) << "an overlay added shows";
    map().viewForOverlay(line.get())->setStrokeColor(kit::Color::rgb255(255, 0, 0));
    const kit::Color red = pixelAt(*frame(), {160, 300});
    EXPECT_GT(red.r, 0.9);
    EXPECT_LT(red.g, 0.1) << "a new colour for a kept overlay shows";

    // A bus coming into view from far away gets its view by the next frame, south of
    // one already there and so stacked above it.
    auto north = kit::make<Stop>(map().convertPoint({160, 200}, &map()), "north");
    auto bus = kit::make<Stop>(map().convertPoint({160, 2000}, &map()), "bus");
    map().addAnnotations({north, bus});
    frame();
    EXPECT_EQ(map().viewForAnnotation(bus.get()), nullptr);
    bus->moveTo(map().convertPoint({160, 240}, &map()));
    auto shot = frame();
    auto busView = map().viewForAnnotation(bus.get());
    ASSERT_NE(busView, nullptr);
    EXPECT_NEAR(busView->center().y - busView->centerOffset().y, 240, 1e-6);
    const auto& subviews = map().subviews();
    const auto at = [&](const std::shared_ptr<kit::AnnotationView>& v) {
        return std::find(subviews.begin(), subviews.end(), v) - subviews.begin();
    };
    EXPECT_LT(at(map().viewForAnnotation(north.get())), at(busView));
    const kit::Color head = pixelAt(*shot, {160, busView->frame().minY() + 10});
    EXPECT_GT(head.r, 0.7) << "its pin is drawn over the kept tiles";
    EXPECT_LT(head.g, 0.4);
}

TEST_F(MapOnScreenTest, AnAnimatedMoveIsDrawnAsItPlays) {
    launch(16);
    ASSERT_TRUE(awaitTiles());
    auto pixels = [&] {
        auto image = frame();
        return std::vector<uint32_t>(image->data(), image->data() + image->pixelWidth() * image->pixelHeight());
    };
    const auto before = pixels();
    const Coordinate2D east = map().convertPoint({260, 284}, &map());
    map().setCenterCoordinate(east, true);
    EXPECT_EQ(pixels(), before) << "the move has not begun to show";
    world.clock().advance(0.15);
    const auto halfway = pixels();
    EXPECT_NE(halfway, before);
    kit::RunLoop::main().runFor(0.2);
    ASSERT_TRUE(awaitTiles());
    const auto after = pixels();
    EXPECT_NE(after, halfway);
    EXPECT_NE(after, before);
    EXPECT_NEAR(map().convertCoordinate(east, &map()).x, 160, 1e-6);
}

TEST_F(MapOnScreenTest, PanningOffAndBackFetchesNoTileTwice) {
    launch(16);
    ASSERT_TRUE(awaitTiles());
    const auto home = map().tilesInView();
    EXPECT_EQ(driver->runCommand("drag -700 0").value_or("").substr(0, 7), "region ");
    ASSERT_TRUE(awaitTiles());
    const auto away = map().tilesInView();
    for (const auto& key : away) EXPECT_FALSE(home.count(key)) << "two screens away, all new";
    driver->runCommand("drag 700 0");
    ASSERT_TRUE(awaitTiles());
    EXPECT_EQ(map().tilesInView(), home);
    const auto requests = tileRequests();
    EXPECT_EQ(requests.size(), home.size() + away.size());
    for (const auto& [path, count] : requests) EXPECT_EQ(count, 1) << path;
}

TEST_F(MapOnScreenTest, TilesScrolledAwayBeforeTheyArriveAreCancelled) {
    holdTiles();
    launch(16);
    const auto first = map().tilesInView();
    driver->runCommand("drag -700 0");
    const auto second = map().tilesInView();
    holdsEnd();
    ASSERT_TRUE(awaitTiles());
    kit::RunLoop::main().runUntil([] { return !kit::net::HttpEngine::anyInFlight(); });
    for (const auto& key : first) EXPECT_EQ(loader->cached(key), nullptr) << "never arrived";
    for (const auto& key : second) EXPECT_NE(loader->cached(key), nullptr);
    // Leaving the screen lets go of the tiles in flight too.
    holdTiles();
    driver->runCommand("drag 700 0");
    map().viewWillDisappear();
    EXPECT_TRUE(map().tilesInView().empty());
    kit::RunLoop::main().runUntil([] { return !kit::net::HttpEngine::anyInFlight(); });
    for (const auto& key : first) EXPECT_EQ(loader->cached(key), nullptr);
}

TEST_F(MapOnScreenTest, ADamagedTileLeavesItsSquareEmptyAndNothingElse) {
    // Found before launch from the same projection the map will have.
    const kit::MapProjection planned(cityCentre, 15, kit::Device::current().screenBounds(), kit::MapCoordinateSystem::Bd09);
    const kit::TileKey damaged = planned.tilesIn({{160, 284}, {1, 1}}, 15).front();
    for (auto kind : {sim::Fault::Kind::Truncated, sim::Fault::Kind::Body}) {
        SCOPED_TRACE(int(kind));
        sim::Fault fault;
        fault.kind = kind;
        fault.body = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, 'x');
        fault.sticky = true;
        simulator.setFault(tilePath(damaged), fault);
        kit::paths::removeItem(kit::paths::caches());
        loader = std::make_shared<kit::TileLoader>(kTileTemplate, 2);
        launch(15);
        ASSERT_TRUE(map().tilesInView().count(damaged));
        ASSERT_TRUE(awaitTiles());
        EXPECT_TRUE(loader->hasFailed(damaged));

        auto shot = frame();
        const Rect square = map().projection().rectForTile(damaged);
        const Point inside{square.midX(), square.midY()};
        ASSERT_TRUE(map().bounds().contains(inside));
        EXPECT_TRUE(isGrid(pixelAt(*shot, inside))) << "its square shows the grid";
        EXPECT_LT(share(*shot, isGrid), 0.5) << "the other tiles show";

        // The map still works: a stop in the damaged square can be tapped, the map dragged.
        auto stop = kit::make<Stop>(map().convertPoint(inside, &map()), "站");
        map().addAnnotation(stop);
        EXPECT_TRUE(driver->tap("站").ok);
        EXPECT_EQ(map().selectedAnnotations().size(), 1u);
        EXPECT_EQ(driver->runCommand("drag 0 300")->substr(0, 7), "region ");
        ASSERT_TRUE(awaitTiles());
        EXPECT_EQ(tileRequests()[tilePath(damaged)], 1) << "not asked again while in view";
        simulator.clearFaults();
        simulator.clearRequests();
        driver.reset();
        kit::Application::shared().resetForTests();
    }
}

TEST_F(MapOnScreenTest, TheRiderSelectsByTappingAndReachesTheAccessory) {
    launch(16);
    auto a = kit::make<Stop>(cityCentre, "市民中心", "3 条线路");
    auto b = kit::make<Stop>(Coordinate2D{cityCentre.latitude - 0.003, cityCentre.longitude}, "会展中心");
    map().addAnnotations({a, b});
    recorder->take();

    ASSERT_TRUE(driver->tap("市民中心").ok);
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"select 市民中心"});
    driver->wait(0.3);  // the bubble pops in
    EXPECT_NE(driver->screenText().find("CalloutView"), std::string::npos);
    EXPECT_NE(driver->screenText().find("\"市民中心 / 3 条线路\""), std::string::npos);

    auto tapped = driver->tap("#77");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"accessory 市民中心"});
    EXPECT_EQ(map().selectedAnnotations().size(), 1u) << "the callout stays";

    // A tap on the bubble itself changes nothing; one on another stop moves the selection.
    const Rect bubble = map().calloutView()->convertRectTo(map().calloutView()->bounds(), nullptr);
    driver->touchDown({bubble.x() + 20, bubble.y() + 15});
    driver->touchUp({bubble.x() + 20, bubble.y() + 15});
    EXPECT_TRUE(recorder->take().empty());
    ASSERT_TRUE(driver->tap("会展中心").ok);
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"deselect 市民中心", "select 会展中心"}));

    // A tap on the blank map deselects; a drag does not.
    driver->runCommand("drag 0 40");
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"will", "did"}));
    EXPECT_EQ(map().selectedAnnotations().size(), 1u);
    driver->touchDown({40, 500});
    driver->touchUp({40, 500});
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"deselect 会展中心"});
    EXPECT_TRUE(map().selectedAnnotations().empty());

    // A long drag begun on a pin moves the map all the way, though the pin leaves the view.
    const Point pin = map().viewForAnnotation(a.get())->center();
    const double before = map().convertCoordinate(a->coordinate(), nullptr).y;
    driver->touchDown(pin);
    for (int i = 1; i <= 10; ++i) driver->touchMove({pin.x, pin.y - 70 * i});
    driver->touchUp({pin.x, pin.y - 700});
    EXPECT_NEAR(map().convertCoordinate(a->coordinate(), nullptr).y, before - 700, 1e-6);
    EXPECT_EQ(map().viewForAnnotation(a.get()), nullptr) << "out of view once the finger lifts";
    EXPECT_TRUE(map().selectedAnnotations().empty());
}

TEST_F(MapOnScreenTest, TheConsoleReadsAndMovesTheMap) {
    launch(15);
    auto a = kit::make<Stop>(cityCentre, "市民中心");
    map().addAnnotation(a);
    auto line = kit::Polyline::withCoordinates({cityCentre, {cityCentre.latitude + 0.01, cityCentre.longitude}});
    line->setTitle("12");
    map().addOverlay(line);

    auto lines = kit::text::split(driver->runCommand("map").value_or(""), "\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 29), "region 22.543100,114.057900 s");
    EXPECT_NE(lines[0].find(" zoom 15.00 bd09"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "annotation \"市民中心\" 22.543100,114.057900 at (160.0, 284.0)");
    EXPECT_EQ(lines[2], "overlay \"12\" polyline 2 points");

    EXPECT_EQ(driver->tap("市民中心").message, "tapped PinAnnotationView (148, 248, 24, 36) \"市民中心\"");
    EXPECT_NE(driver->runCommand("map")->find("at (160.0, 284.0) selected"), std::string::npos);

    // A drag of the finger to the right shows what lies west.
    const std::string dragged = *driver->runCommand("drag 100 0");
    EXPECT_LT(map().centerCoordinate().longitude, cityCentre.longitude);
    EXPECT_NEAR(map().convertCoordinate(cityCentre, &map()).x, 260, 1e-6);
    EXPECT_EQ(dragged, kit::text::split(*driver->runCommand("map"), "\n")[0]);

    EXPECT_NE(driver->runCommand("zoom 17")->find(" zoom 17.00 "), std::string::npos);
    EXPECT_NE(driver->runCommand("zoom -1.5")->find(" zoom 15.50 "), std::string::npos);
    EXPECT_EQ(driver->runCommand("zoom far"), "error: zoom N, zoom +N or zoom -N");
    EXPECT_EQ(driver->runCommand("drag 1"), "error: drag DX DY");
    EXPECT_TRUE(driver->pinch({160, 284}, 2));
    EXPECT_NEAR(map().zoomLevel(), 16.5, 1e-9);

    screen->view()->setHidden(true);
    EXPECT_EQ(driver->runCommand("map"), "error: no map on screen");
    EXPECT_FALSE(driver->pinch({160, 284}, 2));
}

// The line whose road passes closest to the point.
const sim::Direction& lineNear(const sim::City& city, Coordinate2D point, std::string* name) {
    const sim::Direction* best = nullptr;
    double bestDistance = std::numeric_limits<double>::max();
    for (const sim::Line* line : city.linesOf("860515"))
        // The way out, whose track the tiles draw as the line's road.
        for (const auto& p : line->directions.front().track) {
            const double d = sim::distanceMetres(p, {point.latitude, point.longitude});
            if (d < bestDistance) bestDistance = d, best = &line->directions.front(), *name = line->name;
        }
    return *best;
}

TEST_F(MapOnScreenTest, AMapOfTheCityCentreReadsAsAMap) {
    launch(15);
    std::string lineName;
    const sim::Direction& direction = lineNear(simulator.city(), cityCentre, &lineName);
    std::vector<Coordinate2D> track;
    for (const auto& p : direction.track) track.push_back({p.lat, p.lng});
    auto line = kit::Polyline::withCoordinates(track);
    line->setTitle(lineName);
    map().addOverlay(line);
    // The stations in view nearest the centre, the nearest selected.
    std::vector<std::shared_ptr<Stop>> stops;
    for (const auto& station : direction.stations) {
        const Point at = map().convertCoordinate({station.position.lat, station.position.lng}, &map());
        if (Rect(30, 120, 260, 400).contains(at))
            stops.push_back(kit::make<Stop>(Coordinate2D{station.position.lat, station.position.lng}, station.name,
                                            lineName));
    }
    ASSERT_GE(stops.size(), 3u);
    for (const auto& stop : stops) map().addAnnotation(stop);
    auto chosen = *std::min_element(stops.begin(), stops.end(), [&](const auto& x, const auto& y) {
        auto far = [&](const auto& s) {
            const Point p = map().convertCoordinate(s->coordinate(), &map());
            return std::hypot(p.x - 160, p.y - 284);
        };
        return far(x) < far(y);
    });
    map().selectAnnotation(chosen, true);
    // The rider stands in the lower right; the device reports WGS-84, about 0.0029 degrees
    // south and 0.0117 west of where the map kit's coordinates put the same place.
    const Coordinate2D rider = map().convertPoint({250, 420}, &map());
    map().setShowsUserLocation(true);
    kit::LocationSource::deliverFix(kit::Location(rider.latitude - 0.00294, rider.longitude - 0.01166));
    ASSERT_TRUE(awaitTiles());
    kit::RunLoop::main().runFor(0.5);  // the callout has popped in

    auto shot = frame();
    const std::string path = kit::paths::join(kit::paths::documents(), "map-city-centre.png");
    ASSERT_TRUE(shot->writePNG(path));
    std::cout << "map shot: " << path << "\n";

    EXPECT_GT(share(*shot, isTileLand), 0.2) << "tile pixels";
    EXPECT_LT(share(*shot, isGrid), 0.01);

    // The track's colour along its path, wherever no pin or callout lies over it.
    std::vector<Rect> covers{map().calloutView()->frame()};
    for (const auto& stop : stops) covers.push_back(map().viewForAnnotation(stop.get())->frame().insetBy(-3, -3));
    int along = 0, coloured = 0;
    for (size_t i = 0; i + 1 < track.size(); ++i) {
        // Every 8 points along each segment.
        const Point from = map().convertCoordinate(track[i], &map()), to = map().convertCoordinate(track[i + 1], &map());
        const int steps = std::max(1, int(std::hypot(to.x - from.x, to.y - from.y) / 8));
        for (int step = 1; step < steps; ++step) {
            const double t = double(step) / steps;
            const Coordinate2D c{track[i].latitude + t * (track[i + 1].latitude - track[i].latitude),
                                 track[i].longitude + t * (track[i + 1].longitude - track[i].longitude)};
            const Point p = map().convertCoordinate(c, &map());
            if (!Rect(4, 24, 312, 540).contains(p)) continue;
            if (std::any_of(covers.begin(), covers.end(), [&](const Rect& r) { return r.contains(p); })) continue;
            ++along;
            const kit::Color px = pixelAt(*shot, p);
            coloured += std::abs(px.r * 255 - 3) <= 12 && std::abs(px.g * 255 - 162) <= 12 &&
                        std::abs(px.b * 255 - 159) <= 12;
        }
    }
    ASSERT_GT(along, 20);
    EXPECT_GT(coloured, along * 9 / 10) << coloured << " of " << along;

    // The callout: a white box standing on the selected pin, its text inside.
    const Rect pin = map().viewForAnnotation(chosen.get())->frame();
    const Rect bubble = map().calloutView()->frame();
    EXPECT_NEAR(bubble.maxY(), pin.minY(), 1e-6);
    EXPECT_LT(bubble.x(), pin.midX());
    EXPECT_GT(bubble.maxX(), pin.midX());
    int white = 0, ink = 0;
    for (double x = bubble.x() + 4; x < bubble.maxX() - 4; x += 1)
        for (double y = bubble.y() + 4; y < bubble.maxY() - kit::CalloutView::kArrowHeight - 4; y += 1) {
            const kit::Color px = pixelAt(*shot, {x, y});
            white += px.r > 0.98 && px.g > 0.98 && px.b > 0.98;
            ink += px.r < 0.3 && px.g < 0.3 && px.b < 0.3;
        }
    const double area = (bubble.width() - 8) * (bubble.height() - kit::CalloutView::kArrowHeight - 8);
    EXPECT_GT(white, area * 0.5);
    EXPECT_GT(ink, 20) << "the station's name is written";
    // The user's blue dot on the tiles, where the map's own coordinates put it.
    ASSERT_TRUE(map().userLocation());
    const Point dot = map().convertCoordinate(map().userLocation()->coordinate(), &map());
    EXPECT_NEAR(dot.x, 250, 3);
    EXPECT_NEAR(dot.y, 420, 3);
    const kit::Color blue = pixelAt(*shot, dot);
    EXPECT_LT(blue.r, 0.1);
    EXPECT_GT(blue.b, 0.9);
    // The pin's red head just below the bubble.
    const kit::Color head = pixelAt(*shot, {pin.midX(), pin.minY() + 10});
    EXPECT_GT(head.r, 0.7);
    EXPECT_LT(head.g, 0.4);
}

}  // namespace
