/*
 * Keeps a single Connect, created lazily under a mutex. On init it starts a reachability notifier
 * for the probe host named in the settings, and each report it gives is turned into a Mode.
 */
#include "core/Connect.h"

#include <mutex>

#include "kit/foundation/Settings.h"

std::shared_ptr<Connect> Connect::sharedConnect() {
    static std::mutex lock;
    static std::shared_ptr<Connect> instance;
    std::lock_guard guard(lock);
    if (!instance) instance = kit::make<Connect>();
    return instance;
}

void Connect::didInit() {
    kit::Object::didInit();
    auto reachability = kit::net::Reachability::reachabilityWithHostname(kit::Settings::shared().string("hosts.probe"));
    // The callback holds only a weak pointer, so the notifier does not keep the Connect alive.
    // Reports that arrive after it is gone are dropped.
    std::weak_ptr<Connect> weak = weakSelf<Connect>();
    reachability->startNotifier([weak](kit::net::Reachability& changed) {
        if (auto strong = weak.lock()) strong->reachabilityChanged(changed);
    });
    reaches_.push_back(std::move(reachability));
}

void Connect::reachabilityChanged(const kit::net::Reachability& reachability) {
    // When neither route is reported, the mode becomes NoNetwork.
    unsigned mode = NoNetwork;
    if (reachability.isReachableViaWWAN()) mode = Cellular;
    // Wi-Fi wins when both routes are reported.
    if (reachability.isReachableViaWiFi()) mode = WiFi;
    setMode(mode);
}
