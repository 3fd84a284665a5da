/*
 * Formatting, parsing and calendar arithmetic all go through kit::DateFormatter in local time, and
 * now comes from kit::Clock. timestamp picks a form by comparing the date with today's start, the
 * two previous day starts and the start of the current year. For today's dates it falls back to
 * elapsedText. The identity-number helpers cut fixed positions counted in UTF-16 units.
 */
#include "util/DateHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Text.h"

namespace {

struct Unit {
    int64_t below;  // first elapsed second that no longer reads in this unit
    int64_t seconds;
    const char* name;
};

// Ordered by below, so the first entry the elapsed seconds stay under is the largest unit reached;
// the last bound is INT64_MAX.
constexpr std::array<Unit, 7> kUnits{{
    {60, 1, "秒前"},
    {3600, 60, "分钟前"},
    {86400, 3600, "小时前"},
    {604800, 86400, "天前"},
    {2592000, 604800, "周前"},
    {31536000, 2592000, "月前"},
    {INT64_MAX, 31536000, "年前"},
}};

// About 300 million years either way of 1970: the calendar's reach.
constexpr double kLatestDate = 1e16;

kit::TimeInterval atClockTime(kit::TimeInterval date, int hour) {
    kit::DateComponents c = kit::DateFormatter::components(date);
    c.hour = hour;
    c.minute = 0;
    c.second = 0;
    c.fraction = 0;
    // Keeps the date's calendar day and replaces only its clock time.
    return kit::DateFormatter::fromComponents(c);
}

}  // namespace

std::string elapsedText(int64_t seconds) {
    const Unit& unit =
        *std::find_if(kUnits.begin(), kUnits.end(), [&](const Unit& u) { return seconds < u.below; });
    return kit::text::format("%lld%s", static_cast<long long>(seconds / unit.seconds), unit.name);
}

std::optional<std::string> timestamp(kit::TimeInterval date) {
    // Dates come from replies: one no calendar reaches is no date, and converting it to
    // whole seconds would be undefined.
    if (!std::isfinite(date) || std::fabs(date) > kLatestDate) return std::nullopt;
    const kit::TimeInterval now = kit::Clock::currentTime();
    // Whole seconds, clamped at zero, so a date ten seconds ahead gives 0.
    const int64_t elapsed = std::max<int64_t>(0, int64_t(now) - int64_t(date));
    const kit::TimeInterval today = kit::DateFormatter::startOfDay(now);
    if (date >= today) {
        // Reachable only on a day longer than 24 hours, when clocks go back.
        if (elapsed >= 86400) return std::nullopt;
        return elapsedText(elapsed);
    }
    // Day starts come from calendar arithmetic, so these edges follow calendar days, not
    // 86400-second steps.
    if (date >= kit::DateFormatter::addingDays(today, -1)) return "昨天 " + stringFromDate(date, "HH:mm");
    if (date >= kit::DateFormatter::addingDays(today, -2)) return "前天 " + stringFromDate(date, "HH:mm");
    // Only now's year is set; the resulting time splits this year's dates from older ones.
    kit::DateComponents newYear;
    newYear.year = kit::DateFormatter::components(now).year;
    if (date >= kit::DateFormatter::fromComponents(newYear)) return stringFromDate(date, "MM月dd日 HH:mm");
    return stringFromDate(date, "yyyy-MM-dd HH:mm");
}

kit::TimeInterval dateAfterDay(kit::TimeInterval date, int days) {
    return kit::DateFormatter::addingDays(date, days);
}

std::string stringFromDate(kit::TimeInterval date, std::string_view format) {
    return kit::DateFormatter::format(date, format);
}

std::optional<kit::TimeInterval> dateFromString(std::string_view text, std::string_view format) {
    return kit::DateFormatter::parse(text, format);
}

std::string thisYear() { return stringFromDate(kit::Clock::currentTime(), "yyyy"); }
std::string thisMonth() { return stringFromDate(kit::Clock::currentTime(), "MM"); }
std::string theDateToday() { return stringFromDate(kit::Clock::currentTime(), "dd"); }
std::string thisHour() { return stringFromDate(kit::Clock::currentTime(), "HH"); }
std::string thisMinute() { return stringFromDate(kit::Clock::currentTime(), "mm"); }

// The product is taken in double, so large day counts cannot overflow int.
kit::TimeInterval dateWithDayInterval(int days, kit::TimeInterval since) { return since + days * 86400.0; }

kit::TimeInterval midnightDateFromDate(kit::TimeInterval date) { return atClockTime(date, 0); }
kit::TimeInterval noondayFromDate(kit::TimeInterval date) { return atClockTime(date, 12); }

std::string genderFromIDNumber(std::string_view idNumber) {
    const size_t length = kit::text::utf16Length(idNumber);
    if (length < 2) return "F";
    // Takes the one character two from the end, the 17th for an 18-character number; 3, 5 or 7
    // there gives M.
    return kit::text::intValue(kit::text::substringUtf16(idNumber, length - 2, 1)) % 2 == 1 ? "M" : "F";
}

std::optional<kit::TimeInterval> birthdayFromIDNumber(std::string_view idNumber) {
    switch (kit::text::utf16Length(idNumber)) {
        // 15-character numbers hold a two-digit year at positions 6 to 11, so 900307 becomes
        // 19900307; 18-character ones hold all eight digits from position 6.
        case 15: return dateFromString("19" + kit::text::substringUtf16(idNumber, 6, 6), "yyyyMMdd");
        case 18: return dateFromString(kit::text::substringUtf16(idNumber, 6, 8), "yyyyMMdd");
        default: return std::nullopt;
    }
}

int year(kit::TimeInterval date) { return kit::DateFormatter::components(date).year; }
int month(kit::TimeInterval date) { return kit::DateFormatter::components(date).month; }
int day(kit::TimeInterval date) { return kit::DateFormatter::components(date).day; }
int hour(kit::TimeInterval date) { return kit::DateFormatter::components(date).hour; }
int minute(kit::TimeInterval date) { return kit::DateFormatter::components(date).minute; }
int second(kit::TimeInterval date) { return kit::DateFormatter::components(date).second; }

std::string weekString(kit::TimeInterval date) {
    static constexpr std::array<const char*, 7> names{"日", "一", "二", "三", "四", "五", "六"};
    // Weekday 1 is Sunday; at() throws std::out_of_range for any value outside 1 to 7.
    return names.at(size_t(kit::DateFormatter::components(date).weekday - 1));
}
