#pragma once
// What the journey screens' tests share: plans made by hand (walks between the rides,
// stops placed by name) and, for screen tests, plans from the in-process simulator's
// planner shown in the plan list on the transfer tab.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ASTableViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/map/MapPoint.h"
#include "kit/map/TransitPlan.h"
#include "kit/map/TransitSearch.h"
#include "kit/map/TransitSearchError.h"
#include "kit/ui/NavigationController.h"
#include "support/AppTesting.h"
#include "support/TransitTesting.h"
#include "transfer/PlanListViewController.h"

namespace plan_testing {

// A place of its own for every stop name, a few hundred metres apart.
inline kit::Coordinate2D placeOf(const std::string& name) {
    size_t h = std::hash<std::string>{}(name);
    return {22.50 + double(h % 97) / 1000, 114.00 + double(h / 97 % 97) / 1000};
}
inline const kit::Coordinate2D kStart{22.49, 113.99};
inline const kit::Coordinate2D kEnd{22.61, 114.11};

struct RideSpec {
    std::string title;
    std::string from, to;
    int stops = 4;
    bool withPoints = true;  // a ride without geometry has no points at all
    int distance = 2000;
    int kind = kit::TransitRide::kBus;
};

inline std::shared_ptr<kit::TransitRide> makeRide(const RideSpec& spec) {
    auto ride = kit::make<kit::TransitRide>();
    ride->setTitle(spec.title);
    ride->setLineName(spec.title.substr(0, spec.title.find('(')));
    ride->setKind(spec.kind);
    ride->setBoarding({spec.from, placeOf(spec.from)});
    ride->setAlighting({spec.to, placeOf(spec.to)});
    ride->setStopCount(spec.stops);
    ride->setDistance(spec.distance);
    ride->setTip("乘坐" + spec.title);
    if (spec.withPoints)
        ride->setPoints({kit::mapPointForCoordinate(placeOf(spec.from)), kit::mapPointForCoordinate(placeOf(spec.to))});
    return ride;
}

inline std::shared_ptr<kit::TransitWalk> makeWalk(kit::Coordinate2D from, kit::Coordinate2D to, int metres) {
    auto walk = kit::make<kit::TransitWalk>();
    walk->setDistance(metres);
    walk->setStartPoint(from);
    walk->setEndPoint(to);
    walk->setTip("步行" + std::to_string(metres) + "米");
    if (metres > 0) {
        kit::Coordinate2D corner{from.latitude, to.longitude};
        walk->setPointRuns({{kit::mapPointForCoordinate(from), kit::mapPointForCoordinate(corner)},
                            {kit::mapPointForCoordinate(corner), kit::mapPointForCoordinate(to)}});
    }
    return walk;
}

// Walks of walkMetres from the start to the first ride, between the rides and from the
// last ride to the end; `walks` other than rides + 1 cuts or pads that list.
inline std::shared_ptr<kit::TransitPlan> makePlan(const std::vector<RideSpec>& rides, int walkMetres = 100,
                                                  int walks = -1) {
    auto plan = kit::make<kit::TransitPlan>();
    plan->setStartPoint(kStart);
    plan->setEndPoint(kEnd);
    std::vector<std::shared_ptr<kit::TransitRide>> made;
    std::vector<std::shared_ptr<kit::TransitWalk>> walked;
    kit::Coordinate2D at = kStart;
    for (const auto& spec : rides) {
        made.push_back(makeRide(spec));
        walked.push_back(makeWalk(at, made.back()->boarding().position, walkMetres));
        at = made.back()->alighting().position;
    }
    walked.push_back(makeWalk(at, kEnd, walkMetres));
    if (walks >= 0) walked.resize(size_t(walks), walked.back());
    plan->setRides(made);
    plan->setWalks(walked);
    plan->setDistance(1);
    return plan;
}

// Hears one route search.
class Heard : public kit::TransitSearchDelegate {
public:
    void didGetTransitResult(kit::TransitSearch&, const std::shared_ptr<kit::TransitResult>& result,
                             int code) override {
        this->result = result;
        this->code = code;
    }
    std::shared_ptr<kit::TransitResult> result;
    int code = -1;
};

inline std::shared_ptr<kit::TransitEndpoint> endpoint(const sim::Station& station) {
    auto e = kit::make<kit::TransitEndpoint>();
    e->setName(station.name);
    e->setPosition({station.position.lat, station.position.lng});
    return e;
}

// The application on the transfer tab against the in-process simulator's planner.
class PlanScreenTest : public testing_support::AppTest {
protected:
    // What the planner answers for the endpoints with the policy.
    std::vector<std::shared_ptr<kit::TransitPlan>> planned(const kit::TransitEndpoint& from,
                                                           const kit::TransitEndpoint& to,
                                                           int policy = kit::TransitSearch::kPolicyFaster) {
        auto search = kit::make<kit::TransitSearch>();
        auto heard = std::make_shared<Heard>();
        search->setDelegate(heard);
        search->setPolicy(policy);
        EXPECT_TRUE(search->search("深圳", from, to));
        EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return heard->code >= 0; })) << "no answer";
        EXPECT_EQ(heard->code, kit::TransitSearchError::kNone);
        return heard->result ? heard->result->plans() : std::vector<std::shared_ptr<kit::TransitPlan>>{};
    }

    std::shared_ptr<kit::NavigationController> transferTab() {
        return std::dynamic_pointer_cast<kit::NavigationController>(
            delegate()->tabBarController()->viewControllers().at(2));
    }

    // The list as the transfer form pushes it after a search from `from` to `to`.
    std::shared_ptr<PlanListViewController> showPlans(std::shared_ptr<kit::TransitEndpoint> from,
                                                      std::shared_ptr<kit::TransitEndpoint> to) {
        if (!driver) launch();
        EXPECT_TRUE(driver->tap("换乘").ok);
        auto plans = planned(*from, *to);
        auto list = kit::make<PlanListViewController>();
        list->setPlans(plans);
        list->setStartNode(std::move(from));
        list->setEndNode(std::move(to));
        list->setHidesBottomBarWhenPushed(true);
        kit::NotificationCenter::defaultCenter().post("hideCustomTabBar");
        transferTab()->pushViewController(list, false);
        driver->wait(1);
        // The launch's own requests end first, so none of them is counted as the list's.
        settle();
        simulator.clearRequests();
        return list;
    }

    // Between two stations far apart on one line.
    std::shared_ptr<PlanListViewController> showOneLinePlans() {
        auto [from, to] = testing_support::oneLinePair(simulator.city());
        return showPlans(endpoint(*from), endpoint(*to));
    }
};

}  // namespace plan_testing
