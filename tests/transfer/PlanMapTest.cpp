// The plan map: its markers, the lines of the steps in their colours, the region, the
// marker views, and a plan from the simulator's planner opened from the plan list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kit/map/AnnotationView.h"
#include "kit/map/CalloutView.h"
#include "kit/map/Polyline.h"
#include "kit/map/PolylineView.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/Label.h"
#include "transfer/ImageRotation.h"
#include "transfer/PlanFolding.h"
#include "transfer/PlanMapViewController.h"
#include "transfer/RouteAnnotation.h"
#include "PlanTesting.h"
#include "support/Shots.h"

using plan_testing::makePlan;
using plan_testing::RideSpec;

namespace {

// A comparable copy of a RouteAnnotation. The defaulted == and the << operator let gtest compare
// whole lists of markers and print any that differ.
struct Marker {
    std::string title;
    int type;
    kit::Coordinate2D at;
    bool operator==(const Marker&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Marker& m) {
    return out << m.title << " type " << m.type << " at " << m.at.latitude << "," << m.at.longitude;
}

class PlanMapScreen : public plan_testing::PlanScreenTest {
protected:
    // The map's plan and routes are set before it is pushed. It is pushed over the transfer tab
    // after that tab is opened, and the wait lets the map lay out.
    std::shared_ptr<PlanMapViewController> showMap(const std::shared_ptr<kit::TransitPlan>& plan, PlanSteps routes) {
        if (!driver) launch();
        EXPECT_TRUE(driver->tap("换乘").ok);
        auto map = kit::make<PlanMapViewController>();
        map->setPlan(plan);
        map->setRoutes(std::move(routes));
        transferTab()->pushViewController(map, false);
        driver->wait(1);
        return map;
    }
    std::shared_ptr<PlanMapViewController> showMap(const std::shared_ptr<kit::TransitPlan>& plan) {
        return showMap(plan, PlanFolding::chainOf(*plan));
    }

    std::vector<Marker> markers(const PlanMapViewController& map) {
        std::vector<Marker> out;
        for (const auto& a : map.mapView()->annotations()) {
            auto marker = std::dynamic_pointer_cast<RouteAnnotation>(a);
            // Every annotation must be a RouteAnnotation; any other kind fails the test and is
            // left out.
            EXPECT_TRUE(marker);
            if (marker) out.push_back({marker->title(), marker->type(), marker->coordinate()});
        }
        return out;
    }

    std::vector<std::shared_ptr<kit::Polyline>> lines(const PlanMapViewController& map) {
        std::vector<std::shared_ptr<kit::Polyline>> out;
        // An overlay that is not a polyline becomes a null entry, which the tests check for.
        for (const auto& o : map.mapView()->overlays()) out.push_back(std::dynamic_pointer_cast<kit::Polyline>(o));
        return out;
    }
};

}  // namespace

TEST_F(PlanMapScreen, MarksTheEndsEveryBoardingAndEachAlightingAWalkFollows) {
    // The seventh RideSpec field makes the second ride a rail ride, so its markers use the rail
    // type.
    auto plan = makePlan({{"B1", "甲", "乙"}, {"R1", "乙", "丙", 4, true, 2000, kit::TransitRide::kRail}}, 200);
    const auto& rides = plan->rides();
    const auto& walks = plan->walks();
    auto map = showMap(plan);
    EXPECT_EQ(map->title(), "查看地图");
    // Markers come as start, end, then for each ride its boarding, with the ride's tip, and its
    // alighting, with the tip of the walk that follows.
    EXPECT_EQ(markers(*map), (std::vector<Marker>{
                                 {"起点", RouteAnnotation::kStart, plan_testing::kStart},
                                 {"终点", RouteAnnotation::kEnd, plan_testing::kEnd},
                                 {rides[0]->tip(), RouteAnnotation::kBusStop, rides[0]->boarding().position},
                                 {walks[1]->tip(), RouteAnnotation::kBusStop, rides[0]->alighting().position},
                                 {rides[1]->tip(), RouteAnnotation::kRailStop, rides[1]->boarding().position},
                                 {walks[2]->tip(), RouteAnnotation::kRailStop, rides[1]->alighting().position},
                             }));

    // Walks of no length (starting at the stop, a change at one stop, ending at the
    // stop) mark nothing: the boarding marker and the end flag already stand there.
    auto still = makePlan({{"B1", "甲", "乙"}, {"B2", "乙", "丙"}}, 0);
    auto stayed = markers(*showMap(still));
    // All walks are 0 m, so only the two ends and the two boardings are marked.
    ASSERT_EQ(stayed.size(), 4u);
    EXPECT_EQ(stayed[2], (Marker{still->rides()[0]->tip(), RouteAnnotation::kBusStop, still->rides()[0]->boarding().position}));
    EXPECT_EQ(stayed[3], (Marker{still->rides()[1]->tip(), RouteAnnotation::kBusStop, still->rides()[1]->boarding().position}));

    // A chain that ends with its ride: nothing marks where it is left.
    PlanSteps cut = PlanFolding::chainOf(*plan);
    // Dropping the last walk leaves the second ride with no walk after it, so only 5 markers are
    // placed.
    cut.pop_back();
    auto shorter = showMap(plan, cut);
    auto marked = markers(*shorter);
    ASSERT_EQ(marked.size(), 5u);
    EXPECT_EQ(marked.back(), (Marker{rides[1]->tip(), RouteAnnotation::kRailStop, rides[1]->boarding().position}));
}

TEST_F(PlanMapScreen, EachStepIsALineInTheColourOfItsKind) {
    auto plan = makePlan({{"B1", "甲", "乙"}, {"B2", "乙", "丙"}}, 200);
    auto map = showMap(plan);
    auto drawn = lines(*map);
    // One line per chain step, 5 for two rides: walks at even positions, rides at odd.
    ASSERT_EQ(drawn.size(), 5u);
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(drawn[i]);
        bool ride = i % 2 == 1;
        EXPECT_EQ(drawn[i]->title(), ride ? PlanMapViewController::kRideLine : PlanMapViewController::kWalkLine);
        auto view = map->mapView()->viewForOverlay(drawn[i].get());
        ASSERT_TRUE(view);
        EXPECT_EQ(view->lineWidth(), 5.0);
        EXPECT_EQ(view->fillColor(), kit::Color(0, 1, 1));
        EXPECT_EQ(view->strokeColor(), ride ? kit::Color(0, 0, 1, 0.7) : kit::Color::rgb255(7, 211, 4, 0.7));
    }
    // A walk's runs make one line, in order.
    const auto& runs = plan->walks()[1]->pointRuns();
    // The walk's point runs are joined into one polyline. It starts where the first ride is left
    // and ends where the second ride is boarded.
    ASSERT_EQ(drawn[2]->pointCount(), runs[0].size() + runs[1].size());
    EXPECT_NEAR(drawn[2]->coordinates().front().latitude, plan->rides()[0]->alighting().position.latitude, 1e-9);
    EXPECT_NEAR(drawn[2]->coordinates().back().longitude, plan->rides()[1]->boarding().position.longitude, 1e-9);
    EXPECT_NEAR(drawn[1]->coordinates().back().latitude, plan->rides()[0]->alighting().position.latitude, 1e-9);
}

// Every marker's picture and every point of every line lies on the map, and the map
// is no further out than that needs.
TEST_F(PlanMapScreen, TheRegionFramesEveryMarkerAndLine) {
    // A ride that runs far beyond the box of the start and the end before it comes back.
    auto detour = makePlan({{"B1", "甲", "乙"}, {"B2", "乙", "丙"}});
    auto points = detour->rides()[1]->points();
    // Inserting a point after the ride's first point sends it well outside the box of start and
    // end.
    points.insert(points.begin() + 1, kit::mapPointForCoordinate({22.75, 114.30}));
    detour->rides()[1]->setPoints(points);
    struct Case {
        const char* name;
        std::shared_ptr<kit::TransitPlan> plan;
    };
    const Case cases[] = {
        {"rides", makePlan({{"B1", "甲", "乙"}})},
        {"a detour", detour},
        {"walk only", makePlan({}, 800)},
        {"no chain", makePlan({{"B1", "甲", "乙"}}, 100, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = showMap(c.plan);
        const kit::MapView& map = *screen->mapView();
        const kit::Rect bounds = map.bounds();
        std::vector<kit::Point> framed;
        for (const auto& annotation : map.annotations()) {
            auto view = map.viewForAnnotation(annotation.get());
            ASSERT_TRUE(view) << "a marker out of view";
            const kit::Rect picture = view->frame();
            // Each marker's picture must lie at least 1 point inside the map's bounds.
            EXPECT_TRUE(bounds.insetBy(1, 1).contains(picture)) << picture.toString() << " on " << bounds.toString();
            framed.push_back(map.convertCoordinate(annotation->coordinate(), &map));
        }
        for (const auto& line : lines(*screen))
            for (const auto& at : line->coordinates()) {
                const kit::Point p = map.convertCoordinate(at, &map);
                EXPECT_TRUE(bounds.contains(p)) << p.x << "," << p.y;
                framed.push_back(p);
            }
        double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
        for (const auto& p : framed) {
            left = std::min(left, p.x), right = std::max(right, p.x);
            top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        }
        // With a margin and no more: the journey reaches the margin on one side or the
        // other (24 points at the sides and the foot, 48 at the top for the flags).
        const bool fillsWidth = std::fabs((right - left) - (bounds.width() - 48)) < 1.5;
        const bool fillsHeight = std::fabs((bottom - top) - (bounds.height() - 72)) < 1.5;
        EXPECT_TRUE(fillsWidth || fillsHeight) << "framed in " << right - left << " x " << bottom - top << " of "
                                               << bounds.width() << " x " << bounds.height();
        EXPECT_GE(left, 24 - 1.5);
        EXPECT_GE(top, 48 - 1.5);
        EXPECT_LE(right, bounds.width() - 24 + 1.5);
        EXPECT_LE(bottom, bounds.height() - 24 + 1.5);
        // The map is popped so that the next case pushes a fresh one.
        transferTab()->popViewController(false);
    }
}

TEST_F(PlanMapScreen, AWalkOnlyPlanOrOneWithoutAChainHasNoStopMarkers) {
    auto walked = showMap(makePlan({}, 800));
    EXPECT_EQ(markers(*walked).size(), 2u);
    auto drawn = lines(*walked);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0]->title(), PlanMapViewController::kWalkLine);

    auto unchained = makePlan({{"B1", "甲", "乙"}}, 100, 1);
    // chainOf gives an empty chain for this plan, so there is no line and no stop marker.
    auto map = showMap(unchained, PlanFolding::chainOf(*unchained));
    EXPECT_EQ(markers(*map).size(), 2u);
    EXPECT_TRUE(map->mapView()->overlays().empty());
}

TEST_F(PlanMapScreen, MarkerViewsByKind) {
    auto map = showMap(makePlan({{"B1", "甲", "乙"}}));
    struct Case {
        int type;
        const char* identifier;
        const char* image;
        bool standsOnThePoint;
    };
    const Case cases[] = {
        {RouteAnnotation::kStart, "start_node", "icon_nav_start.png", true},
        {RouteAnnotation::kEnd, "end_node", "icon_nav_end.png", true},
        {RouteAnnotation::kBusStop, "bus_node", "icon_nav_bus.png", false},
        {RouteAnnotation::kRailStop, "rail_node", "icon_nav_rail.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        auto marker = kit::make<RouteAnnotation>(plan_testing::kStart, "标记", c.type);
        auto view = map->viewForAnnotation(*map->mapView(), marker);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->reuseIdentifier(), c.identifier);
        ASSERT_TRUE(view->image());
        EXPECT_EQ(view->image()->name(), c.image);
        EXPECT_TRUE(view->canShowCallout());
        // Start and end flags are lifted by half their height so that their foot stands on the
        // point; stop icons are centred on it.
        double offset = c.standsOnThePoint ? -view->image()->size().height / 2 : 0;
        EXPECT_EQ(view->centerOffset(), (kit::Point{0, offset}));
    }
    // A marker of a type with no view gets none.
    EXPECT_FALSE(map->viewForAnnotation(*map->mapView(), kit::make<RouteAnnotation>(plan_testing::kStart, "?", 7)));

    // A direction marker shows its arrow turned by its degree, also when reused.
    auto arrow = kit::make<RouteAnnotation>(plan_testing::kStart, "方向", RouteAnnotation::kDirection);
    arrow->setDegree(90);
    auto view = map->viewForAnnotation(*map->mapView(), arrow);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->reuseIdentifier(), "route_node");
    // The expected picture is the named arrow image turned by the same 90 degrees, compared pixel
    // by pixel.
    auto turned = imageRotatedByDegrees(*kit::Image::named("icon_direction.png"), 90);
    ASSERT_TRUE(view->image());
    EXPECT_TRUE(std::equal(turned->data(), turned->data() + turned->pixelWidth() * turned->pixelHeight(),
                           view->image()->data()));
}

TEST(ImageRotation, TurnsClockwiseAboutTheCentreKeepingTheSize) {
    // A red dot at the top centre of a 20 by 10 picture.
    auto image = kit::GraphicsContext::render({20, 10}, 2, [](kit::GraphicsContext& g) {
        g.setFillColor(kit::Color::red());
        g.fillRect({9, 0, 2, 2});
    });
    auto turned = imageRotatedByDegrees(*image, 90);
    EXPECT_EQ(turned->size(), image->size());
    EXPECT_EQ(turned->scale(), 2);
    // The top centre (10, 1) turns to (14, 5): right of the centre, on its line.
    EXPECT_EQ(turned->pixel(28, 10).toString(), "rgb(255,0,0)");
    // Pixel (20, 2), inside the dot before turning, is empty after a turn of 90 degrees. A turn of
    // 0 degrees leaves the dot where it was.
    EXPECT_EQ(turned->pixel(20, 2).a, 0);
    EXPECT_EQ(imageRotatedByDegrees(*image, 0)->pixel(20, 1).toString(), "rgb(255,0,0)");
}

TEST_F(PlanMapScreen, APlanFromTheListShowsItsRideRowsOnTheBoardingMarkers) {
    auto ends = testing_support::changePair(simulator.city());
    ASSERT_TRUE(ends);
    auto list = showPlans(plan_testing::endpoint(*ends->first), plan_testing::endpoint(*ends->second));
    ASSERT_TRUE(driver->tap("01").ok);
    // The first ride's row text, which opening the map should show on that ride's boarding marker.
    const auto ridden = list->datas()[0].stepText(1);
    ASSERT_TRUE(driver->tap("查看地图").ok);
    driver->wait(1);
    auto map = std::dynamic_pointer_cast<PlanMapViewController>(transferTab()->viewControllers().back());
    ASSERT_TRUE(map);
    // While the map is on top, its view controller is the map view's delegate.
    EXPECT_EQ(map->mapView()->delegate().get(), static_cast<kit::MapViewDelegate*>(map.get()));
    settle();
    driver->wait(1);
    testing_support::keepShot(*driver, "plan-map");

    // The map command returns a text description of the map, listing each annotation by title.
    std::string described = *driver->runCommand("map");
    EXPECT_NE(described.find("annotation \"起点\""), std::string::npos) << described;
    EXPECT_NE(described.find("annotation \"" + ridden + "\""), std::string::npos) << described;
    auto tapped = driver->tap(ridden);
    ASSERT_TRUE(tapped.ok) << tapped.message;
    ASSERT_TRUE(map->mapView()->calloutView());
    auto callout = std::dynamic_pointer_cast<kit::CalloutView>(map->mapView()->calloutView());
    ASSERT_TRUE(callout);
    // Tapping the marker opens its callout, titled with the row's text.
    EXPECT_EQ(callout->title(), ridden) << "the callout shows the row's text";

    // Covered by another screen, the map hears nothing.
    transferTab()->pushViewController(kit::make<kit::ViewController>(), false);
    EXPECT_FALSE(map->mapView()->delegate());
}
