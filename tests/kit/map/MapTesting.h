/*
 * Provides the fixture shared by the map screen tests. SetUp starts the simulator, shares its
 * clock and routes its host names. launch then builds a MapScreen inside a MapApp and drives it
 * through a Driver. The map on that screen takes its tiles from the fixture's loader and reports
 * to a Recorder that turns each delegate call into a string. The helpers that follow wait until
 * every tile in view has arrived or failed, count the tile requests the simulator served, and
 * render the window at scale 2 so that pixels can be sampled.
 */
#pragma once
// A map on a phone screen in the driver, on a virtual clock, drawing tiles from the
// in-process simulator's tile server through a loader of its own (so that no test
// sees another's tiles), with a delegate that writes down what it hears.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/frontend/Driver.h"
#include "kit/location/LocationSource.h"
#include "kit/map/Annotation.h"
#include "kit/map/AnnotationView.h"
#include "kit/map/MapTiles.h"
#include "kit/map/MapView.h"
#include "kit/map/PinAnnotationView.h"
#include "kit/map/Polyline.h"
#include "kit/map/PolylineView.h"
#include "kit/map/TileLoader.h"
#include "kit/net/HttpEngine.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "sim/Simulator.h"
#include "support/LocationState.h"
#include "support/NetState.h"
#include "support/SharedClock.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

namespace map_testing {

// The colour of the simulator's tile land; a map showing tiles shows much of it.
inline bool isTileLand(const kit::Color& c) {
    // Each channel must be within 3 of 242, 239, 233 on a 0–255 scale.
    return std::abs(c.r * 255 - 242) <= 3 && std::abs(c.g * 255 - 239) <= 3 && std::abs(c.b * 255 - 233) <= 3;
}
// Matches the neutral grid that is drawn where no tile has arrived, within 2 per channel of
// kGridBackground.
inline bool isGrid(const kit::Color& c) {
    using kit::maptiles::kGridBackground;
    return std::abs(c.r * 255 - kGridBackground[0]) <= 2 && std::abs(c.g * 255 - kGridBackground[1]) <= 2 &&
           std::abs(c.b * 255 - kGridBackground[2]) <= 2;
}

// A stop: its pin can show a callout with a detail button, and is reused by identifier.
class Stop : public kit::Annotation {
    KIT_OBJECT;

protected:
    // The constructor is protected; the tests create stops with kit::make.
    Stop(kit::Coordinate2D c, std::string title, std::string subtitle = {})
        : coordinate_(c), title_(std::move(title)), subtitle_(std::move(subtitle)) {}

public:
    kit::Coordinate2D coordinate() const override { return coordinate_; }
    std::string title() const override { return title_; }
    std::string subtitle() const override { return subtitle_; }
    void moveTo(kit::Coordinate2D c) {
        coordinate_ = c;
        // Tells the map that the stop has moved, so a stop moved into view gets its view by the
        // next frame.
        coordinateDidChange();
    }

private:
    kit::Coordinate2D coordinate_;
    std::string title_, subtitle_;
};

// Writes each delegate call into heard as a short string, such as "select <title>", which the
// tests compare after take().
class Recorder : public kit::MapViewDelegate {
public:
    static constexpr const char* kStopIdentifier = "Stop";
    static constexpr int kDetailTag = 77;  // the detail button of a stop's callout
    static inline const kit::Color kTrackColor = kit::Color::rgb255(3, 162, 159);

    // New views get a detail button tagged kDetailTag, which a tap on "#77" reaches; made keeps
    // every view built here.
    std::shared_ptr<kit::AnnotationView> viewForAnnotation(kit::MapView& map,
                                                           const std::shared_ptr<kit::Annotation>& a) override {
        auto view = map.dequeueReusableAnnotationView(kStopIdentifier);
        note(view ? "reuse " : "new ", a.get());
        if (!view) {
            view = kit::make<kit::PinAnnotationView>(a, kStopIdentifier);
            auto detail = kit::Button::button(kit::ButtonType::DetailDisclosure);
            detail->setTag(kDetailTag);
            view->setRightCalloutAccessoryView(detail);
            made.push_back(view);
        }
        // Runs for reused views too, since a dequeued view still carries its previous annotation.
        view->setAnnotation(a);
        return view;
    }
    // Only polylines get a view; any other overlay gets nullptr. The stroke colour and width set
    // here are what the pixel checks look for.
    std::shared_ptr<kit::OverlayView> viewForOverlay(kit::MapView&, const std::shared_ptr<kit::Overlay>& o) override {
        auto line = std::dynamic_pointer_cast<kit::Polyline>(o);
        if (!line) return nullptr;
        auto view = kit::make<kit::PolylineView>(line);
        view->setStrokeColor(kTrackColor);
        view->setLineWidth(4);
        return view;
    }
    void didSelectAnnotationView(kit::MapView&, const std::shared_ptr<kit::AnnotationView>& v) override {
        note("select ", v->annotation().get());
    }
    void didDeselectAnnotationView(kit::MapView&, const std::shared_ptr<kit::AnnotationView>& v) override {
        note("deselect ", v->annotation().get());
    }
    void calloutAccessoryControlTapped(kit::MapView&, const std::shared_ptr<kit::AnnotationView>& v,
                                       kit::Control&) override {
        note("accessory ", v->annotation().get());
    }
    void regionWillChangeAnimated(kit::MapView&, bool animated) override {
        // A plain drag records "will" then "did", with no "animated".
        heard.push_back(animated ? "will animated" : "will");
    }
    void regionDidChangeAnimated(kit::MapView&, bool animated) override {
        heard.push_back(animated ? "did animated" : "did");
    }
    void didUpdateUserLocation(kit::MapView&, const kit::Location& l) override { heard.push_back("user"); }
    void didFailToLocateUser(kit::MapView&, const kit::LocationError&) override { heard.push_back("user failed"); }

    // Empties heard while returning it, so each check sees only what was heard since the last
    // take.
    std::vector<std::string> take() { return std::exchange(heard, {}); }

    std::vector<std::string> heard;
    std::vector<std::shared_ptr<kit::AnnotationView>> made;

private:
    // Appends the annotation's title, or "?" when there is no annotation.
    void note(const char* what, const kit::Annotation* a) { heard.push_back(what + (a ? a->title() : "?")); }
};

// One screen: a map over the whole window.
class MapScreen : public kit::ViewController {
public:
    MapScreen(kit::MapCoordinateSystem system, kit::Coordinate2D centre, double zoom,
              std::shared_ptr<kit::TileLoader> loader, std::shared_ptr<Recorder> recorder)
        : system_(system), centre_(centre), zoom_(zoom), loader_(std::move(loader)), recorder_(std::move(recorder)) {}

    // The map fills the screen bounds, which pixelAt relies on when it maps a map point straight
    // to frame pixels.
    void loadView() override {
        auto root = kit::make<kit::View>(kit::Device::current().screenBounds());
        setView(root);
        map = kit::make<kit::MapView>(root->bounds(), system_);
        map->setTileLoader(loader_);
        map->setCenterCoordinate(centre_);
        map->setZoomLevel(zoom_);
        map->setDelegate(recorder_);
        root->addSubview(map);
    }

    // Stays null until loadView runs, during launch.
    std::shared_ptr<kit::MapView> map;

private:
    kit::MapCoordinateSystem system_;
    kit::Coordinate2D centre_;
    double zoom_;
    std::shared_ptr<kit::TileLoader> loader_;
    std::shared_ptr<Recorder> recorder_;
};

class MapApp : public kit::ApplicationDelegate {
public:
    explicit MapApp(std::shared_ptr<MapScreen> screen) : screen_(std::move(screen)) {}
    // The app keeps the window in window_; the window shows the screen as its root.
    bool didFinishLaunchingWithOptions(const kit::Value&) override {
        window_ = kit::make<kit::Window>();
        window_->setRootViewController(screen_);
        window_->makeKeyAndVisible();
        return true;
    }

private:
    std::shared_ptr<MapScreen> screen_;
    std::shared_ptr<kit::Window> window_;
};

class MapScreenTest : public testing_support::WorldTest<testing_support::UiState, testing_support::LocationState,
                                                      testing_support::NetState> {
protected:
    static constexpr const char* kTileTemplate = "http://tiles.sim.local/tiles/{z}/{x}/{y}{r}.png";

    MapScreenTest() : WorldTest(testing_support::kServiceTime) {}

    void SetUp() override {
        // The simulator must be running and share the clock before a test launches, so that tile
        // replies and animations follow the virtual time.
        ASSERT_TRUE(simulator.start());
        testing_support::shareClock(simulator);
        for (const auto& [hostAndPort, address] : simulator.hostMappings())
            kit::net::HttpEngine::setHostMapping(hostAndPort, address);
        // The centre of this city is where every launch centres the map.
        const sim::CityInfo* city = simulator.city().cityByCode("860515");
        ASSERT_NE(city, nullptr);
        cityCentre = {city->center.lat, city->center.lng};
    }
    void TearDown() override {
        // The driver goes first, since its factory holds the app and through it the screen; the
        // simulator stops last.
        driver.reset();
        screen.reset();
        loader.reset();
        simulator.stop();
    }

    // The map on screen centred on the city at that zoom level.
    kit::MapView& launch(double zoom = 15, kit::MapCoordinateSystem system = kit::MapCoordinateSystem::Bd09) {
        // Uses whatever loader the fixture holds at this moment, so a test that replaces the
        // loader before launching starts with an empty cache.
        screen = kit::make<MapScreen>(system, cityCentre, zoom, loader, recorder);
        auto app = kit::make<MapApp>(screen);
        driver = std::make_unique<kit::Driver>([app] { return app; });
        driver->launch();
        // Drops the calls heard during launch, so each test sees only its own.
        recorder->take();
        return *screen->map;
    }
    kit::MapView& map() { return *screen->map; }

    // Lets the replies of every tile in view arrive (or fail).
    bool awaitTiles() {
        // Done once every tile in view is cached or has failed; an empty view is done at once.
        return kit::RunLoop::main().runUntil([&] {
            for (const auto& key : map().tilesInView())
                if (!loader->cached(key) && !loader->hasFailed(key)) return false;
            return true;
        });
    }
    // Requests of each tile path the simulator served.
    std::map<std::string, int> tileRequests() const {
        std::map<std::string, int> counts;
        // Only tile paths are counted, so a tile fetched twice shows a count of 2.
        for (const auto& call : simulator.requests())
            if (call.path.starts_with("/tiles/")) ++counts[call.path];
        return counts;
    }
    std::shared_ptr<kit::Image> frame() {
        // Scale 2 means two frame pixels per point, which matches pixelAt.
        return renderer.renderWindow(*kit::Application::shared().keyWindow(), 2);
    }
    // A point of the map's bounds in the frame's pixels (the map fills the window).
    static kit::Color pixelAt(const kit::Image& image, kit::Point p) {
        // Fractional points truncate toward zero.
        return image.pixel(int(p.x * 2), int(p.y * 2));
    }

    sim::Simulator simulator;
    std::shared_ptr<kit::TileLoader> loader = std::make_shared<kit::TileLoader>(kTileTemplate, 2);
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<MapScreen> screen;
    std::unique_ptr<kit::Driver> driver;
    kit::render::Renderer renderer;
    kit::Coordinate2D cityCentre;
};

}  // namespace map_testing
