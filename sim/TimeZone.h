#pragma once
// A time zone of the system's zone database (/usr/share/zoneinfo), read from its
// TZif file: the offset from UTC at a moment, daylight saving included. Immutable,
// so threads share it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class TimeZone {
public:
    // A fixed offset, in seconds east of UTC.
    static TimeZone fixed(int32_t offsetSeconds);
    // The zone of that name ("America/New_York"); none when the database has no
    // readable file for it.
    static std::optional<TimeZone> named(const std::string& name);

    // Seconds east of UTC at that moment (seconds since 1970).
    int32_t offsetAt(double utc) const;

private:
    std::vector<int64_t> transitions_;  // when each offset begins, ascending
    std::vector<int32_t> offsets_;      // in force from the transition of the same index
    int32_t initial_ = 0;               // before the first transition
};

}  // namespace sim
