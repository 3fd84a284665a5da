#pragma once
// The network mode the API client goes by: no network, Wi-Fi or cellular. It picks the
// bus API's carrier mirror (cellular only), the default error text and the label of
// failure statistics. A reachability watcher on a fixed probe host keeps it current.

#include <atomic>
#include <memory>
#include <vector>

#include "kit/foundation/Object.h"
#include "kit/net/Reachability.h"

class Connect : public kit::Object {
    KIT_OBJECT;

protected:
    Connect() = default;

public:
    enum Mode : unsigned { NoNetwork = 0, WiFi = 1, Cellular = 2 };

    // The one instance, made at the first call; the launch makes it so it watches from the start.
    static std::shared_ptr<Connect> sharedConnect();

    // Wi-Fi is assumed until the watcher reports a change.
    unsigned mode() const { return mode_.load(std::memory_order_relaxed); }
    void setMode(unsigned mode) { mode_.store(mode, std::memory_order_relaxed); }

    // The probe host's watcher, kept (and running) for the object's lifetime.
    const std::vector<std::shared_ptr<kit::net::Reachability>>& reaches() const { return reaches_; }

    void didInit() override;

private:
    void reachabilityChanged(const kit::net::Reachability& reachability);

    // Written on the main thread; read also by requests built on other threads.
    std::atomic<unsigned> mode_ = WiFi;
    std::vector<std::shared_ptr<kit::net::Reachability>> reaches_;
};
