#pragma once
// The line maps in the running application against the in-process simulator: a line
// direction fetched as the board's openers fetch it, the board's refresh played the
// way the board plays it, and the maps' annotations and their views read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/ASTableViewController.h"
#include "bus/BusAnnotation.h"
#include "bus/EleStationViewController.h"
#include "core/FileCache.h"
#include "core/SubBus.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/map/AnnotationView.h"
#include "kit/map/MapView.h"
#include "kit/map/Polyline.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "sim/Fault.h"
#include "sim/Fleet.h"
#include "support/AppTesting.h"

namespace line_map_testing {

// get_track, the one request of the line maps, failing each way the simulator can
// fail: whether the track still arrives, and the file cache's toast.
struct TrackFault {
    sim::Fault fault;
    bool drawsTrack;
    std::string toast;
};
inline std::vector<TrackFault> trackFaults() {
    using Kind = sim::Fault::Kind;
    auto fault = [](Kind kind) {
        sim::Fault f;
        f.kind = kind;
        if (kind == Kind::Delay) f.delay = 0.2;
        f.errcode = 10001;
        f.body = "[]";  // a reply that is no envelope
        f.location = "http://127.0.0.1:1/elsewhere";
        f.size = 8 << 20;  // beyond what the client takes
        // A dropped answer on a kept-alive connection is asked again by the client.
        f.sticky = true;
        return f;
    };
    return {
        {fault(Kind::Delay), true, ""},
        {fault(Kind::Status), false, "查询失败"},
        {fault(Kind::Timeout), false, "查询失败"},
        {fault(Kind::Drop), false, "查询失败"},
        {fault(Kind::Empty), false, "查询失败"},
        {fault(Kind::Truncated), false, "查询失败"},
        {fault(Kind::NotJson), false, "查询失败"},
        // The points as one text: no list, so no track and, the request having
        // succeeded, no toast.
        {fault(Kind::DataAsText), false, ""},
        {fault(Kind::NumbersAsText), true, ""},
        {fault(Kind::Envelope), false, "无此线路"},
        {fault(Kind::Body), false, "查询失败"},
        {fault(Kind::Redirect), false, "查询失败"},
        {fault(Kind::Gzip), false, "查询失败"},
    };
}

class LineMapTest : public testing_support::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // An open line of the default city with buses on the road now.
        const double now = kit::Clock::currentTime();
        for (const sim::Line* candidate : simulator.city().linesOf("860515")) {
            if (!candidate->open || candidate->rail) continue;
            const sim::Direction& d = candidate->directions.front();
            if (sim::Fleet::busesOn(*candidate, d, now).size() < 3) continue;
            line = candidate;
            direction = &d;
            break;
        }
        ASSERT_NE(line, nullptr) << "the city has an open line with three buses out";
    }

    // The direction as the board's openers have it: stations, buses, the waiting
    // station the server chose, and its index.
    std::shared_ptr<SubBus> fetchLine(int directionId) {
        std::shared_ptr<SubBus> fetched;
        FileCache::sharedCache()->onGetDataFromParam(
            kit::Value::dictionary({{"type", "type_id"}, {"id", directionId}, {"name", line->name}}),
            [&](const std::shared_ptr<SubBus>& found, const auto&, const ApiError*) { fetched = found; });
        settle();
        if (fetched && fetched->referStation())
            fetched->setReferIndex(fetched->calculateIndexFromStationKey(fetched->referStation()->key()));
        return fetched;
    }
    std::shared_ptr<SubBus> fetchLine() { return fetchLine(direction->id); }

    std::shared_ptr<kit::NavigationController> linesTab() const {
        return std::dynamic_pointer_cast<kit::NavigationController>(
            delegate()->tabBarController()->viewControllers().front());
    }
    // Pushes the screen on the lines tab.
    template <class Screen>
    std::shared_ptr<Screen> open(const std::shared_ptr<Screen>& screen) {
        linesTab()->pushViewController(screen, false);
        driver->wait(0);
        return screen;
    }

    // The board's refresh: getnearcarinfo for the waiting station, its buses replace
    // the direction's in the live line, and the map hears of it.
    void refreshAsTheBoard(LiveLine& line) {
        const SubBus& sub = *line.sub();
        kit::Value reply;
        const auto& refer = sub.referStation();
        std::vector<std::string> ids;
        for (const auto& car : sub.cars())
            if (car->key() > 0) ids.push_back(std::to_string(car->key()));
        TarvexEngine::shareEngine()->pathURL(
            TarvexEngine::busOperationURL(),
            kit::Value::dictionary({{"method", "getnearcarinfo"},
                                    {"sublineID", std::to_string(sub.key())},
                                    {"stationId", std::to_string(refer->key())},
                                    {"lat", kit::text::format("%.6f", refer->coordinate().latitude)},
                                    {"lng", kit::text::format("%.6f", refer->coordinate().longitude)},
                                    {"ids", kit::text::join(ids, ",")},
                                    {"lastmodi", "0"}}),
            "GET", RequestOptions{.showErrorDefaultMessage = false}, nullptr,
            [&](const ApiResult& result) { reply = result.data(); });
        settle();
        ASSERT_TRUE(reply.isArray());
        replaceCars(line, Car::buildUpWithValue(reply));
    }
    static void replaceCars(LiveLine& line, std::vector<std::shared_ptr<Car>> cars) {
        line.takeBuses(std::move(cars));
        kit::RunLoop::main().runFor(0);
    }

    // The map's annotations of each kind.
    static std::vector<std::shared_ptr<BusAnnotation>> busMarkers(const kit::MapView& map,
                                                                  const kit::Annotation* callout = nullptr) {
        std::vector<std::shared_ptr<BusAnnotation>> found;
        for (const auto& a : map.annotations()) {
            auto marker = std::dynamic_pointer_cast<BusAnnotation>(a);
            if (marker && marker->bus() && a.get() != callout) found.push_back(marker);
        }
        return found;
    }
    static std::vector<std::shared_ptr<BusAnnotation>> stationPins(const kit::MapView& map) {
        std::vector<std::shared_ptr<BusAnnotation>> found;
        for (const auto& a : map.annotations())
            if (auto pin = std::dynamic_pointer_cast<BusAnnotation>(a); pin && pin->station()) found.push_back(pin);
        return found;
    }
    // The name of the picture the annotation's view shows; "" without a view.
    static std::string pictureOf(const kit::MapView& map, const kit::Annotation& annotation) {
        auto view = map.viewForAnnotation(&annotation);
        return view && view->image() ? view->image()->name() : "";
    }
    static std::shared_ptr<kit::Polyline> trackOf(const kit::MapView& map) {
        for (const auto& overlay : map.overlays())
            if (auto line = std::dynamic_pointer_cast<kit::Polyline>(overlay)) return line;
        return nullptr;
    }
    // Every pin and marker (but the bubble) stands whole on the map, and so does every
    // point of the track; and the map is no further out than that needs: what it frames
    // reaches over half its width or its height.
    static void expectFramed(const kit::MapView& map, const kit::Annotation* callout = nullptr) {
        const kit::Rect bounds = map.bounds();
        double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
        auto frame = [&](kit::Coordinate2D at) {
            const kit::Point p = map.convertCoordinate(at, &map);
            EXPECT_TRUE(bounds.contains(p)) << p.x << "," << p.y;
            left = std::min(left, p.x), right = std::max(right, p.x);
            top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        };
        for (const auto& annotation : map.annotations()) {
            if (annotation.get() == callout) continue;
            auto view = map.viewForAnnotation(annotation.get());
            ASSERT_TRUE(view) << "a pin out of view";
            EXPECT_TRUE(bounds.insetBy(1, 1).contains(view->frame()))
                << view->frame().toString() << " on " << bounds.toString();
            frame(annotation->coordinate());
        }
        if (auto track = trackOf(map))
            for (const auto& at : track->coordinates()) frame(at);
        EXPECT_TRUE(right - left > bounds.width() / 2 || bottom - top > bounds.height() / 2)
            << "framed in " << right - left << " x " << bottom - top;
    }
    size_t requestsOf(const std::string& method) const {
        const auto calls = simulator.requests();
        return std::count_if(calls.begin(), calls.end(),
                             [&](const sim::Call& c) { return c.param("method") == method; });
    }

    const sim::Line* line = nullptr;
    const sim::Direction* direction = nullptr;
};

}  // namespace line_map_testing
