/*
 * Tests the action-sheet string picker through a small screen whose row button opens the picker on
 * a stored lead index and stores the chosen one. Each fixture test launches the screen and taps
 * that row, so a picker is already up. shownPicker finds it as the newest visible alert. Console
 * commands ("pick", "tap") and raw touches must end in the same callbacks a user's taps would.
 * Cancellation, rows that do not exist, clamped initial rows, empty lists and vanished targets are
 * covered.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DriverTesting.h"
#include "kit/ui/ActionSheetStringPicker.h"
#include "kit/ui/Button.h"
#include "kit/ui/PickerView.h"

using namespace kit;
using namespace kit::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Five rows: index 1 is the default stored lead and index 4 the last row.
const std::vector<std::string> leads{"提前1分钟", "提前2分钟", "提前3分钟", "提前5分钟", "提前10分钟"};

// The waiting-reminder settings in outline: a row that opens the picker on the stored
// lead, whose action stores the chosen one.
class LeadScreen : public ViewController {
public:
    void loadView() override {
        auto root = make<View>(Rect(0, 0, 320, 568));
        root->setBackgroundColor(Color::white());
        setView(root);
        auto row = make<Button>(ButtonType::System, Rect(0, 100, 320, 44));
        row->setTitle("定时提醒");
        row->addTarget(weakSelf(), [this](Control&) { open(); }, ControlEventTouchUpInside);
        root->addSubview(row);
    }
    void open() {
        // The picker opens on the stored index with an empty title over this screen's view. A
        // choice goes to choose and a cancel adds "cancelled" to the log.
        ActionSheetStringPicker::showPicker("", leads, stored, weakSelf(), [this](int index) { choose(index); },
                                            [this] { log.push_back("cancelled"); }, view().get());
    }
    void choose(int index) {
        stored = index;
        log.push_back("chose " + std::to_string(index));
    }

    // Starting at 1 lets a done without turning report index 1, which cannot be mistaken for an
    // untouched 0.
    int stored = 1;
    std::vector<std::string> log;
};

std::shared_ptr<ActionSheetStringPicker> shownPicker() {
    const auto& alerts = Application::shared().visibleAlerts();
    // The newest visible alert is the topmost. If it is not a string picker, the cast gives null
    // and tests read that as no picker.
    return alerts.empty() ? nullptr : std::dynamic_pointer_cast<ActionSheetStringPicker>(alerts.back());
}

class PickerSheet : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        launch(screen);
        tap("定时提醒");
    }
    std::shared_ptr<LeadScreen> screen = make<LeadScreen>();
};

TEST_F(PickerSheet, ComesUpOverTheScreenTurnedToTheStoredRow) {
    auto picker = shownPicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->selectedIndex(), 1);
    // The sheet covers the whole 320x568 screen with 40% black. The wheel sits at the bottom at y
    // 568 - 216 = 352 and shows the stored row.
    EXPECT_EQ(picker->frame(), Rect(0, 0, 320, 568));
    EXPECT_EQ(picker->backgroundColor(), Color(0, 0, 0, 0.4));
    auto lines = screenLines();
    EXPECT_THAT(lines, Contains(HasSubstr("ActionSheetStringPicker (0, 0, 320, 568)")));
    EXPECT_THAT(lines, Contains(HasSubstr("PickerView (0, 352, 320, 216) \"提前2分钟\"")));
    // The rows around the middle show, so the rider (and the console) sees the choices.
    for (const auto& lead : leads) EXPECT_THAT(lines, Contains(HasSubstr("\"" + lead + "\""))) << lead;
    // The screen below takes no touches while the sheet is up.
    EXPECT_FALSE(driver.tap("定时提醒").ok);
}

TEST_F(PickerSheet, ConsoleAndButtonsDoWhatTheRiderDoes) {
    struct Case {
        std::vector<std::string> commands;
        std::vector<std::string> log;
        int stored;
    } cases[] = {
        {{"pick 提前3分钟"}, {"chose 2"}, 2},
        {{"pick 4"}, {"chose 4"}, 4},
        {{"pick cancel"}, {"cancelled"}, 1},
        {{"tap 完成"}, {"chose 1"}, 1},
        {{"tap 提前10分钟", "tap 取消"}, {"cancelled"}, 1},  // turning then cancelling hands back nothing
        {{"tap 提前10分钟", "tap 完成"}, {"chose 4"}, 4},
    };
    // Each case resets the stored index and log and reopens the picker if the last case closed it.
    // That keeps the cases independent within one fixture. "pick 提前3分钟" selects by title (index
    // 2), and "pick 4" selects by index.
    for (const auto& c : cases) {
        screen->stored = 1;
        screen->log.clear();
        if (!shownPicker()) tap("定时提醒");
        for (const auto& command : c.commands) EXPECT_EQ(driver.runCommand(command), "ok") << command;
        EXPECT_EQ(screen->log, c.log) << c.commands.front();
        EXPECT_EQ(screen->stored, c.stored) << c.commands.front();
        // Every outcome, done or cancel, takes the sheet away.
        EXPECT_FALSE(shownPicker()) << c.commands.front();
    }
}

TEST_F(PickerSheet, PickingARowThatIsNotThereLeavesTheSheetUp) {
    // An unknown title, index 5 past the last row, a negative index, a partly numeric string and
    // empty input are all rejected. The sheet stays up and no callback runs.
    for (const char* row : {"提前7分钟", "5", "-1", "1x", ""}) {
        auto result = driver.runCommand(std::string("pick ") + row);
        EXPECT_THAT(*result, HasSubstr("error: the picker has no row")) << row;
    }
    EXPECT_TRUE(shownPicker());
    EXPECT_THAT(screen->log, IsEmpty());
    driver.runCommand("pick cancel");
    // After a cancel no picker remains, so a pick reports that none is open.
    EXPECT_EQ(driver.runCommand("pick 1"), "error: no picker is open");
}

TEST_F(PickerSheet, TheWheelTurnsByTapsAndDrags) {
    auto picker = shownPicker();
    auto wheel = picker->pickerView();
    int changes = 0;
    wheel->addAction(ControlEventValueChanged, [&](Control&) { ++changes; });
    // The wheel's centre in window coordinates (converted to no view), where driver touches are
    // given.
    Point middle = wheel->convertRectTo(wheel->bounds(), nullptr).center();

    // A drag two rows up brings the row two below into the middle.
    driver.touchDown(middle);
    driver.touchMove({middle.x, middle.y - 30});
    // Dragging up by two row heights from row 1 brings row 3 into the middle. The 30-point move is
    // only a waypoint, and the whole drag reports a single value change.
    driver.touchMove({middle.x, middle.y - 2 * PickerView::rowHeight});
    driver.touchUp({middle.x, middle.y - 2 * PickerView::rowHeight});
    EXPECT_EQ(wheel->selectedRow(), 3);
    EXPECT_EQ(changes, 1);
    // A drag past the end stops at the last row.
    driver.touchDown(middle);
    driver.touchMove({middle.x, middle.y - 300});
    driver.touchUp({middle.x, middle.y - 300});
    // A 300-point drag runs past the remaining rows, so the selection stops at row 4 and counts as
    // the second change.
    EXPECT_EQ(wheel->selectedRow(), 4);
    // A tap on the middle row changes nothing; code sends nothing.
    driver.touchDown(middle);
    driver.touchUp(middle);
    wheel->selectRow(0, true);
    // The count stays at 2: tapping the row already in the middle and selecting from code send no
    // change.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(wheel->selectedRow(), 0);
}

TEST_F(PickerSheet, TheInitialRowIsClampedAndEmptyRowsHandBackNothing) {
    driver.runCommand("pick cancel");
    struct Case {
        std::vector<std::string> rows;
        int initial, selected;
    } cases[] = {{leads, -3, 0}, {leads, 4, 4}, {leads, 9, 4}, {{}, 2, -1}};
    for (const auto& c : cases) {
        std::vector<std::string> done;
        auto picker = ActionSheetStringPicker::showPicker(
            "提醒", c.rows, c.initial,
            [&](ActionSheetStringPicker&, int index, const std::string& value) {
                done.push_back(std::to_string(index) + " " + value);
            },
            nullptr, nullptr);
        EXPECT_EQ(picker->selectedIndex(), c.selected) << c.initial;
        EXPECT_THAT(screenLines(), Contains(HasSubstr("\"提醒\""))) << "the title shows";
        picker->done();
        // With rows, done reports "index text", for example "4 提前10分钟". With no rows, nothing is
        // reported.
        EXPECT_EQ(done, c.rows.empty() ? std::vector<std::string>{} : std::vector<std::string>{
                                                                        std::to_string(c.selected) + " " +
                                                                        c.rows[size_t(c.selected)]});
        EXPECT_FALSE(picker->isVisible());
    }
}

TEST_F(PickerSheet, ATargetThatHasGoneHearsNothing) {
    driver.runCommand("pick cancel");
    int calls = 0;
    auto target = make<View>();
    ActionSheetStringPicker::showPicker("", leads, 0, target, [&](int) { ++calls; }, [&] { ++calls; }, nullptr);
    // Dropping the target's only owner before the pick means the picker still closes, but neither
    // callback runs.
    target.reset();
    EXPECT_EQ(driver.runCommand("pick 2"), "ok");
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(shownPicker());
}

}  // namespace
