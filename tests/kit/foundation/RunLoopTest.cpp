/*
 * Exercises the main RunLoop and its Timers, mostly on a virtual clock that runFor moves forward
 * while firing what falls due, so callback times can be checked to the second. Timers append the
 * elapsed seconds at each call to a shared vector, and the checks compare those against dates,
 * repeat periods and firing order. Other tests cover posted and delayed tasks, descriptor watching
 * and reset. A last group runs on the real clock: a post from another thread must wake a loop
 * sleeping in poll, and reset must leave no stale wake-up.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "kit/foundation/Object.h"
#include "kit/foundation/RunLoop.h"
#include "support/TestWorld.h"

using namespace kit;

namespace {

constexpr TimeInterval kStart = 1400000000;

// A fresh main run loop on a virtual clock.
class VirtualLoop : public testing_support::WorldTest<> {
protected:
    // The world starts at kStart, so elapsed() reads zero until a run moves the clock; every
    // expected time below is an offset from it.
    VirtualLoop() : WorldTest(kStart) {}
    TimeInterval elapsed() const { return clock->now() - kStart; }

    // Member initializers run after the WorldTest base is built, so clock comes from the world
    // already set to kStart.
    RunLoop& loop = RunLoop::main();
    std::shared_ptr<VirtualClock> clock = world.sharedClock();
    std::vector<TimeInterval> fired;  // elapsed time at each callback
};

class RunLoopTest : public VirtualLoop {};
class TimerTest : public VirtualLoop {};

}  // namespace

TEST_F(TimerTest, OneShotFiresOnceAtItsDate) {
    auto timer = Timer::scheduledTimer(5, [&](Timer&) { fired.push_back(elapsed()); });
    EXPECT_EQ(loop.nextFireDate(), kStart + 5);
    // 4.999 stops just short of the five-second date, so nothing fires. The following runFor(10)
    // carries the clock to 14.999, and the callback still records exactly 5.
    loop.runFor(4.999);
    EXPECT_TRUE(fired.empty());
    loop.runFor(10);
    EXPECT_EQ(fired, std::vector<TimeInterval>{5});
    EXPECT_FALSE(timer->isValid());
    EXPECT_NEAR(elapsed(), 14.999, 1e-6);
    // With no timer left, nextFireDate reports a negative value.
    EXPECT_LT(loop.nextFireDate(), 0);
}

TEST_F(TimerTest, RepeatingTimerRearmsFromItsScheduledDate) {
    auto timer = Timer::scheduledTimer(2, [&](Timer&) { fired.push_back(elapsed()); }, true);
    // Seven seconds with a two-second period gives calls at 2, 4 and 6. The next date is 8,
    // counted from the last scheduled date, not from when the callback ran.
    loop.runFor(7);
    EXPECT_EQ(fired, (std::vector<TimeInterval>{2, 4, 6}));
    EXPECT_EQ(elapsed(), 7);
    EXPECT_EQ(timer->fireDate(), kStart + 8);
    timer->invalidate();
    loop.runFor(10);
    EXPECT_EQ(fired.size(), 3u);
}

TEST_F(TimerTest, DueTimersFireInDateThenSchedulingOrder) {
    std::vector<std::string> order;
    auto add = [&](TimeInterval at, std::string name) {
        return Timer::scheduledTimer(at, [&order, name](Timer&) { order.push_back(name); });
    };
    // a and c share date 3, and b and d share date 1. Ties fire in creation order, giving b, d, a,
    // c. e at 11 lies past the ten-second run, so it stays valid.
    auto a = add(3, "a"), b = add(1, "b"), c = add(3, "c"), d = add(1, "d"), e = add(11, "e");
    loop.runFor(10);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "d", "a", "c"}));
    EXPECT_TRUE(e->isValid());
}

TEST_F(TimerTest, CallbacksMayInvalidateAndSchedule) {
    std::shared_ptr<Timer> victim;
    int victimCalls = 0, selfCalls = 0, laterCalls = 0;
    // killer, victim and self all fall due at 1 and fire in creation order, so killer invalidates
    // victim before victim's turn.
    auto killer = Timer::scheduledTimer(1, [&](Timer&) {
        victim->invalidate();
        Timer::scheduledTimer(0, [&](Timer&) { ++laterCalls; });  // due now, fired after this round
    });
    victim = Timer::scheduledTimer(1, [&](Timer&) { ++victimCalls; });
    // Repeats every second and invalidates itself from inside its own third call, through the
    // Timer& it is handed.
    auto self = Timer::scheduledTimer(1, [&](Timer& t) {
        if (++selfCalls == 3) t.invalidate();
    }, true);
    loop.runFor(10);
    EXPECT_EQ(victimCalls, 0);
    EXPECT_EQ(selfCalls, 3);
    EXPECT_EQ(laterCalls, 1);
    EXPECT_FALSE(self->isValid());
}

namespace {
struct Screen : Object {
    int refreshes = 0;
    void refresh(Timer&) { ++refreshes; }
};
}  // namespace

TEST_F(TimerTest, TargetIsHeldWeaklyAndItsDeathStopsTheTimer) {
    auto screen = make<Screen>();
    std::weak_ptr<Screen> watch = screen;
    // The member-function form holds screen weakly. Two one-second periods give two refreshes;
    // once screen is gone, the next due date ends the timer.
    auto timer = Timer::scheduledTimer(1.0, screen, &Screen::refresh, Value("info"), true);
    loop.runFor(2);
    EXPECT_EQ(screen->refreshes, 2);
    EXPECT_EQ(timer->userInfo().asString(), "info");
    screen.reset();
    EXPECT_TRUE(watch.expired());  // the timer did not keep it alive
    loop.runFor(1);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(TimerTest, InvalidateLetsGoOfTheBlock) {
    auto held = std::make_shared<int>(0);
    auto timer = Timer::scheduledTimer(1, [held](Timer&) {});
    // While the timer is scheduled, the lambda's copy of held is the second owner. invalidate must
    // drop the block to bring the count back to 1.
    EXPECT_EQ(held.use_count(), 2);
    timer->invalidate();
    EXPECT_EQ(held.use_count(), 1);
}

TEST_F(TimerTest, FireByHandRunsNowAndEndsAOneShot) {
    int calls = 0;
    auto once = Timer::scheduledTimer(5, [&](Timer&) { ++calls; });
    auto repeating = Timer::scheduledTimer(5, [&](Timer&) { ++calls; }, true);
    // fire() runs the callback at once. The one-shot ends there, while the repeating timer keeps
    // its schedule and fires again at 5, making three calls.
    once->fire();
    repeating->fire();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(once->isValid());
    EXPECT_TRUE(repeating->isValid());
    loop.runFor(5);
    EXPECT_EQ(calls, 3);
}

TEST_F(RunLoopTest, PostedTasksRunInOrderAndDelaysFollowTheClock) {
    std::vector<std::string> log;
    loop.post([&] {
        log.push_back("a");
        loop.post([&] { log.push_back("c"); });
    });
    loop.post([&] { log.push_back("b"); });
    loop.postAfter(3, [&] { log.push_back("after3@" + std::to_string(int(elapsed()))); });
    // runFor(0) drains the queue in post order, including c, which is posted from inside a. The
    // three-second delay waits for runFor(5), which stamps it at 3.
    loop.runFor(0);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    loop.runFor(5);
    EXPECT_EQ(log.back(), "after3@3");
}

TEST_F(RunLoopTest, RunForZeroSettlesZeroDelayWork) {
    int done = 0;
    // A post, a zero-delay postAfter and another post, nested three deep, all finish in one
    // runFor(0) without moving the clock.
    loop.post([&] { loop.postAfter(0, [&] { loop.post([&] { ++done; }); }); });
    loop.runFor(0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(elapsed(), 0);
}

TEST_F(RunLoopTest, RunUntilOnAVirtualClockLeavesTimeAlone) {
    bool fired = false;
    Timer::scheduledTimer(1, [&](Timer&) { fired = true; });
    // On the virtual clock runUntil does not advance time, so the one-second timer never falls due
    // within the 0.05 limit, and false comes back.
    EXPECT_FALSE(loop.runUntil([&] { return fired; }, 0.05));
    EXPECT_EQ(elapsed(), 0);
    std::atomic<bool> flag{false};
    std::thread poster([&] { loop.post([&] { flag = true; }); });
    EXPECT_TRUE(loop.runUntil([&] { return flag.load(); }));
    poster.join();
}

TEST_F(RunLoopTest, WatchedDescriptorReportsReadiness) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string received;
    // The handler gets the descriptor and an event mask, and appends whatever the writer thread
    // sent.
    loop.watchFd(fds[0], RunLoop::Read, [&](int fd, int events) {
        EXPECT_TRUE(events & RunLoop::Read);
        char buf[16];
        auto n = read(fd, buf, sizeof buf);
        if (n > 0) received.append(buf, size_t(n));
    });
    std::thread writer([&] { EXPECT_EQ(write(fds[1], "ping", 4), 4); });
    EXPECT_TRUE(loop.runUntil([&] { return received == "ping"; }));
    writer.join();
    // After unwatchFd, the further write stays unread: runOnce(0.01) calls no handler, so received
    // is unchanged.
    loop.unwatchFd(fds[0]);
    EXPECT_EQ(write(fds[1], "more", 4), 4);
    loop.runOnce(0.01);
    EXPECT_EQ(received, "ping");
    close(fds[0]);
    close(fds[1]);
}

TEST_F(RunLoopTest, ResetDropsEverything) {
    int calls = 0;
    auto timer = Timer::scheduledTimer(1, [&](Timer&) { ++calls; });
    loop.post([&] { ++calls; });
    // reset drops both the queued post and the scheduled timer, and leaves the timer invalid.
    loop.reset();
    loop.runFor(5);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(timer->isValid());
}

// On the real clock the loop sleeps in poll; a post from another thread must wake it.
TEST(RunLoopRealClock, PostFromAnotherThreadWakesTheLoop) {
    // RealClock makes the loop wait in poll for real time, so only the posting thread's wake-up
    // can end runOnce well before 600 seconds.
    testing_support::TestWorld<> world{testing_support::RealClock{}};
    RunLoop& loop = RunLoop::main();
    std::atomic<bool> ran{false};
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        loop.post([&] { ran = true; });
    });
    auto start = std::chrono::steady_clock::now();
    loop.runOnce(600);  // would sleep 10 minutes if nothing woke it
    poster.join();
    EXPECT_TRUE(ran);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(300));
}

// A task posted from another thread and dropped by a reset leaves no wake-up behind
// that would end the next wait before what it waits for.
TEST(RunLoopRealClock, AResetForgetsTheWakeUpOfDroppedTasks) {
    testing_support::TestWorld<> world{testing_support::RealClock{}};
    RunLoop& loop = RunLoop::main();
    // The thread is joined before reset, so the post's wake-up is still pending when reset drops
    // the task.
    std::thread([&] { loop.post([] {}); }).join();
    loop.reset();
    std::atomic<bool> ran{false};
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        loop.post([&] { ran = true; });
    });
    loop.runOnce(600);
    poster.join();
    EXPECT_TRUE(ran);
}

TEST(RunLoopRealClock, TimersFireOnTimeAndRunForWaits) {
    testing_support::TestWorld<> world{testing_support::RealClock{}};
    RunLoop& loop = RunLoop::main();
    TimeInterval start = Clock::currentTime();
    TimeInterval firedAt = 0;
    Timer::scheduledTimer(0.05, [&](Timer&) { firedAt = Clock::currentTime(); });
    // On the real clock, runFor waits the whole 0.1 seconds even after the 0.05 timer has fired.
    loop.runFor(0.1);
    EXPECT_GE(firedAt - start, 0.05);
    EXPECT_GE(Clock::currentTime() - start, 0.1);
    // stop is posted before run starts, so run handles it and returns instead of running on.
    loop.post([&] { loop.stop(); });
    loop.run();  // returns once stopped
}
