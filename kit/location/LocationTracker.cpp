#include "kit/location/LocationTracker.h"

#include "kit/location/LocationSource.h"

namespace kit {

bool LocationTracker::locationServicesEnabled() { return LocationSource::servicesEnabled(); }

void LocationTracker::startUpdatingLocation() {
    updating_ = true;
    ++updateStarts_;
    LocationSource::didStart(self<LocationTracker>());
}

void LocationTracker::stopUpdatingLocation() { updating_ = false; }

void LocationTracker::receive(const Location& fix) {
    if (!updating_) return;
    if (auto d = delegate()) d->didUpdateLocations(*this, {fix});
}

void LocationTracker::receive(const LocationError& error) {
    if (!updating_) return;
    if (auto d = delegate()) d->didFailWithError(*this, error);
}

}  // namespace kit
