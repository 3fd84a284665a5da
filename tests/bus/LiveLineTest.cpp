// The live line behind the arrival board, driven as a rider drives the board: one
// diagram in the list whatever replaces the direction, reminders that wait for the
// waiting station, answers applied only to what they asked for, buses at stations the
// line does not have, and refreshes that stay within what a server accepts.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "BoardTesting.h"
#include "core/LiveLine.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"
#include "sim/BusValues.h"
#include "sim/Fault.h"

using board_testing::BoardTest;
using board_testing::madeCar;
using board_testing::madeLine;
using kit::Value;

namespace {

sim::Fault delayed(double seconds) {
    sim::Fault f;
    f.kind = sim::Fault::Kind::Delay;
    f.delay = seconds;
    return f;
}

// A reply the bus API could give: the envelope around data.
sim::Fault replying(const Value& data, bool sticky = false) {
    sim::Fault f;
    f.kind = sim::Fault::Kind::Body;
    f.body = Value::dictionary({{"success", true}, {"data", data}, {"tm", 1}, {"errcode", 0}, {"msg", ""}}).toJSON();
    f.sticky = sticky;
    return f;
}

Value busValue(int64_t key, int64_t stationKey, double waittime) {
    return Value::dictionary({{"carid", key},
                              {"name", "粤B" + std::to_string(key)},
                              {"stationid", stationKey},
                              {"stationstate", 1},
                              {"lat", 22.54},
                              {"lng", 114.05},
                              {"waittime", waittime}});
}

// A refresh's answer carrying the direction anew, as after a change of the line's data.
Value lineDataOf(const SubBus& sub) {
    Value stations = Value::array();
    for (const auto& s : sub.stations())
        stations.append(Value::dictionary({{"id", s->key()},
                                           {"name", s->name()},
                                           {"seq", s->seq()},
                                           {"lat", s->coordinate().latitude},
                                           {"lng", s->coordinate().longitude}}));
    const auto& refer = *sub.referStation();
    Value basic = Value::dictionary({{"id", sub.key()},
                                     {"sublineid2", sub.returnKey()},
                                     {"name", sub.name()},
                                     {"start_station", sub.begin_station()},
                                     {"end_station", sub.end_station()},
                                     {"service_time", sub.service_time()},
                                     {"isopen", true},
                                     {"station", Value::dictionary({{"id", refer.key()},
                                                                    {"name", refer.name()},
                                                                    {"seq", sub.referIndex()}})}});
    Value cars = Value::array();
    cars.append(busValue(77, sub.stations().front()->key(), 600));
    return Value::dictionary({{"basic", basic}, {"stations", stations}, {"cars", cars}});
}

template <class T>
size_t countIn(const kit::View& root) {
    size_t n = 0;
    if constexpr (std::is_same_v<T, kit::View>) n = 1;
    else n = dynamic_cast<const T*>(&root) != nullptr ? 1 : 0;
    for (const auto& child : root.subviews()) n += countIn<T>(*child);
    return n;
}

std::vector<std::string> scheduled() {
    std::vector<std::string> bodies;
    for (const auto& n : kit::Application::shared().scheduledLocalNotifications()) bodies.push_back(n->alertBody());
    return bodies;
}

size_t idCount(const std::string& ids) {
    return ids.empty() ? 0 : size_t(std::count(ids.begin(), ids.end(), ',')) + 1;
}

}  // namespace

class LiveLineTest : public BoardTest {
protected:
    static const kit::View& window() { return *kit::Application::shared().keyWindow(); }
};

TEST_F(LiveLineTest, TheListHoldsOneDiagramWhateverReplacesTheDirection) {
    auto board = openLine();
    auto outward = board->sub();
    ASSERT_EQ(countIn<EleStationView>(window()), 1u);

    // A change of direction: the rider reads one diagram, of the new direction.
    ASSERT_TRUE(driver->tap("#99").ok);
    waitAnswered(0.3);
    ASSERT_EQ(board->sub()->key(), outward->returnKey());
    EXPECT_EQ(countIn<EleStationView>(window()), 1u);
    EXPECT_EQ(board->stationView()->sub(), board->sub());
    const std::string screen = driver->screenText();
    const std::string waiting = board->sub()->referStation()->name();
    EXPECT_EQ(kit::text::split(screen, "(候车)").size(), 2u) << "one waiting station drawn:\n" << screen;
    EXPECT_NE(screen.find(waiting + " (候车)"), std::string::npos) << screen;

    // Refreshes that carry the line's data, again and again: no diagram stays behind
    // and the view tree does not grow.
    simulator.setFault("getnearcarinfo", replying(lineDataOf(*board->sub()), true));
    waitAnswered(10);
    ASSERT_NE(board->stationView()->sub(), outward);
    const size_t views = countIn<kit::View>(window());
    for (int i = 0; i < 5; ++i) {
        auto before = board->sub();
        waitAnswered(10);
        ASSERT_NE(board->sub(), before) << "line data replaced the direction";
        EXPECT_EQ(countIn<EleStationView>(window()), 1u);
        EXPECT_EQ(countIn<kit::View>(window()), views);
    }
}

// The opener's direction comes from the file cache with the buses' and the waiting
// station's indexes at 0: the reminders must count from the waiting station applied,
// and a bus past it (wait 0) is nobody's nearest bus.
TEST_F(LiveLineTest, OpeningRaisesNoReminderUntilTheNearestBusIsWithinTheLead) {
    auto& defaults = kit::UserDefaults::standard();
    defaults.setBool(true, "timeSwitch");
    defaults.setInteger(2, "timesIndex");  // 3 minutes
    auto sub = madeLine(12, 6);
    auto passed = madeCar(*sub, 11, 8, 1, 0), coming = madeCar(*sub, 12, 2, 1, 500);
    for (const auto& car : {passed, coming}) car->setStationIndex(0);
    sub->setReferIndex(0);
    sub->setCars({passed, coming});

    auto board = open(sub);
    EXPECT_EQ(scheduled(), std::vector<std::string>{});
    EXPECT_EQ(sub->referIndex(), 6);
    EXPECT_EQ(coming->stationIndex(), 2);
    EXPECT_FALSE(board->isFirst());

    // The bus comes within the lead at a later refresh.
    auto nearer = madeCar(*sub, 12, 3, 1, 170);
    board->liveLine()->takeBuses({madeCar(*sub, 11, 9, 1, 0), nearer});
    EXPECT_EQ(scheduled(), std::vector<std::string>{"12路离本站还有3站,约2分50秒"});
}

// The return direction comes from the file cache with the waiting station's and the
// buses' indexes at 0: the reminders must look at its buses only once its own waiting
// station is applied, and then raise what opening that direction afresh raises.
TEST_F(LiveLineTest, AChangeOfDirectionRaisesWhatOpeningThatDirectionRaises) {
    const sim::Line& line = simLine("1");
    auto board = openLine("1", 0, 4);
    ASSERT_EQ(board->sub()->returnKey(), line.directions.at(1).id);
    EXPECT_EQ(scheduled(), std::vector<std::string>{}) << "no reminder is on yet";

    // The return direction as the server sends it: waiting at its seventh station, one
    // bus two stations before it due in 170 s, one just past it.
    const sim::Direction& back = line.directions.at(1);
    ASSERT_GT(back.stations.size(), 8u);
    const size_t waiting = 6;
    Value cars = Value::array();
    cars.append(busValue(501, back.stations[waiting + 1].id, 0));
    cars.append(busValue(502, back.stations[waiting - 2].id, 170));
    Value dirs = Value::array();
    for (const auto& each : line.directions) {
        Value dir = sim::directionValue(line, each);
        dir.set("stations", sim::stationsValue(line, each));
        dirs.append(dir);
    }
    const Value data = Value::dictionary(
        {{"line", back.id},
         {"cars", cars},
         {"station", sim::stationValue(line, back.stations[waiting], waiting)},
         {"lineinfo", Value::dictionary({{"name", line.name}, {"isopen", 1}, {"original_name", line.originalName}})},
         {"dir", dirs}});
    simulator.setFault("getnearcarinfov4", replying(data, true));
    // Quiet refreshes: only the change and the opening evaluate the reminders here.
    simulator.setFault("getnearcarinfo", replying(Value::array(), true));

    auto& defaults = kit::UserDefaults::standard();
    defaults.setBool(true, "timeSwitch");
    defaults.setInteger(2, "timesIndex");  // 3 minutes
    ASSERT_TRUE(driver->tap("#99").ok);
    waitAnswered(0.3);
    ASSERT_EQ(board->sub()->key(), back.id);
    ASSERT_EQ(board->sub()->referIndex(), int(waiting));
    // Raised at once: while the board is on top it alerts.
    driver->wait(0.5);
    EXPECT_TRUE(board->isFirst());
    ASSERT_NE(topAlert(), nullptr);
    EXPECT_EQ(topAlert()->message(), "1离本站还有2站,约2分50秒");
    EXPECT_TRUE(driver->alert("知道了"));

    // The same direction opened afresh, at the same moment.
    lineTab()->popViewController(false);
    driver->wait(0);
    auto fresh = open(fetchLine(line, 1, waiting));
    driver->wait(0.5);
    EXPECT_TRUE(fresh->isFirst());
    ASSERT_NE(topAlert(), nullptr);
    EXPECT_EQ(topAlert()->message(), "1离本站还有2站,约2分50秒");
}

// A refresh sent for the outward direction while the change to the return direction
// is out, answered after that change: its buses belong to the other direction.
TEST_F(LiveLineTest, ARefreshForTheOldDirectionIsNotAppliedToTheNewOne) {
    auto board = openLine();
    auto outward = board->sub();
    simulator.setFault("getnearcarinfov4", delayed(0.5));
    simulator.setFault("getnearcarinfo", delayed(1.5));
    ASSERT_TRUE(driver->tap("#99").ok);
    driver->wait(0.3);
    ASSERT_TRUE(awaitRequests(1));
    kit::NotificationCenter::defaultCenter().post("refreshData");
    driver->wait(0);
    ASSERT_TRUE(awaitRequests(2));
    ASSERT_EQ(boardRequests().at(0).param("sublineID"), std::to_string(outward->key()));

    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return board->sub()->key() == outward->returnKey(); }, 10));
    auto back = board->sub();
    const auto buses = back->cars();
    const auto waiting = back->referStation();
    settle();
    EXPECT_EQ(board->sub(), back);
    EXPECT_EQ(board->sub()->cars(), buses) << "the outward answer was dropped";
    EXPECT_EQ(board->sub()->referStation(), waiting);

    // The cycle goes on for the return direction, 10 s after the change's answer.
    waitAnswered(10);
    const auto calls = boardRequests();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].param("sublineID"), std::to_string(back->key()));
}

TEST_F(LiveLineTest, ABusAtAStationTheLineDoesNotHaveIsNeitherPlacedNorCountedNorReminded) {
    auto& defaults = kit::UserDefaults::standard();
    defaults.setBool(true, "timeSwitch");
    auto board = openLine();
    const auto known = board->sub()->stations().at(1);
    struct Case {
        const char* name;
        std::vector<Value> buses;
        std::vector<int64_t> kept;
    };
    const Case cases[] = {
        {"unknown only", {busValue(5, 999999, 0)}, {0}},
        {"unknown and known", {busValue(5, 999999, 0), busValue(6, known->key(), 900)}, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::Application::shared().cancelAllLocalNotifications();
        board->setIsFirst(false);
        board->setIsSecond(false);
        Value data = Value::array();
        for (const auto& bus : c.buses) data.append(bus);
        simulator.setFault("getnearcarinfo", replying(data));
        waitAnswered(10);
        std::vector<int64_t> keys;
        for (const auto& car : board->sub()->cars()) keys.push_back(car->key());
        EXPECT_EQ(keys, c.kept) << "0: the bus not yet departed, shown in service hours";
        EXPECT_EQ(scheduled(), std::vector<std::string>{});
        EXPECT_EQ(driver->screenText().find("还有10站"), std::string::npos);
    }
}

// One reply with 10,000 buses: the next refresh still names only the buses the
// diagram shows, so a healthy server answers it.
TEST_F(LiveLineTest, TenThousandBusesInOneReplyDoNotStopTheRefreshes) {
    auto board = openLine();
    const auto& stations = board->sub()->stations();
    Value data = Value::array();
    for (int i = 0; i < 10000; ++i) data.append(busValue(100000 + i, stations[size_t(i) % stations.size()]->key(), 600));
    simulator.setFault("getnearcarinfo", replying(data));
    waitAnswered(10);
    ASSERT_EQ(board->sub()->cars().size(), 10000u);

    waitAnswered(10);
    const auto calls = boardRequests();
    ASSERT_EQ(calls.size(), 2u) << "the simulator answered the next refresh";
    EXPECT_LE(idCount(calls[1].param("ids")), LiveLine::maxShownBuses);
    const sim::Line& line = simLine();
    const auto& d = line.directions[0];
    const size_t waiting = size_t(board->sub()->referIndex());
    EXPECT_EQ(board->sub()->cars().size(), sim::carsValue(line, d, waiting, clock->now()).size())
        << "the healthy answer replaced the 10,000";
}

// A client error comes back the same for the same request: the next refresh asks
// without the bus ids, as a change of waiting station does, and the one after it with them again.
TEST_F(LiveLineTest, AfterAClientErrorTheNextRefreshAsksWithoutBusIds) {
    auto board = openLine();
    sim::Fault refused;
    refused.kind = sim::Fault::Kind::Status;
    refused.status = 414;
    simulator.setFault("getnearcarinfo", refused);
    waitAnswered(10);
    EXPECT_EQ(testing_support::toast(), "") << "a timer's refresh shows no toast";
    waitAnswered(10);
    waitAnswered(10);
    const auto calls = boardRequests();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FALSE(calls[0].param("ids").empty());
    EXPECT_EQ(calls[1].param("ids"), "");
    EXPECT_FALSE(calls[2].param("ids").empty());
}
