/*
 * Tests a search display controller bound to a search bar on a screen controller. Tapping the bar
 * activates it and dims the screen below the bar. Each typed text goes to the delegate, which
 * filters a fixed list of line names and decides whether the results table reloads. Cancelling, or
 * tapping the dimmed area, ends the search. LineSearchScreen serves at once as the contents
 * controller, delegate, data source and table delegate, recording its callbacks in log, while the
 * SearchDisplay fixture launches it through the driver and reads the views the controller adds
 * above the screen's header.
 */
#include "kit/ui/SearchDisplayController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DriverTesting.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TableViewCell.h"

using namespace kit;
using namespace kit::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A line search as the screens build it: a search bar in a header over the screen, a
// search display over it whose results are the lines whose names hold the text.
class LineSearchScreen : public ViewController,
                         public SearchDisplayDelegate,
                         public TableViewDataSource,
                         public TableViewDelegate {
public:
    LineSearchScreen() { setEdgesForExtendedLayout(RectEdgeNone); }

    // The header is added as the root's first subview; overlays() relies on that order and treats
    // every later subview as put there by the search display.
    void loadView() override {
        auto root = make<View>(Rect(0, 0, 320, 504));
        root->setBackgroundColor(Color::white());
        setView(root);
        header = make<View>(Rect(0, 0, 320, 64));
        root->addSubview(header);
        // The bar sits at y 20 in a 64-point header, so its bottom is at 64; the dimming overlay
        // and results table start there and run 504 - 64 = 440 points to the root's bottom.
        bar = make<SearchBar>(Rect(0, 20, 320, 44));
        // The name is what the driver's "@searchBar" tap looks up.
        bar->setName("searchBar");
        bar->setPlaceholder("请输入实时公交线路");
        header->addSubview(bar);
    }
    void viewDidLoad() override {
        // Built here, after loadView has made the bar; the contents controller is passed weakly,
        // so the controller does not keep the screen alive, as
        // ItKeepsNeitherItsScreenNorItsDelegatesAlive checks.
        display = make<SearchDisplayController>(bar, weakSelf<ViewController>());
        auto me = self<LineSearchScreen>();
        // The casts pick the one base that each setter takes out of the screen's several
        // interfaces.
        display->setDelegate(std::static_pointer_cast<SearchDisplayDelegate>(me));
        display->setSearchResultsDataSource(std::static_pointer_cast<TableViewDataSource>(me));
        display->setSearchResultsDelegate(std::static_pointer_cast<TableViewDelegate>(me));
    }

    void searchDisplayControllerWillBeginSearch(SearchDisplayController&) override { log.push_back("willBegin"); }
    void searchDisplayControllerDidBeginSearch(SearchDisplayController&) override { log.push_back("didBegin"); }
    void searchDisplayControllerWillEndSearch(SearchDisplayController&) override { log.push_back("willEnd"); }
    void searchDisplayControllerDidEndSearch(SearchDisplayController&) override { log.push_back("didEnd"); }
    // Matches are rebuilt from lines on every text change, ignoring case and diacritics; for "1"
    // four names match, and for "10" only "10路" and "K101路" do. The returned flag tells the
    // controller whether to reload, so with reloads false the table keeps its old rows.
    bool shouldReloadTableForSearchString(SearchDisplayController&, const std::string& text) override {
        log.push_back("search " + text);
        matches.clear();
        for (const auto& line : lines)
            if (text::containsIgnoringCaseAndDiacritics(line, text)) matches.push_back(line);
        return reloads;
    }

    // The count is read live from matches, so any reloadData after matches change shows the new
    // count.
    int numberOfRowsInSection(TableView&, int) override { return int(matches.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath& ip) override {
        auto cell = make<TableViewCell>(TableViewCellStyle::Default, "Cell");
        // Each cell's text is the bare name, which screenLines shows quoted and tap() can find.
        cell->textLabel()->setText(matches[size_t(ip.row)]);
        return cell;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override {
        log.push_back("picked " + matches[size_t(ip.row)]);
    }

    // The screens' way to reach the label: the first label among the results table's subviews.
    std::shared_ptr<Label> noResultsLabel() const {
        // Returns the first Label among the results table's subviews, or null when it has none.
        for (const auto& sub : display->searchResultsTableView()->subviews())
            if (auto label = std::dynamic_pointer_cast<Label>(sub)) return label;
        return nullptr;
    }

    std::vector<std::string> lines{"1路", "10路", "K101路", "高峰专线1", "旅游2线"};
    std::vector<std::string> matches;
    bool reloads = true;
    std::vector<std::string> log;
    std::shared_ptr<View> header;
    std::shared_ptr<SearchBar> bar;
    std::shared_ptr<SearchDisplayController> display;
};

class SearchDisplay : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        launch(screen);
        screen->view()->layoutIfNeeded();
    }
    // The log is cleared after the tap so that tests see only what follows the start, without
    // "willBegin" and "didBegin".
    void startSearch() {
        tap("@searchBar");
        screen->log.clear();
    }
    // The views the search display put over the screen, above its own.
    std::vector<std::shared_ptr<View>> overlays() const {
        const auto& subs = screen->view()->subviews();
        // Skips the header, the root's first subview, keeping whatever the display added after it.
        return {subs.begin() + 1, subs.end()};
    }
    bool resultsShown() const {
        auto table = screen->display->searchResultsTableView();
        // Shown needs both: the table in a hierarchy and not hidden.
        return table->superview() && !table->isHidden();
    }
    bool dimmed() const {
        auto overlay = overlays();
        // Dimmed needs the first overlay to exist, to be visible and to have a background with
        // nonzero alpha.
        return !overlay.empty() && !overlay.front()->isHidden() && overlay.front()->backgroundColor().a > 0;
    }

    std::shared_ptr<LineSearchScreen> screen = make<LineSearchScreen>();
};

TEST_F(SearchDisplay, BeginningToEditDimsTheScreenBelowTheBar) {
    EXPECT_FALSE(screen->display->isActive());
    EXPECT_TRUE(overlays().empty());
    tap("@searchBar");
    EXPECT_TRUE(screen->display->isActive());
    EXPECT_THAT(screen->log, ElementsAre("willBegin", "didBegin"));
    EXPECT_FALSE(screen->bar->cancelButton()->isHidden());
    // Dimmed from the bar's bottom down, the bar itself still usable; no results yet.
    ASSERT_EQ(overlays().size(), 2u);
    EXPECT_TRUE(dimmed());
    EXPECT_EQ(overlays().front()->frame(), Rect(0, 64, 320, 440));
    EXPECT_EQ(overlays().front()->backgroundColor(), Color(0, 0, 0, SearchDisplayController::dimmingAlpha));
    EXPECT_FALSE(resultsShown());
    EXPECT_TRUE(driver.type("x"));  // the bar keeps the keyboard
}

TEST_F(SearchDisplay, TypedTextIsSearchedAndItsResultsCoverTheScreen) {
    startSearch();
    driver.type("k");
    driver.type("1");
    // Each keystroke sends the whole text so far, not just the new character.
    EXPECT_THAT(screen->log, ElementsAre("search k", "search k1"));
    EXPECT_TRUE(resultsShown());
    // Once results show they replace the dimming.
    EXPECT_FALSE(dimmed());
    EXPECT_EQ(screen->display->searchResultsTableView()->frame(), Rect(0, 64, 320, 440));
    // "k1" matches only "K101路", so "10路" must be gone from the screen.
    EXPECT_THAT(screenLines(), Not(Contains(HasSubstr("\"10路\""))));
    EXPECT_THAT(screenLines(), Contains(HasSubstr("\"K101路\"")));
    EXPECT_TRUE(screen->noResultsLabel()->isHidden());

    tap("K101路");
    EXPECT_THAT(screen->log, Contains("picked K101路"));
}

TEST_F(SearchDisplay, ClearingTheTextBringsBackTheDimmedScreen) {
    startSearch();
    driver.type("1");
    ASSERT_TRUE(resultsShown());
    // Deleting back to an empty text hides the results and brings the dimming back, while the
    // search stays active.
    driver.deleteBackward();
    EXPECT_FALSE(resultsShown());
    EXPECT_TRUE(dimmed());
    EXPECT_TRUE(screen->display->isActive());
}

TEST_F(SearchDisplay, TheScreenDecidesWhetherTheResultsReload) {
    startSearch();
    driver.type("1");
    auto table = screen->display->searchResultsTableView();
    table->layoutIfNeeded();
    // "1" matches four of the five names.
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);

    // A screen that waits for an answer before it reloads keeps the rows shown so far.
    screen->reloads = false;
    // The text becomes "10": matches drop to 2 at once, but the table shows 4 rows until
    // reloadData.
    driver.type("0");
    table->layoutIfNeeded();
    EXPECT_EQ(screen->matches.size(), 2u);
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
}

TEST_F(SearchDisplay, TheNoResultsLabelShowsWhileTheResultsHaveNoRowsInTheScreensWords) {
    startSearch();
    auto label = screen->noResultsLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), SearchDisplayController::noResultsText);

    // "9" matches no name, so the label appears in the empty table.
    driver.type("9");
    EXPECT_THAT(screenLines(), Contains(HasSubstr("Label (0, 216, 320, 44) \"无结果\"")));
    // A screen rewords it once; the words stay through later searches.
    label->setText("未找到此线路");
    // The second "9" runs another search with no matches; the reworded text stays.
    driver.type("9");
    EXPECT_THAT(screenLines(), Contains(HasSubstr("\"未找到此线路\"")));

    driver.deleteBackward();
    driver.deleteBackward();
    // After two deletes the text is empty, and "2" then matches only "旅游2线", so the label hides.
    driver.type("2");
    EXPECT_THAT(screenLines(), Contains(HasSubstr("\"旅游2线\"")));
    EXPECT_THAT(screenLines(), Not(Contains(HasSubstr("未找到此线路"))));
    EXPECT_TRUE(label->isHidden());

    // Whoever reloads the table, the label follows its rows.
    screen->matches.clear();
    // A reload from outside the search, with matches emptied, shows the label again.
    screen->display->searchResultsTableView()->reloadData();
    EXPECT_THAT(screenLines(), Contains(HasSubstr("\"未找到此线路\"")));
}

TEST_F(SearchDisplay, TheCancelButtonEndsTheSearch) {
    startSearch();
    driver.type("1");
    // The button is tapped by its title; ending the search empties the bar, ends editing, hides
    // the cancel button and removes every overlay.
    tap("取消");
    EXPECT_FALSE(screen->display->isActive());
    EXPECT_THAT(screen->log, ElementsAre("search 1", "willEnd", "didEnd"));
    EXPECT_EQ(screen->bar->text(), "");
    EXPECT_FALSE(screen->bar->isEditing());
    EXPECT_TRUE(screen->bar->cancelButton()->isHidden());
    EXPECT_TRUE(overlays().empty());
    EXPECT_THAT(screenLines(), Not(Contains(HasSubstr("\"10路\""))));

    // A new search starts afresh.
    tap("@searchBar");
    EXPECT_TRUE(screen->display->isActive());
    EXPECT_FALSE(resultsShown());
}

TEST_F(SearchDisplay, ATapOnTheDimmedScreenEndsTheSearch) {
    startSearch();
    // The point lies below y 64, inside the dimmed area.
    driver.touchDown({160, 400});
    driver.touchUp({160, 400});
    EXPECT_FALSE(screen->display->isActive());
    EXPECT_THAT(screen->log, ElementsAre("willEnd", "didEnd"));
}

TEST_F(SearchDisplay, SettingTheStateItHasChangesNothing) {
    // Turning off an inactive display calls nothing, and the second activation adds neither
    // callbacks nor overlays.
    screen->display->setActive(false, false);
    EXPECT_TRUE(screen->log.empty());
    screen->display->setActive(true, false);
    screen->display->setActive(true, true);
    EXPECT_THAT(screen->log, ElementsAre("willBegin", "didBegin"));
    EXPECT_EQ(overlays().size(), 2u);
    // From code the search starts without the keyboard, as on the phone.
    EXPECT_FALSE(screen->bar->isEditing());
}

TEST_F(SearchDisplay, ItKeepsNeitherItsScreenNorItsDelegatesAlive) {
    auto display = screen->display;
    std::weak_ptr<LineSearchScreen> gone = screen;
    // With the application reset and both of the test's references dropped, every weak link the
    // controller holds should come back empty.
    Application::shared().resetForTests();
    screen.reset();
    screen_.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(display->searchContentsController());
    EXPECT_FALSE(display->delegate());
    EXPECT_FALSE(display->searchResultsDataSource());
    display->setActive(true, false);  // nothing to cover, nobody to tell
    // Activation still flips the state even with no screen and no delegate.
    EXPECT_TRUE(display->isActive());
}

}  // namespace
