/*
 * Checks DDList, a drop-down that filters its candidate strings by a search text. Blanks in the
 * filter are dropped, case and accents are ignored, and a tab counts as a character. Matches keep
 * the candidates' order unless a comparator orders them, and an empty filter offers every
 * candidate only with showAll. The list's table fills the list's frame, and a tapped row becomes
 * the selected text and reaches the delegate as an index.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"
#include "support/TestWorld.h"
#include "support/UiState.h"
#include "transfer/DDList.h"

namespace {

using Strings = std::vector<std::string>;

class Receiver : public PassValueDelegate {
public:
    // Records every passed index in order, so one tap must give exactly one call.
    void passValueIndex(int index) override { indexes.push_back(index); }
    std::vector<int> indexes;
};

class DDListTest : public testing_support::WorldTest<testing_support::UiState> {
protected:
    std::shared_ptr<DDList> list = kit::make<DDList>(kit::Rect(54, 44, 214, 0));

    // updateData is the step that applies the text; resultList is read after it.
    Strings filtered(const std::string& text) {
        list->setSearchText(text);
        list->updateData();
        return list->resultList();
    }
};

TEST_F(DDListTest, FiltersTheCandidatesInTheirOrder) {
    struct Case {
        const char* name;
        Strings alls;
        bool showAll;
        std::string filter;
        Strings expected;
    };
    const Strings stations = {"华强北", "车公庙", "xxABCyy", "Café 大厦", "a\tbc"};
    // "ab c" loses its blank and matches "xxABCyy" regardless of case, but not "a\tbc", whose tab
    // a match would need.
    const Case cases[] = {
        {"blanks go and case does not count", stations, true, "ab c", {"xxABCyy"}},
        {"accents do not count", stations, true, "CAFE", {"Café 大厦"}},
        {"a tab is not a blank", stations, true, "a\tb", {"a\tbc"}},
        {"every match, in the order given", {"华强北", "华强南", "车公庙", "华新"}, false, "华", {"华强北", "华强南", "华新"}},
        {"an empty filter offers all", stations, true, "", stations},
        {"only blanks are an empty filter", stations, true, "   ", stations},
        {"without showAll an empty filter offers nothing", stations, false, "", {}},
        {"without showAll only blanks offer nothing", stations, false, "  ", {}},
        {"no candidates", {}, true, "华", {}},
        {"no match", stations, true, "福田", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->setAlls(c.alls);
        list->setShowAll(c.showAll);
        EXPECT_EQ(filtered(c.filter), c.expected);
        // The table shows exactly the filtered rows, no more.
        EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), int(c.expected.size()));
    }
}

TEST_F(DDListTest, KeepsTheFilterWithoutItsBlanks) {
    filtered(" 华 强\t北 ");
    EXPECT_EQ(list->searchText(), "华强\t北");
}

TEST_F(DDListTest, OrdersOnlyFilteredMatchesWithTheComparator) {
    list->setAlls({"华b", "华c", "华a"});
    auto descending = [](const std::string& a, const std::string& b) { return a > b; };
    list->setSearchText("华");
    list->updateDataUsingComparator(descending);
    EXPECT_EQ(list->resultList(), (Strings{"华c", "华b", "华a"}));
    // With a filter, the comparator put 华c first; with an empty filter the candidates come back as
    // given, so the comparator was not applied.
    list->setSearchText("");
    list->updateDataUsingComparator(descending);
    EXPECT_EQ(list->resultList(), (Strings{"华b", "华c", "华a"}));
}

TEST_F(DDListTest, TheTableFollowsTheListsFrame) {
    const auto& table = list->tableView();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->superview(), list);
    EXPECT_EQ(table->frame(), kit::Rect(0, 0, 214, 0));
    EXPECT_EQ(table->layer().borderWidth, 1.0);
    EXPECT_EQ(table->layer().borderColor, kit::Color::black());
    EXPECT_EQ(table->backgroundColor(), kit::Color::white());
    list->setFrame({54, 64, 214, 190});
    EXPECT_EQ(table->frame(), kit::Rect(0, 0, 214, 190));
}

TEST_F(DDListTest, ATappedRowIsSelectedAndReachesTheDelegate) {
    auto window = kit::make<kit::Window>();
    // The list sits in a visible key window so that touches sent to the window reach it; the
    // run-loop turn lets the table lay out its cells.
    window->makeKeyAndVisible();
    window->addSubview(list);
    list->setFrame({54, 64, 214, 190});
    auto receiver = std::make_shared<Receiver>();
    list->setDelegate(receiver);
    list->setAlls({"华强北", "车公庙", "华新"});
    filtered("华");
    kit::RunLoop::main().runFor(0);

    // Rows are 30 points high: the middle of the second row.
    const kit::Point second = list->convertPointTo({100, 45}, nullptr);
    // The filter "华" leaves 华强北 and 华新, so row 1 is 华新; y 45 lies in 30..60, the second row, and y
    // 15 in the first.
    auto cell = list->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(1, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), "华新");
    EXPECT_EQ(cell->frame().height(), 30);
    ASSERT_TRUE(window->touchDown(second));
    ASSERT_TRUE(window->touchUp(second));
    EXPECT_EQ(receiver->indexes, std::vector<int>{1});
    EXPECT_EQ(list->selectedText(), "华新");

    // A delegate that has gone hears nothing, and the list does not mind.
    receiver.reset();
    const kit::Point first = list->convertPointTo({100, 15}, nullptr);
    ASSERT_TRUE(window->touchDown(first));
    ASSERT_TRUE(window->touchUp(first));
    // Without the delegate, a tap still moves the selection.
    EXPECT_EQ(list->selectedText(), "华强北");
}

}  // namespace
