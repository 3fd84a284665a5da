#include "kit/location/LocationSource.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/location/LocationTracker.h"

namespace kit {

namespace {

struct State {
    bool enabled = true;
    std::optional<Location> lastFix;
    std::vector<std::weak_ptr<LocationTracker>> trackers;
};

State& state() {
    static State s;
    return s;
}

LocationError deniedError() { return {LocationError::Denied, "location services are off"}; }

// The trackers running now hear it at the next turn, unless they stop before.
void tellRunningTrackers(std::function<void(LocationTracker&)> tell) {
    auto& trackers = state().trackers;
    std::erase_if(trackers, [](const auto& t) { return t.expired(); });
    std::vector<std::weak_ptr<LocationTracker>> running;
    std::copy_if(trackers.begin(), trackers.end(), std::back_inserter(running),
                 [](const auto& t) { return t.lock()->isUpdating(); });
    if (running.empty()) return;
    RunLoop::main().post([running = std::move(running), tell = std::move(tell)] {
        for (const auto& weak : running)
            if (auto tracker = weak.lock()) tell(*tracker);
    });
}

}  // namespace

bool LocationSource::servicesEnabled() { return state().enabled; }

void LocationSource::setServicesEnabled(bool enabled) {
    const bool wasEnabled = std::exchange(state().enabled, enabled);
    if (wasEnabled && !enabled) tellRunningTrackers([](LocationTracker& t) { t.receive(deniedError()); });
}

std::optional<Location> LocationSource::lastFix() { return state().lastFix; }

void LocationSource::deliverFix(const Location& fix) {
    state().lastFix = fix;
    if (state().enabled) tellRunningTrackers([fix](LocationTracker& t) { t.receive(fix); });
}

void LocationSource::deliverFailure(const LocationError& error) {
    tellRunningTrackers([error](LocationTracker& t) { t.receive(error); });
}

void LocationSource::resetForTests() { state() = State{}; }

void LocationSource::didStart(const std::shared_ptr<LocationTracker>& tracker) {
    auto& trackers = state().trackers;
    if (std::none_of(trackers.begin(), trackers.end(), [&](const auto& t) { return t.lock() == tracker; }))
        trackers.push_back(tracker);
    std::weak_ptr<LocationTracker> weak = tracker;
    if (!state().enabled) {
        RunLoop::main().post([weak] {
            if (auto t = weak.lock()) t->receive(deniedError());
        });
    } else if (auto fix = state().lastFix) {
        RunLoop::main().post([weak, fix = *fix] {
            if (auto t = weak.lock()) t->receive(fix);
        });
    }
}

}  // namespace kit
