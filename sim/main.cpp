// bus-sim: the simulator as a process for the run command and end-to-end runs.
//   bus-sim [--port N] [--seed S] [--addresses FILE] [--gtfs DIR... [--city-name NAME] [--city-code CODE]]
// --gtfs adds the city of the published timetable in DIR (GTFS CSV files or their
// JSON export; given again, the feeds of the city's other operators) to the
// generated ones, named NAME (else the first folder's name) with the code CODE
// (else "gtfs"); its load time and size are logged.
// Serves until SIGINT or SIGTERM and logs one line per request to standard error.
// --port 0 lets the system pick free ports, so runs side by side never collide;
// the addresses actually bound are then also printed on standard output, one
// "listening on IP:PORT" line each, and with --addresses also written to FILE
// (whole, by rename, so whoever waits for the file never reads half of it).

#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/GtfsFeed.h"
#include "sim/Simulator.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: bus-sim [--port N] [--seed S] [--addresses FILE] [--gtfs DIR... [--city-name NAME] "
                 "[--city-code CODE]]\n");
    return 2;
}

void logLine(const sim::Call& call, int status) {
    std::string what = call.path;
    if (call.has("method")) what += " " + call.param("method");
    std::fprintf(stderr, "%s %s host=%s at=%s -> %s\n", call.method.c_str(), what.c_str(), call.host.c_str(),
                 call.address.c_str(), status ? std::to_string(status).c_str() : "no answer");
}

bool writeAddresses(const std::string& path, const std::vector<std::string>& addresses) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const auto& address : addresses) out << address << '\n';
        out.flush();
        if (!out) return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    int port = sim::Simulator::defaultPort();
    uint64_t seed = sim::City::kDefaultSeed;
    std::string addressesFile, cityName, cityCode = "gtfs";
    std::vector<std::string> gtfsFolders;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (i + 1 >= argc) return usage();
        if (arg == "--gtfs") {
            gtfsFolders.push_back(argv[++i]);
            continue;
        }
        if (arg == "--addresses" || arg == "--city-name" || arg == "--city-code") {
            std::string& value = arg == "--addresses" ? addressesFile : arg == "--city-name" ? cityName : cityCode;
            value = argv[++i];
            continue;
        }
        char* end = nullptr;
        unsigned long long value = std::strtoull(argv[++i], &end, 10);
        if (*end != '\0') return usage();
        if (arg == "--port") port = int(value);
        else if (arg == "--seed") seed = value;
        else return usage();
    }

    // Block the stop signals before the server threads start, so that they inherit
    // the mask and only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::optional<sim::City> city;
    if (gtfsFolders.empty()) {
        city.emplace(seed);
    } else {
        if (cityName.empty()) {
            std::filesystem::path folder = std::filesystem::path(gtfsFolders.front()).lexically_normal();
            if (folder.filename().empty()) folder = folder.parent_path();
            cityName = folder.filename().string();
        }
        auto started = std::chrono::steady_clock::now();
        try {
            std::vector<sim::gtfs::Feed> feeds;
            for (const auto& folder : gtfsFolders) feeds.push_back(sim::gtfs::load(folder));
            sim::gtfs::Feed feed = sim::gtfs::merge(std::move(feeds));
            double read = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            city.emplace(seed, feed, cityName, cityCode);
            double built = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            size_t lines = city->linesOf(cityCode).size();
            std::fprintf(stderr,
                         "bus-sim: %s (%s): %zu stops, %zu trips, %zu stop times read in %.2f s; %zu lines, %zu "
                         "stops played, ready in %.2f s\n",
                         cityName.c_str(), cityCode.c_str(), feed.stops.size(), feed.trips.size(),
                         feed.stopTimes.size(), read, lines, city->stopsOf(cityCode).size(), built);
        } catch (const sim::gtfs::Error& error) {
            std::fprintf(stderr, "bus-sim: %s\n", error.what());
            return 1;
        }
    }
    sim::Simulator simulator(std::move(*city));
    simulator.setLogger(logLine);
    if (!simulator.start(port)) {
        std::fprintf(stderr, "bus-sim: cannot listen on port %d of every loopback address\n", port);
        return 1;
    }
    for (const auto& address : simulator.addresses()) {
        std::fprintf(stderr, "bus-sim: listening on %s\n", address.c_str());
        if (port == 0) std::printf("listening on %s\n", address.c_str());
    }
    std::fflush(stdout);
    if (!addressesFile.empty() && !writeAddresses(addressesFile, simulator.addresses())) {
        std::fprintf(stderr, "bus-sim: cannot write %s\n", addressesFile.c_str());
        return 1;
    }

    int signal = 0;
    sigwait(&stopSignals, &signal);
    std::fprintf(stderr, "bus-sim: stopping\n");
    simulator.stop();
    return 0;
}
