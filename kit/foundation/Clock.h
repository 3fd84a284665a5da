#pragma once
// "Now" for the whole process. Timers, delays, animation completions and dates all
// read the current clock, so tests swap in a VirtualClock and advance it.

#include <atomic>
#include <memory>

namespace kit {

// Seconds since 1970-01-01 00:00:00 UTC.
using TimeInterval = double;

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimeInterval now() const = 0;
    virtual bool isVirtual() const { return false; }

    static Clock& current();
    static void setCurrent(std::shared_ptr<Clock> clock);  // nullptr restores the real clock
    static TimeInterval currentTime() { return current().now(); }
};

class RealClock : public Clock {
public:
    TimeInterval now() const override;
};

// Time moves only when told to. RunLoop::runFor advances it timer by timer. Worker
// threads read it too (request time stamps), hence the atomic.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(TimeInterval start = 1400000000.0) : now_(start) {}
    TimeInterval now() const override { return now_.load(std::memory_order_acquire); }
    bool isVirtual() const override { return true; }
    void set(TimeInterval t) { now_.store(t, std::memory_order_release); }
    void advance(TimeInterval seconds) { now_.fetch_add(seconds, std::memory_order_acq_rel); }

private:
    std::atomic<TimeInterval> now_;
};

}  // namespace kit
