#pragma once
// Dates shown to riders: formatting and parsing with the phone's pattern letters
// (yyyy MM dd HH mm ss, plus EEE MMM a Z as needed), in the local time zone (TZ), with
// the Gregorian calendar and fixed English/Chinese-neutral month and weekday names.

#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Clock.h"

namespace kit {

struct DateComponents {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int weekday = 5;  // 1 = Sunday ... 7 = Saturday
    double fraction = 0;  // fractional second
};

class DateFormatter {
public:
    // Local-time formatting of a time (seconds since 1970) with a pattern.
    static std::string format(TimeInterval t, std::string_view pattern);
    // Parses text with a pattern in local time; nothing when it does not match.
    static std::optional<TimeInterval> parse(std::string_view text, std::string_view pattern);

    // Calendar arithmetic in the local time zone.
    static DateComponents components(TimeInterval t);
    static TimeInterval fromComponents(const DateComponents& c);  // local time; out-of-range values normalise
    static TimeInterval startOfDay(TimeInterval t);               // local midnight of that day
    static TimeInterval addingDays(TimeInterval t, int days);     // same local clock time, n calendar days on
};

}  // namespace kit
