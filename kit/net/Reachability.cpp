/*
 * Keeps one process-wide network status, Wi-Fi at start, and a list of weak watcher pointers in a
 * registry guarded by a mutex. Every Reachability answers from that shared status, whatever its
 * host. startNotifier adds an object to the list once. On an actual change, setDeviceStatus posts
 * one task per live watcher to the main run loop. Each task calls the watcher's block only if the
 * watcher is still started when the task runs.
 */
#include "kit/net/Reachability.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "kit/foundation/RunLoop.h"

namespace kit::net {

namespace {

// The device's network and who listens to it. Watchers are weak: a screen that has
// gone stops hearing changes without having to stop its notifier.
struct Registry {
    std::mutex mutex;
    NetworkStatus status = NetworkStatus::ReachableViaWiFi;
    std::vector<std::weak_ptr<Reachability>> watchers;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

std::shared_ptr<Reachability> Reachability::reachabilityWithHostname(std::string host) {
    return detail::makeShared<Reachability>(std::move(host));
}

void Reachability::startNotifier(ChangeBlock block) {
    block_ = std::move(block);
    // A second start only swaps the block, so the registry never holds the same watcher twice.
    if (started_) return;
    started_ = true;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // weak_from_this is non-empty only for objects owned by a shared_ptr, as those made by
    // reachabilityWithHostname are.
    r.watchers.push_back(weak_from_this());
}

void Reachability::stopNotifier() {
    started_ = false;
    block_ = nullptr;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Also drops entries whose watcher has been destroyed, so each stop prunes the list.
    std::erase_if(r.watchers, [this](const auto& weak) {
        auto watcher = weak.lock();
        return !watcher || watcher.get() == this;
    });
}

bool Reachability::isReachable() const { return currentReachabilityStatus() != NetworkStatus::NotReachable; }

bool Reachability::isReachableViaWWAN() const {
    return currentReachabilityStatus() == NetworkStatus::ReachableViaWWAN;
}

bool Reachability::isReachableViaWiFi() const {
    return currentReachabilityStatus() == NetworkStatus::ReachableViaWiFi;
}

// Every host is reachable exactly when the device has a network.
NetworkStatus Reachability::currentReachabilityStatus() const { return deviceStatus(); }

NetworkStatus Reachability::deviceStatus() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.status;
}

void Reachability::setDeviceStatus(NetworkStatus status) {
    auto& r = registry();
    std::vector<std::weak_ptr<Reachability>> watchers;
    {
        std::lock_guard lock(r.mutex);
        // Setting the status it already has notifies no one.
        if (r.status == status) return;
        r.status = status;
        std::erase_if(r.watchers, [](const auto& weak) { return weak.expired(); });
        // Copied so that the posts happen after the lock is released.
        watchers = r.watchers;
    }
    for (auto& weak : watchers) {
        RunLoop::main().post([weak] {
            auto watcher = weak.lock();
            // A watcher that was stopped or destroyed between the change and this turn hears
            // nothing.
            if (!watcher || !watcher->started_) return;
            auto block = watcher->block_;  // the block may stop the notifier
            if (block) block(*watcher);
        });
    }
}

void Reachability::resetForTests() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.status = NetworkStatus::ReachableViaWiFi;
    r.watchers.clear();
}

}  // namespace kit::net
