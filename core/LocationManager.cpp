/*
 * Keeps one process-wide locator that hands a single fresh position to the handlers installed by
 * the latest start. A start answers at once from a stored fresh fix in normal mode, or fails at
 * once when location services are off. Otherwise it runs the tracker, or in corrective mode a map
 * view that shows the user's location. Both sources report through the delegate methods into
 * fixReceived or failureReceived. These drop stale fixes, store the good one, stop the source
 * unless stopUpdatingWhenSuccess_ is false, and call the handler. setCorrective chooses which
 * source start and stop work on.
 */
#include "core/LocationManager.h"

#include <cmath>

#include "kit/foundation/Clock.h"
#include "kit/ui/Device.h"

namespace {

// Older fixes are positions the system kept from before and hands over first.
bool isGoodFix(const kit::Location& fix) {
    // Because of fabs, a timestamp ahead of the clock also passes. With now at 100.0, a timestamp
    // of 91.0 gives 9 and passes; 89.0 gives 11 and fails.
    return std::fabs(kit::Clock::currentTime() - fix.timestamp()) <= 10.0;
}

}  // namespace

std::shared_ptr<LocationManager> LocationManager::sharedManager() {
    // The function-local static is built once, on the first call, so every caller shares the same
    // instance.
    static const auto shared = kit::make<LocationManager>();
    return shared;
}

void LocationManager::didInit() {
    kit::Object::didInit();
    locationManager_ = kit::make<kit::LocationTracker>();
    // Both authorizations are requested only on system version 8 or later.
    if (kit::Device::current().systemVersionNumber() >= 8) {
        locationManager_->requestAlwaysAuthorization();
        locationManager_->requestWhenInUseAuthorization();
    }
}

void LocationManager::startUpdatingLocationWithSuccessHandler(SuccessHandler success, FailureHandler failure) {
    successHandler_ = std::move(success);
    failureHandler_ = std::move(failure);

    // Corrective mode never reuses the stored fix; it always asks the map view again.
    if (location_ && !corrective_ && isGoodFix(*location_)) {
        if (successHandler_) successHandler_(*location_);
        return;
    }
    if (!kit::LocationTracker::locationServicesEnabled()) {
        // nullopt means services are off, as opposed to an error reported by a source.
        if (failureHandler_) failureHandler_(std::nullopt);
        return;
    }
    if (corrective_) {
        // Each corrective start builds a new map view, replacing the one from setCorrective or
        // from an earlier start.
        mapView_ = kit::make<kit::MapView>();
        mapView_->setDelegate(weakSelf<LocationManager>());
        mapView_->setShowsUserLocation(true);
        return;
    }
    // A source with a delegate is already running: its next fix goes to the new handlers.
    if (locationManager_ && !locationManager_->delegate()) {
        locationManager_->setDelegate(weakSelf<LocationManager>());
        locationManager_->startUpdatingLocation();
    }
}

void LocationManager::startUpdatingLocationWithSuccessHandler(SuccessHandler success) {
    startUpdatingLocationWithSuccessHandler(std::move(success), nullptr);
}

void LocationManager::startUpdatingLocation() { startUpdatingLocationWithSuccessHandler(nullptr, nullptr); }

// Stops only the current mode's source. Clearing the tracker's delegate is what lets the next
// normal start pass its delegate check and restart the tracker.
void LocationManager::stopUpdatingLocation() {
    if (corrective_) {
        if (mapView_) {
            mapView_->setDelegate({});
            mapView_->setShowsUserLocation(false);
        }
    } else if (locationManager_) {
        locationManager_->setDelegate({});
        locationManager_->stopUpdatingLocation();
    }
}

void LocationManager::setCorrective(bool corrective) {
    corrective_ = corrective;
    // Only creates a missing source; nothing is started or stopped here.
    if (corrective && !mapView_) mapView_ = kit::make<kit::MapView>();
    if (!corrective && !locationManager_) locationManager_ = kit::make<kit::LocationTracker>();
}

void LocationManager::resetForTests() {
    // Stop before corrective_ is cleared, so the source of the mode in effect until now is the one
    // stopped.
    stopUpdatingLocation();
    corrective_ = false;
    stopUpdatingWhenSuccess_ = true;
    location_.reset();
    mapView_.reset();
    successHandler_ = nullptr;
    failureHandler_ = nullptr;
}

void LocationManager::didUpdateLocations(kit::LocationTracker&, const std::vector<kit::Location>& locations) {
    // Only the last location of a batch is used; an empty batch is ignored.
    if (!locations.empty()) fixReceived(locations.back());
}

void LocationManager::didFailWithError(kit::LocationTracker&, const kit::LocationError& error) {
    failureReceived(error);
}

void LocationManager::didUpdateUserLocation(kit::MapView&, const kit::Location& userLocation) {
    fixReceived(userLocation);
}

void LocationManager::didFailToLocateUser(kit::MapView&, const kit::LocationError& error) { failureReceived(error); }

void LocationManager::fixReceived(const kit::Location& fix) {
    if (!isGoodFix(fix)) return;
    location_ = fix;
    // The source is stopped before the handler runs. A handler that starts again then finds no
    // delegate set and restarts the tracker.
    if (stopUpdatingWhenSuccess_) stopUpdatingLocation();
    // A copy: the handler may start again and replace the stored one.
    if (auto success = successHandler_) success(*location_);
}

void LocationManager::failureReceived(const kit::LocationError& error) {
    // A failure also stops the source, unless stopUpdatingWhenSuccess_ is false.
    if (stopUpdatingWhenSuccess_) stopUpdatingLocation();
    if (auto failure = failureHandler_) failure(error);
}
