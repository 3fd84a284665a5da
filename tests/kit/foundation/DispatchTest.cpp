#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/Value.h"
#include "support/TestWorld.h"

using namespace kit;

namespace {

using DispatchTest = testing_support::WorldTest<>;

}  // namespace

TEST_F(DispatchTest, GlobalWorkComesBackToTheMainThread) {
    std::thread::id worker, back;
    bool done = false;
    dispatch::async(dispatch::Priority::Default, [&] {
        worker = std::this_thread::get_id();
        dispatch::main([&] {
            back = std::this_thread::get_id();
            done = RunLoop::main().isMainThread();
        });
    });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return done; }));
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(back, std::this_thread::get_id());
}

TEST_F(DispatchTest, SerialQueueRunsOneBlockAtATimeInOrder) {
    auto queue = dispatch::makeSerialQueue("serial");
    EXPECT_EQ(queue->label(), "serial");
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 200; ++i) {
        queue->async([&, i] {
            if (running.fetch_add(1) != 0) overlapped = true;
            order.push_back(i);
            running.fetch_sub(1);
        });
    }
    int seenBySync = 0;
    queue->sync([&] { seenBySync = int(order.size()); });  // after everything queued before
    EXPECT_EQ(seenBySync, 200);
    dispatch::waitForBackgroundWork();
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[size_t(i)], i);
}

TEST_F(DispatchTest, GlobalQueuesRunInParallel) {
    // Two blocks that each wait for the other can only finish side by side.
    std::atomic<int> arrived{0};
    std::atomic<int> finished{0};
    for (int i = 0; i < 2; ++i) {
        dispatch::async(dispatch::Priority::Low, [&] {
            ++arrived;
            // The bound is for a pool that runs one block at a time; side by side
            // they meet as soon as the second is scheduled, however busy the machine.
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (arrived < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
            if (arrived == 2) ++finished;
        });
    }
    dispatch::waitForBackgroundWork();
    EXPECT_EQ(finished, 2);
}

TEST_F(DispatchTest, WaitForBackgroundWorkWaitsForEveryQueue) {
    std::atomic<int> done{0};
    auto serial = dispatch::makeSerialQueue("s");
    auto concurrent = dispatch::makeConcurrentQueue("queue");
    auto slow = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++done;
    };
    for (int i = 0; i < 3; ++i) {
        serial->async(slow);
        concurrent->async(slow);
        dispatch::globalQueue(dispatch::Priority::Background).async(slow);
    }
    serial.reset();  // queued work outlives the handle
    dispatch::waitForBackgroundWork();
    EXPECT_EQ(done, 9);
}

TEST_F(DispatchTest, AfterUsesTheClock) {
    bool fired = false;
    dispatch::after(30, [&] { fired = true; });
    RunLoop::main().runFor(29);
    EXPECT_FALSE(fired);
    RunLoop::main().runFor(1);
    EXPECT_TRUE(fired);
}

TEST_F(DispatchTest, MainQueueSync) {
    int value = 0;
    dispatch::mainQueue().sync([&] { value = 1; });  // on the main thread: runs at once
    EXPECT_EQ(value, 1);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        dispatch::mainQueue().sync([&] { value = 2; });
        done = true;
    });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(value, 2);
}

// Exit while the workers are busy reading a static object (the settings store, which
// exit destroys): shutdown lets the running blocks finish and drops the rest before
// exit, so the sanitizers see no read of a destroyed object, and the blocks that were
// dropped let go of what they held. In a process of its own, as exit is final.
TEST(DispatchExitDeathTest, ShutdownBeforeExitStopsWorkersReadingStaticObjects) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto exitWhileBusy = [] {
        RunLoop::main().adoptCurrentThread();
        auto& defaults = UserDefaults::standard();
        Array stations;
        for (int i = 0; i < 200; ++i) stations.push_back(Value("站" + std::to_string(i)));
        defaults.setObject(Value(stations), "suggestions");
        static std::atomic<int> running{0};
        auto held = std::make_shared<int>(0);
        for (int i = 0; i < 256; ++i) {
            dispatch::async(dispatch::Priority::Default, [&defaults, held] {
                ++running;
                for (int k = 0; k < 200; ++k)
                    if (defaults.arrayForKey("suggestions").size() != 200) std::_Exit(3);
                --running;
            });
        }
        // Until some are running and more wait: exit comes in the middle of the work.
        while (running == 0) std::this_thread::yield();
        dispatch::shutdown();
        if (running != 0) std::_Exit(4);      // a running block did not finish
        if (held.use_count() != 1) std::_Exit(5);  // a dropped block still holds its captures
        dispatch::async(dispatch::Priority::Default, [] { std::_Exit(6); });  // dropped
        std::exit(0);
    };
    EXPECT_EXIT(exitWhileBusy(), ::testing::ExitedWithCode(0), "");
}

// Shutdown waits for a running block even when it waits for the main thread, which goes
// on serving it meanwhile; the idle workers are not woken to end one by one, as the
// process's end takes them all.
TEST(DispatchExitDeathTest, ShutdownServesTheMainThreadWhileABlockRunsAndLeavesIdleWorkersAsleep) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto exitAfterABlockThatWaitsForMain = [] {
        RunLoop::main().adoptCurrentThread();
        dispatch::startWorkers();
        auto threads = [] {
            size_t count = 0;
            for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
            return count;
        };
        const size_t before = threads();
        static std::atomic<bool> started{false}, servedByMain{false};
        dispatch::async(dispatch::Priority::Default, [] {
            started = true;
            dispatch::mainQueue().sync([] { servedByMain = true; });
        });
        while (!started) std::this_thread::yield();
        dispatch::shutdown();
        if (!servedByMain) std::_Exit(3);
        if (threads() != before) std::_Exit(4);
        std::exit(0);
    };
    EXPECT_EXIT(exitAfterABlockThatWaitsForMain(), ::testing::ExitedWithCode(0), "");
}
