// The real-time bus map opened over the board: the line's track, stations and buses,
// the bubble of a selected bus and its coloured text, markers that follow the board's
// refreshes, the locate button, and the track request failing every way it can.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LineMapTesting.h"
#include "bus/BusAnnotationView.h"
#include "bus/BusCalloutAnnotationView.h"
#include "bus/BusViewController.h"
#include "bus/HomeViewController.h"
#include "bus/MapCalloutDelegate.h"
#include "kit/foundation/Paths.h"
#include "kit/location/LocationSource.h"
#include "kit/map/CalloutView.h"
#include "kit/map/PolylineView.h"
#include "kit/services/Statistics.h"
#include "kit/ui/Button.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Window.h"
#include "sim/Fault.h"

namespace {

using line_map_testing::LineMapTest;
using line_map_testing::TrackFault;
using line_map_testing::trackFaults;
using testing_support::toast;

class BusMapTest : public LineMapTest {
protected:
    // The board with the line direction, and the map of the board's live line pushed
    // over it as its menu does; the board has hidden the tab bar, as it does when it
    // comes on screen. Another direction than the board's gets a live line of its own.
    std::shared_ptr<BusViewController> openMap(std::shared_ptr<SubBus> sub) {
        if (!board) {
            guideAlreadySeen();
            board = kit::make<EleStationViewController>();
            board->setSub(sub);
            open(board);
            kit::NotificationCenter::defaultCenter().post("hideCustomTabBar");
        }
        line = board->liveLine();
        if (board->sub() != sub) {
            line = kit::make<LiveLine>();
            line->setSub(sub);
        }
        auto screen = kit::make<BusViewController>();
        screen->setLiveLine(line);
        return open(screen);
    }
    // The map's overlay over the lines tab, if any; the home screen keeps one of its own there.
    std::shared_ptr<kit::ProgressHUD> mapOverlay() const {
        auto home = std::dynamic_pointer_cast<HomeViewController>(linesTab()->viewControllers().front());
        for (const auto& view : linesTab()->view()->subviews()) {
            auto hud = std::dynamic_pointer_cast<kit::ProgressHUD>(view);
            if (hud && (!home || hud != home->progressHUD())) return hud;
        }
        return nullptr;
    }
    // Opened, its track drawn, and the first bus's bubble up.
    std::shared_ptr<BusViewController> openMapAndSettle(std::shared_ptr<SubBus> sub) {
        auto screen = openMap(std::move(sub));
        settle();
        driver->wait(1.5);
        return screen;
    }

    static std::shared_ptr<BusCalloutAnnotationView> bubble(const BusViewController& screen) {
        return std::dynamic_pointer_cast<BusCalloutAnnotationView>(
            screen.mapView()->viewForAnnotation(screen.calloutAnnotation().get()));
    }
    static bool isOnMap(const kit::MapView& map, const kit::Annotation* annotation) {
        const auto& all = map.annotations();
        return std::any_of(all.begin(), all.end(), [&](const auto& a) { return a.get() == annotation; });
    }
    static std::map<int64_t, std::shared_ptr<BusAnnotation>> markersByBus(const BusViewController& screen) {
        std::map<int64_t, std::shared_ptr<BusAnnotation>> byKey;
        for (const auto& marker : busMarkers(*screen.mapView(), screen.calloutAnnotation().get()))
            byKey[marker->bus()->key()] = marker;
        return byKey;
    }
    // Every bus of the direction but the placeholder has a marker at its place, and no
    // marker stands for anything else.
    static void expectMarkersOnTheBuses(const BusViewController& screen) {
        std::map<int64_t, kit::Coordinate2D> buses;
        for (const auto& car : screen.sub()->cars())
            if (car->key() != 0) buses[car->key()] = car->coordinate();
        auto markers = markersByBus(screen);
        EXPECT_EQ(markers.size(), busMarkers(*screen.mapView(), screen.calloutAnnotation().get()).size())
            << "one marker a bus";
        ASSERT_EQ(markers.size(), buses.size());
        for (const auto& [key, marker] : markers) {
            ASSERT_TRUE(buses.count(key)) << key;
            EXPECT_EQ(marker->coordinate(), buses[key]) << key;
        }
    }
    // A point of the window where a tap reaches the blank map.
    kit::Point blankPoint(const kit::MapView& map) const {
        auto window = kit::Application::shared().keyWindow();
        for (double y = 420; y > 80; y -= 7)
            for (double x = 20; x < 300; x += 7)
                if (window->hitTest({x, y}).get() == &map) return {x, y};
        ADD_FAILURE() << "no blank place on the map";
        return {};
    }
    void tapAt(kit::Point p) {
        driver->touchDown(p);
        driver->touchUp(p);
    }
    // A copy of a bus of the direction, as a later reply would bring it.
    static std::shared_ptr<Car> copyOf(const Car& car) { return std::make_shared<Car>(car); }

    std::shared_ptr<EleStationViewController> board;
    std::shared_ptr<LiveLine> line;
};

TEST_F(BusMapTest, OpensWithTheTrackTheStationsAndOneMarkerABus) {
    launch();
    auto sub = fetchLine();
    ASSERT_TRUE(sub && sub->referStation());
    auto screen = openMap(sub);

    // The track is fetched under the overlay, which covers the board's navigation too.
    auto hud = mapOverlay();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->labelText(), "正在查询...");
    settle();
    driver->wait(0.5);
    EXPECT_FALSE(mapOverlay());
    EXPECT_EQ(requestsOf("get_track"), 1u);
    for (const auto& call : simulator.requests()) {
        if (call.param("method") == "get_track") {
            EXPECT_EQ(call.param("sublineID"), std::to_string(sub->key()));
        }
    }
    const std::string events = kit::paths::readFile(kit::services::Statistics::logPath()).value_or("");
    EXPECT_NE(events.find("onlineBusMap"), std::string::npos);

    const kit::MapView& map = *screen->mapView();
    EXPECT_EQ(screen->title(), "查看地图");
    EXPECT_EQ(map.frame(), (kit::Rect{0, 0, 320, 504}));
    EXPECT_EQ(map.coordinateSystem(), kit::MapCoordinateSystem::Bd09);
    auto track = trackOf(map);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->pointCount(), direction->track.size());
    EXPECT_EQ(track->title(), std::to_string(sub->key()));
    EXPECT_EQ(map.viewForOverlay(track.get())->strokeColor(), kit::Color::blue());
    EXPECT_EQ(sub->latlngs().size(), direction->track.size()) << "kept for the next map of the direction";

    // Each station once, the first and last once more with the line's start and end icons.
    const auto& stations = sub->stations();
    auto pins = stationPins(map);
    ASSERT_EQ(pins.size(), stations.size() + 2);
    EXPECT_EQ(pictureOf(map, *pins.front()), "icon_nav_start.png");
    EXPECT_EQ(pins.front()->title(), stations.front()->name());
    EXPECT_EQ(pins.front()->subtitle(), "") << "the callout shows the name alone";
    EXPECT_EQ(pictureOf(map, *pins[pins.size() - 2]), "icon_nav_end.png");
    for (size_t i = 0; i < stations.size(); ++i) {
        const auto& pin = pins[i + 1 + (i + 1 == stations.size() ? 1 : 0)];
        ASSERT_EQ(pin->station(), stations[i]);
        EXPECT_EQ(pictureOf(map, *pin), stations[i]->key() == sub->referStation()->key() ? "station_red_pin.png"
                                                                                        : "station_white_pin.png")
            << stations[i]->name();
    }
    ASSERT_GE(sub->cars().size(), 3u);
    expectMarkersOnTheBuses(*screen);
    for (const auto& marker : busMarkers(map)) {
        auto view = map.viewForAnnotation(marker.get());
        ASSERT_TRUE(view);
        EXPECT_EQ(view->image()->name(), "ele_bus_icon.png");
        // The bus's place is 5 points above the picture's foot.
        EXPECT_NEAR(map.convertCoordinate(marker->coordinate(), &map).y, view->frame().maxY() - 5, 0.01);
    }
    // The map frames the stations, the track and the buses.
    expectFramed(map);

    // A moment later the first bus's bubble opens over it.
    EXPECT_TRUE(map.selectedAnnotations().empty());
    driver->wait(1);
    auto first = markersByBus(*screen)[sub->cars().front()->key()];
    ASSERT_EQ(map.selectedAnnotations(), std::vector<std::shared_ptr<kit::Annotation>>{first});
    ASSERT_TRUE(isOnMap(map, screen->calloutAnnotation().get()));
    EXPECT_EQ(screen->calloutAnnotation()->coordinate(), first->coordinate());
    auto view = bubble(*screen);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->parentAnnotationView(), map.viewForAnnotation(first.get()));
    EXPECT_EQ(view->nameLabel()->text(), sub->name());
    EXPECT_EQ(view->timeLabel()->text(), sub->service_time());
    EXPECT_EQ(view->image()->name(), "bus_selected_pin.png");
    // It pops in and settles, standing on the bus's marker.
    EXPECT_EQ(view->alpha(), 1);
    driver->wait(0.3);
    EXPECT_EQ(view->transform(), kit::AffineTransform());
    EXPECT_NEAR(view->frame().maxY(), map.viewForAnnotation(first.get())->frame().minY(), 0.01);

    // The same direction again needs no fetch: the board's line direction kept the track.
    driver->tap("nav_back.png");
    driver->wait(1);
    auto again = openMap(sub);
    settle();
    EXPECT_FALSE(mapOverlay());
    EXPECT_EQ(requestsOf("get_track"), 1u);
    ASSERT_TRUE(trackOf(*again->mapView()));
    EXPECT_EQ(trackOf(*again->mapView())->pointCount(), direction->track.size());
}

TEST_F(BusMapTest, MarkersMoveWithTheBoardsRefreshMatchedByBus) {
    launch();
    auto sub = fetchLine();
    auto screen = openMapAndSettle(sub);
    const auto before = markersByBus(*screen);
    ASSERT_GE(before.size(), 3u);
    auto selected = std::dynamic_pointer_cast<BusAnnotation>(screen->mapView()->selectedAnnotations().at(0));
    const kit::Coordinate2D was = selected->coordinate();

    // Half a minute of driving, then the board's refresh.
    driver->wait(30);
    refreshAsTheBoard(*line);
    expectMarkersOnTheBuses(*screen);
    size_t kept = 0;
    for (const auto& [key, marker] : markersByBus(*screen)) {
        auto old = before.find(key);
        if (old == before.end()) continue;
        EXPECT_EQ(marker, old->second) << "the same marker moves";
        const int64_t id = key;
        EXPECT_EQ(marker->bus(), *std::find_if(sub->cars().begin(), sub->cars().end(),
                                               [id](const auto& c) { return c->key() == id; }));
        ++kept;
    }
    EXPECT_GE(kept, 2u);

    // The bubble goes with its bus and reads its new place.
    ASSERT_TRUE(isOnMap(*screen->mapView(), selected.get())) << "the first bus is still out";
    EXPECT_NE(selected->coordinate(), was) << "it has driven on";
    EXPECT_EQ(screen->calloutAnnotation()->coordinate(), selected->coordinate());
    EXPECT_EQ(screen->calloutAnnotation()->bus(), selected->bus());
    auto view = bubble(*screen);
    ASSERT_TRUE(view);
    EXPECT_NE(view->contentLabel()->text().find(sub->tipFromCar(*selected->bus())), std::string::npos);
    EXPECT_NEAR(view->frame().maxY(), screen->mapView()->viewForAnnotation(selected.get())->frame().minY(), 0.01);
}

TEST_F(BusMapTest, ABusThatLeavesTakesItsMarkerAndBubbleAndANewOneGetsAMarker) {
    launch();
    auto sub = fetchLine();
    auto screen = openMapAndSettle(sub);
    const kit::MapView& map = *screen->mapView();
    auto selected = std::dynamic_pointer_cast<BusAnnotation>(map.selectedAnnotations().at(0));
    const int64_t leaving = selected->bus()->key();

    std::vector<std::shared_ptr<Car>> cars;
    for (const auto& car : sub->cars())
        if (car->key() != leaving) cars.push_back(copyOf(*car));
    auto newcomer = copyOf(*cars.front());
    newcomer->setKey(990001);
    newcomer->setNumber("粤B99001");
    // Where nothing else stands, so that the rider can reach it.
    newcomer->setCoordinate(map.convertPoint(blankPoint(map), nullptr));
    cars.push_back(newcomer);
    replaceCars(*line, cars);

    EXPECT_FALSE(isOnMap(map, selected.get()));
    EXPECT_FALSE(isOnMap(map, screen->calloutAnnotation().get())) << "the bubble closed with its bus";
    EXPECT_TRUE(map.selectedAnnotations().empty());
    expectMarkersOnTheBuses(*screen);
    EXPECT_EQ(markersByBus(*screen)[990001]->bus(), newcomer);
    // The rider opens the newcomer's bubble.
    ASSERT_TRUE(driver->tap("粤B99001").ok);
    ASSERT_TRUE(bubble(*screen));
    EXPECT_EQ(screen->calloutAnnotation()->bus(), newcomer);
}

// What the bubble says of a bus, and which parts are coloured: the terminal blue; the
// waiting station, the time and the station count red; the rest grey.
TEST_F(BusMapTest, TheBubbleColoursTheTerminalTheWaitingStationTheCountAndTheTime) {
    launch();
    auto sub = fetchLine();
    auto screen = openMapAndSettle(sub);
    ASSERT_TRUE(bubble(*screen));
    const int64_t key = screen->calloutAnnotation()->bus()->key();
    const std::string end = sub->end_station(), refer = sub->referStation()->name();
    const int referIndex = sub->referIndex();
    ASSERT_GE(referIndex, 3) << "the waiting station lies three stations in";

    struct Case {
        int stationsBefore;  // how far before the waiting station the bus has last left
        double waittime;
        std::string text;
        std::vector<std::string> red;
    };
    const std::string head = "开往" + end + "方向\n粤B12345";
    const std::vector<Case> cases = {
        {3, 125, head + "离" + refer + "还有3站,约2分5秒", {refer, "3站", "2分5秒"}},
        {3, 120, head + "离" + refer + "还有3站,约2分", {refer, "3站", "2分"}},
        {3, 0, head + "离" + refer + "还有3站,约0秒", {refer, "3站", "0秒"}},
        {-1, 45, head + "已经过站", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto bus = copyOf(*screen->calloutAnnotation()->bus());
        bus->setKey(key);
        bus->setNumber("粤B12345");
        bus->setStationId(sub->stations()[size_t(referIndex - c.stationsBefore)]->key());
        bus->setStationState(Car::kStateLeft);
        bus->setWaittime(c.waittime);
        replaceCars(*line, {bus});
        auto view = bubble(*screen);
        ASSERT_TRUE(view);
        const auto& label = *view->contentLabel();
        ASSERT_EQ(label.text(), c.text);

        // Expected colour of every UTF-16 place: g grey, b blue, r red.
        const std::u16string text = kit::text::toUtf16(c.text);
        std::string expected(text.size(), 'g'), actual;
        auto paint = [&](const std::string& part, char colour, bool last) {
            const std::u16string p = kit::text::toUtf16(part);
            const size_t at = last ? text.rfind(p) : text.find(p);
            ASSERT_NE(at, std::u16string::npos) << part;
            std::fill_n(expected.begin() + long(at), p.size(), colour);
        };
        paint(end, 'b', false);
        if (!c.red.empty()) {
            paint(c.red[0], 'r', true);
            paint(c.red[1], 'r', false);
            paint(c.red[2], 'r', true);
        }
        for (size_t i = 0; i < text.size(); ++i) {
            const kit::Color colour = label.textColorAt(i);
            actual += colour == kit::Color::blue() ? 'b' : colour == kit::Color::red() ? 'r'
                      : colour == kit::Color::gray() ? 'g' : '?';
        }
        EXPECT_EQ(actual, expected);
    }
}

// The board adds a bus with id 0 while none is out ("not yet left"); it has no place
// on the road, so it gets no marker, on opening or after a refresh.
TEST_F(BusMapTest, ThePlaceholderBusGetsNoMarker) {
    launch();
    auto sub = fetchLine();
    std::vector<std::shared_ptr<Car>> withPlaceholder{std::make_shared<Car>()};
    withPlaceholder.insert(withPlaceholder.end(), sub->cars().begin(), sub->cars().end());
    sub->setCars(withPlaceholder);
    auto screen = openMapAndSettle(sub);
    const kit::MapView& map = *screen->mapView();
    expectMarkersOnTheBuses(*screen);
    ASSERT_EQ(map.selectedAnnotations().size(), 1u) << "the first bus on the road gets the bubble";
    EXPECT_EQ(std::dynamic_pointer_cast<BusAnnotation>(map.selectedAnnotations()[0])->bus(), sub->cars()[1]);

    replaceCars(*line, {std::make_shared<Car>()});
    EXPECT_TRUE(busMarkers(map, screen->calloutAnnotation().get()).empty());
    EXPECT_FALSE(isOnMap(map, screen->calloutAnnotation().get()));

    // Opened while only the placeholder is out: stations, no bus, no bubble.
    auto second = openMapAndSettle(sub);
    EXPECT_EQ(stationPins(*second->mapView()).size(), sub->stations().size() + 2);
    EXPECT_TRUE(busMarkers(*second->mapView()).empty());
    EXPECT_TRUE(second->mapView()->selectedAnnotations().empty());
}

TEST_F(BusMapTest, TheRiderSelectsBusesAndStations) {
    launch();
    auto sub = fetchLine();
    auto screen = openMapAndSettle(sub);
    const kit::MapView& map = *screen->mapView();
    // Another bus, one that the first one's bubble does not cover.
    std::shared_ptr<BusAnnotation> other;
    for (const auto& marker : busMarkers(map, screen->calloutAnnotation().get())) {
        if (marker == map.selectedAnnotations().at(0)) continue;
        if (driver->tap(marker->bus()->number()).ok) {
            other = marker;
            break;
        }
    }
    ASSERT_TRUE(other);
    EXPECT_EQ(screen->calloutAnnotation()->bus(), other->bus());
    EXPECT_EQ(screen->calloutAnnotation()->coordinate(), other->coordinate());
    EXPECT_EQ(screen->selectedAnnotationView(), map.viewForAnnotation(other.get()));
    ASSERT_TRUE(bubble(*screen));
    EXPECT_NE(bubble(*screen)->contentLabel()->text().find(other->bus()->number()), std::string::npos);
    EXPECT_EQ(busMarkers(map).size(), busMarkers(map, screen->calloutAnnotation().get()).size() + 1)
        << "one bubble at a time";

    // A tap on the bubble changes nothing.
    driver->wait(0.3);
    const kit::Rect card = bubble(*screen)->convertRectTo(bubble(*screen)->bounds(), nullptr);
    tapAt({card.x() + 30, card.y() + 50});
    EXPECT_EQ(map.selectedAnnotations().at(0), other);
    EXPECT_TRUE(isOnMap(map, screen->calloutAnnotation().get()));

    // While the marker holds on to its bubble, deselecting it keeps the bubble.
    auto marker = std::dynamic_pointer_cast<BusAnnotationView>(screen->selectedAnnotationView());
    ASSERT_TRUE(marker);
    marker->setPreventSelectionChange(true);
    tapAt(blankPoint(map));
    EXPECT_TRUE(map.selectedAnnotations().empty());
    EXPECT_TRUE(isOnMap(map, screen->calloutAnnotation().get()));
    marker->setPreventSelectionChange(false);
    ASSERT_TRUE(driver->tap(other->bus()->number()).ok);
    tapAt(blankPoint(map));
    EXPECT_FALSE(isOnMap(map, screen->calloutAnnotation().get())) << "a tap on the map closes the bubble";

    // A station shows its name in the map's own callout, and no bubble.
    std::shared_ptr<Station> middle;
    for (size_t i = 1; i + 1 < sub->stations().size() && !middle; ++i)
        if (driver->tap(sub->stations()[i]->name()).ok) middle = sub->stations()[i];
    ASSERT_TRUE(middle) << "a station that no bus covers";
    auto callout = std::dynamic_pointer_cast<kit::CalloutView>(map.calloutView());
    ASSERT_TRUE(callout);
    EXPECT_EQ(callout->describeText(), middle->name());
    EXPECT_FALSE(isOnMap(map, screen->calloutAnnotation().get()));
}

TEST_F(BusMapTest, TheLocateButtonCentresOnTheRiderOnceKnown) {
    kit::LocationSource::resetForTests();
    launch();
    auto sub = fetchLine();
    auto screen = openMapAndSettle(sub);
    const kit::MapView& map = *screen->mapView();
    EXPECT_EQ(screen->locateButton()->frame(), (kit::Rect{280, 10, 30, 30}));
    const kit::CoordinateRegion framed = map.region();

    ASSERT_TRUE(driver->tap("homepage_map_button_77x77.png").ok);
    EXPECT_EQ(map.region(), framed) << "no position yet: the map stays on the line";

    kit::LocationSource::deliverFix(kit::Location(22.5431, 114.0579));
    driver->wait(0);
    ASSERT_TRUE(map.userLocation());
    ASSERT_TRUE(driver->tap("homepage_map_button_77x77.png").ok);
    EXPECT_EQ(map.region().center, map.userLocation()->coordinate());
    EXPECT_EQ(map.region().span, framed.span) << "the zoom stays";
}

TEST_F(BusMapTest, LeavingLetsGoOfTheMapAndTheBoardsNotices) {
    launch();
    auto sub = fetchLine();
    auto screen = openMapAndSettle(sub);
    auto map = screen->mapView();
    EXPECT_EQ(map->delegate().get(), static_cast<kit::MapViewDelegate*>(screen.get()));
    EXPECT_EQ(otherDelegate(*map).get(), static_cast<MapCalloutDelegate*>(screen.get()));
    EXPECT_TRUE(map->showsUserLocation());

    std::weak_ptr<BusViewController> weak = screen;
    screen.reset();
    ASSERT_TRUE(driver->tap("nav_back.png").ok);
    driver->wait(1);
    EXPECT_FALSE(map->delegate());
    EXPECT_FALSE(otherDelegate(*map));
    EXPECT_FALSE(map->showsUserLocation());
    EXPECT_TRUE(weak.expired()) << "nothing keeps the map's screen";
    // The board's next refresh reaches nobody.
    refreshAsTheBoard(*line);
}

// get_track, the one request of the map, failing each way the simulator can fail:
// the map is built all the same without its track, the overlay goes, and the file
// cache shows its toast where the request failed.
TEST_F(BusMapTest, AFailedTrackLeavesTheStationsAndBuses) {
    launch();
    auto fetched = fetchLine();
    for (const TrackFault& c : trackFaults()) {
        SCOPED_TRACE(int(c.fault.kind));
        kit::paths::removeItem(FileCache::tracksFolder());
        testing_support::clearToast();
        simulator.setFault("get_track", c.fault);
        auto sub = std::make_shared<SubBus>(*fetched);
        sub->setLatlngs({});

        auto screen = openMap(sub);
        if (c.fault.kind == sim::Fault::Kind::Timeout) driver->wait(31);
        settle();
        driver->wait(0.5);
        EXPECT_EQ(toast(), c.toast);
        const kit::MapView& map = *screen->mapView();
        EXPECT_EQ(trackOf(map) != nullptr, c.drawsTrack);
        EXPECT_EQ(sub->latlngs().empty(), !c.drawsTrack);
        EXPECT_EQ(stationPins(map).size(), sub->stations().size() + 2);
        expectMarkersOnTheBuses(*screen);
        EXPECT_FALSE(mapOverlay()) << "the overlay went";
        simulator.clearFaults();
        ASSERT_TRUE(driver->tap("nav_back.png").ok);
        driver->wait(1);
    }
}

}  // namespace

// The board under the map keeps its own cycle: ten seconds on, its refresh moves the
// markers without anything else being done.
TEST_F(BusMapTest, TheBoardsOwnRefreshMovesTheMarkers) {
    launch();
    auto sub = fetchLine();
    auto screen = openMapAndSettle(sub);
    const auto before = markersByBus(*screen);
    ASSERT_GE(before.size(), 3u);
    std::map<int64_t, kit::Coordinate2D> was;
    for (const auto& [key, marker] : before) was[key] = marker->coordinate();

    driver->wait(10);
    settle();
    driver->wait(0.5);
    expectMarkersOnTheBuses(*screen);
    size_t moved = 0;
    for (const auto& [key, marker] : markersByBus(*screen))
        if (was.count(key) && marker->coordinate() != was[key]) ++moved;
    EXPECT_GE(moved, 1u) << "a bus drove on in ten seconds";
}
