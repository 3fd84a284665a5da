#pragma once
// Local times for the date tests (TZ=Asia/Shanghai) and a virtual "now" that the
// test owns.

#include <memory>
#include <string_view>

#include "kit/foundation/Clock.h"
#include "kit/foundation/DateFormatter.h"

inline kit::TimeInterval localTime(std::string_view text) {
    return kit::DateFormatter::parse(text, "yyyy-MM-dd HH:mm:ss").value();
}

class ScopedNow {
public:
    explicit ScopedNow(kit::TimeInterval now) {
        kit::Clock::setCurrent(std::make_shared<kit::VirtualClock>(now));
    }
    ~ScopedNow() { kit::Clock::setCurrent(nullptr); }
    ScopedNow(const ScopedNow&) = delete;
    ScopedNow& operator=(const ScopedNow&) = delete;
};
