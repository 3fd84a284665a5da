#include "kit/foundation/Clock.h"

#include <chrono>
#include <mutex>
#include <vector>

namespace kit {

namespace {

struct ClockSlot {
    std::mutex mutex;
    std::atomic<Clock*> current{nullptr};
    // Every clock ever installed stays alive: another thread may still be inside
    // now() of a clock that a test has just replaced. Tests install a few hundred
    // at most.
    std::vector<std::shared_ptr<Clock>> installed;
};

ClockSlot& slot() {
    static ClockSlot* s = [] {
        auto* created = new ClockSlot;
        created->installed.push_back(std::make_shared<RealClock>());
        created->current = created->installed.back().get();
        return created;
    }();
    return *s;
}

}  // namespace

Clock& Clock::current() { return *slot().current.load(std::memory_order_acquire); }

void Clock::setCurrent(std::shared_ptr<Clock> clock) {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    if (!clock) clock = s.installed.front();  // the real clock installed first
    else s.installed.push_back(clock);
    s.current.store(clock.get(), std::memory_order_release);
}

TimeInterval RealClock::now() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace kit
