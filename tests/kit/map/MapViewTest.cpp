// The map view's model without a screen: the projection, regions and zoom levels,
// animated changes on the clock, annotation views made for what is in view and
// reused, selection and callouts, overlays, and the user's position in the map's
// coordinate system.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "MapTesting.h"
#include "support/LocationState.h"
#include "support/TestWorld.h"
#include "support/UiState.h"
#include "kit/map/CalloutView.h"
#include "kit/location/CoordinateConversion.h"
#include "kit/map/PointAnnotation.h"

namespace {

using kit::Coordinate2D;
using kit::CoordinateRegion;
using kit::MapCoordinateSystem;
using kit::MapProjection;
using kit::Point;
using kit::Rect;
using map_testing::Recorder;
using map_testing::Stop;

// Every test starts with the map centred here, and the view's middle point (160, 240) is expected
// to map back to this coordinate.
const Coordinate2D centre{22.5431, 114.0579};
// The fixture's map and the bare projections share this 320 by 480 frame, so the expected middle
// is always (160, 240).
const Rect screen(0, 0, 320, 480);

// Each test gets a fresh 320 by 480 map in the Bd09 system, with the recorder as its delegate and
// a region 0.02 degrees across.
class MapViewTest : public testing_support::WorldTest<testing_support::UiState, testing_support::LocationState> {
protected:
    void SetUp() override {
        // Bd09 here lets the user-location test compare this map with a second map made in Gcj02.
        map = kit::make<kit::MapView>(screen, MapCoordinateSystem::Bd09);
        map->setDelegate(recorder);
        map->setRegion({centre, {0.02, 0.02}});
        // Draining what the setup recorded means each test's first take() sees only the events its
        // own calls caused.
        recorder->take();
    }

    // The subtitle defaults to empty, and the callout then shows the title alone, as with "南站"
    // below.
    std::shared_ptr<Stop> stop(Coordinate2D c, const std::string& title, const std::string& subtitle = {}) {
        return kit::make<Stop>(c, title, subtitle);
    }
    // The annotation views in drawing order, by title.
    std::vector<std::string> stacking() const {
        std::vector<std::string> titles;
        // Subviews come back in drawing order, so a later entry is drawn over an earlier one.
        for (const auto& sub : map->subviews()) {
            if (auto view = std::dynamic_pointer_cast<kit::AnnotationView>(sub)) titles.push_back(view->describeText());
            // A callout is listed by a fixed name, so a test can check that it sits above every
            // pin.
            if (std::dynamic_pointer_cast<kit::CalloutView>(sub)) titles.push_back("callout");
        }
        return titles;
    }

    // take() returns the events logged as strings and empties the log, which is why a second
    // take() after no change comes back empty.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<kit::MapView> map;
};

TEST_F(MapViewTest, ProjectionPutsCoordinatesOnPointsAndBack) {
    for (double zoom : {3.0, 10.5, 15.0, 20.0}) {
        SCOPED_TRACE(zoom);
        const MapProjection p(centre, zoom, screen);
        // The world is 256 points wide at zoom 0 and doubles with each level; at zoom 15 that is
        // 256 × 32768 = 8,388,608 points.
        EXPECT_NEAR(p.worldSize(), 256 * std::exp2(zoom), 1e-6);
        const Point middle = p.pointFor(centre);
        EXPECT_NEAR(middle.x, 160, 1e-6);
        EXPECT_NEAR(middle.y, 240, 1e-6);
        // One tile's width east is 360 / 2^zoom degrees of longitude.
        EXPECT_NEAR(p.coordinateAt({160 + 256, 240}).longitude - centre.longitude, 360 / std::exp2(zoom), 1e-9);
        // The corners and an off-grid point all have to survive the round trip, not just the
        // middle.
        for (Point corner : {Point{0, 0}, Point{320, 480}, Point{13.5, 401.25}}) {
            const Point back = p.pointFor(p.coordinateAt(corner));
            EXPECT_NEAR(back.x, corner.x, 1e-6);
            EXPECT_NEAR(back.y, corner.y, 1e-6);
        }
    }
    // North is up: a point above the middle lies further north.
    EXPECT_GT(MapProjection(centre, 15, screen).coordinateAt({160, 0}).latitude, centre.latitude);
}

TEST_F(MapViewTest, ZoomFitsTheWholeRegionWithinTheLimits) {
    struct Case {
        const char* name;
        CoordinateRegion region;
        double zoom;
    } cases[] = {
        // 320 points showing 320 / 256 tiles of zoom 15 across.
        {"one view width at zoom 15", {centre, {0, 320 / 256.0 * 360 / std::exp2(15)}}, 15},
        {"a point", {centre, {0, 0}}, MapProjection::kMaximumZoom},
        {"the world", {{0, 0}, {170, 360}}, MapProjection::kMinimumZoom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tolerance is tight because the fit is computed, not searched for.
        EXPECT_NEAR(MapProjection::zoomToFit(c.region, screen.size), c.zoom, 1e-9);
    }
    // The narrower direction decides: a tall span in a wide view zooms out further.
    const double wide = MapProjection::zoomToFit({centre, {0.01, 0.01}}, {480, 320});
    const double tall = MapProjection::zoomToFit({centre, {0.01, 0.01}}, {320, 480});
    // The 1e-9 margin lets the two be equal, so all this asks is that the wide view never zooms in
    // further than the tall one.
    EXPECT_LT(wide, tall + 1e-9);
}

TEST_F(MapViewTest, TheRegionSetStaysAndTheViewShowsItWhole) {
    const CoordinateRegion asked{centre, {0.01, 0.03}};
    map->setRegion(asked);
    // The region asked for is kept exactly, even though the view shows more than it.
    EXPECT_EQ(map->region(), asked);
    const CoordinateRegion shown = map->regionThatFits(asked);
    // regionThatFits agrees with what the projection puts on screen.
    EXPECT_EQ(shown, map->projection().region());
    EXPECT_NEAR(shown.center.latitude, centre.latitude, 1e-9);
    // The longitude span decides; the latitude span widens to the view's shape.
    EXPECT_NEAR(shown.span.longitudeDelta, 0.03, 1e-9);
    // In the portrait 320 by 480 frame, 0.03 degrees of longitude across 320 points leaves height
    // to spare, so more latitude than the 0.01 asked for is shown.
    EXPECT_GT(shown.span.latitudeDelta, 0.01);

    map->setZoomLevel(16.5);
    EXPECT_NEAR(map->zoomLevel(), 16.5, 1e-12);
    EXPECT_NEAR(map->region().center.latitude, centre.latitude, 1e-9);
    map->setCenterCoordinate({22.55, 114.07});
    // Only the centre moves; a zoom level that is not a whole number is not snapped.
    EXPECT_NEAR(map->zoomLevel(), 16.5, 1e-9) << "moving the centre keeps the zoom";
    map->setZoomLevel(40);
    // Exact equality holds because 40 is clamped to the constant, not computed.
    EXPECT_EQ(map->zoomLevel(), MapProjection::kMaximumZoom);
}

TEST_F(MapViewTest, ImpossibleRegionsAreIgnored) {
    const CoordinateRegion before = map->region();
    // Latitude 91 and longitude 181 are out of range, and a NaN latitude or an infinite span
    // cannot be shown, so each call is dropped.
    for (const CoordinateRegion& r : {CoordinateRegion{{91, 114}, {0.1, 0.1}}, CoordinateRegion{{22, 181}, {0.1, 0.1}},
                                      CoordinateRegion{{NAN, 114}, {0.1, 0.1}}, CoordinateRegion{{22, 114}, {0.1, INFINITY}}})
        map->setRegion(r);
    EXPECT_EQ(map->region(), before);
    // A rejected region tells the delegate nothing: there is no "will" or "did".
    EXPECT_TRUE(recorder->take().empty());
}

TEST_F(MapViewTest, ConversionsGoBothWaysThroughAnyView) {
    auto parent = kit::make<kit::View>(Rect(0, 0, 400, 700));
    map->setFrame({10, 64, 320, 480});
    parent->addSubview(map);
    map->setRegion({centre, {0.02, 0.02}});
    // A null view means the window. The parent has no superview and its origin is at 0, 0, so the
    // map's middle (160, 240) plus the frame origin (10, 64) gives (170, 304).
    const Point inWindow = map->convertCoordinate(centre, nullptr);
    EXPECT_NEAR(inWindow.x, 170, 1e-6);
    EXPECT_NEAR(inWindow.y, 304, 1e-6);
    // A point in the parent's coordinates goes to a coordinate and back to the same point,
    // whatever the map's offset.
    const Coordinate2D back = map->convertPoint({30, 90}, parent.get());
    const Point again = map->convertCoordinate(back, parent.get());
    EXPECT_NEAR(again.x, 30, 1e-6);
    EXPECT_NEAR(again.y, 90, 1e-6);
}

TEST_F(MapViewTest, AnAnimatedChangePlaysOnTheClockAndEndsThere) {
    auto a = stop(centre, "A");
    map->addAnnotation(a);
    auto view = map->viewForAnnotation(a.get());
    ASSERT_NE(view, nullptr);
    // This drains the "new A" event from making the view, leaving only the region change to check.
    recorder->take();
    const Point before = view->center();
    const Coordinate2D east{centre.latitude, centre.longitude + 0.005};
    map->setRegion({east, {0.02, 0.02}}, true);

    // The region reports the new centre at once; only the presentation catches up over time.
    EXPECT_EQ(map->region().center, east) << "the model changes at once";
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"will animated"});
    // Before the clock moves, what is drawn is still the old centre.
    EXPECT_NEAR(map->presentationProjection().center().longitude, centre.longitude, 1e-9);
    world.clock().advance(0.15);
    const double halfway = map->presentationProjection().center().longitude;
    // The 0.001 margins out of the 0.005-degree move require real progress partway, not just a
    // start or an end.
    EXPECT_GT(halfway, centre.longitude + 0.001);
    EXPECT_LT(halfway, east.longitude - 0.001);
    // The annotation's view travels with the map.
    EXPECT_LT(view->presentationFrame().midX(), before.x - 1);
    EXPECT_GT(view->presentationFrame().midX(), view->center().x + 1);

    // 0.15 + 0.2 seconds passes the end of the animation, so the finishing delegate call fires.
    kit::RunLoop::main().runFor(0.2);
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"did animated"});
    EXPECT_EQ(map->presentationProjection().center().longitude, map->projection().center().longitude);

    map->setRegion({centre, {0.02, 0.02}}, false);
    // Without animation the delegate gets the same pair of calls, minus the "animated" part.
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"will", "did"}));
}

TEST_F(MapViewTest, APinchZoomsAboutTheFingers) {
    const double zoom = map->zoomLevel();
    const Point fingers{60, 100};
    const Coordinate2D under = map->convertPoint(fingers, map.get());
    map->pinchBy(2, fingers);
    // A pinch scale of 2 doubles the world size, which is one whole zoom level.
    EXPECT_NEAR(map->zoomLevel(), zoom + 1, 1e-9);
    const Point still = map->convertCoordinate(under, map.get());
    EXPECT_NEAR(still.x, fingers.x, 1e-6);
    EXPECT_NEAR(still.y, fingers.y, 1e-6);
    // After a pinch the stored region is whatever is on screen, not the earlier region.
    EXPECT_EQ(map->region(), map->projection().region()) << "the region becomes what is on screen";
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"will", "did"}));
    map->pinchBy(1e9, fingers);
    // An absurd scale clamps to the deepest level rather than overflowing the zoom.
    EXPECT_EQ(map->zoomLevel(), MapProjection::kMaximumZoom);
}

TEST_F(MapViewTest, ViewsAreMadeForAnnotationsInViewAndReusedOnceOut) {
    auto near = stop(centre, "near");
    // One degree east is far outside the 0.02-degree span, so no view is made for this stop.
    auto far = stop({centre.latitude, centre.longitude + 1}, "far");
    map->addAnnotations({near, far});
    // Only the stop in view gets a view, made new.
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"new near"});
    auto nearView = map->viewForAnnotation(near.get());
    ASSERT_NE(nearView, nullptr);
    EXPECT_EQ(map->viewForAnnotation(far.get()), nullptr);
    // The pin's point marks the coordinate.
    EXPECT_NEAR(nearView->frame().midX(), 160, 1e-6);
    // The pin's bottom middle, not its centre, sits on the coordinate's point (160, 240).
    EXPECT_NEAR(nearView->frame().maxY(), 240, 1e-6);

    map->setCenterCoordinate(far->coordinate());
    // The order shows the view leaves the old annotation before it is handed to the new one within
    // a single region change.
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"will", "reuse far", "did"}))
        << "near went out of view first";
    EXPECT_EQ(map->viewForAnnotation(far.get()), nearView);
    // The reused view now carries the other annotation.
    EXPECT_EQ(nearView->annotation(), far);

    // Removed, its view waits in the pool; the map's own pins are not pooled.
    auto plain = kit::make<kit::PointAnnotation>(far->coordinate(), "plain");
    // With no delegate the map makes its own pin view for the plain annotation.
    map->setDelegate({});
    map->addAnnotation(plain);
    EXPECT_NE(std::dynamic_pointer_cast<kit::PinAnnotationView>(map->viewForAnnotation(plain.get())), nullptr);
    map->removeAnnotations(map->annotations());
    EXPECT_TRUE(map->annotations().empty());
    // The pool gives back the stop's view exactly once, and then it is empty.
    EXPECT_EQ(map->dequeueReusableAnnotationView(Recorder::kStopIdentifier), nearView);
    EXPECT_EQ(map->dequeueReusableAnnotationView(Recorder::kStopIdentifier), nullptr);
    // An empty identifier finds nothing, so the map's own pin view did not end up under it.
    EXPECT_EQ(map->dequeueReusableAnnotationView(""), nullptr);
}

TEST_F(MapViewTest, AnnotationsRemovedAndAddedAgainGetTheirViewsBack) {
    auto a = stop(centre, "A"), b = stop({centre.latitude + 0.001, centre.longitude}, "B");
    map->addAnnotations({a, b});
    recorder->take();
    auto all = map->annotations();
    map->removeAnnotations(all);
    map->addAnnotations(all);
    // Re-added annotations get back the views pooled when they were removed, in the order
    // annotations() listed them.
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"reuse A", "reuse B"}));
    // Only two views were ever made, which proves neither re-add made a new one.
    EXPECT_EQ(recorder->made.size(), 2u);
}

TEST_F(MapViewTest, SelectingShowsTheCalloutAboveEverythingAndTellsTheDelegate) {
    auto north = stop({centre.latitude + 0.002, centre.longitude}, "北站", "2 lines");
    auto south = stop({centre.latitude - 0.002, centre.longitude}, "南站");
    map->addAnnotations({south, north});
    recorder->take();
    // The southern pin is lower on screen, so it is drawn later and covers the northern one where
    // they overlap.
    EXPECT_EQ(stacking(), (std::vector<std::string>{"北站", "南站"})) << "southern views overlap northern ones";

    map->selectAnnotation(north, false);
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"select 北站"});
    EXPECT_EQ(map->selectedAnnotations(), std::vector<std::shared_ptr<kit::Annotation>>{north});
    EXPECT_TRUE(map->viewForAnnotation(north.get())->isSelected());
    // Selection raises the chosen view above the others and puts the callout above everything.
    EXPECT_EQ(stacking(), (std::vector<std::string>{"南站", "北站", "callout"}));
    auto callout = std::dynamic_pointer_cast<kit::CalloutView>(map->calloutView());
    ASSERT_NE(callout, nullptr);
    // The standard callout describes itself as title and subtitle joined by " / ".
    EXPECT_EQ(callout->describeText(), "北站 / 2 lines");
    EXPECT_NE(callout->rightAccessoryView(), nullptr);
    // The arrow points at the top of the selected pin.
    const Rect pin = map->viewForAnnotation(north.get())->frame();
    EXPECT_NEAR(callout->frame().maxY(), pin.minY(), 1e-6);
    // arrowX is measured from the callout's left edge, so the arrow tip lands on the pin's
    // horizontal middle.
    EXPECT_NEAR(callout->frame().x() + callout->arrowX(), pin.midX(), 1e-6);

    map->selectAnnotation(north, true);
    EXPECT_TRUE(recorder->take().empty()) << "selecting the selected one again changes nothing";
    map->selectAnnotation(south, true);
    // The old selection is let go before the new one is announced.
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"deselect 北站", "select 南站"}));
    EXPECT_FALSE(map->viewForAnnotation(north.get())->isSelected());
    EXPECT_EQ(map->calloutView()->describeText(), "南站");
    // Right after the switch the clock has not moved, so the outgoing bubble is still fully opaque
    // as it starts to fade.
    EXPECT_EQ(callout->presentationAlpha(), 1) << "the old bubble fades";
    kit::RunLoop::main().runFor(0.5);
    // Once the fade has run, the old bubble has been taken out of the map.
    EXPECT_EQ(callout->superview(), nullptr);

    map->removeAnnotation(south);
    // Removing the selected annotation deselects it first, so the delegate hears about it.
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"deselect 南站"});
    EXPECT_TRUE(map->selectedAnnotations().empty());
    EXPECT_EQ(map->calloutView(), nullptr);
}

TEST_F(MapViewTest, AnAnnotationOutOfViewIsShownWhenSelectedAndPooledWhenLetGo) {
    auto far = stop({centre.latitude, centre.longitude + 1}, "far");
    map->addAnnotation(far);
    EXPECT_EQ(map->viewForAnnotation(far.get()), nullptr);
    // Selecting an annotation out of view still gives it a view, so there is something to point a
    // callout at.
    map->selectAnnotation(far, false);
    auto view = map->viewForAnnotation(far.get());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isSelected());
    map->deselectAnnotation(far.get(), false);
    // Once deselected while out of view, it loses the view again, and the view goes to the pool.
    EXPECT_EQ(map->viewForAnnotation(far.get()), nullptr);
    EXPECT_EQ(map->dequeueReusableAnnotationView(Recorder::kStopIdentifier), view);
}

TEST_F(MapViewTest, CalloutsAreTheViewsOwnOrTheStandardOneOnlyWithATitle) {
    auto untitled = kit::make<kit::PointAnnotation>(centre);
    auto own = stop({centre.latitude + 0.001, centre.longitude}, "own");
    map->addAnnotations({untitled, own});
    map->selectAnnotation(untitled, false);
    // A point annotation without a title gets no standard callout.
    EXPECT_EQ(map->calloutView(), nullptr) << "nothing to show";

    auto bubble = kit::make<kit::View>(Rect(0, 0, 150, 60));
    map->viewForAnnotation(own.get())->setCalloutView(bubble);
    map->selectAnnotation(own, true);
    EXPECT_EQ(map->calloutView(), bubble);
    // The view's own callout is added straight to the map, centred above the pin with its bottom
    // at the pin's top.
    EXPECT_EQ(bubble->superview(), map);
    const Rect pin = map->viewForAnnotation(own.get())->frame();
    EXPECT_NEAR(bubble->frame().midX(), pin.midX(), 1e-6);
    EXPECT_NEAR(bubble->frame().maxY(), pin.minY(), 1e-6);
    // The screen animates its own bubble; the map leaves it as it is.
    EXPECT_TRUE(bubble->runningAnimations().empty());
    map->deselectAnnotation(own.get(), true);
    // Even with animation asked for, the custom bubble is taken away at once, because the map does
    // not animate it.
    EXPECT_EQ(bubble->superview(), nullptr);
}

TEST_F(MapViewTest, AMovedAnnotationTakesItsViewAndCalloutAlong) {
    auto bus = stop(centre, "bus");
    map->addAnnotation(bus);
    map->selectAnnotation(bus, false);
    auto view = map->viewForAnnotation(bus.get());
    const Point was = view->center();
    const double calloutWas = map->calloutView()->center().x;
    const Coordinate2D east{centre.latitude, centre.longitude + 0.001};
    // Moving the annotation alone, with no call on the map, is enough for its view to follow.
    bus->moveTo(east);
    const Point at = map->convertCoordinate(east, map.get());
    EXPECT_NEAR(view->frame().midX(), at.x, 1e-6);
    // With 0.02 degrees of longitude filling 320 points, 0.001 degrees is about 16 points, well
    // over 5.
    EXPECT_GT(view->center().x, was.x + 5);
    // The callout moves by exactly as much as the pin, so it stays attached.
    EXPECT_NEAR(map->calloutView()->center().x - calloutWas, view->center().x - was.x, 1e-6);
}

TEST_F(MapViewTest, OverlaysGetTheirViewsFromTheDelegate) {
    auto line = kit::Polyline::withCoordinates({centre, {centre.latitude + 0.01, centre.longitude}});
    line->setTitle("12");
    auto nothing = kit::Polyline::withCoordinates({centre});
    // A one-point polyline is still accepted and counted as an overlay.
    map->addOverlays({line, nothing});
    EXPECT_EQ(map->overlays().size(), 2u);
    auto view = std::dynamic_pointer_cast<kit::PolylineView>(map->viewForOverlay(line.get()));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->polyline(), line);
    // The stroke colour and round line join come from the delegate's view, not from the map.
    EXPECT_EQ(view->strokeColor(), Recorder::kTrackColor);
    EXPECT_EQ(view->lineJoin(), kit::LineJoin::Round);
    map->removeOverlay(line);
    EXPECT_EQ(map->overlays(), std::vector<std::shared_ptr<kit::Overlay>>{nothing});
    // Removing an overlay also drops its view.
    EXPECT_EQ(map->viewForOverlay(line.get()), nullptr);
}

TEST_F(MapViewTest, TheUserLocationIsInEachMapsOwnSystem) {
    auto systemMap = kit::make<kit::MapView>(screen, MapCoordinateSystem::Gcj02);
    systemMap->setShowsUserLocation(true);
    map->setShowsUserLocation(true);
    kit::LocationSource::deliverFix(kit::Location(centre.latitude, centre.longitude));
    // The fix reaches both maps only when the main run loop turns, so the loop is run once.
    kit::RunLoop::main().runFor(0);
    ASSERT_TRUE(systemMap->userLocation() && map->userLocation());
    // Only one event is logged because only the fixture's map has the recorder as its delegate.
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"user"});
    const Coordinate2D gcj = systemMap->userLocation()->coordinate();
    const Coordinate2D bd = map->userLocation()->coordinate();
    // The published formulas at the city centre (device position 22.5431, 114.0579).
    EXPECT_NEAR(gcj.latitude, 22.54038281422246, 1e-9);
    EXPECT_NEAR(gcj.longitude, 114.06301399856547, 1e-9);
    // The Bd09 offset is checked relative to the Gcj02 value, so the two steps are tested one
    // after the other.
    EXPECT_NEAR(bd.latitude - gcj.latitude, 0.005658744851082531, 1e-9);
    EXPECT_NEAR(bd.longitude - gcj.longitude, 0.006549988467199341, 1e-9);

    kit::LocationSource::deliverFailure({kit::LocationError::LocationUnknown, ""});
    kit::RunLoop::main().runFor(0);
    // A failed fix reaches the delegate as its own event, after the earlier successful one.
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"user failed"});
}

TEST_F(MapViewTest, TilesFollowTheMapServicesSystemWhateverTheMapsOwn) {
    // The same street seen from both systems lies under the same tiles.
    const Coordinate2D gcj{22.54, 114.06};
    const MapProjection systemMap(gcj, 15, screen, MapCoordinateSystem::Gcj02);
    // This map is centred on the same street converted into its own system.
    const MapProjection mapKit(kit::gcj02ToBd09(gcj), 15, screen, MapCoordinateSystem::Bd09);
    const kit::TileKey key{15, 26763, 14256};
    const Rect a = systemMap.rectForTile(key), b = mapKit.rectForTile(key);
    // Both maps draw the same tile at the same screen place, so tiles are laid out in one system,
    // whatever the map's own.
    EXPECT_NEAR(a.x(), b.x(), 1e-6);
    EXPECT_NEAR(a.y(), b.y(), 1e-6);
    // Both maps ask for the same set of tiles over the whole screen.
    EXPECT_EQ(systemMap.tilesIn(screen, 15), mapKit.tilesIn(screen, 15));
}

// Between two zoom levels the map asks for the nearer level's tiles: at 14.6 those of
// 15 (drawn a little smaller), not those of 14 enlarged to blur; beyond the deepest
// level tile servers draw, that level's tiles enlarged.
TEST_F(MapViewTest, AFractionalZoomAsksForTheNearestLevelsTiles) {
    const struct {
        double zoom;
        int tileZoom;
    } cases[] = {{14.0, 14}, {14.4, 14}, {14.5, 15}, {14.6, 15}, {15.49, 15}, {17.7, 18}, {18.6, 18}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        const auto tiles = kit::maptiles::inView(MapProjection(centre, c.zoom, screen, MapCoordinateSystem::Bd09));
        ASSERT_FALSE(tiles.empty());
        // Every tile for a view comes from one level; levels are never mixed.
        for (const kit::TileKey& key : tiles) EXPECT_EQ(key.zoom, c.tileZoom);
    }
}

}  // namespace
