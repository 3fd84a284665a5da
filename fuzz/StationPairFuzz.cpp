// Reply bytes from the network, through the API client's reply handling, into what the
// station-to-station results read of them: the direct lines (sorted, each turned into
// the texts of its row and into a line direction with a boarding position) and the
// line information that opens a line on the arrival board. Besides crashes, leaks and
// undefined behaviour, it aborts when
//   - a request is not answered exactly once;
//   - sorting loses or adds a line;
//   - a text a row shows is not valid UTF-8;
//   - a bus of the opened line points at no station of it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzWorld.h"

#include "core/Station.h"
#include "core/SubBus.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Window.h"
#include "transfer/StationPlanViewController.h"

namespace {

using kit::Value;

constexpr kit::TimeInterval kStart = 1715299200.0;

volatile double sink;

[[noreturn]] void violated(const char* what) {
    std::fprintf(stderr, "StationPairFuzz: %s\n", what);
    std::abort();
}

void requireUtf8(std::string_view text) {
    if (!kit::text::isValidUtf8(text)) violated("a text shown is not valid UTF-8");
}

void readLines(const Value& lines) {
    if (!lines.isArray()) return;
    kit::Array sorted = lines.asArray();
    StationPlanViewController::sortLines(sorted);
    if (sorted.size() != lines.size()) violated("sorting changed the number of lines");
    for (const Value& line : sorted) {
        const auto row = StationPlanViewController::rowForLine(line);
        for (const std::string* text : {&row.title, &row.subtitle, &row.wait}) requireUtf8(*text);
        auto sub = SubBus::initWithDict(line);
        requireUtf8(sub->name());
        const kit::Coordinate2D at = StationPlanViewController::boardingPosition(line);
        sink = at.latitude + at.longitude + double(sub->key());
    }
}

void readLineInfo(const Value& info) {
    auto sub = SubBus::initWithDict(Value::dictionary({{"id", 1044}, {"line_name", "B888"}, {"isopen", 1}}));
    auto station = StationPlanViewController::applyLineInfo(*sub, info);
    if (station) requireUtf8(station->name());
    for (const auto& s : sub->stations()) requireUtf8(s->name());
    const size_t stations = sub->stations().size();
    for (const auto& car : sub->cars()) {
        if (car->stationIndex() < 0 || (stations > 0 && size_t(car->stationIndex()) >= stations) ||
            (stations == 0 && car->stationIndex() != 0))
            violated("a bus points at no station of the line");
    }
    sink = double(sub->latlngs().size() + size_t(sub->returnKey()));
}

struct Answers {
    int count = 0;
    void answer() {
        if (++count > 1) violated("a request was answered more than once");
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_world::start("stationpair", kStart);
    // The client's toasts need a window to show in.
    static auto window = kit::make<kit::Window>();
    window->makeKeyAndVisible();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_world::reply.assign(reinterpret_cast<const char*>(data), size);
    fuzz_world::clock->set(kStart);

    Answers answers[2];
    auto engine = TarvexEngine::shareEngine();
    engine->pathURL(TarvexEngine::busOperationURL(),
                    Value::dictionary({{"method", "get_line_by_stations"},
                                       {"begin_station", "上沙南"},
                                       {"end_station", "上沙立交"},
                                       {"mapType", ""}}),
                    "GET", {}, nullptr, [&answer = answers[0]](const ApiResult& reply) {
                        answer.answer();
                        if (reply.ok()) readLines(reply.data());
                    });
    engine->pathURL(TarvexEngine::busOperationURL(),
                    Value::dictionary({{"method", "getlineinfo"},
                                       {"sublineID", "1044"},
                                       {"lat", "22.540000"},
                                       {"lng", "114.060000"}}),
                    "GET", {}, nullptr, [&answer = answers[1]](const ApiResult& reply) {
                        answer.answer();
                        if (reply.ok()) readLineInfo(reply.data());
                    });

    // Stubbed replies arrive on the next turn of the run loop; a second of virtual time
    // is ample, and far from the requests' timeout.
    kit::RunLoop::main().runFor(1.0);
    for (const Answers& answer : answers)
        if (answer.count != 1) violated("a request was never answered");
    return 0;
}
