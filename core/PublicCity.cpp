#include "core/PublicCity.h"

#include <optional>

#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "util/ObjectHelpers.h"

namespace {

constexpr const char* defaultCityNumber = "860515";
constexpr const char* defaultCityName = "深圳";

kit::UserDefaults& store() { return kit::UserDefaults::standard(); }

}  // namespace

std::string Public::cityNumber() {
    const std::optional<kit::Value> number = store().objectForKey(kCityNumberKey);
    return number ? stringValueFromValue(*number) : defaultCityNumber;
}

std::string Public::cityName() {
    const std::optional<kit::Value> name = store().objectForKey(kCityNameKey);
    return name ? stringValueFromValue(*name) : defaultCityName;
}

void Public::setCityName(std::string_view name, std::string_view number) {
    if (name.empty() || number.empty()) return;
    store().setObject(name, kCityNameKey);
    store().setObject(number, kCityNumberKey);
    store().synchronize();
}

bool Public::isSetCity() { return store().objectForKey(kCityNameKey) && store().objectForKey(kCityNumberKey); }

bool Public::isDefaultCity() { return cityNumber() == defaultCityNumber; }

std::string Public::perCityKey(std::string_view base) { return std::string(base) + "_" + cityNumber(); }

std::string Public::qqNumber() {
    const kit::Settings& settings = kit::Settings::shared();
    return settings.string("app.qqNumbers." + cityNumber(), settings.string("app.qqNumbers.default"));
}
