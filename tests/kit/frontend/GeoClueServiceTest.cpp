// The desktop's location service as the window asks it: GeoClue 2, through the library of
// the desktop's D-Bus services. Where it cannot answer, the device goes on to the set
// position; the clock stands still in these tests, so that position can only come from
// the service's saying it cannot answer, never from its time running out.

#include "kit/frontend/GeoClueService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/frontend/DesktopLibrary.h"
#include "kit/frontend/DesktopLocator.h"
#include "kit/frontend/DesktopNotifier.h"
#include "kit/location/LocationSource.h"
#include "kit/location/LocationTracker.h"
#include "support/DesktopServices.h"
#include "support/LocationState.h"
#include "support/Patience.h"
#include "support/TestWorld.h"

using namespace kit;
using testing_support::DesktopServices;
using testing_support::SessionBus;

namespace {

constexpr Coordinate2D kGeoClueFallback{22.540431, 114.050941};

struct GeoClueHeard : LocationTrackerDelegate {
    std::vector<Coordinate2D> fixes;
    void didUpdateLocations(LocationTracker&, const std::vector<Location>& locations) override {
        for (const auto& l : locations) fixes.push_back(l.coordinate());
    }
    void didFailWithError(LocationTracker&, const LocationError&) override {}
};

class GeoClueTest : public testing_support::WorldTest<testing_support::LocationState> {
protected:
    // The service answers a tracker's start, the set position behind it: the first
    // position the tracker hears, once the service has had its say.
    std::optional<Coordinate2D> firstHeard(std::shared_ptr<DesktopLocationService> service) {
        LocationSource::setDesktopService(std::move(service));
        LocationSource::setFallbackPosition(kGeoClueFallback);
        return firstHeardByAnotherTracker();
    }
    std::optional<Coordinate2D> firstHeardByAnotherTracker() {
        heard->fixes.clear();
        trackers.push_back(make<LocationTracker>());
        trackers.back()->setDelegate(heard);
        trackers.back()->startUpdatingLocation();
        // The answer comes from the client's thread.
        if (!RunLoop::main().runUntil([&] { return !heard->fixes.empty(); })) return std::nullopt;
        return heard->fixes.front();
    }

    const std::string folder = [] {
        std::string path = paths::join(paths::temporary(), "geoclue");
        paths::createDirectories(path);
        return path;
    }();
    std::shared_ptr<GeoClueHeard> heard = std::make_shared<GeoClueHeard>();
    std::vector<std::shared_ptr<LocationTracker>> trackers;
};

TEST_F(GeoClueTest, WithoutASystemBusTheDeviceFallsThrough) {
    const std::string nowhere = "unix:path=" + paths::join(paths::sandboxRoot(), "no-system-bus");
    EXPECT_EQ(firstHeard(makeGeoClueService(nowhere, "busrider")), kGeoClueFallback);
}

// A bus of the test's own, where no GeoClue runs: the client hears that nobody has the
// service's name and the device goes on to the set position.
TEST_F(GeoClueTest, AbsentFromTheBusTheDeviceFallsThrough) {
    SessionBus bus(folder);
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    EXPECT_EQ(firstHeard(makeGeoClueService(bus.address(), "busrider")), kGeoClueFallback);
}

// GeoClue as tests play it: what it measured reaches the main run loop as the phone
// reports a position, -1 for what it does not know.
TEST_F(GeoClueTest, OnTheBusItGivesWhatTheServiceMeasured) {
    SessionBus bus(folder);
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    DesktopServices services(bus.address());
    ASSERT_TRUE(services.ready());
    const TimeInterval now = world.sharedClock()->now();
    struct Case {
        const char* name;
        const char* measured;  // latitude, longitude, accuracy, altitude, speed, heading
        Location heard;
    } cases[] = {
        {"all it knows", "22.55 114.07 20 35.5 2.5 90", Location({22.55, 114.07}, 35.5, 20, 0, 90, 2.5, now)},
        {"no altitude, speed or heading", "-33.86 151.2 1000 -1.7976931348623157e308 -1 -1",
         Location({-33.86, 151.2}, 0, 1000, -1, -1, -1, now)},
    };
    auto service = makeGeoClueService(bus.address(), "busrider");
    using Said = std::vector<std::vector<std::string>>;
    size_t stops = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.tell(std::string("position ") + c.measured);
        std::vector<Location> fixes;
        std::vector<std::string> failures;
        service->start([&](const Location& fix) { fixes.push_back(fix); },
                       [&](const std::string& why) { failures.push_back(why); });
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !fixes.empty() || !failures.empty(); },
                                             testing_support::kPatience));
        ASSERT_TRUE(failures.empty()) << failures.front();
        EXPECT_EQ(fixes.front(), c.heard);
        service->stop();
        // A stopped client ends on its own thread without waiting: its stop reaches the
        // service before the next client is started, so that what each said is in order.
        ++stops;
        ASSERT_TRUE(RunLoop::main().runUntil(
            [&] {
                const Said said = services.said("geoclue");
                return size_t(std::count(said.begin(), said.end(), std::vector<std::string>{"stop"})) == stops;
            },
            testing_support::kPatience));
    }
    // The application asked as GeoClue lets it: by its desktop id, for streets; and each
    // stop let the service stop looking.
    const Said client{{"set", "DesktopId", "busrider"}, {"set", "RequestedAccuracyLevel", "6"}, {"start"}, {"stop"}};
    Said twice = client;
    twice.insert(twice.end(), client.begin(), client.end());
    EXPECT_EQ(services.said("geoclue"), twice);
}

// A window whose library of the desktop's services is missing goes on without the
// desktop's position, and says why once.
TEST_F(GeoClueTest, WithoutItsLibraryTheDeviceFallsThroughAndTheReasonIsSaidOnce) {
    const std::string nowhere = "unix:path=" + paths::join(paths::sandboxRoot(), "no-system-bus");
    ::testing::internal::CaptureStderr();
    const auto first = firstHeard(makeGeoClueService(nowhere, "busrider", "libbus-missing.so"));
    // Another tracker's start asks nothing more of the service.
    const auto second = firstHeardByAnotherTracker();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, kGeoClueFallback);
    EXPECT_EQ(second, kGeoClueFallback);
    const std::string line = "no position from the desktop's location service";
    ASSERT_NE(said.find(line), std::string::npos) << said;
    EXPECT_NE(said.find("libbus-missing.so"), std::string::npos) << said;
    EXPECT_EQ(said.find(line), said.rfind(line)) << said;
}

// The window asks both services of the one library: each its own entry.
TEST(DesktopBusLibrary, EachServiceHasItsOwnEntry) {
    std::string error;
    void* notifier = render::desktopLibraryEntry(render::kDesktopBusLibrary, render::kOpenDesktopNotifierSymbol, error);
    void* locator = render::desktopLibraryEntry(render::kDesktopBusLibrary, render::kStartDesktopLocatorSymbol, error);
    ASSERT_TRUE(notifier && locator) << error;
    EXPECT_NE(notifier, locator);
    EXPECT_EQ(render::desktopLibraryEntry(render::kDesktopBusLibrary, "busNoSuchEntry", error), nullptr);
    EXPECT_NE(error.find("busNoSuchEntry"), std::string::npos) << error;
}

}  // namespace
