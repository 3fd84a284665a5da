/*
 * Passes a tracker's start on to LocationSource, and passes what the source sends on to the
 * delegate, but only while updates run.
 */
#include "kit/location/LocationTracker.h"

#include "kit/location/LocationSource.h"

namespace kit {

bool LocationTracker::locationServicesEnabled() { return LocationSource::servicesEnabled(); }

void LocationTracker::startUpdatingLocation() {
    updating_ = true;
    ++updateStarts_;
    // The start counts as an answer, so the kAnswerTimeout wait is measured from here.
    lastAnswer_ = Clock::currentTime();
    LocationSource::didStart(self<LocationTracker>());
}

void LocationTracker::stopUpdatingLocation() { updating_ = false; }

void LocationTracker::receive(const Location& fix) {
    if (!updating_) return;
    // The old fix a start is handed first answers nothing by itself.
    if (Clock::currentTime() - fix.timestamp() <= LocationSource::kCurrentFixAge) lastAnswer_ = Clock::currentTime();
    // The delegate is held weakly, so once it is gone the fix is dropped.
    if (auto d = delegate()) d->didUpdateLocations(*this, {fix});
}

void LocationTracker::receive(const LocationError& error) {
    if (!updating_) return;
    lastAnswer_ = Clock::currentTime();
    if (auto d = delegate()) d->didFailWithError(*this, error);
}

}  // namespace kit
