// The about table and the pages it opens, and the city list that nothing opens yet.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ASTableViewController.h"
#include "core/PublicCity.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Device.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "more/AboutViewController.h"
#include "more/CityListViewController.h"
#include "more/ServiceViewController.h"
#include "more/SupportViewController.h"
#include "support/AppTesting.h"

using testing_support::AppTest;

// Each test starts with the app launched, its four launch requests answered and settled, and the
// more tab selected, so any screen pushed on stack() is on screen and can be tapped by its row
// titles.
class AboutPagesTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The launch checks are waited for before any page is pushed, so none of their answers
        // arrives while a test reads a page.
        launch();
        ASSERT_TRUE(awaitRequests(4));
        settle();
        // The pages are pushed on the more tab, on screen.
        ASSERT_TRUE(driver->tap("更多").ok);
        driver->wait(0);
    }
    // The more tab is the fourth controller of the tab bar, at index 3; at() throws if there are
    // fewer, and the cast gives null if that tab is not a navigation controller.
    std::shared_ptr<kit::NavigationController> stack() const {
        return std::dynamic_pointer_cast<kit::NavigationController>(
            delegate()->tabBarController()->viewControllers().at(3));
    }
    // Pushes without animation and hands back the same typed pointer, so a test keeps its screen's
    // own methods after the push.
    template <class T>
    std::shared_ptr<T> push(std::shared_ptr<T> screen) {
        stack()->pushViewController(screen, false);
        driver->wait(0);
        return screen;
    }
    // Each visible row as "text|detail".
    static std::vector<std::string> rows(kit::TableView& table) {
        std::vector<std::string> texts;
        // Only cells in view are read, so rows scrolled off the table are absent; a cell with no
        // detail label gives "text|".
        for (const auto& cell : table.visibleCells()) {
            auto detail = cell->detailTextLabel();
            texts.push_back(cell->textLabel()->text() + "|" + (detail ? detail->text() : ""));
        }
        return texts;
    }
};

// The about table reads the current city once, when it is built: the support row appears only for
// the city with the support flag set, and choosing another city later leaves the rows unchanged.
TEST_F(AboutPagesTest, RowsFollowTheCityTheTableIsBuiltIn) {
    struct Case {
        const char* name;
        const char* number;
        bool support;
        const char* group;  // the deployment's support group of the city
    };
    const Case cases[] = {{"深圳", "860515", true, "183746520  296158374"},
                          {"天津", "860201", false, "274619385"},
                          {"重庆", "862307", false, "310482756"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Public::setCityName(c.name, c.number);
        auto about = push(kit::make<AboutViewController>(kit::TableViewStyle::Grouped));
        EXPECT_EQ(about->title(), "关于我们");
        std::vector<std::string> expected{"官方微博|@深圳塔维科技", "官方微信|朗途", "反馈Q群|" + std::string(c.group),
                                          "版权所有|深圳塔维科技有限公司", "服务条款|"};
        if (c.support) expected.push_back("软件支持|");
        EXPECT_EQ(rows(*about->tableView()), expected);
        // Row 2 is the feedback group row; its detail allows two lines in every city, not only
        // where two groups are listed.
        EXPECT_EQ(about->tableView()->visibleCells()[2]->detailTextLabel()->numberOfLines(), 2);
        EXPECT_EQ(about->tableView()->visibleCells()[4]->accessoryType(),
                  kit::TableViewCellAccessoryType::DisclosureIndicator);
        // A city chosen afterwards leaves the table as it was built.
        Public::setCityName(c.support ? "天津" : "深圳", c.support ? "860201" : "860515");
        EXPECT_EQ(rows(*about->tableView()), expected);
        // Back to the root, so the next case pushes a fresh table on the same stack.
        stack()->popToRootViewController(false);
        driver->wait(0);
    }
}

TEST_F(AboutPagesTest, TheTermsScrollOverTheirFullHeightAndSupportHasItsPage) {
    auto about = push(kit::make<AboutViewController>(kit::TableViewStyle::Grouped));
    ASSERT_TRUE(driver->tap("服务条款").ok);
    // wait(1) gives the tap's push time to finish before the top controller is read.
    driver->wait(1);
    auto terms = std::dynamic_pointer_cast<ServiceViewController>(stack()->topViewController());
    ASSERT_TRUE(terms);
    EXPECT_EQ(terms->title(), "关于我们");
    ASSERT_TRUE(terms->scrollView());
    EXPECT_EQ(terms->scrollView()->contentSize(),
              (kit::Size{kit::Device::current().screenBounds().size.width, 1063}));
    // The pop returns to the about table, so the next tap finds its rows.
    stack()->popViewController(false);
    driver->wait(0);

    ASSERT_TRUE(driver->tap("软件支持").ok);
    driver->wait(1);
    auto support = std::dynamic_pointer_cast<SupportViewController>(stack()->topViewController());
    ASSERT_TRUE(support);
    EXPECT_EQ(support->title(), "软件支持");
    stack()->popViewController(false);
    driver->wait(0);

    // The fixed facts open nothing.
    ASSERT_TRUE(driver->tap("官方微博").ok);
    driver->wait(1);
    EXPECT_EQ(stack()->topViewController(), about);
}

// While it is loading, the city list has two sections: the first holds one row with empty text,
// and the second holds none.
TEST_F(AboutPagesTest, TheCityListShowsOneEmptyRow) {
    auto list = push(kit::make<CityListViewController>());
    EXPECT_TRUE(list->isLoading());
    auto& table = *list->tableView();
    EXPECT_EQ(table.numberOfSections(), 2);
    EXPECT_EQ(table.numberOfRowsInSection(0), 1);
    EXPECT_EQ(table.numberOfRowsInSection(1), 0);
    ASSERT_EQ(table.visibleCells().size(), 1u);
    EXPECT_EQ(table.visibleCells()[0]->textLabel()->text(), "");
}
