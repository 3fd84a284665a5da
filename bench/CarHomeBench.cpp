// The car home's list and map given 10, 100 and 1,000 cars of one reply: each run
// reloads them, from the distances and pins to the table and the map laid out as the
// rider sees them. The time should grow no faster than the count.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchMain.h"
#include "NavigationApp.h"
#include "carservice/VyxHomeViewController.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Value.h"
#include "kit/location/LocationSource.h"
#include "kit/map/MapView.h"
#include "kit/net/HttpEngine.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"

namespace {

using kit::Value;

constexpr kit::Coordinate2D kRider{22.5431, 114.0579};

// The car service's answer: `count` cars spread over a few kilometres around the rider.
std::string carsReply(int count) {
    Value cars = Value::array();
    for (int i = 0; i < count; ++i)
        cars.append(Value::dictionary({{"car_id", 1000 + i},
                                       {"plate_num", "粤B" + std::to_string(20000 + i)},
                                       {"car_type", "奔驰 Smart fortwo"},
                                       {"status", i % 3 == 0 ? 1 : 0},
                                       {"lat", kRider.latitude + 0.0004 * (i % 40 - 20)},
                                       {"lng", kRider.longitude + 0.0004 * (i / 40 % 40 - 20)}}));
    return Value::dictionary({{"success", true}, {"data", cars}, {"errcode", 0}, {"msg", ""}}).toJSON();
}

void BM_CarHomeReload(benchmark::State& state) {
    const int count = int(state.range(0));
    const std::string reply = carsReply(count);
    kit::net::HttpEngine::setResponder([reply](const kit::net::HttpOperation& request) {
        if (request.url().find("findVyxCar") != std::string::npos)
            return kit::net::HttpEngine::StubResponse{200, reply};
        return kit::net::HttpEngine::StubResponse{503, ""};
    });
    kit::LocationSource::deliverFix(kit::Location(kRider.latitude, kRider.longitude));
    auto app = kit::make<NavigationApp>();
    kit::Application::shared().launch(app);
    auto home = kit::make<VyxHomeViewController>();
    app->navigation->pushViewController(home, false);
    kit::RunLoop::main().runUntil([&] { return home->vyxCars().size() == size_t(count); }, 30);
    if (home->vyxCars().size() != size_t(count)) return state.SkipWithError("the cars did not arrive");
    for (auto _ : state) {
        home->reloadData();
        app->window->layoutIfNeeded();
    }
    state.counters["pins"] = double(home->mapView()->annotations().size());
}
BENCHMARK(BM_CarHomeReload)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv, "carhome"); }
