// The reminders of the arrival board: the arriving-now and advance waiting reminders
// it raises after each refresh, as the rider set them; how the application delegate
// hears them; the get-off reminder by the device's position; and its station chooser.

#include <gtest/gtest.h>

#include <cmath>

#include "BoardTesting.h"
#include "bus/SelecteStationViewController.h"
#include "core/LocationManager.h"
#include "core/PublicDevice.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/location/LocationSource.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "util/LocationHelpers.h"

using board_testing::BoardTest;
using board_testing::madeCar;
using board_testing::madeLine;
using kit::Value;
using testing_support::toast;

namespace {

constexpr int kAt = 1;        // standing at its station
constexpr int kLeaving = 2;   // on its way to the next station
// On the line madeLine(12, kWaiting) gives, indexes 0 to 5 lie before the waiting station and 7 to
// 11 after it. The station counts in the reminder bodies below are kWaiting minus the bus's index,
// for example 6 - 3 = 3.
constexpr int kWaiting = 6;   // the waiting station's index on the made line

kit::Application& app() { return kit::Application::shared(); }

// The bodies of the notifications scheduled now.
std::vector<std::string> scheduledReminders() {
    // Only the alert bodies are collected, so a case fails on wrong text or a wrong count of
    // reminders. Fire date, sound and user info are checked separately in
    // TheNotificationIsTheBoardsWaitingReminderDueNow.
    std::vector<std::string> bodies;
    for (const auto& n : app().scheduledLocalNotifications()) bodies.push_back(n->alertBody());
    return bodies;
}

using Settings = std::vector<std::pair<const char*, Value>>;

void setDefaults(const Settings& values) {
    auto& defaults = kit::UserDefaults::standard();
    // Pairs are written in order, so a later pair for the same key overrides an earlier one.
    // Values stay in the shared defaults after the call, which is why the advance test resets
    // every key before each case.
    for (const auto& [key, value] : values) defaults.setObject(value, key);
}

}  // namespace

// The fixture holds one line, sub_, and one board, board_, for the whole test. Cases run against
// the same board one after another.
class ReminderTest : public BoardTest {
protected:
    // A board of the made line, its reminder flags as given, no reminder raised yet.
    std::shared_ptr<EleStationViewController> boardWith(std::vector<std::shared_ptr<Car>> cars, bool first = false) {
        // The board is opened on the first call only. Later calls reuse it, so anything an earlier
        // case left behind could reach the next case only through the flags and notifications
        // reset below.
        if (!board_) board_ = open(sub_);
        sub_->setCars(std::move(cars));
        board_->setIsSecond(false);
        // The arriving-now test passes true here. With the advance reminder already counted as
        // raised, its cases can only ever show the arriving-now body.
        board_->setIsFirst(first);
        // Clearing what is scheduled now means scheduledReminders afterwards shows only what the
        // next reloadRemind raised.
        app().cancelAllLocalNotifications();
        return board_;
    }
    // Key 0 is the bus the cases call not departed. Extra buses in one case take keys 8 and 9 so
    // that each key in a case is distinct.
    std::shared_ptr<Car> bus(int stationIndex, int state, double waittime, int64_t key = 7) {
        return madeCar(*sub_, key, stationIndex, state, waittime);
    }

    std::shared_ptr<SubBus> sub_ = madeLine(12, kWaiting);
    std::shared_ptr<EleStationViewController> board_;
};

// A bus leaving the station before counts only while its wait is under a minute: 59 s raises the
// reminder, 60 s does not. A bus standing at the waiting station counts whatever its wait.
TEST_F(ReminderTest, ArrivingNowIsRaisedForABusAtTheStationOrDueWithinAMinute) {
    setDefaults({{"distanceSwitch", true}});
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<Car>> buses;
        bool raised;
    };
    const Case cases[] = {
        {"leaving the station before, 59 s", {bus(kWaiting - 1, kLeaving, 59)}, true},
        {"leaving the station before, 60 s", {bus(kWaiting - 1, kLeaving, 60)}, false},
        {"standing at the station before", {bus(kWaiting - 1, kAt, 10)}, false},
        {"standing at the waiting station", {bus(kWaiting, kAt, 0)}, true},
        {"leaving the waiting station", {bus(kWaiting, kLeaving, 0)}, false},
        {"past it", {bus(kWaiting + 2, kAt, 0)}, false},
        {"one past it, then one at it", {bus(kWaiting + 2, kAt, 0), bus(kWaiting, kAt, 0, 8)}, true},
        // A bus that has not left (the diagram's placeholder) is nobody to wait for,
        // and does not hide the bus behind it.
        {"not departed, then due", {bus(kWaiting, kAt, 0, 0), bus(kWaiting - 1, kLeaving, 30)}, true},
        {"not departed only", {bus(kWaiting, kAt, 0, 0)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto board = boardWith(c.buses, true);
        board->reloadRemind();
        EXPECT_EQ(scheduledReminders(),
                  c.raised ? std::vector<std::string>{"12路即将到站,请做好准备"} : std::vector<std::string>{});
        // The arriving-now flag turns true exactly in the cases that schedule the reminder, and
        // stays false in the rest.
        EXPECT_EQ(board->isSecond(), c.raised);
    }
}

TEST_F(ReminderTest, TheAdvanceReminderComesAtTheChosenLead) {
    struct Case {
        const char* name;
        Settings settings;
        std::vector<std::shared_ptr<Car>> buses;
        std::string body;  // "" for none
    };
    const Value on(true), off(false);
    // timesIndex 1 is a 120 s lead, so 121 s raises nothing and 120 s gives 3 stations, about 2
    // minutes. Index 9 behaves as 60 s, so 61 s stays silent, and index 4 is 600 s. Among buses at
    // 400, 100 and 50 s, the first in list order within the lead is named. That is the 100 s bus
    // at index 2: 4 stations, 1 minute 40 seconds. distancesIndex 0 asks for 1 station and 2 asks
    // for 3.
    const Case cases[] = {
        {"two minutes, 121 s to go", {{"timeSwitch", on}, {"timesIndex", 1}}, {bus(3, kAt, 121)}, ""},
        {"two minutes, 120 s to go", {{"timeSwitch", on}, {"timesIndex", 1}}, {bus(3, kAt, 120)}, "12路离本站还有3站,约2分"},
        {"the first of the buses due", {{"timeSwitch", on}, {"timesIndex", 1}},
         {bus(1, kAt, 400), bus(2, kAt, 100, 8), bus(4, kLeaving, 50, 9)}, "12路离本站还有4站,约1分40秒"},
        {"an unknown lead is a minute", {{"timeSwitch", on}, {"timesIndex", 9}}, {bus(3, kAt, 61)}, ""},
        {"ten minutes", {{"timeSwitch", on}, {"timesIndex", 4}}, {bus(0, kAt, 600)}, "12路离本站还有6站,约10分"},
        // A bus that has passed the waiting station comes to nobody here, however
        // short its wait reads.
        {"past the station, no wait", {{"timeSwitch", on}}, {bus(kWaiting + 1, kAt, 0)}, ""},
        {"past the station, then one due", {{"timeSwitch", on}, {"timesIndex", 1}},
         {bus(kWaiting + 1, kAt, 0), bus(3, kAt, 100, 8)}, "12路离本站还有3站,约1分40秒"},
        {"not departed is never counted", {{"timeSwitch", on}},
         {bus(0, kAt, 0, 0), bus(2, kAt, 45, 8)}, "12路离本站还有4站,约45秒"},
        {"one station before", {{"distanceSwitch", on}}, {bus(kWaiting - 1, kAt, 0)}, "12路离本站还有1站,约0秒"},
        {"two stations before, one asked", {{"distanceSwitch", on}}, {bus(kWaiting - 2, kAt, 80)}, ""},
        {"three stations before, three asked", {{"distanceSwitch", on}, {"distancesIndex", 2}},
         {bus(kWaiting - 3, kAt, 95)}, "12路离本站还有3站,约1分35秒"},
        {"past the station by stations", {{"distanceSwitch", on}}, {bus(kWaiting + 1, kAt, 0)}, ""},
        {"no switch", {{"timeSwitch", off}, {"distanceSwitch", off}}, {bus(3, kAt, 0)}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every key is reset before each case applies its own, so a switch left on by an earlier
        // case cannot raise a reminder here.
        setDefaults({{"timeSwitch", off}, {"distanceSwitch", off}, {"timesIndex", 0}, {"distancesIndex", 0}});
        setDefaults(c.settings);
        auto board = boardWith(c.buses);
        board->reloadRemind();
        EXPECT_EQ(scheduledReminders(), c.body.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.body});
        EXPECT_EQ(board->isFirst(), !c.body.empty());
        // The advance reminder only ever sets isFirst. isSecond stays false in every advance case.
        EXPECT_FALSE(board->isSecond());
    }
}

TEST_F(ReminderTest, TheNotificationIsTheBoardsWaitingReminderDueNow) {
    setDefaults({{"distanceSwitch", true}});
    auto board = boardWith({bus(kWaiting, kAt, 0)});
    board->reloadRemind();
    auto notifications = app().scheduledLocalNotifications();
    ASSERT_EQ(notifications.size(), 1u);
    const auto& n = *notifications[0];
    EXPECT_EQ(n.alertAction(), "显示");
    // The reminder is due at once, at the test clock's present time, rather than at a later
    // moment.
    EXPECT_EQ(n.fireDate(), clock->now());
    EXPECT_EQ(n.soundName(), kit::LocalNotification::defaultSoundName);
    EXPECT_EQ(n.userInfo()["msgtype"], Value("9999"));
    EXPECT_EQ(n.userInfo()["msg"], Value(n.alertBody()));
    // This key marks the notification as raised by the board itself. In
    // BothRemindersAlertWhileTheBoardIsOnTop, such a notification leaves the flags alone, while
    // one without the key advances them.
    EXPECT_TRUE(n.userInfo().find(kRemindRaisedByBoardKey));
}

TEST_F(ReminderTest, EachEvaluationCancelsWhatIsScheduledUntilBothAreRaised) {
    setDefaults({{"distanceSwitch", true}});
    auto board = boardWith({bus(1, kAt, 600)});
    // `later` is an unrelated notification scheduled an hour ahead. `cancelled` counts how many
    // times that very object was cancelled.
    auto later = kit::make<kit::LocalNotification>();
    auto schedule = [&] {
        later->setFireDate(clock->now() + 3600);
        app().scheduleLocalNotification(later);
    };
    auto cancelled = [&] {
        const auto& list = app().cancelledLocalNotifications();
        return std::count(list.begin(), list.end(), later);
    };

    schedule();
    board->reloadRemind();
    // The bus is 5 stations and 600 s away, so nothing is due, yet the evaluation still cancels
    // what was scheduled.
    EXPECT_EQ(cancelled(), 1) << "nothing due: still, what was scheduled goes";

    // Each reminder reaches the application at the next turn of the run loop.
    sub_->setCars({bus(kWaiting - 1, kAt, 60)});
    board->reloadRemind();
    ASSERT_TRUE(board->isFirst());
    // Waiting one turn lets the advance reminder reach the application before `later` is scheduled
    // again.
    driver->wait(0);
    schedule();
    board->reloadRemind();
    EXPECT_EQ(cancelled(), 2) << "the advance reminder alone";

    sub_->setCars({bus(kWaiting, kAt, 0)});
    board->reloadRemind();
    ASSERT_TRUE(board->isSecond());
    driver->wait(0);
    schedule();
    board->reloadRemind();
    // With both flags set, reloadRemind cancels nothing further. `later`, which carries no body,
    // is the one entry still scheduled.
    EXPECT_EQ(cancelled(), 2) << "both raised: nothing more for this station";
    EXPECT_EQ(scheduledReminders(), std::vector<std::string>{""});

    // No switch on, or no bus: nothing is cancelled.
    board->setIsSecond(false);
    board->setIsFirst(false);
    setDefaults({{"distanceSwitch", false}});
    board->reloadRemind();
    setDefaults({{"distanceSwitch", true}});
    sub_->setCars({bus(0, kAt, 0, 0)});
    board->reloadRemind();
    // Neither the switch-off evaluation nor the one with only a not-departed bus cancelled
    // anything, so the count is still the earlier 2.
    EXPECT_EQ(cancelled(), 2);
}

TEST_F(ReminderTest, ASwitchKeepsPositionsComingUntilTheBusArrives) {
    auto locator = LocationManager::sharedManager();
    setDefaults({{"timeSwitch", true}});
    auto board = boardWith({bus(kWaiting - 3, kAt, 600)});
    // With a switch on, position updates start when the board opens and are not set to stop after
    // the first success.
    EXPECT_TRUE(locator->locationManager()->isUpdating()) << "started at opening";
    EXPECT_FALSE(locator->stopUpdatingWhenSuccess());

    sub_->setCars({bus(kWaiting, kAt, 0)});
    board->reloadRemind();
    EXPECT_TRUE(board->isSecond());
    // Raising the arriving-now reminder stops the updates and sets them to stop after a success.
    EXPECT_FALSE(locator->locationManager()->isUpdating());
    EXPECT_TRUE(locator->stopUpdatingWhenSuccess());
}

// With the application active, the board's own reminder reaches the application
// delegate at once; it must not take the place of the next one.
TEST_F(ReminderTest, BothRemindersAlertWhileTheBoardIsOnTop) {
    setDefaults({{"timeSwitch", true}, {"timesIndex", 1}});
    auto board = boardWith({bus(kWaiting - 3, kAt, 100)});
    board->reloadRemind();
    // Half a second lets the notification reach the delegate, which shows it as an alert while the
    // board stays on top.
    driver->wait(0.5);
    EXPECT_TRUE(board->isFirst());
    EXPECT_FALSE(board->isSecond()) << "the delegate left the board's flags alone";
    ASSERT_NE(topAlert(), nullptr);
    EXPECT_EQ(topAlert()->title(), "到站提醒");
    EXPECT_EQ(topAlert()->message(), "12路离本站还有3站,约1分40秒");
    EXPECT_TRUE(driver->alert("知道了"));

    sub_->setCars({bus(kWaiting - 1, kLeaving, 30)});
    board->reloadRemind();
    driver->wait(0.5);
    EXPECT_TRUE(board->isSecond());
    ASSERT_NE(topAlert(), nullptr);
    EXPECT_EQ(topAlert()->message(), "12路即将到站,请做好准备");
    // One sound is played for each of the two alerts.
    EXPECT_EQ(app().playedSystemSounds(), (std::vector<int>{1307, 1307}));

    // A waiting reminder from elsewhere still moves the flags on.
    board->setIsSecond(false);
    board->setIsFirst(false);
    // Here msgtype is a number, and in the next call it is a string; both are accepted. The first
    // such notification sets isFirst and the second sets isSecond, in that order.
    driver->notifyLocal(Value::dictionary({{"msgtype", 9999}, {"msg", "1路即将到站"}}));
    EXPECT_TRUE(board->isFirst());
    driver->notifyLocal(Value::dictionary({{"msgtype", "9999"}, {"msg", "1路即将到站"}}));
    EXPECT_TRUE(board->isSecond());
}

class GetOffReminderTest : public ReminderTest {
protected:
    // The device's fix whose position, as the bus API takes it, lies `metres` north of `from`.
    static kit::Location fixNorthOf(kit::Coordinate2D wgs, double metres) {
        // This is degrees of latitude per metre on a sphere of radius 6378137 m. For example, 1000
        // m gives about 0.00898 degrees.
        const double degreesPerMetre = 180 / (M_PI * 6378137.0);
        return kit::Location(wgs.latitude + metres * degreesPerMetre, wgs.longitude);
    }
    // Stations are placed relative to the converted coordinate, so each distance in these tests is
    // measured from where the fix lands after conversion.
    static kit::Coordinate2D mapped(const kit::Location& fix) { return Public::baiduCoorForWgs84(fix.coordinate()); }
    static kit::Coordinate2D northOf(kit::Coordinate2D at, double metres) {
        return {at.latitude + metres * 180 / (M_PI * 6378137.0), at.longitude};
    }

    // Chooses the get-off station as the chooser does, the station set `metres` north of
    // where the fix `origin` maps to.
    std::shared_ptr<Station> chooseStationNorthOf(const kit::Location& origin, double metres) {
        // Index 9 lies after the waiting station at index 6, so the chooser accepts it.
        auto station = sub_->stations().at(9);
        station->setCoordinate(northOf(mapped(origin), metres));
        // This posts the same notification the chooser uses to hand its pick to the board. Waiting
        // one turn lets the board handle it before the test checks the result.
        kit::NotificationCenter::defaultCenter().post("offRemind", station);
        driver->wait(0);
        return station;
    }
    void deliver(const kit::Location& fix) {
        kit::LocationSource::deliverFix(fix);
        driver->wait(0);
    }
    // The get-off alerts on screen: the reminder reaches the active application at once.
    std::vector<std::string> getOffAlerts() {
        std::vector<std::string> messages;
        for (const auto& view : app().visibleAlerts())
            if (auto alert = std::dynamic_pointer_cast<kit::AlertView>(view); alert && alert->title() == "下车提醒")
                messages.push_back(alert->message());
        return messages;
    }
};

TEST_F(GetOffReminderTest, ChoosingAStationMarksItAndWatchesTheDistance) {
    auto board = boardWith({});
    auto& defaults = kit::UserDefaults::standard();
    defaults.setObject(Value::dictionary({{"latitude", 22.5}}), "lastLocation");
    const kit::Location origin(22.55, 113.95);

    // At 1001.5 m nothing is raised and at 1000 m the alert comes, so the threshold lies between
    // these two distances.
    auto station = chooseStationNorthOf(origin, 1001.5);
    EXPECT_EQ(sub_->clockStation(), station);
    EXPECT_EQ(toast(), "已设置“" + station->name() + "”为下车站点");
    // Choosing a station removes the stored last location. A later alert stores the converted fix
    // again.
    EXPECT_FALSE(defaults.objectForKey("lastLocation")) << "forgotten";
    auto locator = LocationManager::sharedManager();
    EXPECT_TRUE(locator->locationManager()->isUpdating());
    EXPECT_FALSE(locator->stopUpdatingWhenSuccess());

    deliver(origin);
    EXPECT_TRUE(getOffAlerts().empty()) << "1001 m away";

    chooseStationNorthOf(origin, 1000);
    deliver(origin);
    EXPECT_EQ(getOffAlerts(), std::vector<std::string>{station->name() + "即将到达,请做好准备"});
    const Value stored = defaults.valueForKey("lastLocation");
    ASSERT_TRUE(stored.isDictionary());
    // What is stored is the converted coordinate of the fix, not the raw one.
    EXPECT_EQ(locationFromDictionary(stored).coordinate(), mapped(origin));
}

TEST_F(GetOffReminderTest, AFixCloseToTheLastReminderWithinTenSecondsIsPassedOver) {
    boardWith({});
    const kit::Location origin(22.55, 113.95);
    chooseStationNorthOf(origin, 500);
    deliver(origin);
    ASSERT_EQ(getOffAlerts().size(), 1u);

    const kit::Location near = fixNorthOf(origin.coordinate(), 50);
    // The shift is made before conversion, so the distance after conversion is only close to 50 m.
    // Hence the assertions check a range rather than an exact value.
    const double apart = kit::Location(mapped(origin).latitude, mapped(origin).longitude)
                             .distanceFromLocation(kit::Location(mapped(near).latitude, mapped(near).longitude));
    ASSERT_GT(apart, 40);
    ASSERT_LT(apart, 60);
    driver->wait(5);
    deliver(fixNorthOf(origin.coordinate(), 50));
    // This fix is both near the last alert's position and within 10 s of it, so it is passed over.
    EXPECT_EQ(getOffAlerts().size(), 1u) << "50 m and 5 s from the last";

    driver->wait(5);
    deliver(fixNorthOf(origin.coordinate(), 50));
    // The same position 10 s after the first alert raises a new one.
    EXPECT_EQ(getOffAlerts().size(), 2u) << "10 s after the last";

    driver->wait(1);
    deliver(fixNorthOf(origin.coordinate(), 200));
    // One second later, a fix 150 m from the last alert's position still alerts. A fix is passed
    // over only when it is both close in distance and soon after the last alert.
    EXPECT_EQ(getOffAlerts().size(), 3u) << "150 m from the last";
}

class ChooserTest : public ReminderTest {
protected:
    std::shared_ptr<SelecteStationViewController> openChooser() {
        auto chooser = kit::make<SelecteStationViewController>();
        chooser->setSub(sub_);
        // The chooser is pushed over the board, and tests read the board's own state back after it
        // pops.
        lineTab()->pushViewController(chooser, false);
        driver->wait(0);
        return chooser;
    }
};

TEST_F(ChooserTest, RowsMarkTheWaitingAndGetOffStationsAndThoseAfter) {
    auto board = boardWith({});
    sub_->setClockStation(sub_->stations()[9]);
    auto chooser = openChooser();
    EXPECT_EQ(chooser->title(), "下车提醒");
    auto table = chooser->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 12);
    struct Row {
        int row;
        std::string text;
        kit::Color color;
        std::string detail;
        kit::TableViewCellAccessoryType accessory;
        std::string accessoryImage;
    };
    using Accessory = kit::TableViewCellAccessoryType;
    // Rows up to the waiting station are grey, and the waiting row is red with a detail text.
    // Later rows are black with a disclosure indicator. The get-off station at index 9 shows the
    // clock image instead of the indicator.
    const Row rows[] = {
        {0, "1.南头古城", kit::Color::lightGray(), "", Accessory::None, ""},
        {5, "6.世界之窗", kit::Color::lightGray(), "", Accessory::None, ""},
        {6, "7.华侨城", kit::Color::red(), "候车站点", Accessory::None, ""},
        {7, "8.侨城东", kit::Color::black(), "", Accessory::DisclosureIndicator, ""},
        {9, "10.车公庙", kit::Color::black(), "", Accessory::None, "ele_clock.png"},
        {11, "12.购物公园", kit::Color::black(), "", Accessory::DisclosureIndicator, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        auto cell = chooser->cellForRowAtIndexPath(*table, kit::IndexPath::forRow(r.row, 0));
        EXPECT_EQ(cell->textLabel()->text(), r.text);
        EXPECT_EQ(cell->textLabel()->textColor(), r.color);
        EXPECT_EQ(cell->detailTextLabel()->text(), r.detail);
        EXPECT_EQ(cell->accessoryType(), r.accessory);
        auto image = std::dynamic_pointer_cast<kit::ImageView>(cell->accessoryView());
        EXPECT_EQ(image && image->image() ? image->image()->name() : "", r.accessoryImage);
    }
}

TEST_F(ChooserTest, OnlyAStationAfterTheWaitingStationCanBeChosen) {
    auto board = boardWith({});
    auto chooser = openChooser();
    // A tap on a station before the waiting one, or on the waiting one itself, is refused with a
    // toast, and the chooser stays on screen.
    for (const char* before : {"3.深圳大学", "7.华侨城"}) {
        SCOPED_TRACE(before);
        ASSERT_TRUE(driver->tap(before).ok);
        EXPECT_EQ(toast(), "请选择候车站点之后的站点");
        EXPECT_EQ(lineTab()->topViewController(), chooser);
    }
    ASSERT_TRUE(driver->tap("9.竹子林").ok);
    driver->wait(1);
    EXPECT_EQ(lineTab()->topViewController(), board);
    // Row "9." is index 8. Picking it pops back to the board and sets it as the get-off station.
    EXPECT_EQ(sub_->clockStation(), sub_->stations()[8]) << "the board heard of it";
    EXPECT_EQ(toast(), "已设置“竹子林”为下车站点");
}

TEST_F(ChooserTest, TheWaitingStationsRowIsScrolledToTheTop) {
    sub_ = madeLine(30, 14);
    auto board = boardWith({});
    auto chooser = openChooser();
    auto table = chooser->tableView();
    driver->wait(1);
    // On a 30-station line whose waiting index is 14, that row's top edge becomes the scroll
    // offset.
    EXPECT_EQ(table->contentOffset().y, table->rectForRowAtIndexPath(kit::IndexPath::forRow(14, 0)).minY());
    lineTab()->popToRootViewController(false);

    // The last station, or none of the line: the end of the list.
    for (int waiting : {29, -1}) {
        // A fresh Station belongs to no position on the line, which exercises the none-of-the-line
        // case.
        sub_->setReferStation(waiting < 0 ? std::make_shared<Station>() : sub_->stations()[size_t(waiting)]);
        chooser = openChooser();
        driver->wait(1);
        table = chooser->tableView();
        // Both cases end at the lowest possible offset: content height minus the visible height.
        EXPECT_EQ(table->contentOffset().y, table->contentSize().height - table->bounds().height()) << waiting;
        lineTab()->popToRootViewController(false);
    }
}
