/*
 * Tests the table view controller. Its view is a table of the chosen style whose data source and
 * delegate are the controller, held weakly, and the container sizes it like any screen's view. It
 * also clears the selection on reappearing when asked.
 */
#include "kit/ui/TableViewController.h"

#include <gtest/gtest.h>

#include "ControllerTesting.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"

using namespace kit;
using namespace kit::testing;

namespace {

// The waiting-reminder settings in outline: a grouped table of two rows.
class SettingsScreen : public TableViewController {
public:
    SettingsScreen() : TableViewController(TableViewStyle::Grouped) {}
    int numberOfRowsInSection(TableView&, int) override { return 2; }
    // A new cell is built on every call, with no reuse.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath& ip) override {
        auto cell = make<TableViewCell>(TableViewCellStyle::Value1, "Cell");
        cell->textLabel()->setText(ip.row == 0 ? "定时提醒" : "距离提醒");
        return cell;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override { picked.push_back(ip.row); }
    std::vector<int> picked;
};

class TableViewControllerTest : public ControllerTest {};

TEST_F(TableViewControllerTest, ItsViewIsATableItAnswersFor) {
    auto plain = make<TableViewController>();
    EXPECT_EQ(plain->tableView()->style(), TableViewStyle::Plain);
    // A plain controller with no overrides reports no rows.
    EXPECT_EQ(plain->tableView()->numberOfRowsInSection(0), 0);

    auto screen = make<SettingsScreen>();
    auto nav = make<NavigationController>(screen);
    show(nav);
    auto table = screen->tableView();
    ASSERT_TRUE(table);
    EXPECT_EQ(screen->view(), table);
    EXPECT_EQ(table->style(), TableViewStyle::Grouped);
    // The casts move the screen pointer to each base interface, so the comparison holds under
    // multiple inheritance.
    EXPECT_EQ(table->dataSource().get(), static_cast<TableViewDataSource*>(screen.get()));
    EXPECT_EQ(table->delegate().get(), static_cast<TableViewDelegate*>(screen.get()));
    // The container sizes it as any screen's view.
    EXPECT_EQ(table->frame(), nav->contentFrame(*screen));
    table->layoutIfNeeded();
    ASSERT_EQ(table->visibleCells().size(), 2u);
    EXPECT_EQ(table->visibleCells()[1]->textLabel()->text(), "距离提醒");
}

TEST_F(TableViewControllerTest, TheSelectionIsClearedEachTimeTheScreenIsAboutToAppear) {
    // Each round builds its own screen and stack; the push and pop make the screen appear again
    // with row 1 still selected.
    for (bool clears : {true, false}) {
        auto screen = make<SettingsScreen>();
        screen->setClearsSelectionOnViewWillAppear(clears);
        auto nav = make<NavigationController>(screen);
        auto window = show(nav);
        auto table = screen->tableView();
        table->layoutIfNeeded();
        table->selectRowAtIndexPath(IndexPath::forRow(1, 0), false);
        nav->pushViewController(make<ViewController>(), false);
        nav->popViewController(false);
        EXPECT_EQ(table->indexPathForSelectedRow().has_value(), !clears) << clears;
    }
}

TEST_F(TableViewControllerTest, TheTableDoesNotKeepItsScreenAlive) {
    auto screen = make<SettingsScreen>();
    auto table = screen->tableView();
    screen.reset();
    // Once the screen is gone, the table's data source and delegate come back empty instead of
    // keeping it alive.
    EXPECT_FALSE(table->dataSource());
    EXPECT_FALSE(table->delegate());
}

}  // namespace
