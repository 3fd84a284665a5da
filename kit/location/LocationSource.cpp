/*
 * Keeps the single process-wide location state and feeds the running trackers from it. A start
 * registers the tracker, asks the desktop service once, and posts the current or last fix. While
 * any tracker runs, a report cycle repeats every kReportInterval and hands each tracker the
 * current position or, after kAnswerTimeout without an answer, LocationUnknown. Desktop callbacks
 * and report cycles carry the generation they began in, so that after shutdown raises it they do
 * nothing. Trackers are held weakly, and a destroyed one leaves the list at the next sweep.
 */
#include "kit/location/LocationSource.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/location/LocationTracker.h"

namespace kit {

namespace {

// NotAsked: not started; Asking: started, no answer yet; Answering: it gave a fix; Absent: it
// reported it cannot answer, or moveDevice stopped it.
enum class Desktop { NotAsked, Asking, Answering, Absent };

struct State {
    bool enabled = true;
    std::optional<Location> lastFix;
    std::vector<std::weak_ptr<LocationTracker>> trackers;

    std::optional<Coordinate2D> given;
    std::optional<Coordinate2D> fallback;
    std::shared_ptr<DesktopLocationService> desktop;
    Desktop desktopState = Desktop::NotAsked;
    TimeInterval desktopAskedAt = 0;
    // The desktop's latest fix, which stands for the current position while Answering.
    std::optional<Location> desktopFix;

    // A report cycle is scheduled; its generation, so that a reset ends the old one.
    bool reporting = false;
    uint64_t generation = 0;
};

// A function-local static, built at first use.
State& state() {
    static State s;
    return s;
}

LocationError deniedError() { return {LocationError::Denied, "location services are off"}; }
LocationError unknownError() { return {LocationError::LocationUnknown, "no position for now"}; }

std::vector<std::shared_ptr<LocationTracker>> runningTrackers() {
    auto& trackers = state().trackers;
    // Destroyed trackers are swept out before those still updating are picked.
    std::erase_if(trackers, [](const auto& t) { return t.expired(); });
    std::vector<std::shared_ptr<LocationTracker>> running;
    for (const auto& weak : trackers)
        if (auto t = weak.lock(); t && t->isUpdating()) running.push_back(t);
    return running;
}

// The trackers running now hear it at the next turn, unless they stop before.
void tellRunningTrackers(std::function<void(LocationTracker&)> tell) {
    // The posted task holds weak pointers, so a tracker released before the turn is skipped rather
    // than kept alive.
    std::vector<std::weak_ptr<LocationTracker>> running;
    for (const auto& t : runningTrackers()) running.push_back(t);
    if (running.empty()) return;
    RunLoop::main().post([running = std::move(running), tell = std::move(tell)] {
        for (const auto& weak : running)
            if (auto tracker = weak.lock()) tell(*tracker);
    });
}

// A desktop that does not move: while its service runs, the last position it gave is
// where the device is now.
Location takenNow(const Location& fix) {
    return Location(fix.coordinate(), fix.altitude(), fix.horizontalAccuracy(), fix.verticalAccuracy(), fix.course(),
                    fix.speed(), Clock::currentTime());
}

bool fallbackDue() {
    const auto& s = state();
    switch (s.desktopState) {
        case Desktop::Answering: return false;
        // For example, a service asked at t = 100 lets the fallback through from t = 103, with
        // kDesktopPatience 3.
        case Desktop::Asking: return Clock::currentTime() - s.desktopAskedAt >= LocationSource::kDesktopPatience;
        case Desktop::NotAsked:
        case Desktop::Absent: return true;
    }
    return true;
}

void desktopAnswered(uint64_t generation, const Location& fix) {
    auto& s = state();
    // Answers from a service that shutdown stopped carry an old generation and are dropped.
    if (generation != s.generation) return;
    s.desktopState = Desktop::Answering;
    s.desktopFix = fix;
    // A given position outranks the desktop, so while one is set the desktop's fixes are only
    // stored.
    if (!s.given) LocationSource::deliverFix(takenNow(fix));
}

void desktopUnavailable(uint64_t generation, const std::string& why) {
    auto& s = state();
    // Only the first report that the service cannot answer is logged and acted on.
    if (generation != s.generation || s.desktopState == Desktop::Absent) return;
    s.desktopState = Desktop::Absent;
    s.desktopFix.reset();
    std::cerr << "no position from the desktop's location service (" << why << ")"
              << (s.fallback ? "; the set position is used" : "") << '\n';
    // Trackers hear whichever source is left, such as the fallback, which is now due because the
    // state is Absent.
    if (auto now = LocationSource::currentPosition()) LocationSource::deliverFix(*now);
}

void askDesktop() {
    auto& s = state();
    // A service is started at most once: with a given position it is not needed, and any state but
    // NotAsked means it has already been asked.
    if (!s.desktop || s.given || s.desktopState != Desktop::NotAsked) return;
    s.desktopState = Desktop::Asking;
    s.desktopAskedAt = Clock::currentTime();
    const uint64_t generation = s.generation;
    s.desktop->start([generation](const Location& fix) { desktopAnswered(generation, fix); },
                     [generation](const std::string& why) { desktopUnavailable(generation, why); });
}

}  // namespace

bool LocationSource::servicesEnabled() { return state().enabled; }

void LocationSource::setServicesEnabled(bool enabled) {
    const bool wasEnabled = std::exchange(state().enabled, enabled);
    // Only the change from on to off notifies, so turning services off twice sends one Denied.
    if (wasEnabled && !enabled) tellRunningTrackers([](LocationTracker& t) { t.receive(deniedError()); });
}

std::optional<Location> LocationSource::lastFix() { return state().lastFix; }

void LocationSource::deliverFix(const Location& fix) {
    // The fix is kept even while services are off, so a later start can still hand it over.
    state().lastFix = fix;
    if (state().enabled) tellRunningTrackers([fix](LocationTracker& t) { t.receive(fix); });
}

void LocationSource::deliverFailure(const LocationError& error) {
    tellRunningTrackers([error](LocationTracker& t) { t.receive(error); });
}

void LocationSource::moveDevice(Coordinate2D position) {
    auto& s = state();
    s.given = position;
    // Nothing asks the desktop's service any more.
    if (s.desktop && (s.desktopState == Desktop::Asking || s.desktopState == Desktop::Answering)) {
        s.desktop->stop();
        // Absent keeps askDesktop from starting the service again and makes fallbackDue treat it
        // as gone.
        s.desktopState = Desktop::Absent;
    }
    deliverFix(Location(position.latitude, position.longitude));
}

std::optional<Coordinate2D> LocationSource::givenPosition() { return state().given; }

void LocationSource::setFallbackPosition(std::optional<Coordinate2D> position) { state().fallback = position; }

void LocationSource::setDesktopService(std::shared_ptr<DesktopLocationService> service) {
    auto& s = state();
    // The old service is stopped only if it was started.
    if (s.desktop && s.desktopState != Desktop::NotAsked) s.desktop->stop();
    s.desktop = std::move(service);
    s.desktopState = Desktop::NotAsked;
    s.desktopFix.reset();
}

std::optional<Location> LocationSource::currentPosition() {
    const auto& s = state();
    if (s.given) return Location(s.given->latitude, s.given->longitude);
    if (s.desktopState == Desktop::Answering && s.desktopFix) return takenNow(*s.desktopFix);
    if (s.fallback && fallbackDue()) return Location(s.fallback->latitude, s.fallback->longitude);
    return std::nullopt;
}

void LocationSource::shutdown() {
    auto& s = state();
    if (s.desktop && s.desktopState != Desktop::NotAsked) s.desktop->stop();
    s.desktop.reset();
    s.desktopState = Desktop::NotAsked;
    // Raising the generation makes pending desktop callbacks and the scheduled report stale.
    ++s.generation;
}

void LocationSource::resetForTests() {
    shutdown();
    const uint64_t generation = state().generation;
    // Everything is reset except the generation, which must keep rising so that callbacks from
    // before the reset stay stale.
    state() = State{};
    state().generation = generation;
}

void LocationSource::keepReporting() {
    auto& s = state();
    // At most one report cycle is scheduled at a time.
    if (s.reporting) return;
    s.reporting = true;
    const uint64_t generation = s.generation;
    RunLoop::main().postAfter(kReportInterval, [generation] { report(generation); });
}

// Every running tracker hears where the device is, or, once it has waited too long
// for a current fix, that the position is unknown.
void LocationSource::report(uint64_t generation) {
    auto& s = state();
    if (generation != s.generation) return;
    // Cleared before keepReporting below, which would otherwise return at once.
    s.reporting = false;
    auto running = runningTrackers();
    // With no running tracker the cycle ends; the next didStart begins it again.
    if (running.empty()) return;
    keepReporting();
    // While services are off the cycle keeps ticking but reports nothing; setServicesEnabled has
    // already sent the Denied.
    if (!s.enabled) return;
    const auto now = currentPosition();
    for (const auto& tracker : running) {
        // For example, a tracker started at t = 0 with no source having a position hears
        // LocationUnknown at the first report at or after t = 12; that moves its lastAnswer, so
        // the next comes 12 later.
        if (now)
            tracker->receive(*now);
        else if (Clock::currentTime() - tracker->lastAnswer() >= kAnswerTimeout)
            tracker->receive(unknownError());
    }
}

void LocationSource::didStart(const std::shared_ptr<LocationTracker>& tracker) {
    auto& trackers = state().trackers;
    // A restarted tracker is not added twice.
    if (std::none_of(trackers.begin(), trackers.end(), [&](const auto& t) { return t.lock() == tracker; }))
        trackers.push_back(tracker);
    keepReporting();
    std::weak_ptr<LocationTracker> weak = tracker;
    if (!state().enabled) {
        RunLoop::main().post([weak] {
            if (auto t = weak.lock()) t->receive(deniedError());
        });
        return;
    }
    // The desktop's answer arrives later through its callbacks; this start uses only what is known
    // now.
    askDesktop();
    auto fix = currentPosition();
    // With no source, the last fix is used however old; receive does not count it as an answer
    // when it is older than kCurrentFixAge.
    if (!fix) fix = state().lastFix;
    if (fix) {
        RunLoop::main().post([weak, fix = *fix] {
            if (auto t = weak.lock()) t->receive(fix);
        });
    }
}

}  // namespace kit
