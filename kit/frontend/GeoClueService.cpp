#include "kit/frontend/GeoClueService.h"

#include <utility>

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/frontend/DesktopLocator.h"

namespace kit {

namespace {

// What the client's thread hands over, heard on the main run loop only while the start
// it belongs to runs: `listening` is read and cleared on the main thread alone.
struct GeoClueListener {
    bool listening = true;
    DesktopLocationService::FixHandler onFix;
    DesktopLocationService::UnavailableHandler onUnavailable;
};

// What the phone says of what a position does not know: -1.
Location geoClueLocation(const render::DesktopFix& fix) {
    return Location({fix.latitude, fix.longitude}, fix.altitude.value_or(0), fix.accuracy, fix.altitude ? 0 : -1,
                    fix.heading.value_or(-1), fix.speed.value_or(-1), Clock::currentTime());
}

class GeoClueService final : public DesktopLocationService {
public:
    GeoClueService(std::string address, std::string desktopId, std::string library)
        : address_(std::move(address)), desktopId_(std::move(desktopId)), library_(std::move(library)) {}
    ~GeoClueService() override { stop(); }

    void start(FixHandler onFix, UnavailableHandler onUnavailable) override {
        stop();
        auto listener = std::make_shared<GeoClueListener>();
        listener->onFix = std::move(onFix);
        listener->onUnavailable = std::move(onUnavailable);
        listener_ = listener;
        std::string error;
        auto startLocator = reinterpret_cast<render::StartDesktopLocator>(
            render::desktopLibraryEntry(library_, render::kStartDesktopLocatorSymbol, error));
        if (!startLocator) {
            unavailable(listener, error);
            return;
        }
        render::DesktopLocatorHandlers handlers;
        handlers.fix = [listener](const render::DesktopFix& fix) {
            RunLoop::main().post([listener, fix] {
                if (listener->listening && listener->onFix) listener->onFix(geoClueLocation(fix));
            });
        };
        handlers.unavailable = [listener](const std::string& why) { unavailable(listener, why); };
        locator_.reset(startLocator(address_.c_str(), desktopId_.c_str(), std::move(handlers)));
    }

    void stop() override {
        // The client calls nothing once it is gone; what it posted before is not heard.
        locator_.reset();
        if (listener_) listener_->listening = false;
        listener_.reset();
    }

private:
    // From any thread: heard on the main run loop, as every answer of the service is.
    static void unavailable(const std::shared_ptr<GeoClueListener>& listener, const std::string& why) {
        RunLoop::main().post([listener, why] {
            if (listener->listening && listener->onUnavailable) listener->onUnavailable(why);
        });
    }

    std::string address_;
    std::string desktopId_;
    std::string library_;
    std::shared_ptr<GeoClueListener> listener_;
    std::unique_ptr<render::DesktopLocator> locator_;
};

}  // namespace

std::shared_ptr<DesktopLocationService> makeGeoClueService(std::string busAddress, std::string desktopId,
                                                           std::string library) {
    return std::make_shared<GeoClueService>(std::move(busAddress), std::move(desktopId), std::move(library));
}

}  // namespace kit
