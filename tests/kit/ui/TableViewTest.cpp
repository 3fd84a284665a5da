/*
 * Tests the table view against a scripted data source and delegate. It checks which rows and
 * section views the table asks for as it reloads and scrolls, and how it reuses cells. It checks
 * how row, header and footer rects stack in plain and grouped styles, and how reloading single
 * sections shifts what follows. It covers taps becoming delegate-approved selections, scrolling to
 * rows from code, and how cells lay out their labels, image and accessory. The Table fixture puts
 * a 320 by 400 table at y 64 of a screen, so taps go through hit testing and coordinate
 * conversion.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

using namespace kit;

namespace kit {
// Lets gtest print index paths in failure messages; argument-dependent lookup finds it in
// namespace kit.
void PrintTo(const IndexPath& ip, std::ostream* os) { *os << ip.toString(); }
}  // namespace kit

namespace {

// Data source and delegate in one, as screens do: counts the cells it is asked for and
// the cells it gets back from the reuse pool, and logs the selection calls.
class RowSource : public TableViewDataSource, public TableViewDelegate {
public:
    // There is one section per entry of rows, each with that many rows; the default {1000} gives
    // one section of 1000 rows.
    int numberOfSections(TableView&) override { return static_cast<int>(rows.size()); }
    int numberOfRowsInSection(TableView&, int section) override { return rows[section]; }
    // Logs each path asked for and counts the cells taken back from the pool. Text and accessory
    // are reset on every cell before the configure hook runs, so a reused cell carries nothing of
    // its last row. The hook may change the cell or even reload the table.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& ip) override {
        asked.push_back(ip);
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (cell) ++reused;
        else cell = make<TableViewCell>(TableViewCellStyle::Default, "row");
        cell->textLabel()->setText(ip.toString());
        cell->setAccessoryType(TableViewCellAccessoryType::None);
        if (configure) configure(table, *cell, ip);
        return cell;
    }
    // A section past the end of the list, or an empty entry, gives an empty title, which in plain
    // style means no header or footer view.
    std::string titleForHeaderInSection(TableView&, int s) override { return s < int(headers.size()) ? headers[s] : ""; }
    std::string titleForFooterInSection(TableView&, int s) override { return s < int(footers.size()) ? footers[s] : ""; }
    void commitEditingStyle(TableView&, TableViewCellEditingStyle style, const IndexPath& ip) override {
        log.push_back("commit " + ip.toString());
    }

    double heightForRowAtIndexPath(TableView& table, const IndexPath& ip) override {
        // Without a height hook, each row gets the table's rowHeight, 44 unless set, as the first
        // test's numbers show.
        return height ? height(ip) : table.rowHeight();
    }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& ip) override {
        log.push_back("willSelect " + ip.toString());
        // Returning nullopt cancels the selection; a redirect makes the table select that row
        // instead of the tapped one.
        if (refuse) return std::nullopt;
        return redirect.value_or(ip);
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override { log.push_back("didSelect " + ip.toString()); }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& ip) override {
        log.push_back("didDeselect " + ip.toString());
    }
    void accessoryButtonTapped(TableView&, const IndexPath& ip) override { log.push_back("accessory " + ip.toString()); }

    std::vector<int> rows{1000};
    std::vector<std::string> headers, footers;
    std::function<double(const IndexPath&)> height;
    std::function<void(TableView&, TableViewCell&, const IndexPath&)> configure;
    std::optional<IndexPath> redirect;
    bool refuse = false;
    std::vector<IndexPath> asked;
    int reused = 0;
    std::vector<std::string> log;
};

// Builds the index paths first to first + count - 1 of one section; for example, rowsFrom(500, 10)
// gives [0, 500] to [0, 509].
std::vector<IndexPath> rowsFrom(int first, int count, int section = 0) {
    std::vector<IndexPath> paths;
    for (int r = first; r < first + count; ++r) paths.push_back({section, r});
    return paths;
}

// A 320 x 400 table at y 64 of a screen.
class Table : public ::testing::Test {
protected:
    void SetUp() override {
        // The table sits inside the screen so that hit tests from the screen reach its cells.
        screen->addSubview(table);
        table->setDataSource(source);
        table->setDelegate(source);
    }
    void reload() {
        table->reloadData();
        // Clearing the counters after the reload leaves only what later calls ask for.
        source->asked.clear();
        source->reused = 0;
    }
    // A finger down and up at a point of the screen, through hit testing.
    void tap(Point p, Point liftAt) {
        // The touch goes to whatever view the hit test returns; lifting at another point lets
        // tests check that a tap moved off its row does not select.
        auto hit = screen->hitTest(p);
        ASSERT_TRUE(hit);
        hit->touchesBegan({Touch{p, hit}});
        hit->touchesEnded({Touch{liftAt, hit}});
    }
    void tapRow(int row) {
        Rect r = table->rectForRowAtIndexPath({0, row});
        // The row rect is in the table's content coordinates, so its centre is converted to screen
        // coordinates before the hit test.
        Point p = table->convertPointTo(r.center(), nullptr);
        tap(p, p);
    }

    std::shared_ptr<View> screen = make<View>(Rect{0, 0, 320, 568});
    std::shared_ptr<TableView> table = make<TableView>(Rect{0, 64, 320, 400});
    std::shared_ptr<RowSource> source = std::make_shared<RowSource>();
};

TEST_F(Table, ReloadAsksOnlyForTheRowsInView) {
    table->reloadData();
    EXPECT_EQ(source->asked, rowsFrom(0, 10));  // rows of 44 in 400 points: 0..9
    EXPECT_EQ(table->indexPathsForVisibleRows(), rowsFrom(0, 10));
    // 1000 rows of 44 give 44000 points of content. Row 9 spans 396 to 440 and shows its top 4
    // points, while row 10 starts below the view and has no cell.
    EXPECT_EQ(table->contentSize(), Size(320, 44000));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 9})->frame(), Rect(0, 396, 320, 44));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 10}), nullptr);
    EXPECT_EQ(table->subviews().size(), 10u);
}

// Rows of 40 fill the 400 points exactly: a row that only touches the top or the bottom
// edge shows nothing of itself and is not asked for.
TEST_F(Table, RowsThatOnlyTouchAnEdgeAreNotInView) {
    table->setRowHeight(40);
    struct Case {
        double offset;
        int first, count;
    } cases[] = {{0, 0, 10}, {40, 1, 10}, {20, 0, 11}, {989 * 40, 989, 10}};
    // Offset 40 drops row 0, which now only touches the top. Offset 20 shows half of rows 0 and
    // 10, so 11 rows. At 989 * 40 = 39560 the bottom edge is 39960, exactly where row 999 starts,
    // so that row is left out.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        table->setContentOffset({0, c.offset});
        source->asked.clear();
        table->reloadData();
        EXPECT_EQ(source->asked, rowsFrom(c.first, c.count));
        EXPECT_EQ(table->indexPathsForVisibleRows(), rowsFrom(c.first, c.count));
    }
    // The rect from 80 to 160 holds rows 2 and 3; rows 1 and 4 only touch its edges.
    EXPECT_EQ(table->indexPathsForRowsInRect({0, 80, 320, 80}), rowsFrom(2, 2));
}

TEST_F(Table, ScrollingBuildsOnlyTheRowsThatComeIntoViewFromReusedCells) {
    reload();
    auto sortedCells = [this] {
        auto cells = table->visibleCells();
        std::sort(cells.begin(), cells.end());
        return cells;
    };
    auto firstCells = sortedCells();

    // Jumping 500 rows moves every visible row out, so all ten cells go to the pool and come back
    // for rows 500 to 509.
    table->setContentOffset({0, 500 * 44});
    EXPECT_EQ(source->asked, rowsFrom(500, 10));
    EXPECT_EQ(source->reused, 10);
    EXPECT_EQ(sortedCells(), firstCells);  // the same cells, now showing other rows
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 500})->describeText(), "");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 500})->textLabel()->text(), "[0, 500]");

    source->asked.clear();
    // Moving down one row brings only row 510 in; row 500 leaves, and its cell is used for the new
    // row.
    table->setContentOffset({0, 501 * 44});
    EXPECT_EQ(source->asked, rowsFrom(510, 1));
    EXPECT_EQ(table->indexPathsForVisibleRows(), rowsFrom(501, 10));

    source->asked.clear();
    // Row 501 ends at offset + 2 and row 511 starts 2 points above the bottom edge, so both show
    // and there are 11 rows.
    table->setContentOffset({0, 501 * 44 + 42});  // two points of row 501 still show
    EXPECT_EQ(table->indexPathsForVisibleRows(), rowsFrom(501, 11));
    EXPECT_EQ(source->asked, rowsFrom(511, 1));
    EXPECT_EQ(table->subviews().size(), 11u);  // cells that left are not kept as subviews
}

TEST_F(Table, AReusedCellComesBackUnselected) {
    reload();
    table->selectRowAtIndexPath(IndexPath{0, 0}, false);
    auto selectedCell = table->cellForRowAtIndexPath({0, 0});
    EXPECT_TRUE(selectedCell->isSelected());
    // At 880, row 0 is out of view. Its cell goes to the pool and is handed out unselected, while
    // the table keeps row 0 as its selected path.
    table->setContentOffset({0, 20 * 44});
    EXPECT_FALSE(selectedCell->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 0}));

    table->setContentOffset({0, 0});  // back in view: shown selected again
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 0})->isSelected());
}

TEST_F(Table, RowHeightsComeFromTheDelegate) {
    source->rows = {10};
    // Heights repeat 30, 40, 50 by row, so ten rows total 3 * 120 + 30 = 390.
    source->height = [](const IndexPath& ip) { return 30.0 + (ip.row % 3) * 10; };
    table->reloadData();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 4}), Rect(0, 150, 320, 40));  // 30 + 40 + 50 + 30 above
    EXPECT_EQ(table->contentSize().height, 390);
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 155}), (IndexPath{0, 4}));
    // 390 is the end of the content, past the last row, so no row is there; paths outside the data
    // give empty rects.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 390}), std::nullopt);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 10}), Rect());
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), Rect());
}

TEST_F(Table, SectionTitlesAndTableHeaderAndFooterArePlacedInOrder) {
    source->rows = {3, 2};
    source->headers = {"常用线路"};
    source->footers = {"", "共 2 条"};
    table->setTableHeaderView(make<View>(Rect{0, 0, 100, 50}));
    table->setTableFooterView(make<View>(Rect{0, 0, 100, 30}));
    table->reloadData();

    EXPECT_EQ(table->tableHeaderView()->frame(), Rect(0, 0, 320, 50));  // as wide as the table
    // Plain headers with a title are 22 high, so section 0's header runs 50 to 72 and its three
    // rows end at 204. Section 0's empty footer and section 1's missing header take no space.
    // Section 1's two rows end at 292, its footer runs to 314, and the 30-point table footer ends
    // at 344.
    EXPECT_EQ(table->rectForHeaderInSection(0), Rect(0, 50, 320, 22));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 72);
    EXPECT_EQ(table->rectForFooterInSection(0).height(), 0);  // plain: nothing without a title
    EXPECT_EQ(table->rectForHeaderInSection(1), Rect(0, 204, 320, 0));
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).y(), 204);
    EXPECT_EQ(table->rectForFooterInSection(1), Rect(0, 292, 320, 22));
    EXPECT_EQ(table->tableFooterView()->frame(), Rect(0, 314, 320, 30));
    EXPECT_EQ(table->contentSize().height, 344);

    auto header = table->headerViewForSection(0);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->superview(), table);
    EXPECT_EQ(header->frame(), Rect(0, 50, 320, 22));
    ASSERT_EQ(header->subviews().size(), 1u);
    EXPECT_EQ(header->subviews()[0]->describeText(), "常用线路");
    // Section 1 has no header title, so it has no header view; its footer has one that holds its
    // title.
    EXPECT_EQ(table->headerViewForSection(1), nullptr);
    ASSERT_TRUE(table->footerViewForSection(1));
    EXPECT_EQ(table->footerViewForSection(1)->subviews()[0]->describeText(), "共 2 条");
}

TEST_F(Table, GroupedSectionsArePadded) {
    auto grouped = make<TableView>(Rect{0, 0, 320, 400}, TableViewStyle::Grouped);
    source->rows = {1, 1};
    source->headers = {"A"};
    grouped->setDataSource(source);
    grouped->setDelegate(source);
    grouped->reloadData();
    EXPECT_EQ(grouped->rectForHeaderInSection(0).height(), 32);  // padding and a title line
    EXPECT_EQ(grouped->rectForFooterInSection(0).height(), 10);
    EXPECT_EQ(grouped->rectForHeaderInSection(1).height(), 10);
    // Section 1's row follows a 32-point header, one row of 44, a 10-point footer and a 10-point
    // header, since section 1's header has no title.
    EXPECT_EQ(grouped->rectForRowAtIndexPath({1, 0}).y(), 32 + 44 + 10 + 10);
}

TEST_F(Table, DelegateHeaderViewsAndHeights) {
    struct WithHeaderView : RowSource {
        std::shared_ptr<View> viewForHeaderInSection(TableView&, int section) override {
            // Section 0 gets its own view at 60 points; other sections fall back to
            // automaticHeight.
            return section == 0 ? banner : nullptr;
        }
        double heightForHeaderInSection(TableView&, int section) override { return section == 0 ? 60 : automaticHeight; }
        std::shared_ptr<View> banner = make<View>();
    };
    auto custom = std::make_shared<WithHeaderView>();
    custom->rows = {2};
    table->setDataSource(custom);
    table->setDelegate(custom);
    table->reloadData();
    EXPECT_EQ(table->headerViewForSection(0), custom->banner);
    // The table gives the delegate's view the full width and the height it was given, and the
    // first row starts below it.
    EXPECT_EQ(custom->banner->frame(), Rect(0, 0, 320, 60));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 60);
}

// A long list of sections with headers of their own builds the headers it shows, as
// it builds only the cells it shows; a header asked for keeps its place as it comes.
TEST_F(Table, SectionViewsWithTheirOwnHeightsAreAskedForAsTheyComeIntoView) {
    struct ManyHeaders : RowSource {
        std::shared_ptr<View> viewForHeaderInSection(TableView&, int section) override {
            headersAsked.push_back(section);
            return make<View>();
        }
        double heightForHeaderInSection(TableView&, int) override { return 50; }
        std::vector<int> headersAsked;
    };
    auto many = std::make_shared<ManyHeaders>();
    // 2000 sections of one row, each with a 50-point header, make 94 points a section.
    many->rows.assign(2000, 1);
    table->setDataSource(many);
    table->setDelegate(many);
    table->reloadData();
    // 94 points a section on a table 400 high: sections 0 to 4 show.
    EXPECT_EQ(many->headersAsked, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(table->rectForHeaderInSection(1999).y(), 1999 * 94);
    // Scrolling to 10 points above the last section's header builds that header in its place
    // without building the ones skipped over.
    table->setContentOffset({0, 1999 * 94 - 10});
    ASSERT_TRUE(table->headerViewForSection(1999));
    EXPECT_EQ(table->headerViewForSection(1999)->frame().y(), 1999 * 94);
    EXPECT_LT(many->headersAsked.size(), 12u) << "no header between the two places was built";
}

// Sections with header views of their own height (30), which log what the table asks of
// them: as a list of plans that open one at a time.
struct Sections : RowSource {
    double heightForHeaderInSection(TableView&, int section) override {
        headerHeightsAsked.push_back(section);
        return 30;
    }
    std::shared_ptr<View> viewForHeaderInSection(TableView&, int section) override {
        headersAsked.push_back(section);
        return make<View>();
    }
    double heightForRowAtIndexPath(TableView& table, const IndexPath& ip) override {
        rowHeightsAsked.push_back(ip);
        return RowSource::heightForRowAtIndexPath(table, ip);
    }
    // Resets the three logs here and the base's asked list, so a test sees only what follows.
    void clear() {
        headerHeightsAsked.clear();
        headersAsked.clear();
        rowHeightsAsked.clear();
        asked.clear();
    }
    std::vector<int> headerHeightsAsked, headersAsked;
    std::vector<IndexPath> rowHeightsAsked;
};

// Opening one section of a long list asks again about that section alone, however many
// there are: the sections after it move down by what it grew, the others keep their
// header views, and the rows in view are asked for again.
TEST_F(Table, ReloadingASectionAsksOnlyAboutItAndMovesTheSectionsAfterIt) {
    auto sections = std::make_shared<Sections>();
    // 2000 empty sections of one 30-point header each; the row height hook gives 20 + 10 * row.
    sections->rows.assign(2000, 0);
    sections->height = [](const IndexPath& ip) { return 20.0 + 10 * ip.row; };
    table->setDataSource(sections);
    table->setDelegate(sections);
    table->reloadData();
    ASSERT_EQ(table->contentSize().height, 2000 * 30);
    auto header0 = table->headerViewForSection(0);
    auto header2 = table->headerViewForSection(2);
    ASSERT_TRUE(header0 && header2);

    sections->clear();
    sections->rows[1] = 3;  // rows of 20, 30 and 40
    table->reloadSections({1}, TableViewRowAnimation::None);
    EXPECT_EQ(sections->headerHeightsAsked, (std::vector<int>{1}));
    EXPECT_EQ(sections->rowHeightsAsked, rowsFrom(0, 3, 1));
    EXPECT_EQ(sections->headersAsked, (std::vector<int>{1}));  // its header is new, the others stay
    EXPECT_EQ(table->headerViewForSection(0), header0);
    EXPECT_EQ(table->headerViewForSection(2), header2);
    EXPECT_EQ(sections->asked, rowsFrom(0, 3, 1));
    EXPECT_EQ(table->indexPathsForVisibleRows(), rowsFrom(0, 3, 1));

    // Section 1 grows by 20 + 30 + 40 = 90. It runs 30 to 150, its third row starts at 30 + 30 +
    // 20 + 30 = 110, and every later header moves down 90.
    EXPECT_EQ(table->rectForSection(1), Rect(0, 30, 320, 120));
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 2}), Rect(0, 110, 320, 40));
    EXPECT_EQ(table->rectForHeaderInSection(2), Rect(0, 150, 320, 30));
    EXPECT_EQ(table->rectForHeaderInSection(1999), Rect(0, 1999 * 30 + 90, 320, 30));
    EXPECT_EQ(header2->frame(), Rect(0, 150, 320, 30));
    EXPECT_EQ(table->contentSize().height, 2000 * 30 + 90);
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 115}), (IndexPath{1, 2}));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 155}), std::nullopt);  // a header

    // Closed again, the list is as it was.
    sections->rows[1] = 0;
    table->reloadSections({1}, TableViewRowAnimation::None);
    // Going back to no rows puts section 2's header at 60 again, two headers down.
    EXPECT_EQ(table->rectForHeaderInSection(2), Rect(0, 60, 320, 30));
    EXPECT_EQ(table->contentSize().height, 2000 * 30);
    EXPECT_TRUE(table->indexPathsForVisibleRows().empty());
}

// An in-place reload and a full one lay out the same list, wherever it is scrolled: the
// section views follow the scrolling and leave the table with the sections they belong to.
// The sections are opened (and some closed again) in order, against it and at random, so
// that each moves the sections after it while earlier moves are still on their way.
TEST_F(Table, ReloadedSectionsAreLaidOutAsAFullReloadWould) {
    const std::vector<int> orders[] = {
        {0, 7, 150, 299},
        {299, 150, 7, 0},
        {150, 7, 150, 299, 0, 298, 7, 1},  // a section named twice closes again
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        auto sections = std::make_shared<Sections>();
        // 300 sections of one 44-point row under a 30-point header, 74 points each; toggling a
        // section between 1 and 5 rows grows or shrinks it by 176.
        sections->rows.assign(300, 1);
        auto inPlace = make<TableView>(Rect{0, 64, 320, 400});
        auto reference = make<TableView>(Rect{0, 64, 320, 400});
        reference->setDataSource(sections);
        reference->setDelegate(sections);
        inPlace->setDataSource(sections);
        inPlace->setDelegate(sections);
        inPlace->reloadData();
        for (int s : order) {
            sections->rows[size_t(s)] = sections->rows[size_t(s)] == 1 ? 5 : 1;
            inPlace->reloadSections({s}, TableViewRowAnimation::None);
        }
        // The reference asks for everything after all the toggles, so it lays out what the
        // in-place table should have reached.
        reference->reloadData();
        ASSERT_EQ(inPlace->contentSize(), reference->contentSize());
        for (int s = 0; s < 300; ++s) {
            SCOPED_TRACE(s);
            ASSERT_EQ(inPlace->rectForSection(s), reference->rectForSection(s));
            ASSERT_EQ(inPlace->rectForRowAtIndexPath({s, 0}), reference->rectForRowAtIndexPath({s, 0}));
        }
        // The offsets are the top, inside section 7, past section 150, and the last page.
        for (double offset : {0.0, 7 * 74.0 + 10, 150 * 74.0 + 600, inPlace->contentSize().height - 400}) {
            SCOPED_TRACE(offset);
            inPlace->setContentOffset({0, offset});
            reference->setContentOffset({0, offset});
            EXPECT_EQ(inPlace->indexPathsForVisibleRows(), reference->indexPathsForVisibleRows());
            int shown = 0;
            for (int s = 0; s < 300; ++s) {
                auto header = inPlace->headerViewForSection(s);
                EXPECT_EQ(bool(header), bool(reference->headerViewForSection(s))) << s;
                if (!header) continue;
                ++shown;
                EXPECT_EQ(header->frame(), reference->headerViewForSection(s)->frame()) << s;
            }
            EXPECT_GT(shown, 0);
            // Equal subview counts mean the in-place table keeps no cell or section view that has
            // left view.
            EXPECT_EQ(inPlace->subviews().size(), reference->subviews().size());
            EXPECT_EQ(inPlace->indexPathForRowAtPoint({10, offset + 200}),
                      reference->indexPathForRowAtPoint({10, offset + 200}));
        }
    }
}

// A section that is not there, or a count of sections that changed, needs everything
// asked again.
TEST_F(Table, ReloadingSectionsThatCannotBeReloadedAloneReloadsAll) {
    auto sections = std::make_shared<Sections>();
    sections->rows = {1, 1, 1};
    table->setDataSource(sections);
    table->setDelegate(sections);
    table->reloadData();
    struct Case {
        std::vector<int> rows;
        std::vector<int> reloaded;
    } cases[] = {{{1, 1, 1, 2}, {1}}, {{2, 1}, {0}}, {{2, 2, 2}, {3}}, {{1, 1, 1}, {-1}}};
    // In each case the section count changes or the named section is out of range, and the rows
    // carry over from case to case. A header height asked for every section shows that a full
    // reload happened.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.rows));
        sections->rows = c.rows;
        sections->clear();
        table->reloadSections(c.reloaded, TableViewRowAnimation::None);
        EXPECT_EQ(sections->headerHeightsAsked.size(), c.rows.size());
        ASSERT_EQ(table->numberOfSections(), int(c.rows.size()));
        for (size_t s = 0; s < c.rows.size(); ++s) EXPECT_EQ(table->numberOfRowsInSection(int(s)), c.rows[s]);
    }
}

TEST_F(Table, PlainHeadersStayPinnedUntilTheirSectionEnds) {
    source->rows = {20, 20};
    source->headers = {"A", "B"};
    table->reloadData();
    // Section 0 spans 0..902 (22 + 20 rows of 44).
    table->setContentOffset({0, 100});
    // Scrolled into section 0, its header stays pinned at the top of the view.
    EXPECT_EQ(table->headerViewForSection(0)->frame().y(), 100);
    // At 890 a header pinned at the top would run to 912, past the section's end at 902, so it
    // stops at 902 - 22 = 880.
    table->setContentOffset({0, 890});
    EXPECT_EQ(table->headerViewForSection(0)->frame().y(), 880);  // pushed up by the next section
    EXPECT_EQ(table->headerViewForSection(1)->frame().y(), 902);
    table->setContentOffset({0, 1200});
    // At 1200, section 0 is out of view and has no header view; section 1's pinned header is the
    // last subview, drawn over the cells.
    EXPECT_EQ(table->headerViewForSection(0), nullptr);
    EXPECT_EQ(table->subviews().back(), table->headerViewForSection(1));  // above the cells
}

TEST_F(Table, ATapOnARowSelectsItThroughTheDelegate) {
    source->rows = {20};
    reload();
    auto cell = table->cellForRowAtIndexPath({0, 2});
    Point p = table->convertPointTo(table->rectForRowAtIndexPath({0, 2}).center(), nullptr);
    auto hit = screen->hitTest(p);
    EXPECT_EQ(hit, cell->contentView());  // the label takes no touches

    hit->touchesBegan({Touch{p, hit}});
    // Touching down only highlights the cell; the delegate hears nothing until the finger lifts.
    EXPECT_TRUE(cell->isHighlighted());
    EXPECT_TRUE(source->log.empty());
    hit->touchesEnded({Touch{p, hit}});
    EXPECT_FALSE(cell->isHighlighted());
    EXPECT_TRUE(cell->isSelected());
    EXPECT_EQ(cell->describeState(), "selected");
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));

    tapRow(4);
    // The new row's willSelect comes first, then the old row is deselected, then the new row's
    // didSelect follows.
    EXPECT_EQ(source->log, (std::vector<std::string>{"willSelect [0, 2]", "didSelect [0, 2]", "willSelect [0, 4]",
                                                     "didDeselect [0, 2]", "didSelect [0, 4]"}));
    EXPECT_FALSE(cell->isSelected());
}

TEST_F(Table, TheDelegateCanRefuseOrRedirectASelection) {
    source->rows = {20};
    reload();
    source->refuse = true;
    tapRow(1);
    // A refused selection leaves nothing selected.
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);

    source->refuse = false;
    source->redirect = IndexPath{0, 3};
    tapRow(1);
    // The redirect selects row 3 although row 1 was tapped, and didSelect names row 3.
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));
    EXPECT_EQ(source->log.back(), "didSelect [0, 3]");
}

TEST_F(Table, TouchesThatDoNotSelect) {
    source->rows = {20};
    reload();
    // None of the following reach the delegate: a finger lifted over the next row, a 30-point
    // drag, a tap while selection is off, and a tap while editing.
    Point p = table->convertPointTo(table->rectForRowAtIndexPath({0, 1}).center(), nullptr);
    tap(p, {p.x, p.y + 44});  // lifted over another row
    auto hit = screen->hitTest(p);
    hit->touchesBegan({Touch{p, hit}});
    hit->touchesMoved({Touch{{p.x, p.y + 30}, hit}});  // a drag, not a tap
    hit->touchesEnded({Touch{p, hit}});
    table->setAllowsSelection(false);
    tapRow(1);
    table->setAllowsSelection(true);
    table->setEditing(true);
    tapRow(1);
    EXPECT_TRUE(source->log.empty());
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(Table, SelectionFromCodeIsQuietAndReloadClearsIt) {
    source->rows = {20};
    reload();
    table->selectRowAtIndexPath(IndexPath{0, 15}, false, TableViewScrollPosition::Top);
    // 20 rows end at 880, so the largest offset is 880 - 400 = 480; row 15's top at 660 cannot
    // reach the top of the view, and the offset stops at 480.
    EXPECT_EQ(table->contentOffset().y, 20 * 44 - 400);  // as far towards row 15 as the end allows
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 15})->isSelected());
    table->deselectRowAtIndexPath({0, 15}, false);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 15})->isSelected());
    table->selectRowAtIndexPath(IndexPath{0, 16}, false);
    // Selection by code calls no delegate method, and a full reload drops the selected path.
    table->reloadData();
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_TRUE(source->log.empty());
}

TEST_F(Table, ScrollingToARow) {
    reload();
    struct Case {
        int row;
        TableViewScrollPosition position;
        double offset;
    };
    // Cases run in order, each from the offset the last one left. Row 100 at the middle is 4422 -
    // 200. Row 95 (4180 to 4224) is inside 4044 to 4444 and stays. Row 120, below the view,
    // scrolls just enough to show its bottom, 5324 - 400. Row 999 at the top clamps to 43600, and
    // row 0 at the middle clamps to 0.
    for (const Case& c : {Case{100, TableViewScrollPosition::Top, 4400},
                          Case{100, TableViewScrollPosition::Middle, 4400 + 22 - 200},
                          Case{100, TableViewScrollPosition::Bottom, 4444 - 400},
                          Case{95, TableViewScrollPosition::None, 4444 - 400},  // in view: stays
                          Case{120, TableViewScrollPosition::None, 120 * 44 + 44 - 400},
                          Case{999, TableViewScrollPosition::Top, 44000 - 400},
                          Case{0, TableViewScrollPosition::Middle, 0}}) {
        table->scrollToRowAtIndexPath({0, c.row}, c.position, false);
        EXPECT_EQ(table->contentOffset().y, c.offset) << c.row;
        EXPECT_TRUE(table->cellForRowAtIndexPath({0, c.row}));
    }
}

TEST_F(Table, ADataSourceThatReloadsWhileHandingOutACell) {
    // The load-more row: building the last row fetches the next page and reloads.
    source->rows = {10};
    source->configure = [this](TableView& t, TableViewCell&, const IndexPath& ip) {
        // Building the last row adds 20 rows and reloads from inside cellForRowAtIndexPath; once
        // the rows reach 30, the guard stops any further growth.
        if (ip.row == source->rows[0] - 1 && source->rows[0] < 30) {
            source->rows[0] += 20;
            t.reloadData();
        }
    };
    table->reloadData();
    // After the nested reload the table holds 30 rows and still only ten cells as subviews, none
    // left over from the interrupted pass.
    EXPECT_EQ(table->numberOfRowsInSection(0), 30);
    EXPECT_EQ(table->indexPathsForVisibleRows(), rowsFrom(0, 10));
    EXPECT_EQ(table->subviews().size(), 10u);
}

TEST_F(Table, UpdatesApplyAtTheEndOfTheBatch) {
    source->rows = {5};
    reload();
    table->beginUpdates();
    source->rows = {7};
    table->insertRowsAtIndexPaths({{0, 5}, {0, 6}}, TableViewRowAnimation::Automatic);
    // Inside the batch the insert is held, so the count stays 5 until endUpdates.
    EXPECT_EQ(table->numberOfRowsInSection(0), 5);
    table->endUpdates();
    EXPECT_EQ(table->numberOfRowsInSection(0), 7);
    EXPECT_EQ(table->indexPathsForVisibleRows(), rowsFrom(0, 7));

    table->selectRowAtIndexPath(IndexPath{0, 1}, false);
    source->rows = {6};
    // Outside a batch the delete applies at once; the selection at row 1, above the deleted row,
    // is kept.
    table->deleteRowsAtIndexPaths({{0, 6}}, TableViewRowAnimation::Fade);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));
    EXPECT_EQ(table->indexPathsForVisibleRows(), rowsFrom(0, 6));
}

TEST_F(Table, DataSourceAndDelegateAreHeldWeakly) {
    reload();
    // Dropping the source's only owner empties the table's weak references, so the reload finds no
    // sections.
    source.reset();
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 0);
    EXPECT_TRUE(table->visibleCells().empty());
    EXPECT_EQ(table->contentSize().height, 0);
}

TEST_F(Table, TheDetailButtonTellsTheDelegateItsRow) {
    source->rows = {5};
    source->configure = [](TableView&, TableViewCell& cell, const IndexPath& ip) {
        // Only row 1 gets a detail button; the source resets the accessory of every other cell.
        if (ip.row == 1) cell.setAccessoryType(TableViewCellAccessoryType::DetailDisclosureButton);
    };
    table->reloadData();
    auto cell = table->cellForRowAtIndexPath({0, 1});
    Rect accessory = cell->accessoryRect();
    Point p = cell->convertPointTo(accessory.center(), nullptr);
    // The tap lands on the button, which reports its row and selects nothing.
    tap(p, p);
    EXPECT_EQ(source->log, (std::vector<std::string>{"accessory [0, 1]"}));  // not a selection
}

TEST_F(Table, CommittingAnEdit) {
    source->rows = {5};
    // Row 2 is within the 5 rows and is committed through the data source; row 9 is not, so it
    // returns false and is not passed on.
    EXPECT_TRUE(table->commitEditingForRowAtIndexPath({0, 2}));
    EXPECT_FALSE(table->commitEditingForRowAtIndexPath({0, 9}));
    EXPECT_EQ(source->log, (std::vector<std::string>{"commit [0, 2]"}));
}

TEST_F(Table, LaidOutLazilyOnceInAWindowOrOnLayout) {
    source->rows = {5};
    EXPECT_TRUE(source->asked.empty());  // nothing asked before the table is needed
    // Adding the table to the screen asks nothing; the first layout loads all five rows, which fit
    // in the 400 points.
    screen->layoutIfNeeded();
    EXPECT_EQ(source->asked, rowsFrom(0, 5));
}

class Cells : public ::testing::Test {
protected:
    std::shared_ptr<TableViewCell> cell(TableViewCellStyle style) {
        auto c = make<TableViewCell>(style, "id");
        c->setFrame({0, 0, 320, 44});
        return c;
    }
};

TEST_F(Cells, DefaultStyleHasNoDetailAndFillsTheRow) {
    auto c = cell(TableViewCellStyle::Default);
    EXPECT_EQ(c->detailTextLabel(), nullptr);
    c->textLabel()->setText("1路");
    c->layoutIfNeeded();
    EXPECT_EQ(c->contentView()->frame(), Rect(0, 0, 320, 44));
    // The text label is inset 15 points on each side: 320 - 30 = 290.
    EXPECT_EQ(c->textLabel()->frame(), Rect(15, 0, 290, 44));
    EXPECT_EQ(c->describeText(), "");
}

TEST_F(Cells, AnImagePushesTheTextRight) {
    auto c = cell(TableViewCellStyle::Subtitle);
    c->imageView()->setImage(Image::filled({30, 30}, Color::red()));
    c->textLabel()->setText("1路");
    c->detailTextLabel()->setText("开往火车站");
    c->layoutIfNeeded();
    // The 30-point image sits 15 in and (44 - 30) / 2 = 7 down. The text starts 15 points after
    // it, at 60, and the two labels are stacked and centred as a block.
    EXPECT_EQ(c->imageView()->frame(), Rect(15, 7, 30, 30));
    EXPECT_EQ(c->textLabel()->frame().x(), 60);
    EXPECT_EQ(c->detailTextLabel()->frame().y(), c->textLabel()->frame().maxY());
    double block = c->textLabel()->frame().height() + c->detailTextLabel()->frame().height();
    EXPECT_DOUBLE_EQ(c->textLabel()->frame().y(), (44 - block) / 2);
}

TEST_F(Cells, Value1PutsTheDetailAtTheRightBeforeTheAccessory) {
    auto c = cell(TableViewCellStyle::Value1);
    c->textLabel()->setText("站点");
    c->detailTextLabel()->setText("12");
    c->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    c->layoutIfNeeded();
    // The indicator is 20 square, 10 from the right edge and centred at 12. The content view stops
    // at 290, and the detail text ends 15 inside it, at 275.
    EXPECT_EQ(c->accessoryRect(), Rect(290, 12, 20, 20));
    EXPECT_EQ(c->contentView()->frame().width(), 290);
    EXPECT_EQ(c->textLabel()->frame().x(), 15);
    EXPECT_EQ(c->detailTextLabel()->frame().maxX(), 275);
    EXPECT_LT(c->textLabel()->frame().maxX(), c->detailTextLabel()->frame().x());

    auto custom = make<View>(Rect{0, 0, 40, 30});
    c->setAccessoryView(custom);
    c->layoutIfNeeded();
    // A custom 40 by 30 accessory also ends 10 from the edge (270 + 40 = 310) and is centred at
    // (44 - 30) / 2 = 7.
    EXPECT_EQ(custom->frame(), Rect(270, 7, 40, 30));
}

TEST_F(Cells, AccessoriesSwappedBetweenReusedCellsStayWhereTheyWerePutLast) {
    // A reload that hands each row the other row's cell: the first row takes the second
    // row's switch before the second row's cell is given the first's.
    auto first = cell(TableViewCellStyle::Value1);
    auto second = cell(TableViewCellStyle::Value1);
    auto a = make<View>(Rect{0, 0, 51, 31});
    auto b = make<View>(Rect{0, 0, 51, 31});
    first->setAccessoryView(a);
    second->setAccessoryView(b);
    second->setAccessoryView(a);
    // By now a is already second's accessory, so first dropping it for b must not take it away
    // from second.
    first->setAccessoryView(b);
    EXPECT_EQ(a->superview(), second);
    EXPECT_EQ(b->superview(), first);
}

TEST_F(Cells, SelectionLightsTheLabelsAndShowsTheSelectedBackground) {
    auto c = cell(TableViewCellStyle::Default);
    auto selectedBackground = make<View>();
    c->setSelectedBackgroundView(selectedBackground);
    c->textLabel()->setHighlightedTextColor(Color::white());
    // Selecting adds the selected background to the cell and gives the label its highlighted
    // colour.
    c->setSelected(true);
    EXPECT_EQ(selectedBackground->superview(), c);
    EXPECT_EQ(c->textLabel()->currentTextColor(), Color::white());

    // Preparing for reuse clears the selection and takes the background out again.
    c->prepareForReuse();
    EXPECT_FALSE(c->isSelected());
    EXPECT_EQ(selectedBackground->superview(), nullptr);

    c->setSelectionStyle(TableViewCellSelectionStyle::None);
    // With selection style None the highlight shows no background, though the cell still reports
    // itself highlighted.
    c->setHighlighted(true);
    EXPECT_EQ(selectedBackground->superview(), nullptr);
    EXPECT_EQ(c->describeState(), "highlighted");
}

}  // namespace
