// The simulator's journey planner: one search across the city, between the places at
// its south-western and north-eastern corners (several changes), for each policy;
// and, for scale, building the city's network once. Compare within one run.
// With BUS_GTFS naming the folders of a real city's published timetables (':' between
// them, e.g. those scripts/city prints), also reading them, and plans and single
// searches between stops spread over that city on a weekday morning of its feeds.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <sstream>

#include "sim/City.h"
#include "sim/GtfsFeed.h"
#include "sim/Raptor.h"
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

std::vector<std::string> realFeedFolders() {
    std::vector<std::string> folders;
    const char* list = std::getenv("BUS_GTFS");
    std::stringstream in(list ? list : "");
    for (std::string folder; std::getline(in, folder, ':');)
        if (!folder.empty()) folders.push_back(folder);
    return folders;
}

sim::gtfs::Feed readRealFeed() {
    std::vector<sim::gtfs::Feed> feeds;
    for (const auto& folder : realFeedFolders()) feeds.push_back(sim::gtfs::load(folder));
    return sim::gtfs::merge(std::move(feeds));
}

// Tuesday 2026-09-15 08:00 in New York, inside the feeds scripts/city installs.
constexpr double kRealMorning = 1789473600;
constexpr const char* kRealCode = "real";

struct RealCity {
    RealCity() : city(sim::City::kDefaultSeed, readRealFeed(), "Real", kRealCode), network(city, kRealCode) {
        // Stops far apart: pairs across the list of stops, which runs through the feeds' routes.
        const auto& stops = city.stopsOf(kRealCode);
        for (size_t i = 0; i < 32; ++i) {
            size_t a = (i * 997) % stops.size(), b = (a + stops.size() / 2) % stops.size();
            pairs.push_back({stops[a].position, stops[b].position});
        }
    }
    sim::City city;
    sim::TransitNetwork network;
    std::vector<Corners> pairs;
};

const RealCity* realCity(benchmark::State& state) {
    if (realFeedFolders().empty()) {
        state.SkipWithError("BUS_GTFS names no timetable folders");
        return nullptr;
    }
    static const auto real = std::make_unique<RealCity>();
    return real.get();
}

void BM_ReadRealFeed(benchmark::State& state) {
    if (realFeedFolders().empty()) return state.SkipWithError("BUS_GTFS names no timetable folders");
    size_t stopTimes = 0;
    for (auto _ : state) stopTimes = readRealFeed().stopTimes.size();
    state.counters["stop_times"] = double(stopTimes);
}
BENCHMARK(BM_ReadRealFeed)->Unit(benchmark::kMillisecond)->Iterations(1);

// One plan (the searches of a policy and their timing) between a pair of stops, pairs in turn.
void BM_PlanAcrossARealCity(benchmark::State& state) {
    const RealCity* real = realCity(state);
    if (!real) return;
    sim::JourneyPlanner planner(real->network);
    size_t i = 0, found = 0, planned = 0;
    for (auto _ : state) {
        const Corners& ends = real->pairs[i++ % real->pairs.size()];
        auto plans = planner.plan(ends.southWest, ends.northEast, kRealMorning, int(state.range(0)));
        found += plans.empty() ? 0 : 1;
        ++planned;
        benchmark::DoNotOptimize(plans);
    }
    state.counters["stops"] = double(real->network.stops().size());
    state.counters["with_plans"] = double(found) / double(planned);
}
BENCHMARK(BM_PlanAcrossARealCity)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// A single RAPTOR search, as RAPTOR's own measurements count one.
void BM_RaptorSearchOnARealCity(benchmark::State& state) {
    const RealCity* real = realCity(state);
    if (!real) return;
    size_t i = 0;
    for (auto _ : state) {
        const Corners& ends = real->pairs[i++ % real->pairs.size()];
        sim::RaptorQuery query;
        query.departure = kRealMorning;
        query.access = real->network.stopsNear(ends.southWest, sim::JourneyPlanner::kEndMetres);
        query.egress = real->network.stopsNear(ends.northEast, sim::JourneyPlanner::kEndMetres);
        benchmark::DoNotOptimize(sim::Raptor::search(real->network, query));
    }
}
BENCHMARK(BM_RaptorSearchOnARealCity)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
