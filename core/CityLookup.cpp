/*
 * Asks the bus API's getcity operation for the city at a position and stores the answer as the
 * current city. busBase takes the host root from the operation URL, lookUp sends the request, and
 * its callback passes the reply to apply. The completion runs only after apply has run.
 */
#include "core/CityLookup.h"

#include "core/PublicCity.h"
#include "kit/foundation/Text.h"
#include "util/DictionaryHelpers.h"

namespace {

constexpr const char* kGetCityPath = "v1/bus/getcity";

// The bus API's base, "http://<host>/", which its operation endpoint starts with.
std::string busBase() {
    const std::string operations = TarvexEngine::busOperationURL();
    const size_t scheme = operations.find("://");
    const size_t path = operations.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return path == std::string::npos ? operations + "/" : operations.substr(0, path + 1);
}

}  // namespace

void CityLookup::lookUp(kit::Coordinate2D position, const kit::Object* delegate, Completion completion) {
    // Both coordinates are sent as text with six decimal places.
    const kit::Value parameters = kit::Value::dictionary({
        {"lat", kit::text::format("%.6f", position.latitude)},
        {"lng", kit::text::format("%.6f", position.longitude)},
    });
    TarvexEngine::shareEngine()->pathURL(busBase() + kGetCityPath, parameters, "GET",
                                         RequestOptions{.showErrorDefaultMessage = false}, delegate,
                                         [completion = std::move(completion)](const ApiResult& result) {
                                             // Storing comes first, so the caller's completion
                                             // sees the new city.
                                             const bool changed = apply(result);
                                             if (completion) completion(changed);
                                         });
}

bool CityLookup::apply(const ApiResult& result) {
    // A failed request or data that is not a dictionary stores nothing and counts as no change.
    if (!result.ok() || !result.data().isDictionary()) return false;
    const std::string name = textValueForKey(result.data(), "name", "");
    const std::string code = textValueForKey(result.data(), "code", "");
    // This compares against the number from before setCityName, which may replace it. A reply
    // without "code" compares "".
    const bool changed = code != Public::cityNumber();
    Public::setCityName(name, code);
    return changed;
}
