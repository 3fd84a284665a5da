#pragma once
// The one shared source of the device's position for the screens. A start asks for
// one good fix (at most 10 seconds old) and, by default, stops by itself once it has
// one or the source failed; the get-off reminder keeps it running instead. Positions
// are WGS-84, except in the corrective mode, which takes them from a hidden map
// view in the system map framework's coordinates. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kit/foundation/Object.h"
#include "kit/location/LocationTracker.h"
#include "kit/map/MapView.h"

class LocationManager : public kit::Object, public kit::LocationTrackerDelegate, public kit::MapViewDelegate {
    KIT_OBJECT;

protected:
    LocationManager() = default;

public:
    using SuccessHandler = std::function<void(const kit::Location& location)>;
    // No error when location services are off.
    using FailureHandler = std::function<void(const std::optional<kit::LocationError>& error)>;

    static std::shared_ptr<LocationManager> sharedManager();

    void didInit() override;

    // Either handler may be empty; they replace the handlers of an earlier start.
    void startUpdatingLocationWithSuccessHandler(SuccessHandler success, FailureHandler failure);
    void startUpdatingLocationWithSuccessHandler(SuccessHandler success);
    void startUpdatingLocation();
    void stopUpdatingLocation();

    bool corrective() const { return corrective_; }
    void setCorrective(bool corrective);
    bool stopUpdatingWhenSuccess() const { return stopUpdatingWhenSuccess_; }
    void setStopUpdatingWhenSuccess(bool stop) { stopUpdatingWhenSuccess_ = stop; }
    // The last good fix.
    const std::optional<kit::Location>& location() const { return location_; }
    const std::shared_ptr<kit::LocationTracker>& locationManager() const { return locationManager_; }
    const std::shared_ptr<kit::MapView>& mapView() const { return mapView_; }

    // The shared locator as a fresh process has it: stopped, without a fix or handlers,
    // in the normal mode. For tests, which share the process.
    void resetForTests();

    // From the sources.
    void didUpdateLocations(kit::LocationTracker& tracker, const std::vector<kit::Location>& locations) override;
    void didFailWithError(kit::LocationTracker& tracker, const kit::LocationError& error) override;
    void didUpdateUserLocation(kit::MapView& mapView, const kit::Location& userLocation) override;
    void didFailToLocateUser(kit::MapView& mapView, const kit::LocationError& error) override;

private:
    void fixReceived(const kit::Location& fix);
    void failureReceived(const kit::LocationError& error);

    bool corrective_ = false;
    bool stopUpdatingWhenSuccess_ = true;
    std::optional<kit::Location> location_;
    std::shared_ptr<kit::LocationTracker> locationManager_;
    std::shared_ptr<kit::MapView> mapView_;
    SuccessHandler successHandler_;
    FailureHandler failureHandler_;
};
