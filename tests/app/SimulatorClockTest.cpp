// Screen tests and the in-process simulator share one clock: the buses the simulator
// reports are where they are at the application's time, and move only when it does.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>

#include "core/TarvexEngine.h"
#include "kit/foundation/RunLoop.h"
#include "sim/Fleet.h"
#include "support/AppTesting.h"

namespace {

using kit::Value;

class SimulatorClockTest : public testing_support::AppTest {
protected:
    // The buses of a direction, asked as the board refreshes them.
    Value buses(const sim::Direction& d) {
        auto result = std::make_shared<std::optional<Value>>();
        Value parameters = Value::dictionary({{"method", "getnearcarinfo"},
                                              {"sublineID", d.id},
                                              {"stationId", d.stations[d.stations.size() / 2].id}});
        TarvexEngine::shareEngine()->pathURL(TarvexEngine::busOperationURL(), parameters, "GET", {}, nullptr,
                                             [result](const ApiResult& reply) { *result = reply.data(); });
        EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return result->has_value(); }));
        return result->value_or(Value());
    }

    // The ids of the cars in a reply; each car's time stamp must be of the application's now.
    std::set<int64_t> carsAtNow(const Value& cars) {
        std::set<int64_t> ids;
        for (const Value& car : cars.asArray()) {
            int64_t id = car["carid"].asInt64();
            EXPECT_EQ(car["gpstime"].asInt64(), int64_t(clock->now()) - id % 5) << car.toJSON();
            ids.insert(id);
        }
        return ids;
    }
};

TEST_F(SimulatorClockTest, BusesMoveWhenTheApplicationsTimeDoesAndOnlyThen) {
    const sim::Line* line = simulator.city().line("860515", "1");
    ASSERT_TRUE(line);
    const sim::Direction& d = line->directions[0];
    auto running = [&] {
        std::set<int64_t> ids;
        for (const sim::Bus& bus : sim::Fleet::busesOn(*line, d, clock->now())) ids.insert(bus.carId);
        return ids;
    };
    ASSERT_FALSE(running().empty()) << "the tests' start time is outside the line's service hours";

    const Value first = buses(d);
    EXPECT_EQ(carsAtNow(first), running());
    EXPECT_EQ(buses(d), first);  // real time has passed, the application's has not

    kit::RunLoop::main().runFor(30);
    const Value later = buses(d);
    EXPECT_EQ(carsAtNow(later), running());
    int moved = 0;
    for (const Value& before : first.asArray())
        for (const Value& after : later.asArray())
            if (after["carid"] == before["carid"]) {
                EXPECT_NE(Value::array({after["lat"], after["lng"]}), Value::array({before["lat"], before["lng"]}))
                    << after.toJSON();
                ++moved;
            }
    EXPECT_GT(moved, 0);
}

}  // namespace
