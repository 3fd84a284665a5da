#pragma once
// The main run loop: everything of the interface runs on the thread that runs it.
// It serves posted tasks (from any thread), timers on the current Clock, and file
// descriptors (the HTTP engine's sockets). On a VirtualClock, runFor() moves time
// forward to each due timer in turn; input/output is still polled for real.

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"

namespace kit {

class RunLoop;

// Made only by scheduledTimer and RunLoop::postAfter, so every timer is scheduled.
class Timer : public std::enable_shared_from_this<Timer> {
    KIT_OBJECT;

public:
    using Block = std::function<void(Timer&)>;

    // Schedules on the main run loop. The run loop keeps the timer alive while it is valid.
    static std::shared_ptr<Timer> scheduledTimer(TimeInterval interval, Block block, bool repeats = false,
                                                 Value userInfo = {});
    // Target/action form: the target is held weakly; once it is gone the timer
    // invalidates itself instead of calling it.
    template <class T>
    static std::shared_ptr<Timer> scheduledTimer(TimeInterval interval, const std::shared_ptr<T>& target,
                                                 void (T::*action)(Timer&), Value userInfo = {},
                                                 bool repeats = false) {
        std::weak_ptr<T> weak = target;
        return scheduledTimer(
            interval,
            [weak, action](Timer& t) {
                if (auto strong = weak.lock()) ((*strong).*action)(t);
                else t.invalidate();
            },
            repeats, std::move(userInfo));
    }

    void invalidate();
    bool isValid() const { return valid_; }
    void fire();  // runs the block now; a one-shot timer is then invalidated
    const Value& userInfo() const { return userInfo_; }
    TimeInterval fireDate() const { return fireDate_; }
    TimeInterval timeInterval() const { return interval_; }

private:
    friend class RunLoop;
    Timer(TimeInterval interval, Block block, bool repeats, Value userInfo);

    TimeInterval interval_;
    TimeInterval fireDate_ = 0;
    Block block_;
    bool repeats_;
    bool valid_ = true;
    uint64_t sequence_ = 0;  // ties broken in scheduling order
    Value userInfo_;
    RunLoop* loop_ = nullptr;  // where it is scheduled, so invalidate() can unschedule it
};

class RunLoop {
public:
    static RunLoop& main();

    // Thread-safe: runs fn on the loop's thread at its next turn, in posting order.
    void post(std::function<void()> fn);
    // Runs fn after a delay on the current Clock (a one-shot timer without a handle).
    void postAfter(TimeInterval delay, std::function<void()> fn);

    // File descriptors, for the HTTP engine. events: a mask of Read and Write.
    enum FdEvents : int { Read = 1, Write = 2 };
    void watchFd(int fd, int events, std::function<void(int fd, int readyEvents)> callback);
    void unwatchFd(int fd);

    // One turn: posted tasks, due timers, ready descriptors, waiting at most maxWait
    // seconds of real time for something to happen (0: do not wait).
    void runOnce(double maxWait = 0);
    // Runs for that many seconds of clock time. On a virtual clock this fires exactly
    // the timers due within the span, advancing the clock to each, without sleeping.
    void runFor(TimeInterval seconds);
    // Runs until pred() holds or timeout seconds of real time pass; returns pred().
    // It returns as soon as pred() holds, so the default bound is generous: only a
    // wait for something that never comes reaches it, however busy the machine.
    bool runUntil(const std::function<bool()>& pred, double timeout = 120.0);
    // Runs until stop(); used by the front ends.
    void run();
    void stop();

    bool isMainThread() const { return std::this_thread::get_id() == owner_; }
    // Binds the loop to the calling thread (tests that start a fresh process state).
    void adoptCurrentThread() { owner_ = std::this_thread::get_id(); }

    // Next timer fire date, or a negative value when none is scheduled.
    TimeInterval nextFireDate() const;

    void addTimer(const std::shared_ptr<Timer>& timer);
    // Drops all timers and posted tasks (between tests). Watched descriptors stay with
    // their owners, who unwatch them.
    void reset();

    RunLoop();
    ~RunLoop();

private:
    friend class Timer;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::thread::id owner_;
};

}  // namespace kit
