// The arrival board of a long line (60 stations, 30 buses) on top of the lines tab:
// one refresh from the reply's bytes to the updated diagram and rows, as every 10
// seconds of a ride; one frame of the board at the device's scale; and opening the
// board of a line of tens of thousands of stations, as a hostile reply could bring.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchMain.h"
#include "app/ASTableViewController.h"
#include "core/PublicMigration.h"
#include "launch/AppDelegate.h"
#include "bus/EleStationViewController.h"
#include "core/Station.h"
#include "core/SubBus.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpEngine.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"

namespace {

using kit::Value;

constexpr int kStations = 60;
constexpr int kBuses = 30;
constexpr int kFirstStation = 100001;

std::shared_ptr<EleStationViewController> board;
std::shared_ptr<kit::NavigationController> linesTab;

std::shared_ptr<SubBus> longLine(int count = kStations) {
    auto line = std::make_shared<SubBus>();
    line->setKey(1001);
    line->setReturnKey(1002);
    line->setName("高峰专线12");
    line->setBegin_station("西丽湖");
    line->setEnd_station("东门老街");
    line->setReturnEndStation("西丽湖");
    line->setService_time("00:00-23:59");
    line->setPrice("2");
    std::vector<std::shared_ptr<Station>> stations;
    for (int i = 0; i < count; ++i) {
        auto station = std::make_shared<Station>();
        station->setKey(kFirstStation + i);
        station->setName(kit::text::format("第%d站", i + 1));
        station->setSeq(i);
        station->setCoordinate({22.50 + 0.001 * i, 113.90 + 0.002 * i});
        stations.push_back(station);
    }
    line->setStations(stations);
    line->setReferStation(stations[size_t(count * 2 / 3)]);
    line->setReferIndex(count * 2 / 3);
    return line;
}

// The bus API's answer to a refresh: the envelope around 30 buses spread over the line.
std::string refreshReply() {
    Value cars = Value::array();
    for (int i = 0; i < kBuses; ++i) {
        const int station = (i * 2) % kStations;
        cars.append(Value::dictionary({{"carid", 200000 + i},
                                       {"name", kit::text::format("粤B%05d", 10000 + i * 37)},
                                       {"stationid", kFirstStation + station},
                                       {"stationstate", i % 2 ? 2 : 1},
                                       {"lat", 22.50 + 0.001 * station},
                                       {"lng", 113.90 + 0.002 * station},
                                       {"speed", 28.4},
                                       {"distance", (40 - station) * 450},
                                       {"waittime", (40 - station) * 75},
                                       {"gpstime", 1400000000 - i % 5}}));
    }
    return Value::dictionary({{"success", true}, {"data", cars}, {"tm", 3}, {"errcode", 0}, {"msg", ""}}).toJSON();
}

// The shell launched with the board pushed on its lines tab; the bus API answers every
// refresh with the same reply, everything else fails at once.
void openBoard() {
    static const std::string reply = refreshReply();
    kit::net::HttpEngine::setResponder([](const kit::net::HttpOperation& request) {
        const bool refresh = request.url().find("getnearcarinfo") != std::string::npos;
        return kit::net::HttpEngine::StubResponse{refresh ? 200 : 503, refresh ? reply : ""};
    });
    kit::Application::shared().launch(kit::make<AppDelegate>());
    kit::UserDefaults::standard().setBool(false, kGuideEleKey);
    kit::RunLoop::main().runFor(1);
    auto delegate = std::dynamic_pointer_cast<AppDelegate>(kit::Application::shared().delegate());
    auto tab = linesTab = std::dynamic_pointer_cast<kit::NavigationController>(
        delegate->tabBarController()->viewControllers().at(0));
    board = kit::make<EleStationViewController>();
    auto line = longLine();
    board->setChangeStation(line->referStation());
    board->setSub(line);
    board->setHidesBottomBarWhenPushed(true);
    tab->pushViewController(board, false);
    kit::RunLoop::main().runFor(1);
}

// Each answer arms a new timer: the refresh is done once the board holds another.
void refreshOnce() {
    const auto armed = board->trackTimer();
    board->loadLineShowMsg(Value(false));
    while (board->trackTimer() == armed) kit::RunLoop::main().runOnce(0);
}

void BM_BoardRefresh(benchmark::State& state) {
    if (!board) return state.SkipWithError("no board on screen");
    for (auto _ : state) refreshOnce();
    if (board->sub()->cars().size() != size_t(kBuses)) state.SkipWithError("the reply's buses did not arrive");
}

void BM_BoardFrame(benchmark::State& state) {
    auto window = kit::Application::shared().keyWindow();
    if (!board || !window) return state.SkipWithError("no board on screen");
    refreshOnce();
    kit::RunLoop::main().runFor(1);  // the overlay and the marker have settled
    kit::render::Renderer renderer;
    for (auto _ : state) benchmark::DoNotOptimize(renderer.renderWindow(*window, 2));
}

// From the push to the board on screen with its diagram, waiting station and buses.
void BM_BoardOpenLongLine(benchmark::State& state) {
    if (!linesTab) return state.SkipWithError("no lines tab");
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto line = longLine(count);
        auto opened = kit::make<EleStationViewController>();
        opened->setChangeStation(line->referStation());
        opened->setSub(line);
        state.ResumeTiming();
        linesTab->pushViewController(opened, false);
        kit::RunLoop::main().runOnce(0);
        benchmark::DoNotOptimize(opened->stationView());
        state.PauseTiming();
        if (!opened->stationView() || opened->sub()->referIndex() != count * 2 / 3)
            state.SkipWithError("the board did not open on its waiting station");
        // What the open made: a strip that grows with the line's length shows here.
        else
            state.counters["diagramViews"] = double(opened->stationView()->subviews().size());
        linesTab->popViewController(false);
        kit::RunLoop::main().runOnce(0);
        state.ResumeTiming();
    }
    state.counters["stations"] = double(count);
}

}  // namespace

BENCHMARK(BM_BoardOpenLongLine)->Arg(8000)->Arg(40000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoardFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv, "board", [](const std::shared_ptr<kit::VirtualClock>&) { openBoard(); });
}
