// The real-time bus map after one of the board's refreshes: 30 buses (and 300, 3,000,
// where the time should grow no faster than the count) with new positions replace the
// live line's, the map hears of it and moves its markers
// (and the open bubble with its text), and a frame is drawn at the device's 2x scale.
// That is what the phone pays every ten seconds while the map is on top.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "NavigationApp.h"
#include "MapTiles.h"
#include "bus/BusViewController.h"
#include "core/Car.h"
#include "core/LiveLine.h"
#include "core/Station.h"
#include "core/SubBus.h"
#include "kit/foundation/RunLoop.h"
#include "kit/map/MapView.h"
#include "kit/net/HttpEngine.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Application.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"

namespace {

constexpr int kStations = 30;
constexpr int kTrackPoints = 600;

// A winding line through the city centre, t from 0 to 1.
kit::Coordinate2D along(double t) {
    return {22.52 + 0.05 * t, 114.03 + 0.02 * std::sin(t * 4 * M_PI)};
}

std::shared_ptr<SubBus> line() {
    auto sub = std::make_shared<SubBus>();
    sub->setKey(1001);
    sub->setName("M101");
    sub->setEnd_station("终点站");
    sub->setService_time("06:30-22:30");
    kit::Array track;
    for (int i = 0; i < kTrackPoints; ++i) {
        const kit::Coordinate2D c = along(i / double(kTrackPoints - 1));
        track.push_back(kit::Value::dictionary({{"lat", c.latitude}, {"lng", c.longitude}}));
    }
    sub->setLatlngs(track);
    std::vector<std::shared_ptr<Station>> stations;
    for (int i = 0; i < kStations; ++i) {
        auto s = std::make_shared<Station>();
        s->setKey(5000 + i);
        s->setName("站 " + std::to_string(i));
        s->setCoordinate(along(i / double(kStations - 1)));
        stations.push_back(s);
    }
    sub->setStations(stations);
    sub->setReferStation(stations[kStations - 5]);
    sub->setReferIndex(kStations - 5);
    return sub;
}

// The buses of one reply: the same vehicles, a step further along.
std::vector<std::shared_ptr<Car>> buses(const SubBus& sub, int step, int count) {
    std::vector<std::shared_ptr<Car>> cars;
    for (int i = 0; i < count; ++i) {
        const double t = std::fmod((i + 0.01 * step) / count, 1.0);
        auto car = std::make_shared<Car>();
        car->setKey(900 + i);
        car->setNumber("粤B" + std::to_string(10000 + i));
        car->setCoordinate(along(t));
        const int index = int(t * (kStations - 1));
        car->setStationId(sub.stations()[size_t(index)]->key());
        car->setStationIndex(index);
        car->setWaittime(30.0 * (sub.referIndex() - index));
        cars.push_back(car);
    }
    return cars;
}

void BM_BusMapRefresh(benchmark::State& state) {
    const int count = int(state.range(0));
    const std::string png = tilePNG();
    kit::net::HttpEngine::setResponder([png](const kit::net::HttpOperation&) {
        return kit::net::HttpEngine::StubResponse{200, png};
    });
    auto app = kit::make<NavigationApp>();
    kit::Application::shared().launch(app);
    auto sub = line();
    sub->setCars(buses(*sub, 0, count));
    auto live = kit::make<LiveLine>();
    live->setSub(sub);
    auto screen = kit::make<BusViewController>();
    screen->setLiveLine(live);
    app->navigation->pushViewController(screen, false);
    // The map built, its tiles in, the first bus's bubble open.
    kit::RunLoop::main().runFor(2);
    kit::RunLoop::main().runUntil([] { return !kit::net::HttpEngine::anyInFlight(); }, 10);
    if (!screen->mapView() || screen->mapView()->selectedAnnotations().empty() ||
        screen->mapView()->annotations().size() < size_t(kStations + count))
        return state.SkipWithError("the bus map is not on screen with its buses and bubble");

    kit::render::Renderer renderer;
    int step = 0;
    for (auto _ : state) {
        live->takeBuses(buses(*sub, ++step, count));
        benchmark::DoNotOptimize(renderer.renderWindow(*app->window, 2));
    }
    state.counters["buses"] = double(count);
}

}  // namespace

BENCHMARK(BM_BusMapRefresh)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runBenchmarks(argc, argv, "busmap"); }
