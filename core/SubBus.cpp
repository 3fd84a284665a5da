#include "core/SubBus.h"

#include <algorithm>
#include <cmath>

#include "kit/foundation/Text.h"
#include "util/DateHelpers.h"
#include "util/DictionaryHelpers.h"
#include "util/Model.h"
#include "util/ObjectHelpers.h"

namespace {

constexpr const char* kArriving = "即将到站，请做好准备";
// Closing time is printed as the last departure; buses still run a little after it.
constexpr kit::TimeInterval kServiceGrace = 600;

std::string textForKey(const kit::Value& dict, std::string_view key, const std::string& defaultValue) {
    return stringValueFromValue(getStringValueForKey(dict, key, defaultValue));
}

// A reply may carry any number of seconds; cut it to a whole count that cannot overflow.
int64_t wholeSeconds(double seconds) {
    if (std::isnan(seconds)) return 0;
    constexpr double kLimit = 1e15;
    return int64_t(std::clamp(seconds, -kLimit, kLimit));
}

// "2分5秒", "2分", "5秒"; "0秒" when under a second.
std::string waitText(double waittime) {
    const int64_t minutes = wholeSeconds(waittime / 60);
    const int64_t seconds = wholeSeconds(waittime) % 60;
    std::string text;
    if (minutes >= 1) text += kit::text::format("%lld分", static_cast<long long>(minutes));
    if (seconds >= 1) text += kit::text::format("%lld秒", static_cast<long long>(seconds));
    return text.empty() ? "0秒" : text;
}

std::optional<kit::TimeInterval> timeOfDay(std::string_view text) {
    return dateFromString(kit::text::trim(text), "HH:mm");
}

}  // namespace

std::shared_ptr<SubBus> SubBus::initWithDict(const kit::Value& dict) {
    auto line = std::make_shared<SubBus>();
    if (!dict.isDictionary()) return line;
    line->key_ = getLongLongValueValueForKey(dict, "id", line->key_);
    if (line->key_ == 0) line->key_ = getLongLongValueValueForKey(dict, "sublineid", line->key_);
    line->returnKey_ = getLongLongValueValueForKey(dict, "sublineid2", line->returnKey_);
    line->returnEndStation_ = textForKey(dict, "end_station2", line->returnEndStation_);
    line->name_ = textForKey(dict, "name", line->name_);
    if (line->name_.empty()) line->name_ = textForKey(dict, "line_name", line->name_);
    line->original_name_ = textForKey(dict, "original_name", line->original_name_);
    line->begin_station_ = textForKey(dict, "start_station", line->begin_station_);
    line->end_station_ = textForKey(dict, "end_station", line->end_station_);
    line->price_ = textForKey(dict, "price", line->price_);
    line->service_time_ = textForKey(dict, "service_time", line->service_time_);
    line->isOpen_ = getBoolValueForKey(dict, "isopen", line->isOpen_);
    line->direction_ = getIntValueForKey(dict, "direction", line->direction_);
    return line;
}

std::vector<std::shared_ptr<SubBus>> SubBus::buildUpWithValue(const kit::Value& value) {
    return ::buildUpWithValue<SubBus>(value);
}

bool SubBus::isExceedStation(const Car& car) const {
    const int64_t ahead = int64_t(referIndex_) - car.stationIndex();
    return ahead < 0 || (ahead == 0 && car.stationState() == Car::kStateLeft);
}

std::string SubBus::tipFromCar(const Car& car) const {
    if (car.key() == 0) return "还没发车";
    if (isExceedStation(car)) return "已经过站";
    // Without a waiting station its key reads as 0.
    if (car.stationId() == (referStation_ ? referStation_->key() : 0)) return "已经到站";
    const int64_t ahead = int64_t(referIndex_) - car.stationIndex();
    const bool left = car.stationState() == Car::kStateLeft;
    if ((ahead == 1 && left && car.waittime() < 60.0) || (ahead == 0 && !left)) return kArriving;
    return kit::text::format("还有%lld站,约", static_cast<long long>(std::max<int64_t>(ahead, 0))) +
           waitText(car.waittime());
}

std::string SubBus::description() const {
    const bool hasFare = !price_.empty() && kit::text::longLongValue(price_) != 0;
    return "首末班" + service_time_ + " " + (hasFare ? "全程" + price_ + "元" : std::string());
}

bool SubBus::isService(kit::TimeInterval date) const { return comparService(date) == 0; }

int SubBus::comparService(kit::TimeInterval date) const {
    // Every time is read on the parser's reference day, so only the clock time counts.
    const auto now = timeOfDay(stringFromDate(date, "HH:mm"));
    for (const std::string& range : kit::text::split(service_time_, ",")) {
        const std::vector<std::string> pieces = kit::text::split(range, "-");
        if (pieces.size() != 2) continue;
        const auto begin = timeOfDay(pieces[0]);
        auto end = timeOfDay(pieces[1]);
        // A range that is not two clock times says nothing about the hours.
        if (!now || !begin || !end) continue;
        *end += kServiceGrace;
        if (*end <= *begin) end = dateAfterDay(*end, 1);
        if (*now < *begin) return -1;
        return *now > *end ? 1 : 0;
    }
    return 0;
}

int32_t SubBus::calculateIndexFromStationKey(int64_t stationKey) const {
    if (stationKey == 0) return 0;
    const auto found = std::find_if(stations_.begin(), stations_.end(),
                                    [&](const auto& station) { return station && station->key() == stationKey; });
    return found == stations_.end() ? 0 : int32_t(found - stations_.begin());
}
