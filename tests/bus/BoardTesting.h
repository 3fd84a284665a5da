#pragma once
// The arrival board as a rider meets it: the application launched against the
// in-process simulator, a line fetched through the file cache as the line screens
// fetch it, and the board pushed onto the lines tab with that line.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ASTableViewController.h"
#include "bus/EleStationView.h"
#include "bus/EleStationViewController.h"
#include "core/Car.h"
#include "core/FileCache.h"
#include "core/SubBus.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "support/AppTesting.h"

namespace board_testing {

inline constexpr const char* kCity = "860515";

// A line direction made by hand: `count` stations with the keys 101, 102... and names
// of their own, the waiting station at `waiting`, in service all day, no buses.
inline std::shared_ptr<SubBus> madeLine(int count, int waiting, const std::string& name = "12路") {
    static const char* const names[] = {"南头古城", "科技园", "深圳大学", "大冲", "白石洲", "世界之窗",
                                        "华侨城",   "侨城东", "竹子林",   "车公庙", "香蜜湖", "购物公园"};
    auto sub = std::make_shared<SubBus>();
    sub->setKey(9001);
    sub->setReturnKey(9002);
    sub->setName(name);
    sub->setBegin_station(names[0]);
    sub->setEnd_station(names[(count - 1) % 12]);
    sub->setReturnEndStation(names[0]);
    sub->setService_time("00:00-23:59");
    sub->setPrice("2");
    std::vector<std::shared_ptr<Station>> stations;
    for (int i = 0; i < count; ++i) {
        auto station = std::make_shared<Station>();
        station->setKey(101 + i);
        station->setName(i < 12 ? names[i] : "第" + std::to_string(i + 1) + "站");
        station->setSeq(i);
        station->setCoordinate({22.53 + 0.002 * i, 113.93 + 0.004 * i});
        stations.push_back(station);
    }
    sub->setStations(stations);
    sub->setReferStation(stations.at(size_t(waiting)));
    sub->setReferIndex(waiting);
    return sub;
}

// A bus on the made line at the station of that index; state Car::kStateLeft: on its
// way to the next one.
inline std::shared_ptr<Car> madeCar(const SubBus& sub, int64_t key, int stationIndex, int state, double waittime,
                                    const std::string& number = "粤B12345") {
    auto car = std::make_shared<Car>();
    car->setKey(key);
    car->setName(number);
    car->setNumber(number);
    car->setStationId(sub.stations().at(size_t(stationIndex))->key());
    car->setStationIndex(stationIndex);
    car->setStationState(state);
    car->setWaittime(waittime);
    return car;
}

class BoardTest : public testing_support::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        launch();
        // The one-time guide covers the whole screen; its own test shows it.
        guideAlreadySeen();
    }

    const sim::Line& simLine(const std::string& name = "1") const {
        const sim::Line* line = simulator.city().line(kCity, name);
        EXPECT_TRUE(line) << name;
        return *line;
    }

    std::shared_ptr<kit::NavigationController> lineTab() const {
        return std::dynamic_pointer_cast<kit::NavigationController>(
            delegate()->tabBarController()->viewControllers().at(0));
    }

    // One direction of a line as the line screens fetch it: by its id, the waiting
    // station the server picks nearest to the station at that index.
    std::shared_ptr<SubBus> fetchLine(const sim::Line& line, size_t direction, size_t near) {
        const sim::Direction& d = line.directions.at(direction);
        const sim::GeoPoint at = d.stations.at(near).position;
        auto fetched = std::make_shared<std::optional<std::shared_ptr<SubBus>>>();
        FileCache::sharedCache()->onGetDataFromParam(
            kit::Value::dictionary(
                {{"type", "type_id"},
                 {"id", d.id},
                 {"name", line.name},
                 {"param", kit::Value::dictionary({{"lat", std::to_string(at.lat)}, {"lng", std::to_string(at.lng)}})}}),
            [fetched](const std::shared_ptr<SubBus>& sub, const std::vector<std::shared_ptr<SubBus>>&,
                      const ApiError*) { *fetched = sub; });
        EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return fetched->has_value(); }));
        settle();
        auto sub = fetched->value_or(nullptr);
        EXPECT_TRUE(sub && sub->referStation()) << line.name;
        return sub;
    }

    // Pushes the board as the line screens open it, then forgets the requests so far.
    std::shared_ptr<EleStationViewController> open(std::shared_ptr<SubBus> sub) {
        auto board = kit::make<EleStationViewController>();
        board->setChangeStation(sub->referStation());
        board->setSub(std::move(sub));
        board->setHidesBottomBarWhenPushed(true);
        lineTab()->pushViewController(board, false);
        driver->wait(0);
        settle();
        simulator.clearRequests();
        return board;
    }
    std::shared_ptr<EleStationViewController> openLine(const std::string& name = "1", size_t direction = 0,
                                                       size_t near = 4) {
        return open(fetchLine(simLine(name), direction, near));
    }

    // The board's requests to the simulator so far.
    std::vector<sim::Call> boardRequests() const {
        std::vector<sim::Call> calls;
        for (const auto& call : simulator.requests())
            if (call.operation() == "getnearcarinfo") calls.push_back(call);
        return calls;
    }

    // Lets time pass in steps, each answered before the next, as a rider's time passes.
    void waitAnswered(double seconds) {
        driver->wait(seconds);
        settle();
    }

    static bool overlayShown(const EleStationViewController& board) { return board.progressHUD()->alpha() == 1; }
};

}  // namespace board_testing
