#pragma once
// Local times for the date tests, in the zone every test process runs in
// (Asia/Shanghai, pinned by TestMain).

#include <string_view>

#include "kit/foundation/DateFormatter.h"

inline kit::TimeInterval localTime(std::string_view text) {
    return kit::DateFormatter::parse(text, "yyyy-MM-dd HH:mm:ss").value();
}
