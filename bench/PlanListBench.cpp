// The plan list with 20 plans of four rides each (nine steps with their walks), half
// of them riding between the same stops as an earlier one on other lines: folding them
// alone; listing them, from a new list to the laid-out screen the rider first sees; and
// the same with every plan then opened one after the other. Each also at 200 and 2,000
// plans, where the time should grow no faster than the count.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "app/ASTableViewController.h"
#include "launch/AppDelegate.h"
#include "kit/foundation/RunLoop.h"
#include "kit/map/MapPoint.h"
#include "kit/net/HttpEngine.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "transfer/PlanFolding.h"
#include "transfer/PlanListViewController.h"

namespace {

constexpr int kRides = 4;

kit::Coordinate2D place(int stop) { return {22.5 + stop * 0.002, 114.0 + stop * 0.003}; }

std::shared_ptr<kit::TransitWalk> walk(kit::Coordinate2D from, kit::Coordinate2D to) {
    auto w = kit::make<kit::TransitWalk>();
    w->setDistance(250);
    w->setStartPoint(from);
    w->setEndPoint(to);
    w->setPointRuns({{kit::mapPointForCoordinate(from), kit::mapPointForCoordinate(to)}});
    return w;
}

// Plans 2k and 2k + 1 ride between the same stops; each plan has lines of its own.
std::vector<std::shared_ptr<kit::TransitPlan>> makePlans(int count) {
    std::vector<std::shared_ptr<kit::TransitPlan>> plans;
    for (int p = 0; p < count; ++p) {
        auto plan = kit::make<kit::TransitPlan>();
        plan->setStartPoint(place(0));
        plan->setEndPoint(place(100));
        plan->setDuration(kit::TransitDuration{0, 1, 5 + p});
        std::vector<std::shared_ptr<kit::TransitRide>> rides;
        std::vector<std::shared_ptr<kit::TransitWalk>> walks;
        kit::Coordinate2D at = place(0);
        for (int r = 0; r < kRides; ++r) {
            int from = p / 2 * 10 + r * 2 + 1;
            auto ride = kit::make<kit::TransitRide>();
            ride->setTitle(std::to_string(100 + p * kRides + r) + "路(大剧院东-鲤鱼门立交)");
            ride->setBoarding({"站" + std::to_string(from), place(from)});
            ride->setAlighting({"站" + std::to_string(from + 1), place(from + 1)});
            ride->setStopCount(6);
            ride->setDistance(3000);
            ride->setPoints({kit::mapPointForCoordinate(place(from)), kit::mapPointForCoordinate(place(from + 1))});
            walks.push_back(walk(at, place(from)));
            rides.push_back(ride);
            at = place(from + 1);
        }
        walks.push_back(walk(at, place(100)));
        plan->setRides(rides);
        plan->setWalks(walks);
        plans.push_back(plan);
    }
    return plans;
}

void BM_FoldPlans(benchmark::State& state) {
    auto plans = makePlans(int(state.range(0)));
    size_t listed = 0;
    for (auto _ : state) {
        auto entries = PlanFolding::fold(plans);
        listed = entries.size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["listed"] = double(listed);
}
BENCHMARK(BM_FoldPlans)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The transfer tab's stack, on screen.
std::shared_ptr<kit::NavigationController> transferTab() {
    auto delegate = std::dynamic_pointer_cast<AppDelegate>(kit::Application::shared().delegate());
    if (!delegate || !kit::Application::shared().keyWindow()) return nullptr;
    delegate->tabBarController()->setSelectedIndex(2);
    return std::dynamic_pointer_cast<kit::NavigationController>(delegate->tabBarController()->viewControllers().at(2));
}

void BM_ShowPlans(benchmark::State& state) {
    auto navigation = transferTab();
    if (!navigation) return state.SkipWithError("no shell on screen");
    auto window = kit::Application::shared().keyWindow();
    auto plans = makePlans(int(state.range(0)));
    size_t listed = 0;
    for (auto _ : state) {
        auto list = kit::make<PlanListViewController>();
        list->setPlans(plans);
        navigation->pushViewController(list, false);
        window->layoutIfNeeded();
        listed = list->datas().size();
        navigation->popViewController(false);
    }
    state.counters["listed"] = double(listed);
}
BENCHMARK(BM_ShowPlans)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ListPlans(benchmark::State& state) {
    auto navigation = transferTab();
    if (!navigation) return state.SkipWithError("no shell on screen");
    auto window = kit::Application::shared().keyWindow();
    auto plans = makePlans(int(state.range(0)));
    size_t rows = 0;
    for (auto _ : state) {
        auto list = kit::make<PlanListViewController>();
        list->setPlans(plans);
        navigation->pushViewController(list, false);
        window->layoutIfNeeded();
        for (int section = 0; section < int(list->datas().size()); ++section) {
            auto button = kit::Button::button(kit::ButtonType::Custom);
            button->setTag(section);
            list->clickHeader(*button);
        }
        window->layoutIfNeeded();
        rows = list->tableView()->indexPathsForVisibleRows().size();
        navigation->popViewController(false);
    }
    state.counters["rowsInView"] = double(rows);
}
BENCHMARK(BM_ListPlans)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv, "planlist", [](const std::shared_ptr<kit::VirtualClock>&) {
        // No services behind the shell: every request gets an error at once.
        kit::net::HttpEngine::setResponder([](const kit::net::HttpOperation&) {
            return kit::net::HttpEngine::StubResponse{503, ""};
        });
        kit::Application::shared().launch(kit::make<AppDelegate>());
        kit::RunLoop::main().runFor(1);
    });
}
