/*
 * Reads and writes the current city in the standard user-defaults store and falls back to a fixed
 * default when nothing is stored. setCityName writes both keys together and synchronizes.
 * perCityKey and qqNumber both use whatever cityNumber returns at call time.
 */
#include "core/PublicCity.h"

#include <optional>

#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "util/ObjectHelpers.h"

namespace {

constexpr const char* defaultCityNumber = "860515";
constexpr const char* defaultCityName = "深圳";

kit::UserDefaults& cityStore() { return kit::UserDefaults::standard(); }

}  // namespace

std::string Public::cityNumber() {
    const std::optional<kit::Value> number = cityStore().objectForKey(kCityNumberKey);
    return number ? stringValueFromValue(*number) : defaultCityNumber;
}

std::string Public::cityName() {
    const std::optional<kit::Value> name = cityStore().objectForKey(kCityNameKey);
    return name ? stringValueFromValue(*name) : defaultCityName;
}

void Public::setCityName(std::string_view name, std::string_view number) {
    // If either value is empty, nothing is written.
    if (name.empty() || number.empty()) return;
    cityStore().setObject(name, kCityNameKey);
    cityStore().setObject(number, kCityNumberKey);
    cityStore().synchronize();
}

bool Public::isSetCity() { return cityStore().objectForKey(kCityNameKey) && cityStore().objectForKey(kCityNumberKey); }

bool Public::isDefaultCity() { return cityNumber() == defaultCityNumber; }

// With the default city, "LineSearchCacheKey" becomes "LineSearchCacheKey_860515"; changing the
// city changes every key built here.
std::string Public::perCityKey(std::string_view base) { return std::string(base) + "_" + cityNumber(); }

std::string Public::qqNumber() {
    const kit::Settings& settings = kit::Settings::shared();
    // The city's own setting is used first, the default setting otherwise.
    return settings.string("app.qqNumbers." + cityNumber(), settings.string("app.qqNumbers.default"));
}
