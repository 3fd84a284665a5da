// The map of a line: its track framed, a pin for every station with the start and end
// icons at the ends, the rider's position, and what happens when the track is missing,
// a single point, centred on nowhere, or fails to come.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LineMapTesting.h"
#include "bus/StationMapViewController.h"
#include "kit/foundation/Paths.h"
#include "kit/location/LocationSource.h"
#include "kit/map/CalloutView.h"
#include "kit/map/PolylineView.h"
#include "kit/ui/ProgressHUD.h"

namespace {

using line_map_testing::LineMapTest;
using line_map_testing::TrackFault;
using line_map_testing::trackFaults;
using testing_support::toast;

class StationMapTest : public LineMapTest {
protected:
    // The sub is handed to the controller before open is called, so the screen already has its
    // line when it is opened; the pointer returned is whatever open gives back for that
    // controller.
    std::shared_ptr<StationMapViewController> openMap(std::shared_ptr<SubBus> sub) {
        auto screen = kit::make<StationMapViewController>();
        screen->setSub(std::move(sub));
        return open(screen);
    }
    // Builds a Station that is not fetched from the simulator, from a key, a name and a position,
    // so the cases below can shape lines that the simulator's city does not hold.
    static std::shared_ptr<Station> station(int64_t key, std::string name, kit::Coordinate2D at) {
        auto s = std::make_shared<Station>();
        s->setKey(key);
        s->setName(std::move(name));
        s->setCoordinate(at);
        return s;
    }
    // One track point as a dictionary with "lat" and "lng" keys, the form the cases pass to
    // setLatlngs.
    static kit::Value point(double lat, double lng) { return kit::Value::dictionary({{"lat", lat}, {"lng", lng}}); }
    // Where the map stands before anything sets its region.
    static kit::CoordinateRegion untouched() {
        // A new map with the same 320×504 frame and coordinate system as the screen's map. Its
        // region is the reference that a map with nothing to frame must still equal at the end of
        // the cases.
        return kit::make<kit::MapView>(kit::Rect{0, 0, 320, 504}, kit::MapCoordinateSystem::Bd09)->region();
    }
};

TEST_F(StationMapTest, ShowsTheTrackEveryStationTheEndsAndTheRider) {
    // Clears any fix left by earlier tests, so the one position delivered next is the rider's
    // position when the map turns user location on.
    kit::LocationSource::resetForTests();
    kit::LocationSource::deliverFix(kit::Location(22.5431, 114.0579));
    launch();
    auto sub = fetchLine();
    ASSERT_TRUE(sub);
    auto screen = openMap(sub);
    // Checked straight after opening and before settle, while the track request is still out.
    auto hud = kit::ProgressHUD::HUDForView(screen->view().get());
    ASSERT_TRUE(hud) << "the track is fetched under the overlay";
    EXPECT_EQ(hud->labelText(), "正在查询...");
    settle();
    driver->wait(0.5);
    EXPECT_FALSE(kit::ProgressHUD::HUDForView(screen->view().get()));
    // Exactly one track request, counted across the whole run so far.
    EXPECT_EQ(requestsOf("get_track"), 1u);

    const kit::MapView& map = *screen->mapView();
    EXPECT_EQ(screen->title(), "查看地图");
    EXPECT_EQ(map.frame(), (kit::Rect{0, 0, 320, 504}));
    // The drawn polyline has one point for each point of the fixture's direction track.
    auto track = trackOf(map);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->pointCount(), direction->track.size());
    // The overlay's title is the sub's key as decimal text; for example, key 42 gives "42".
    EXPECT_EQ(track->title(), std::to_string(sub->key()));
    auto line = map.viewForOverlay(track.get());
    EXPECT_EQ(line->strokeColor(), kit::Color::rgb255(3, 162, 159));
    EXPECT_EQ(line->lineWidth(), 4);

    // Framed on the track and the stations.
    expectFramed(map);

    // One pin a station: the ends with the line's icons, their foot on the station.
    const auto& stations = sub->stations();
    auto pins = stationPins(map);
    ASSERT_EQ(pins.size(), stations.size());
    for (size_t i = 0; i < pins.size(); ++i) {
        SCOPED_TRACE(stations[i]->name());
        EXPECT_EQ(pins[i]->station(), stations[i]);
        EXPECT_EQ(pins[i]->title(), stations[i]->name());
        auto view = map.viewForAnnotation(pins[i].get());
        ASSERT_TRUE(view);
        EXPECT_TRUE(view->canShowCallout());
        // The station's position in the map view's own points, for checking where its pin sits.
        const kit::Point at = map.convertCoordinate(stations[i]->coordinate(), &map);
        // Only the first and last pins use the end icons. Their image is anchored at its foot, so
        // the frame's bottom edge (maxY) sits within 0.01 pt of the station. Middle pins are
        // centred on it instead.
        if (i == 0 || i + 1 == pins.size()) {
            EXPECT_EQ(view->image()->name(), i == 0 ? "icon_nav_start.png" : "icon_nav_end.png");
            EXPECT_NEAR(view->frame().maxY(), at.y, 0.01);
        } else {
            EXPECT_EQ(view->image()->name(), "station_white_pin.png");
            EXPECT_NEAR(view->center().y, at.y, 0.01);
        }
    }
    // A station's pin shows its name.
    std::shared_ptr<Station> tapped;
    // Only middle stations are tried, in order. The first one whose tap succeeds is the one whose
    // callout is checked.
    for (size_t i = 1; i + 1 < stations.size() && !tapped; ++i)
        if (driver->tap(stations[i]->name()).ok) tapped = stations[i];
    ASSERT_TRUE(tapped);
    auto callout = std::dynamic_pointer_cast<kit::CalloutView>(map.calloutView());
    ASSERT_TRUE(callout);
    EXPECT_EQ(callout->title(), tapped->name());

    // And the rider.
    EXPECT_TRUE(map.showsUserLocation());
    ASSERT_TRUE(map.userLocation());
    // The driver's "map" dump must contain a line that begins "user ", which is the rider's
    // annotation.
    EXPECT_NE(driver->runCommand("map").value_or("").find("\nuser "), std::string::npos);

    // A second map of the direction draws the track it kept.
    driver->tap("nav_back.png");
    driver->wait(1);
    // The same sub object is reopened. No overlay appears and the request count stays at one, so
    // the second map draws its track without asking again.
    auto again = openMap(sub);
    EXPECT_FALSE(kit::ProgressHUD::HUDForView(again->view().get()));
    driver->wait(0);
    EXPECT_EQ(requestsOf("get_track"), 1u);
    ASSERT_TRUE(trackOf(*again->mapView()));
}

// Lines whose track is already known, so the map draws it at once.
TEST_F(StationMapTest, OddLinesAndTracks) {
    // Each sub here is built by hand with its track already set. The final check confirms that
    // none of these cases sent a track request.
    launch();
    const kit::Coordinate2D a{22.54, 114.05}, b{22.55, 114.06}, c{22.56, 114.04}, nowhere{0, 0};
    struct Case {
        std::string name;
        std::vector<std::shared_ptr<Station>> stations;
        kit::Array track;
        std::vector<std::string> pictures;
        bool framed;  // else the map keeps its own region
    };
    const std::vector<Case> cases = {
        {"a loop whose ends are one station: the start icon at both",
         {station(7, "环城总站", a), station(8, "中途", b), station(7, "环城总站", a)},
         {point(a.latitude, a.longitude), point(b.latitude, b.longitude)},
         {"icon_nav_start.png", "station_white_pin.png", "icon_nav_start.png"},
         true},
        {"a single-point track: the stations are framed with it",
         {station(1, "起点", a), station(2, "终点", c)},
         {point(c.latitude, c.longitude)},
         {"icon_nav_start.png", "icon_nav_end.png"},
         true},
        {"a station without a position is not framed",
         {station(1, "起点", a), station(5, "无处", nowhere), station(2, "终点", c)},
         {point(a.latitude, a.longitude), point(c.latitude, c.longitude)},
         {"icon_nav_start.png", "", "icon_nav_end.png"},
         true},
        {"nothing with a position: the region stays",
         {station(1, "起点", nowhere), station(2, "终点", nowhere)},
         {point(0, 0), point(0, 0)},
         {"", ""},
         false},
    };
    // Each case opens a new map and goes back at its end, so no pins or region carry over into the
    // next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sub = std::make_shared<SubBus>();
        sub->setKey(42);
        sub->setStations(c.stations);
        sub->setLatlngs(c.track);
        auto screen = openMap(sub);
        driver->wait(0.5);
        const kit::MapView& map = *screen->mapView();
        // A polyline is drawn even for a single point or for points all at (0, 0), with exactly as
        // many points as given.
        ASSERT_TRUE(trackOf(map));
        EXPECT_EQ(trackOf(map)->pointCount(), c.track.size());
        auto pins = stationPins(map);
        ASSERT_EQ(pins.size(), c.pictures.size());
        for (size_t i = 0; i < pins.size(); ++i) {
            // Off the map, a pin has no view; it is on the map all the same.
            if (c.pictures[i].empty()) continue;
            // The case index is streamed into the failure message, so a wrong picture names its
            // row.
            EXPECT_EQ(pictureOf(map, *pins[i]), c.pictures[i]) << i;
        }
        // Each pin with a position must have a view lying wholly inside the map bounds inset by 1
        // pt on every side. Pins at (0, 0) are skipped.
        if (c.framed) {
            kit::Rect bounds = map.bounds();
            for (const auto& pin : pins) {
                if (pin->coordinate() == nowhere) continue;
                auto view = map.viewForAnnotation(pin.get());
                ASSERT_TRUE(view);
                EXPECT_TRUE(bounds.insetBy(1, 1).contains(view->frame())) << view->frame().toString();
            }
        } else {
            // With nothing positioned, the region must equal that of a map nobody has touched.
            EXPECT_EQ(map.region(), untouched());
        }
        ASSERT_TRUE(driver->tap("nav_back.png").ok);
        driver->wait(1);
    }
    EXPECT_EQ(requestsOf("get_track"), 0u);
}

TEST_F(StationMapTest, AFailedTrackStillShowsAndFramesThePins) {
    launch();
    auto fetched = fetchLine();
    // Each entry of trackFaults gives a fault, the toast it should cause, and whether a track is
    // still drawn.
    for (const TrackFault& c : trackFaults()) {
        SCOPED_TRACE(int(c.fault.kind));
        // Deletes the folder of stored tracks, so no case can draw from a file kept by an earlier
        // case or test.
        kit::paths::removeItem(FileCache::tracksFolder());
        testing_support::clearToast();
        simulator.setFault("get_track", c.fault);
        // A copy of the fetched line with its track emptied, so that opening the map must request
        // the track.
        auto sub = std::make_shared<SubBus>(*fetched);
        sub->setLatlngs({});

        auto screen = openMap(sub);
        // A held request only ends on the client's side. The test waits 31 s of run-loop time
        // before settling.
        if (c.fault.kind == sim::Fault::Kind::Timeout) driver->wait(31);
        settle();
        driver->wait(0.5);
        EXPECT_EQ(toast(), c.toast);
        const kit::MapView& map = *screen->mapView();
        EXPECT_EQ(trackOf(map) != nullptr, c.drawsTrack);
        expectFramed(map);
        EXPECT_EQ(stationPins(map).size(), sub->stations().size());
        EXPECT_FALSE(kit::ProgressHUD::HUDForView(screen->view().get())) << "the overlay went";
        // Faults are cleared before going back, so nothing from this case affects the next one.
        simulator.clearFaults();
        ASSERT_TRUE(driver->tap("nav_back.png").ok);
        driver->wait(1);
    }
}

TEST_F(StationMapTest, LeavingLetsGoOfTheMap) {
    launch();
    // The test keeps the map view through its own pointer, so its state can still be read after
    // the controller is gone.
    auto screen = openMap(fetchLine());
    settle();
    auto map = screen->mapView();
    EXPECT_EQ(map->delegate().get(), static_cast<kit::MapViewDelegate*>(screen.get()));
    std::weak_ptr<StationMapViewController> weak = screen;
    // The test drops its own strong reference first. After going back, the weak pointer can only
    // expire if nothing else still holds the controller.
    screen.reset();
    ASSERT_TRUE(driver->tap("nav_back.png").ok);
    driver->wait(1);
    EXPECT_TRUE(weak.expired());
    // Once the controller is released, the map keeps no delegate and stops showing the rider.
    EXPECT_FALSE(map->delegate());
    EXPECT_FALSE(map->showsUserLocation());
}

}  // namespace
