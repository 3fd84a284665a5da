// The arrival board's refresh cycle, driven as a rider: it opens without asking,
// refreshes 10 seconds after every answer, by hand with the overlay and the client's
// toasts, by shaking and on activation; changes of waiting station and of direction;
// faults of every kind; and nothing of it runs once the board has left.

#include <gtest/gtest.h>

#include <algorithm>

#include "BoardTesting.h"
#include "bus/BusViewController.h"
#include "core/Car.h"
#include "core/FileCache.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/net/HttpEngine.h"
#include "kit/ui/Application.h"
#include "sim/BusValues.h"
#include "sim/Fault.h"
#include "sim/Routes.h"

using board_testing::BoardTest;
using kit::Value;
using testing_support::clearToast;
using testing_support::toast;

namespace {

std::string degrees(double value) { return kit::text::format("%.6f", value); }

sim::Fault fault(sim::Fault::Kind kind) {
    sim::Fault f;
    f.kind = kind;
    return f;
}

sim::Fault envelope(int errcode) {
    sim::Fault f = fault(sim::Fault::Kind::Envelope);
    f.errcode = errcode;
    return f;
}

// The same list of buses, object for object: nothing was rebuilt.
bool sameBuses(const std::vector<std::shared_ptr<Car>>& a, const std::vector<std::shared_ptr<Car>>& b) {
    return a == b;
}

}  // namespace

class BoardRefreshTest : public BoardTest {
protected:
    // The board's requests the client has sent and not yet seen answered.
    static long boardInFlight() {
        auto operations = TarvexEngine::shareEngine()->engine().operations();
        return std::count_if(operations.begin(), operations.end(),
                             [](const auto& op) { return op->url().find("getnearcarinfo") != std::string::npos; });
    }
};

TEST_F(BoardRefreshTest, OpensWithoutAskingThenRefreshesTenSecondsAfterEachAnswer) {
    auto board = openLine();
    auto sub = board->sub();
    const std::string idsAtOpening = board->getCarIDs();
    ASSERT_FALSE(idsAtOpening.empty()) << "the line has buses at the tests' time";

    waitAnswered(9.9);
    EXPECT_TRUE(boardRequests().empty()) << "the opener fetched the line: opening asks nothing";
    waitAnswered(0.1);
    auto calls = boardRequests();
    ASSERT_EQ(calls.size(), 1u);
    const sim::Call& first = calls[0];
    const auto& waiting = *sub->referStation();
    EXPECT_EQ(first.param("sublineID"), std::to_string(sub->key()));
    EXPECT_EQ(first.param("stationId"), std::to_string(waiting.key()));
    EXPECT_EQ(first.param("lat"), degrees(waiting.coordinate().latitude));
    EXPECT_EQ(first.param("lng"), degrees(waiting.coordinate().longitude));
    EXPECT_EQ(first.param("ids"), idsAtOpening);
    EXPECT_EQ(first.param("lastmodi"), "0");
    // A timer's refresh is silent: no overlay, no toast.
    EXPECT_FALSE(overlayShown(*board));
    EXPECT_EQ(toast(), "");

    const std::string idsAfterAnswer = board->getCarIDs();
    waitAnswered(9.9);
    EXPECT_EQ(boardRequests().size(), 1u);
    waitAnswered(0.1);
    calls = boardRequests();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].param("ids"), idsAfterAnswer) << "the buses of the last answer";
    EXPECT_EQ(board->sub(), sub) << "buses alone leave the line direction as it is";
}

TEST_F(BoardRefreshTest, ManualRefreshShowsTheOverlayAndTheClientsToast) {
    auto board = openLine();
    simulator.setFault("getnearcarinfo", envelope(10001));
    ASSERT_TRUE(driver->tap("station_btn_refresh.png").ok);
    EXPECT_TRUE(overlayShown(*board));
    EXPECT_EQ(board->progressHUD()->labelText(), "正在查询...");
    settle();
    EXPECT_EQ(toast(), "无此线路");
    EXPECT_FALSE(overlayShown(*board));
    ASSERT_EQ(boardRequests().size(), 1u);
    EXPECT_TRUE(boardRequests()[0].has("ids"));

    // The same failure of a timer's refresh shows nothing.
    clearToast();
    simulator.setFault("getnearcarinfo", envelope(10001));
    waitAnswered(10);
    ASSERT_EQ(boardRequests().size(), 2u);
    EXPECT_EQ(toast(), "");
}

// Every fault the simulator plays, on a manual refresh: the board keeps what it
// showed when the answer is unusable, shows the client's toast for a failure, and asks
// again 10 seconds after the answer, however late that came.
TEST_F(BoardRefreshTest, FaultsKeepTheLastStateWithTheRightToastAndTheCycleGoesOn) {
    using Kind = sim::Fault::Kind;
    struct Case {
        const char* name;
        sim::Fault fault;
        const char* toast;
        bool keeps;
        double answeredAfter = 0;  // virtual seconds: only the client's own timeout takes time
    };
    sim::Fault late = fault(Kind::Delay);
    late.delay = 0.2;
    sim::Fault status = fault(Kind::Status);
    status.status = 503;
    sim::Fault message = envelope(0);
    message.msg = "服务器维护中";
    sim::Fault array = fault(Kind::Body);
    array.body = "[]";
    sim::Fault nothing = fault(Kind::Body);
    nothing.body = R"({"success": true, "data": null, "tm": 1})";
    sim::Fault redirect = fault(Kind::Redirect);
    redirect.location = "http://bus.sim.local/elsewhere";
    sim::Fault padded = fault(Kind::Gzip);
    padded.size = 64 * 1024;
    sim::Fault huge = fault(Kind::Gzip);
    huge.size = 5 * 1024 * 1024;
    const Case cases[] = {
        {"late answer", late, "", false},
        {"HTTP error", status, "查询失败", true},
        {"no answer", fault(Kind::Timeout), "查询失败", true, 30},
        {"dropped connection", fault(Kind::Drop), "查询失败", true},
        {"empty reply", fault(Kind::Empty), "查询失败", true},
        {"cut reply", fault(Kind::Truncated), "查询失败", true},
        {"not JSON", fault(Kind::NotJson), "查询失败", true},
        {"buses as a text", fault(Kind::DataAsText), "", true},
        {"numbers as texts", fault(Kind::NumbersAsText), "", false},
        {"no such line", envelope(10001), "无此线路", true},
        {"no such station", envelope(10002), "无此站点", true},
        {"server's message", message, "查询失败", true},
        {"not an envelope", array, "查询失败", true},
        {"no data", nothing, "", true},
        {"redirect", redirect, "查询失败", true},
        {"compressed", padded, "", false},
        {"too large", huge, "查询失败", true},
    };
    auto board = openLine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearToast();
        const auto buses = board->sub()->cars();
        const size_t asked = boardRequests().size();
        simulator.setFault("getnearcarinfo", c.fault);
        ASSERT_TRUE(driver->tap("station_btn_refresh.png").ok);
        ASSERT_TRUE(awaitRequests(asked + 1));
        if (c.answeredAfter > 0) driver->wait(c.answeredAfter);
        settle();
        EXPECT_EQ(toast(), c.toast);
        EXPECT_EQ(sameBuses(board->sub()->cars(), buses), c.keeps);
        EXPECT_FALSE(overlayShown(*board));
        EXPECT_NE(driver->screenText().find("最近的车："), std::string::npos);

        waitAnswered(9.9);
        EXPECT_EQ(boardRequests().size(), asked + 1) << "the next refresh is 10 s after the answer";
        waitAnswered(0.1);
        EXPECT_EQ(boardRequests().size(), asked + 2);
    }
}

TEST_F(BoardRefreshTest, TwoRefreshesOutAtOnceLeaveOneTimer) {
    auto board = openLine();
    sim::Fault late = fault(sim::Fault::Kind::Delay);
    late.delay = 0.3;
    simulator.setFault("getnearcarinfo", late);
    driver->wait(10);  // the timer's refresh, answered late
    ASSERT_TRUE(awaitRequests(1));
    kit::NotificationCenter::defaultCenter().post("refreshData");
    driver->wait(0);
    ASSERT_TRUE(awaitRequests(2));
    settle();
    // Each answer stopped the timer before and armed its own: one refresh follows.
    waitAnswered(10);
    EXPECT_EQ(boardRequests().size(), 3u);
    waitAnswered(9.9);
    EXPECT_EQ(boardRequests().size(), 3u);
}

TEST_F(BoardRefreshTest, ShakingRefreshesWithAVibrationUnlessTheOverlayIsUp) {
    auto board = openLine();
    auto& app = kit::Application::shared();
    const size_t sounds = app.playedSystemSounds().size();
    sim::Fault late = fault(sim::Fault::Kind::Delay);
    late.delay = 0.3;
    simulator.setFault("getnearcarinfo", late);
    driver->shake();
    ASSERT_EQ(app.playedSystemSounds().size(), sounds + 1);
    EXPECT_EQ(app.playedSystemSounds().back(), 4095);
    EXPECT_TRUE(overlayShown(*board));
    // While the overlay shows, a second shake does nothing.
    driver->shake();
    EXPECT_EQ(app.playedSystemSounds().size(), sounds + 1);
    settle();
    ASSERT_EQ(boardRequests().size(), 1u);
    EXPECT_FALSE(overlayShown(*board));

    simulator.setFault("getnearcarinfo", envelope(10002));
    driver->shake();
    settle();
    EXPECT_EQ(boardRequests().size(), 2u);
    EXPECT_EQ(toast(), "无此站点") << "a shake is a manual refresh";
}

TEST_F(BoardRefreshTest, ActivationRefreshesOnlyABoardOnTopOfTheFirstTab) {
    auto board = openLine();
    int busMapUpdates = 0;
    auto counter = std::make_shared<int>();
    kit::NotificationCenter::defaultCenter().addObserver(counter, "updateCarNotificationName",
                                                         [&](const kit::Notification&) { ++busMapUpdates; });

    driver->background();
    driver->foreground();
    settle();
    ASSERT_EQ(boardRequests().size(), 1u) << "at once";
    EXPECT_FALSE(overlayShown(*board));
    EXPECT_EQ(busMapUpdates, 0);

    // With the bus map on top the board is no longer the top of the tab, but its
    // cycle goes on and tells the map of every refresh.
    ASSERT_TRUE(driver->tap("nav_list.png").ok);
    ASSERT_TRUE(driver->tap("地图").ok);
    driver->wait(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<BusViewController>(lineTab()->topViewController()));
    driver->background();
    driver->foreground();
    settle();
    EXPECT_EQ(boardRequests().size(), 1u);
    waitAnswered(10);
    EXPECT_EQ(boardRequests().size(), 2u);
    EXPECT_EQ(busMapUpdates, 1);

    // Gone from the tab: nothing is refreshed.
    lineTab()->popToRootViewController(false);
    driver->wait(1);
    driver->background();
    driver->foreground();
    settle();
    EXPECT_EQ(boardRequests().size(), 2u);
}

TEST_F(BoardRefreshTest, ChangingTheWaitingStationAsksWithoutIdsAfterAPause) {
    auto board = openLine();
    auto sub = board->sub();
    const auto& stations = sub->stations();
    const auto waiting = sub->referStation();

    // The present waiting station: nothing at all.
    board->changeStation(waiting);
    EXPECT_FALSE(overlayShown(*board));
    waitAnswered(10);
    EXPECT_EQ(boardRequests().size(), 1u) << "the timer was left running";

    board->setIsFirst(true);
    board->setIsSecond(true);
    auto other = *std::find_if(stations.begin(), stations.end(),
                               [&](const auto& s) { return s->key() != waiting->key(); });
    board->changeStation(other);
    EXPECT_TRUE(overlayShown(*board)) << "at once";
    waitAnswered(0.29);
    EXPECT_EQ(boardRequests().size(), 1u);
    waitAnswered(0.01);
    auto calls = boardRequests();
    ASSERT_EQ(calls.size(), 2u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : calls[1].params) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"citycode", "cn", "lastmodi", "lat", "lng", "mapType", "method",
                                              "posmaptype", "stationId", "sublineID"}))
        << "no ids";
    EXPECT_EQ(calls[1].param("stationId"), std::to_string(other->key()));
    EXPECT_EQ(calls[1].param("lat"), degrees(other->coordinate().latitude));
    EXPECT_EQ(calls[1].param("lng"), degrees(other->coordinate().longitude));
    EXPECT_FALSE(overlayShown(*board));
    EXPECT_EQ(board->changeStation(), nullptr) << "applied";
    EXPECT_FALSE(board->isFirst()) << "the reminders start over";
    EXPECT_FALSE(board->isSecond());

    // The timer stopped at the tap; the answer armed the next refresh.
    waitAnswered(9.9);
    EXPECT_EQ(boardRequests().size(), 2u);
    waitAnswered(0.1);
    EXPECT_EQ(boardRequests().size(), 3u);
}

TEST_F(BoardRefreshTest, AFailedStationChangeStaysAskedForUntilAChangeSucceeds) {
    auto board = openLine();
    const auto& stations = board->sub()->stations();
    auto asked = stations.at(2), later = stations.at(6);
    board->setIsFirst(true);

    simulator.setFault("getnearcarinfo", envelope(10002));
    board->changeStation(asked);
    waitAnswered(0.3);
    EXPECT_EQ(toast(), "无此站点");
    EXPECT_FALSE(overlayShown(*board));
    EXPECT_EQ(board->changeStation(), asked);
    EXPECT_TRUE(board->isFirst()) << "no successful change: the reminders go on";

    // Each later refresh hands it to the diagram again; none clears it.
    for (int i = 0; i < 2; ++i) {
        waitAnswered(10);
        EXPECT_EQ(board->changeStation(), asked);
        EXPECT_TRUE(board->isFirst());
    }
    EXPECT_EQ(boardRequests().size(), 3u);

    board->changeStation(later);
    waitAnswered(0.3);
    EXPECT_EQ(board->changeStation(), nullptr);
    EXPECT_FALSE(board->isFirst());
}

// An answer to a request sent before a later change of waiting station is not
// applied over that change, whether it comes before the change's answer or after it.
TEST_F(BoardRefreshTest, AnAnswerOvertakenByAStationChangeIsDropped) {
    for (bool refreshAnsweredFirst : {true, false}) {
        SCOPED_TRACE(refreshAnsweredFirst ? "the refresh answered first" : "the change answered first");
        auto board = openLine();
        const sim::Line& line = simLine();
        const sim::Direction& d = line.directions[0];
        const int target = int(d.stations.size()) - 3;
        auto station = board->sub()->stations().at(size_t(target));

        // Faults are taken by the first key that has one: the refresh takes the
        // operation's, the change after it the endpoint's. The simulator holds the
        // refresh, and the change too when the refresh is to be answered first, and
        // lets them go in the order the case needs.
        simulator.setFault("getnearcarinfo", fault(sim::Fault::Kind::Hold));
        if (refreshAnsweredFirst) simulator.setFault(sim::Routes::kBusOperations, fault(sim::Fault::Kind::Hold));
        driver->wait(10);
        ASSERT_TRUE(awaitRequests(1));
        board->changeStation(station);
        driver->wait(0.3);
        ASSERT_TRUE(awaitRequests(2));
        ASSERT_EQ(boardRequests()[1].param("stationId"), std::to_string(station->key()));
        // The first answer (the refresh let go, or the change, not held) is handled
        // before the second is let go.
        if (refreshAnsweredFirst) {
            ASSERT_EQ(boardInFlight(), 2) << "both are held";
            simulator.releaseHeld();
        }
        ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return boardInFlight() == 1; }));
        kit::dispatch::waitForBackgroundWork();
        driver->wait(0);
        simulator.releaseHeld();
        settle();

        // The buses are those for the new waiting station, as the change's answer gave them.
        const Value expected = sim::carsValue(line, d, size_t(target), clock->now());
        const auto& cars = board->sub()->cars();
        ASSERT_EQ(cars.size(), expected.size());
        for (size_t i = 0; i < cars.size(); ++i) EXPECT_EQ(cars[i]->waittime(), expected[i]["waittime"].asDouble());
        EXPECT_FALSE(overlayShown(*board));
        EXPECT_EQ(board->changeStation(), nullptr);

        // One refresh follows, 10 seconds after the change's answer.
        waitAnswered(10);
        EXPECT_EQ(boardRequests().size(), 3u);
        waitAnswered(9.9);
        EXPECT_EQ(boardRequests().size(), 3u);
        lineTab()->popToRootViewController(false);
        simulator.clearRequests();
    }
}

TEST_F(BoardRefreshTest, ChangingDirectionAsksTheFileCacheForTheOppositeDirection) {
    auto board = openLine();
    auto outward = board->sub();
    const std::string title = board->title();
    ASSERT_GT(outward->returnKey(), 0);
    auto marker = board->outlet<kit::View>("selectedImageView");
    auto left = board->outlet<kit::View>("leftLabel"), right = board->outlet<kit::View>("rightLabel");
    EXPECT_EQ(board->currentDirection(), 98);
    EXPECT_EQ(marker->center().x, left->center().x);

    // The button already chosen does nothing.
    ASSERT_TRUE(driver->tap("#98").ok);
    EXPECT_FALSE(overlayShown(*board));

    ASSERT_TRUE(driver->tap("#99").ok);
    EXPECT_TRUE(overlayShown(*board));
    EXPECT_EQ(board->selectedDirection(), 99);
    waitAnswered(0.29);
    EXPECT_TRUE(simulator.requests().empty());
    waitAnswered(0.01);
    auto calls = simulator.requests();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation(), "getnearcarinfov4");
    EXPECT_EQ(calls[0].param("sublineid"), std::to_string(outward->returnKey()));
    EXPECT_EQ(calls[0].param("lat"), degrees(outward->referStation()->coordinate().latitude));
    EXPECT_EQ(calls[0].param("lng"), degrees(outward->referStation()->coordinate().longitude));

    auto back = board->sub();
    EXPECT_NE(back, outward);
    EXPECT_EQ(back->key(), outward->returnKey());
    EXPECT_EQ(board->currentDirection(), 99);
    EXPECT_EQ(marker->center().x, right->center().x);
    EXPECT_FALSE(overlayShown(*board));
    EXPECT_EQ(board->changeStation(), nullptr);
    EXPECT_EQ(board->stationView()->sub(), back) << "a new diagram of the new direction";
    EXPECT_EQ(board->title(), title) << "the title and the direction texts stay";

    waitAnswered(10);
    ASSERT_EQ(boardRequests().size(), 1u);
    EXPECT_EQ(boardRequests()[0].param("sublineID"), std::to_string(back->key()));

    // A failed change: the client's toast, the direction and the marker stay, the cycle goes on.
    simulator.setFault("getnearcarinfov4", envelope(10001));
    ASSERT_TRUE(driver->tap("#98").ok);
    waitAnswered(0.3);
    EXPECT_EQ(toast(), "无此线路");
    EXPECT_EQ(board->sub(), back);
    EXPECT_EQ(board->currentDirection(), 99);
    EXPECT_EQ(marker->center().x, right->center().x);
    EXPECT_FALSE(overlayShown(*board));
    waitAnswered(10);
    EXPECT_EQ(boardRequests().size(), 2u);
}

TEST_F(BoardRefreshTest, ALineInOneDirectionIgnoresTheDirectionButtons) {
    const sim::Line* oneWay = nullptr;
    for (const sim::Line* line : simulator.city().linesOf(board_testing::kCity))
        if (line->open && line->directions.size() == 1 && line->name.find("夜") == std::string::npos) oneWay = line;
    ASSERT_TRUE(oneWay) << "the city has a one-way line";
    auto board = open(fetchLine(*oneWay, 0, 2));
    EXPECT_EQ(board->sub()->returnKey(), 0);
    auto header = board->outlet<kit::View>("oneWayView");
    EXPECT_FALSE(header->isHidden());
    EXPECT_EQ(board->outlet<kit::Label>("oneWayLeftLabel")->text(), board->sub()->begin_station());
    EXPECT_EQ(board->outlet<kit::Label>("oneWayRightLabel")->text(), board->sub()->end_station());
    // The header covers the buttons; even pressed they do nothing.
    for (int tag : {98, 99}) board->changeDirection(*std::dynamic_pointer_cast<kit::Control>(board->view()->viewWithTag(tag)));
    EXPECT_FALSE(overlayShown(*board));
    waitAnswered(1);
    EXPECT_TRUE(simulator.requests().empty());
}

TEST_F(BoardRefreshTest, AReplyWithLineDataRebuildsTheBoard) {
    const sim::Line& line = simLine();
    auto sub = fetchLine(line, 0, 4);
    // A copy of a known data version, as the local line store gives one.
    sub->setUpdate_at(simulator.world().lineVersion(line));
    auto board = open(sub);
    simulator.changeLine(board_testing::kCity, line.name);
    waitAnswered(10);
    ASSERT_EQ(boardRequests().size(), 1u);
    EXPECT_EQ(boardRequests()[0].param("lastmodi"), std::to_string(sub->update_at()));

    auto rebuilt = board->sub();
    ASSERT_NE(rebuilt, sub);
    EXPECT_EQ(rebuilt->key(), sub->key());
    EXPECT_EQ(rebuilt->stations().size(), line.directions[0].stations.size());
    EXPECT_EQ(rebuilt->update_at(), 0) << "the reply's line carries no version";
    EXPECT_EQ(board->stationView()->sub(), rebuilt);
    EXPECT_EQ(board->changeStation(), nullptr);
    EXPECT_EQ(board->outlet<kit::Label>("timeLabel")->text(), rebuilt->description());
    EXPECT_EQ(board->title(), rebuilt->name());

    // The next refresh sends no version and gets the buses alone.
    waitAnswered(10);
    ASSERT_EQ(boardRequests().size(), 2u);
    EXPECT_EQ(boardRequests()[1].param("lastmodi"), "0");
    EXPECT_EQ(board->sub(), rebuilt);
}

// Once the board has left its stack nothing of its cycle runs: not its timer, not a
// station change tapped just before, not a direction change's late answer; and it
// goes away, kept alive by nothing it started.
TEST_F(BoardRefreshTest, NothingOfTheCycleRunsOnceTheBoardHasLeft) {
    struct Case {
        const char* name;
        std::function<void(EleStationViewController&)> before;
    };
    const Case cases[] = {
        {"timer armed", [](EleStationViewController&) {}},
        {"station change tapped", [](EleStationViewController& b) { b.changeStation(b.sub()->stations().at(7)); }},
        {"direction change tapped", [](EleStationViewController& b) {
             b.changeDirection(*std::dynamic_pointer_cast<kit::Control>(b.view()->viewWithTag(99)));
         }},
        {"refresh out", [](EleStationViewController& b) { b.refresh(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::weak_ptr<EleStationViewController> gone;
        {
            auto board = openLine();
            gone = board;
            c.before(*board);
            ASSERT_TRUE(driver->tap("nav_back.png").ok);
        }
        waitAnswered(0.5);
        EXPECT_TRUE(gone.expired()) << "nothing keeps the board alive";
        const size_t asked = simulator.requests().size();
        waitAnswered(30);
        EXPECT_EQ(simulator.requests().size(), asked);
        EXPECT_LE(asked, 1u) << "at most the refresh that was out";
        simulator.clearRequests();
    }
}

TEST_F(BoardRefreshTest, OpeningPostsTheLineNameForTheHomeScreen) {
    std::vector<std::string> names;
    auto counter = std::make_shared<int>();
    kit::NotificationCenter::defaultCenter().addObserver(counter, "updateData", [&](const kit::Notification& n) {
        if (auto value = n.valueObject()) names.push_back(value->asString());
    });
    auto board = openLine();
    waitAnswered(10);
    EXPECT_EQ(names, std::vector<std::string>{"1"});
}

// As the rider does it: a tap on a station's name in the diagram.
TEST_F(BoardRefreshTest, TappingAStationOnTheDiagramMakesItTheWaitingStation) {
    auto board = openLine();
    auto sub = board->sub();
    const auto waiting = sub->referStation();
    ASSERT_TRUE(waiting);
    const auto it = std::find_if(sub->stations().begin(), sub->stations().end() - 1,
                                 [&](const auto& s) { return s->key() != waiting->key(); });
    const std::shared_ptr<Station> other = *it;
    const int index = int(it - sub->stations().begin());

    ASSERT_TRUE(driver->tap(other->name()).ok);
    EXPECT_TRUE(overlayShown(*board)) << "at once";
    waitAnswered(0.3);
    auto calls = boardRequests();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].param("stationId"), std::to_string(other->key()));
    EXPECT_FALSE(calls[0].has("ids"));

    EXPECT_FALSE(overlayShown(*board));
    ASSERT_TRUE(board->sub()->referStation());
    EXPECT_EQ(board->sub()->referStation()->key(), other->key());
    EXPECT_EQ(board->sub()->referIndex(), index);
    const std::string screen = driver->screenText();
    EXPECT_NE(screen.find("\"候车站点：" + other->name() + "\""), std::string::npos) << "the title row";
    EXPECT_NE(screen.find(std::to_string(index + 1) + " " + other->name() + " (候车)"), std::string::npos)
        << "the diagram";
}

// With no file of the line to fall back on, a reply whose data came as text builds a
// direction without an id: that is no line, and the board keeps the one it shows.
TEST_F(BoardRefreshTest, ADirectionWithoutAnIdLeavesTheBoardAsItWas) {
    auto board = openLine();
    auto outward = board->sub();
    ASSERT_GT(outward->returnKey(), 0);
    kit::paths::removeItem(kit::paths::join(FileCache::cityFolder(), FileCache::fileNameForLine(outward->name())));
    simulator.setFault("getnearcarinfov4", fault(sim::Fault::Kind::DataAsText));

    ASSERT_TRUE(driver->tap("#99").ok);
    waitAnswered(0.3);
    ASSERT_EQ(simulator.requests().size(), 1u);
    EXPECT_EQ(board->sub(), outward);
    EXPECT_EQ(board->currentDirection(), 98);
    EXPECT_EQ(board->stationView()->sub(), outward);
    EXPECT_FALSE(overlayShown(*board));
    waitAnswered(10);
    ASSERT_EQ(boardRequests().size(), 1u) << "the cycle goes on";
    EXPECT_EQ(boardRequests()[0].param("sublineID"), std::to_string(outward->key()));
}
