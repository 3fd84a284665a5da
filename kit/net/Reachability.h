#pragma once
// The device's network as the phone reports it: Wi-Fi, cellular or none, and whether
// a host is reachable over each. Here the state is set by the driver, the console and
// tests; watchers hear every change on the main run loop.

#include <functional>
#include <memory>
#include <string>

#include "kit/foundation/Object.h"

namespace kit::net {

enum class NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

class Reachability : public std::enable_shared_from_this<Reachability> {
    KIT_OBJECT;

public:
    using ChangeBlock = std::function<void(Reachability&)>;

    static std::shared_ptr<Reachability> reachabilityWithHostname(std::string host);
    // Calls block on the main run loop after every change of the device's network.
    void startNotifier(ChangeBlock block);
    void stopNotifier();

    bool isReachable() const;
    bool isReachableViaWWAN() const;
    bool isReachableViaWiFi() const;
    NetworkStatus currentReachabilityStatus() const;
    const std::string& host() const { return host_; }

    // The device's network (process-wide). Setting it notifies every started watcher;
    // with NotReachable the HTTP engine fails requests as the phone does when offline.
    static NetworkStatus deviceStatus();
    static void setDeviceStatus(NetworkStatus status);
    static void resetForTests();  // Wi-Fi, no watchers

private:
    explicit Reachability(std::string host) : host_(std::move(host)) {}

    std::string host_;
    ChangeBlock block_;
    bool started_ = false;
};

}  // namespace kit::net
