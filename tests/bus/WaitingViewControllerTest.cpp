// The waiting-reminder settings driven as a rider would: the two switches that are
// never on together, the leads picked from the sheet, and what is stored.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bus/WaitingViewController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/frontend/Driver.h"
#include "kit/ui/ActionSheetStringPicker.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/Window.h"
#include "support/CoreTesting.h"

namespace {

// The more tab's stack with the settings pushed on it, as the more tab opens them.
class SettingsDelegate : public kit::ApplicationDelegate {
public:
    // Builds a navigation stack whose root is a plain view controller, so open() can push the
    // settings screen on top of it. The window holds the stack as its root, and returning true
    // reports the launch as done.
    bool didFinishLaunchingWithOptions(const kit::Value&) override {
        navigation = kit::make<kit::NavigationController>(kit::make<kit::ViewController>());
        window_ = kit::make<kit::Window>();
        window_->setRootViewController(navigation);
        window_->makeKeyAndVisible();
        return true;
    }
    // Public so the fixture can reach it through delegate() and push each new settings screen onto
    // it.
    std::shared_ptr<kit::NavigationController> navigation;

private:
    // Holds the window for as long as the delegate lives.
    std::shared_ptr<kit::Window> window_;
};

class WaitingViewControllerTest : public testing_support::CoreWorldTest {
protected:
    // The launch must come first: it runs didFinishLaunchingWithOptions, which sets navigation,
    // and open() pushes onto that.
    void SetUp() override {
        driver.launch();
        open();
    }

    // Each call builds and pushes a new controller and replaces screen with it. row(), detail()
    // and the switches then read only the newest one, which is how OpeningAgainShowsWhatWasStored
    // sees what a fresh screen reads from the store.
    void open() {
        screen = kit::make<WaitingViewController>(kit::TableViewStyle::Grouped);
        delegate()->navigation->pushViewController(screen, false);
        driver.wait(0);
    }
    std::shared_ptr<SettingsDelegate> delegate() const {
        // Null when the application's delegate is not a SettingsDelegate.
        return std::dynamic_pointer_cast<SettingsDelegate>(kit::Application::shared().delegate());
    }
    void tap(const std::string& what) {
        auto result = driver.tap(what);
        // ASSERT_TRUE inside a void helper returns only from the helper, not from the test; the
        // driver's message is attached to the failure.
        ASSERT_TRUE(result.ok) << result.message;
    }
    void pick(const std::string& row) {
        auto result = driver.pick(row);
        ASSERT_TRUE(result.ok) << result.message;
    }
    std::shared_ptr<kit::TableViewCell> row(int index) {
        // index is a row in section 0, the only section the tests use.
        return screen->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(index, 0));
    }
    std::string detail(int index) { return row(index)->detailTextLabel()->text(); }
    std::shared_ptr<kit::ActionSheetStringPicker> picker() const {
        const auto& alerts = kit::Application::shared().visibleAlerts();
        // The topmost visible alert if it is a string picker; null both when no alert is shown and
        // when the top alert is of another kind.
        return alerts.empty() ? nullptr : std::dynamic_pointer_cast<kit::ActionSheetStringPicker>(alerts.back());
    }
    // What a new process would read: only what was written to disk.
    static kit::UserDefaults& stored() {
        kit::UserDefaults::standard().reload();
        // Reload runs on every call, so each stored() read reflects the disk as it is at that
        // moment.
        return kit::UserDefaults::standard();
    }

    // The factory gives the driver a fresh SettingsDelegate for the application.
    kit::Driver driver{[] { return kit::make<SettingsDelegate>(); }};
    std::shared_ptr<WaitingViewController> screen;
};

TEST_F(WaitingViewControllerTest, AFreshInstallShowsBothRemindersOffWithTheShortestLeads) {
    EXPECT_EQ(screen->navigationItem()->title(), "候车提醒");
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(row(0)->textLabel()->text(), "定时提醒");
    EXPECT_EQ(detail(0), "提前1分钟");
    // Compared by pointer: each row's accessory must be the very switch object the screen exposes.
    EXPECT_EQ(row(0)->accessoryView(), screen->timeSwitch());
    EXPECT_EQ(row(1)->textLabel()->text(), "距离提醒");
    EXPECT_EQ(detail(1), "提前1个站");
    EXPECT_EQ(row(1)->accessoryView(), screen->distanceSwitch());
    EXPECT_FALSE(screen->timeSwitch()->isOn());
    EXPECT_FALSE(screen->distanceSwitch()->isOn());
    EXPECT_EQ(screen->tableView()->backgroundColor(), kit::Color::rgb255(234, 247, 252));
}

// Every change is on disk at once: a new process reads it back without waiting for
// the store's own save.
TEST_F(WaitingViewControllerTest, TurningOneReminderOnTurnsTheOtherOff) {
    tap("@timeSwitch");
    EXPECT_TRUE(screen->timeSwitch()->isOn());
    EXPECT_TRUE(stored().boolForKey("timeSwitch"));

    // Turning distance on while time is on must switch time off, both on screen and on disk.
    tap("@distanceSwitch");
    EXPECT_TRUE(screen->distanceSwitch()->isOn());
    EXPECT_FALSE(screen->timeSwitch()->isOn());
    EXPECT_TRUE(stored().boolForKey("distanceSwitch"));
    EXPECT_FALSE(stored().boolForKey("timeSwitch"));

    // Off leaves the other one as it is: both can be off.
    tap("@distanceSwitch");
    EXPECT_FALSE(screen->distanceSwitch()->isOn());
    EXPECT_FALSE(screen->timeSwitch()->isOn());
    EXPECT_FALSE(stored().boolForKey("distanceSwitch"));
    EXPECT_FALSE(stored().boolForKey("timeSwitch"));

    // Two taps return time to off. Distance, already off, stays off, because turning a switch off
    // never changes the other.
    tap("@timeSwitch");
    tap("@timeSwitch");
    EXPECT_FALSE(screen->distanceSwitch()->isOn());
    EXPECT_FALSE(stored().boolForKey("timeSwitch"));
}

TEST_F(WaitingViewControllerTest, ALeadIsChosenFromFiveWithoutTurningItsReminderOn) {
    // index is where chosen must sit among the choices; it is also the value stored under key.
    // detailRow is the row that shows the lead.
    struct Case {
        const char* row;
        std::vector<std::string> choices;
        const char* chosen;
        const char* key;
        int index;
        int detailRow;
    } cases[] = {
        {"定时提醒", WaitingViewController::timeChoices(), "提前5分钟", "timesIndex", 3, 0},
        {"距离提醒", WaitingViewController::distanceChoices(), "提前2个站", "distancesIndex", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        tap(c.row);
        // Stops the case here, because every picker() call below would be null.
        ASSERT_TRUE(picker());
        EXPECT_EQ(picker()->rows(), c.choices);
        EXPECT_EQ(picker()->selectedIndex(), 0);
        EXPECT_EQ(picker()->title(), "");
        pick(c.chosen);
        // Picking a row closes the sheet.
        EXPECT_EQ(picker(), nullptr);
        EXPECT_EQ(detail(c.detailRow), c.chosen);
        EXPECT_EQ(stored().integerForKey(c.key), c.index);

        // The sheet opens on the stored lead; cancelling keeps it.
        tap(c.row);
        ASSERT_TRUE(picker());
        EXPECT_EQ(picker()->selectedIndex(), c.index);
        pick("cancel");
        EXPECT_EQ(detail(c.detailRow), c.chosen);
        EXPECT_EQ(stored().integerForKey(c.key), c.index);
    }
    EXPECT_FALSE(screen->timeSwitch()->isOn());
    EXPECT_FALSE(screen->distanceSwitch()->isOn());
    // No value at all, not merely false: picking a lead never writes either switch key.
    EXPECT_FALSE(stored().objectForKey("timeSwitch").has_value());
    EXPECT_FALSE(stored().objectForKey("distanceSwitch").has_value());
}

TEST_F(WaitingViewControllerTest, OpeningAgainShowsWhatWasStored) {
    tap("@distanceSwitch");
    tap("距离提醒");
    pick("提前4个站");
    tap("定时提醒");
    pick("提前10分钟");

    // A new controller has only the store to go on, so these values show what it read back.
    open();
    EXPECT_FALSE(screen->timeSwitch()->isOn());
    EXPECT_TRUE(screen->distanceSwitch()->isOn());
    EXPECT_EQ(detail(0), "提前10分钟");
    EXPECT_EQ(detail(1), "提前4个站");
}

}  // namespace
