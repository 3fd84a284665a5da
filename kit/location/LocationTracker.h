#pragma once
// A client of the device's location service, as an application holds one: it starts
// and stops updates and hears the device's fixes and failures through a weak
// delegate on the main run loop (see LocationSource for what the device reports and
// when a start gives up). Authorization requests are only recorded: the
// simulated device answers every application alike.

#include <memory>
#include <vector>

#include "kit/foundation/Object.h"
#include "kit/location/LocationTrackerDelegate.h"

namespace kit {

class LocationTracker : public Object {
    KIT_OBJECT;

protected:
    LocationTracker() = default;

public:
    enum class Authorization { Always, WhenInUse };

    static bool locationServicesEnabled();

    std::shared_ptr<LocationTrackerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<LocationTrackerDelegate> delegate) { delegate_ = std::move(delegate); }

    // The device first hands over the fix it already has, however old, as the phone
    // does; with services off the delegate hears a Denied failure instead.
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return updating_; }
    // How many times updates were started, so a test can tell a second start apart.
    int updateStarts() const { return updateStarts_; }
    // When the device last answered: the start, a current fix or a failure.
    TimeInterval lastAnswer() const { return lastAnswer_; }

    void requestAlwaysAuthorization() { authorizationRequests_.push_back(Authorization::Always); }
    void requestWhenInUseAuthorization() { authorizationRequests_.push_back(Authorization::WhenInUse); }
    const std::vector<Authorization>& authorizationRequests() const { return authorizationRequests_; }

private:
    friend class LocationSource;
    // From the device; dropped once updates have stopped.
    void receive(const Location& fix);
    void receive(const LocationError& error);

    std::weak_ptr<LocationTrackerDelegate> delegate_;
    bool updating_ = false;
    int updateStarts_ = 0;
    TimeInterval lastAnswer_ = 0;
    std::vector<Authorization> authorizationRequests_;
};

}  // namespace kit
