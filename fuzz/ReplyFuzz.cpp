// Reply bytes from the network, through the API client's reply handling, into the
// bus models and the line-data file cache. Every operation of the file cache and the
// client's two reply modes see the same bytes; the first byte decides whether the
// same bytes also stand in the line's cache file beforehand (the "still current" path
// reads the file). Nothing may crash, leak or invoke undefined behaviour.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Car.h"
#include "core/FileCache.h"
#include "core/Public.h"
#include "core/Station.h"
#include "core/SubBus.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/HttpEngine.h"
#include "kit/ui/Window.h"

namespace {

using kit::Value;

std::string reply;

void exercise(const std::shared_ptr<SubBus>& line) {
    if (!line) return;
    for (const auto& car : line->cars()) (void)line->tipFromCar(*car);
    (void)line->isService(kit::Clock::currentTime());
    (void)line->description();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string sandbox = (std::filesystem::temp_directory_path() / "bus-fuzz-reply").string();
    setenv("BUS_SANDBOX", sandbox.c_str(), 1);
    setenv("TZ", "Asia/Shanghai", 1);
    kit::Clock::setCurrent(std::make_shared<kit::VirtualClock>(1400000000.0));
    static auto window = kit::make<kit::Window>();
    window->makeKeyAndVisible();
    kit::net::HttpEngine::setResponder([](const kit::net::HttpOperation&) {
        return kit::net::HttpEngine::StubResponse{200, reply};
    });
    Public::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reply.assign(reinterpret_cast<const char*>(data), size);
    std::string city = kit::paths::join(kit::paths::documents(), Public::cityNumber());
    std::filesystem::remove_all(city);
    kit::paths::createDirectories(city);
    if (size > 0 && (data[0] & 1)) kit::paths::writeFileAtomically(kit::paths::join(city, "1路"), reply);

    int pending = 0;
    auto done = [&pending] { --pending; };
    auto cache = FileCache::sharedCache();
    for (const char* type : {"type_id", "type_name"}) {
        ++pending;
        cache->onGetDataFromParam(
            Value::dictionary({{"type", type}, {"id", 20001}, {"name", "1路"}}),
            [&](const std::shared_ptr<SubBus>& line, const std::vector<std::shared_ptr<SubBus>>& lines,
                const ApiError*) {
                exercise(line);
                for (const auto& l : lines) exercise(l);
                done();
            });
    }
    ++pending;
    cache->onGetAllLinesFromParam(Value(), [&](const std::vector<std::shared_ptr<SubBus>>& lines, const ApiError*) {
        for (const auto& l : lines) exercise(l);
        done();
    });
    ++pending;
    cache->onGetTrackFromParam(Value::dictionary({{"id", 20001}}), [&](const Value&, const ApiError*) { done(); });
    ++pending;
    cache->onGetOpenCitiesFromParam(Value(), [&](const Value&, const ApiError*) { done(); });
    for (const char* unwrap : {"YES", "NO"}) {
        ++pending;
        TarvexEngine::shareEngine()->pathURL(
            TarvexEngine::busOperationURL(), Value::dictionary({{"method", "getnearcarinfo"}}), "GET",
            Value::dictionary({{"ReturnDataFromKey", unwrap}}), nullptr, [&](const ApiError*, const Value& result) {
                (void)Car::buildUpWithValue(result);
                (void)Station::buildUpWithValue(result["stations"]);
                done();
            });
    }
    while (pending > 0) kit::RunLoop::main().runFor(0.01);
    return 0;
}
