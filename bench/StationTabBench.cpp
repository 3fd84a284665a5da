// The stations tab given 100,000 station names in one reply, each name twice (both
// sides of a street): the name suggestions and the stations nearby, each from the
// request to the reloaded table, the reply's bytes read as the client reads them.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchMain.h"
#include "app/ASTableViewController.h"
#include "launch/AppDelegate.h"
#include "bus/StationViewController.h"
#include "kit/foundation/RunLoop.h"
#include "kit/location/LocationSource.h"
#include "kit/net/HttpEngine.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/SearchDisplayController.h"
#include "kit/ui/TableView.h"

namespace {

using kit::Value;

constexpr int kNames = 100000;

std::shared_ptr<StationViewController> tab;

// The envelope around kNames entries carrying a name under `key`.
std::string namesReply(const char* key) {
    Value entries = Value::array();
    for (int i = 0; i < kNames; ++i) entries.append(Value::dictionary({{key, "站" + std::to_string(i % (kNames / 2))}}));
    return Value::dictionary({{"success", true}, {"data", entries}, {"errcode", 0}, {"msg", ""}}).toJSON();
}

void openTab() {
    static const std::string suggestions = namesReply("station_name");
    static const std::string nearby = namesReply("name");
    kit::net::HttpEngine::setResponder([](const kit::net::HttpOperation& request) {
        const std::string& url = request.url();
        if (url.find("getmatchedstations") != std::string::npos) return kit::net::HttpEngine::StubResponse{200, suggestions};
        if (url.find("get_station_refpos") != std::string::npos) return kit::net::HttpEngine::StubResponse{200, nearby};
        return kit::net::HttpEngine::StubResponse{503, ""};
    });
    kit::LocationSource::deliverFix(kit::Location(22.5431, 114.0579));
    kit::Application::shared().launch(kit::make<AppDelegate>());
    kit::RunLoop::main().runFor(1);
    auto delegate = std::dynamic_pointer_cast<AppDelegate>(kit::Application::shared().delegate());
    delegate->tabBarController()->setSelectedIndex(1);
    auto navigation =
        std::dynamic_pointer_cast<kit::NavigationController>(delegate->tabBarController()->viewControllers().at(1));
    tab = std::dynamic_pointer_cast<StationViewController>(navigation->viewControllers().front());
    kit::RunLoop::main().runFor(1);
}

// Until the table is reloaded with the names, which comes on the main queue after the
// answer.
template <typename Done>
void until(Done done) {
    while (!done()) kit::RunLoop::main().runOnce(0);
    kit::RunLoop::main().runFor(0);
}

void BM_HundredThousandSuggestions(benchmark::State& state) {
    if (!tab) return state.SkipWithError("no stations tab");
    auto table = tab->searchDisplay()->searchResultsTableView();
    for (auto _ : state) {
        tab->textChanged("x");  // too short to ask: the suggestions empty
        tab->textChanged("站名");
        until([] { return tab->stations().size() == size_t(kNames / 2); });
        table->layoutIfNeeded();
    }
    if (table->numberOfRowsInSection(0) != kNames / 2) state.SkipWithError("the names did not show");
}
BENCHMARK(BM_HundredThousandSuggestions)->Unit(benchmark::kMillisecond);

void BM_HundredThousandNearby(benchmark::State& state) {
    if (!tab) return state.SkipWithError("no stations tab");
    for (auto _ : state) {
        tab->loadData(StationViewController::frequentTag);
        tab->loadData(StationViewController::nearbyTag);
        kit::LocationSource::deliverFix(kit::Location(22.5431, 114.0579));
        until([] { return tab->datas().size() == size_t(kNames / 2); });
        tab->tableView()->layoutIfNeeded();
    }
    if (tab->tableView()->numberOfRowsInSection(0) != kNames / 2) state.SkipWithError("the names did not show");
}
BENCHMARK(BM_HundredThousandNearby)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv, "stationtab", [](const std::shared_ptr<kit::VirtualClock>&) { openTab(); });
}
