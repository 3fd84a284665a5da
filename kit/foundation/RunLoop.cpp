#include "kit/foundation/RunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace kit {

namespace {

// The phone's floor for a repeating timer's interval, so that one cannot spin.
constexpr TimeInterval kMinimumRepeatInterval = 0.0001;

}  // namespace

struct RunLoop::Impl {
    struct TimerOrder {
        bool operator()(const std::shared_ptr<Timer>& a, const std::shared_ptr<Timer>& b) const {
            if (a->fireDate_ != b->fireDate_) return a->fireDate_ < b->fireDate_;
            return a->sequence_ < b->sequence_;
        }
    };
    struct Watch {
        int events;
        std::function<void(int, int)> callback;
    };

    std::mutex taskMutex;
    std::deque<std::function<void()>> tasks;  // guarded by taskMutex
    int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::set<std::shared_ptr<Timer>, TimerOrder> timers;
    uint64_t nextSequence = 1;
    std::map<int, std::shared_ptr<Watch>> watches;
    std::atomic<bool> stopped{false};

    bool hasTasks() {
        std::lock_guard lock(taskMutex);
        return !tasks.empty();
    }

    void runTasks() {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(taskMutex);
            batch.swap(tasks);
        }
        for (auto& task : batch) task();
    }

    void wake() {
        uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wakeFd, &one, sizeof one);
    }

    // Fires the timers due now, each once, earliest first. Timers scheduled by these
    // callbacks wait for the next round even when already due.
    void fireDueTimers() {
        TimeInterval now = Clock::currentTime();
        std::vector<std::shared_ptr<Timer>> due;
        while (!timers.empty() && (*timers.begin())->fireDate() <= now) {
            due.push_back(*timers.begin());
            timers.erase(timers.begin());
        }
        for (auto& timer : due) {
            if (!timer->isValid()) continue;  // invalidated by an earlier callback
            timer->fire();
            if (timer->isValid()) rearm(timer, now);
        }
    }

    void rearm(const std::shared_ptr<Timer>& timer, TimeInterval now) {
        // From the scheduled date, not from now, so a repeating timer does not drift;
        // fire dates missed while the loop was busy are skipped.
        timer->fireDate_ += timer->interval_;
        if (timer->fireDate_ < now)
            timer->fireDate_ += std::ceil((now - timer->fireDate_) / timer->interval_) * timer->interval_;
        timers.insert(timer);
    }

    // Waits up to `wait` seconds (negative: no limit) for a descriptor or a wake-up.
    void pollFds(double wait) {
        std::vector<pollfd> fds{{wakeFd, POLLIN, 0}};
        std::vector<std::pair<int, std::shared_ptr<Watch>>> polled;
        for (const auto& [fd, watch] : watches) {
            short events = short(((watch->events & Read) ? POLLIN : 0) | ((watch->events & Write) ? POLLOUT : 0));
            fds.push_back({fd, events, 0});
            polled.emplace_back(fd, watch);
        }
        int ms = wait < 0 ? -1 : int(std::ceil(std::min(wait, 3600.0) * 1000));
        if (::poll(fds.data(), fds.size(), ms) <= 0) return;
        if (fds[0].revents) {
            uint64_t count;
            [[maybe_unused]] auto n = ::read(wakeFd, &count, sizeof count);
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            short revents = fds[i].revents;
            if (!revents) continue;
            auto& [fd, watch] = polled[i - 1];
            auto current = watches.find(fd);
            if (current == watches.end() || current->second != watch) continue;  // unwatched meanwhile
            int ready = 0;
            if (revents & POLLIN) ready |= Read;
            if (revents & POLLOUT) ready |= Write;
            // Errors and hang-ups are reported as whatever the watcher waits for, so it
            // reads or writes, sees the failure and unwatches.
            if (revents & (POLLERR | POLLHUP | POLLNVAL)) ready |= watch->events;
            watch->callback(fd, ready);
        }
    }
};

// ----- Timer -----

Timer::Timer(TimeInterval interval, Block block, bool repeats, Value userInfo)
    : interval_(repeats ? std::max(interval, kMinimumRepeatInterval) : std::max(interval, 0.0)),
      fireDate_(Clock::currentTime() + interval_),
      block_(std::move(block)),
      repeats_(repeats),
      userInfo_(std::move(userInfo)) {}

std::shared_ptr<Timer> Timer::scheduledTimer(TimeInterval interval, Block block, bool repeats, Value userInfo) {
    auto timer = detail::makeShared<Timer>(interval, std::move(block), repeats, std::move(userInfo));
    RunLoop::main().addTimer(timer);
    return timer;
}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    if (loop_) loop_->impl_->timers.erase(shared_from_this());
    loop_ = nullptr;
    // Let go of whatever the block holds at once, not when the last handle goes.
    block_ = nullptr;
}

void Timer::fire() {
    if (!valid_) return;
    auto self = shared_from_this();  // the block may drop the last outside handle
    Block block = block_;           // and may invalidate, which clears block_
    block(*this);
    if (!repeats_) invalidate();
}

// ----- RunLoop -----

RunLoop& RunLoop::main() {
    // Never destroyed: timers and tasks may hold objects whose destructors need
    // other singletons that are gone at exit.
    static RunLoop* loop = new RunLoop;
    return *loop;
}

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()), owner_(std::this_thread::get_id()) {}

RunLoop::~RunLoop() {
    reset();
    ::close(impl_->wakeFd);
}

void RunLoop::post(std::function<void()> fn) {
    {
        std::lock_guard lock(impl_->taskMutex);
        impl_->tasks.push_back(std::move(fn));
    }
    impl_->wake();
}

void RunLoop::postAfter(TimeInterval delay, std::function<void()> fn) {
    auto timer = detail::makeShared<Timer>(delay, [fn = std::move(fn)](Timer&) { fn(); }, false, Value());
    if (isMainThread()) addTimer(timer);
    else post([this, timer] { addTimer(timer); });
}

void RunLoop::watchFd(int fd, int events, std::function<void(int, int)> callback) {
    impl_->watches[fd] = std::make_shared<Impl::Watch>(Impl::Watch{events, std::move(callback)});
}

void RunLoop::unwatchFd(int fd) { impl_->watches.erase(fd); }

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer) {
    if (!timer->valid_ || timer->loop_) return;
    timer->loop_ = this;
    timer->sequence_ = impl_->nextSequence++;
    impl_->timers.insert(timer);
}

TimeInterval RunLoop::nextFireDate() const {
    return impl_->timers.empty() ? -1 : (*impl_->timers.begin())->fireDate();
}

void RunLoop::runOnce(double maxWait) {
    impl_->runTasks();
    impl_->fireDueTimers();
    double wait = std::max(maxWait, 0.0);
    if (impl_->hasTasks()) {
        wait = 0;
    } else if (!Clock::current().isVirtual() && !impl_->timers.empty()) {
        wait = std::min(wait, std::max(0.0, nextFireDate() - Clock::currentTime()));
    }
    impl_->pollFds(wait);
    if (wait > 0) {
        impl_->runTasks();
        impl_->fireDueTimers();
    }
}

void RunLoop::runFor(TimeInterval seconds) {
    auto* virtualClock = dynamic_cast<VirtualClock*>(&Clock::current());
    if (!virtualClock) {
        TimeInterval end = Clock::currentTime() + seconds;
        do runOnce(end - Clock::currentTime());
        while (Clock::currentTime() < end);
        return;
    }
    TimeInterval end = virtualClock->now() + seconds;
    bool atEnd = false;
    for (;;) {
        impl_->runTasks();
        impl_->pollFds(0);
        if (!impl_->timers.empty() && nextFireDate() <= end) {
            virtualClock->set(std::max(virtualClock->now(), nextFireDate()));
            impl_->fireDueTimers();
            continue;
        }
        if (impl_->hasTasks()) continue;
        if (atEnd) break;
        // Work that reacts to the final time (tasks posted meanwhile, zero-delay
        // timers they schedule) still belongs to this span.
        virtualClock->set(std::max(virtualClock->now(), end));
        atEnd = true;
    }
}

bool RunLoop::runUntil(const std::function<bool()>& pred, double timeout) {
    // Short waits: pred may depend on work of other threads that does not post here.
    constexpr double kSlice = 0.01;
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (pred()) return true;
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed >= timeout) return false;
        runOnce(std::min(kSlice, timeout - elapsed));
    }
}

void RunLoop::run() {
    impl_->stopped = false;
    while (!impl_->stopped) runOnce(1.0);
}

void RunLoop::stop() {
    impl_->stopped = true;
    impl_->wake();
}

void RunLoop::reset() {
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard lock(impl_->taskMutex);
        tasks.swap(impl_->tasks);
    }
    // The wake-up of a task dropped here would end the next wait at once, before what it
    // waits for. A task posted since is still queued, and a queued task is never waited on.
    uint64_t count;
    [[maybe_unused]] auto n = ::read(impl_->wakeFd, &count, sizeof count);
    auto timers = std::move(impl_->timers);
    impl_->timers.clear();
    for (const auto& timer : timers) {
        timer->loop_ = nullptr;
        timer->invalidate();
    }
    // Watched descriptors stay: they belong to long-lived owners (the HTTP engines),
    // which unwatch them themselves.
    impl_->stopped = false;
}

}  // namespace kit
