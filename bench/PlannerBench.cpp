// The simulator's journey planner: one search across the city, between the places at
// its south-western and north-eastern corners (several changes), for each policy;
// and, for scale, building the city's network once. Compare within one run.

#include <benchmark/benchmark.h>

#include "sim/City.h"
#include "sim/JourneyPlanner.h"
#include "sim/PlaceIndex.h"
#include "sim/TransitNetwork.h"

namespace {

constexpr const char* kShenzhen = "860515";
constexpr double kFridayTenOClock = 1715306400;  // 2024-05-10 10:00 in the city

struct Corners {
    sim::GeoPoint southWest, northEast;
};

const sim::City& city() {
    static const sim::City c;
    return c;
}

Corners corners(const sim::PlaceIndex& places) {
    const sim::Place *sw = &places.places().front(), *ne = sw;
    for (const auto& p : places.places()) {
        if (p.position.lat + p.position.lng < sw->position.lat + sw->position.lng) sw = &p;
        if (p.position.lat + p.position.lng > ne->position.lat + ne->position.lng) ne = &p;
    }
    return {sw->position, ne->position};
}

void BM_PlanAcrossTheCity(benchmark::State& state) {
    static const sim::TransitNetwork network(city(), kShenzhen);
    const Corners ends = corners(sim::PlaceIndex(city(), kShenzhen));
    sim::JourneyPlanner planner(network);
    size_t plans = 0, rides = 0;
    for (auto _ : state) {
        auto found = planner.plan(ends.southWest, ends.northEast, kFridayTenOClock, int(state.range(0)));
        plans = found.size();
        rides = found.empty() ? 0 : found.front().rides.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["plans"] = double(plans);
    state.counters["rides"] = double(rides);
}
BENCHMARK(BM_PlanAcrossTheCity)->DenseRange(3, 6)->Unit(benchmark::kMillisecond);

void BM_BuildNetwork(benchmark::State& state) {
    for (auto _ : state) {
        sim::TransitNetwork network(city(), kShenzhen);
        benchmark::DoNotOptimize(network);
    }
}
BENCHMARK(BM_BuildNetwork)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
