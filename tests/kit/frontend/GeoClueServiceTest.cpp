// The desktop's location service as the window asks it: GeoClue 2, through the library of
// the desktop's D-Bus services. Where it cannot answer, the device goes on to the set
// position; the clock stands still in these tests, so that position can only come from
// the service's saying it cannot answer, never from its time running out.

#include "kit/frontend/GeoClueService.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/location/LocationSource.h"
#include "kit/location/LocationTracker.h"
#include "support/DesktopServices.h"
#include "support/LocationState.h"
#include "support/TestWorld.h"

using namespace kit;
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

}  // namespace
