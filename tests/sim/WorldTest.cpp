/*
 * Checks which time a sim::World reports: the system clock by default, a given time source when
 * one is set, a pinned value over both until unpinned or reset, and the system clock again once
 * the source is cleared.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "sim/World.h"

namespace {

double systemNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

TEST(WorldTime, RealTimeUnlessPinnedOrGivenASource) {
    sim::World world(7);
    double before = systemNow();
    double now = world.now();
    EXPECT_GE(now, before);
    // Reading the system clock before and after brackets the world's real-time answer.
    EXPECT_LE(now, systemNow());

    double source = 1000;
    world.setTimeSource([&source] { return source; });
    EXPECT_EQ(world.now(), 1000);
    source = 1030;
    EXPECT_EQ(world.now(), 1030);

    world.setNow(5);  // a pin wins over the source
    source = 1060;
    EXPECT_EQ(world.now(), 5);
    world.unpin();
    EXPECT_EQ(world.now(), 1060);

    world.setNow(5);
    world.reset();  // unpins and keeps the source
    EXPECT_EQ(world.now(), 1060);

    world.setTimeSource(nullptr);
    // With the source cleared, the world is back on real time, so only a lower bound holds.
    EXPECT_GE(world.now(), before);
}
