#pragma once
// A scrolling list of sections and rows. Row geometry is computed for all rows (heights
// are cheap), but cells are asked of the data source only for rows in view, and again
// as rows scroll into view; cells that leave the view wait for reuse. Data source and
// delegate are held weakly; a controller usually implements both.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/IndexPath.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableViewCell.h"

namespace kit {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView& tableView) { return 1; }
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) = 0;
    virtual std::string titleForHeaderInSection(TableView& tableView, int section) { return {}; }
    virtual std::string titleForFooterInSection(TableView& tableView, int section) { return {}; }
    virtual bool canEditRow(TableView& tableView, const IndexPath& indexPath) { return true; }
    virtual void commitEditingStyle(TableView& tableView, TableViewCellEditingStyle style, const IndexPath& indexPath) {}
};

class TableViewDelegate : public virtual ScrollViewDelegate {
public:
    // Header and footer heights below 0 mean "the table's default".
    static constexpr double automaticHeight = -1;

    virtual double heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath);  // rowHeight()
    virtual double heightForHeaderInSection(TableView& tableView, int section) { return automaticHeight; }
    virtual double heightForFooterInSection(TableView& tableView, int section) { return automaticHeight; }
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView& tableView, int section) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView& tableView, int section) { return nullptr; }
    virtual void willDisplayCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {}
    virtual void didEndDisplayingCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {}
    // Returns the row to select instead, or nothing to refuse the selection.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
    virtual void didDeselectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
    virtual void accessoryButtonTapped(TableView& tableView, const IndexPath& indexPath) {}
    virtual TableViewCellEditingStyle editingStyleForRow(TableView& tableView, const IndexPath& indexPath) {
        return TableViewCellEditingStyle::Delete;
    }
};

class TableView : public ScrollView {
    KIT_OBJECT;

public:
    static constexpr double defaultRowHeight = 44;
    static constexpr double plainSectionHeaderHeight = 22;  // plain tables, with a title or view
    static constexpr double groupedSectionPadding = 10;     // grouped tables, always

protected:
    explicit TableView(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain);

public:
    TableViewStyle style() const { return style_; }
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h);
    // Plain: used for sections with a title or header view (else 0). Grouped: padding
    // every section gets, plus a title's height when it has one.
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double h);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double h);
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle s) { separatorStyle_ = s; setNeedsDisplay(); }
    const Color& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& c) { separatorColor_ = c; setNeedsDisplay(); }
    const EdgeInsets& separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const EdgeInsets& i) { separatorInset_ = i; setNeedsDisplay(); }

    // Above the first section / after the last, as wide as the table.
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    // Fills the table behind everything and does not scroll.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool b) { allowsSelection_ = b; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool b) { allowsSelectionDuringEditing_ = b; }
    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    void setEditing(bool editing, bool animated);

    // Recomputes all row geometry and rebuilds the cells in view; clears the selection.
    void reloadData();
    int numberOfSections();
    int numberOfRowsInSection(int section);

    // In the table's content coordinates. Zero rects for index paths that do not exist.
    Rect rectForSection(int section);
    Rect rectForHeaderInSection(int section);
    Rect rectForFooterInSection(int section);
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForRowAtPoint(Point p);
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    std::vector<IndexPath> indexPathsForRowsInRect(const Rect& rect);

    // The cell of a row in view; nullptr for rows out of view.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;  // in row order
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    std::shared_ptr<View> headerViewForSection(int section) const;  // in view only
    std::shared_ptr<View> footerViewForSection(int section) const;
    // A cell that left the view, after prepareForReuse, or nullptr.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    // Programmatic selection does not tell the delegate (as on the phone); touches do.
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                              TableViewScrollPosition position = TableViewScrollPosition::None);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    // Changes between beginUpdates and endUpdates are applied together at endUpdates.
    // Rows keep no identity across an update: the table relays out and asks again for
    // the rows in view. reloadSections outside a batch, with as many sections as before,
    // asks again only about the sections named (their rows, heights, titles and views):
    // the others keep theirs, and those after them move by what the named ones grew.
    void beginUpdates();
    void endUpdates();
    void insertSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    void reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);

    // The user confirms a row's editing control (the delete button of a swipe or of
    // editing mode): commits the delegate's editing style through the data source.
    // False when the row cannot be edited.
    bool commitEditingForRowAtIndexPath(const IndexPath& indexPath);

    void layoutSubviews() override;
    void didMoveToWindow() override;
    // The separators, over the cells.
    void paintOverlay(GraphicsContext& context, const Rect& bounds) const override;

    // Row height and separator style, besides a scroll view's.
    static void registerLayoutProperties(LayoutProperties& properties);

    // A touch that ends on the row it began on selects it (a drag cancels).
    bool reactsToTap() const override { return allowsSelection_; }
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

protected:
    void boundsDidChange(Size oldSize) override;
    // After the rows were counted again (a reload or an update), for tables that show
    // something of their own by how many rows there are.
    virtual void didReloadRows() {}

private:
    friend class TableViewCell;
    // A section's geometry is kept relative to its own top, and the sections' tops apart,
    // so that reloading one section moves those after it by adding to their tops alone.
    struct SectionGeometry {
        double headerHeight = 0;
        double footerHeight = 0;
        // From the section's top; one more than rows: the last is the footer's top.
        std::vector<double> rowOffsets;
        // The delegate's views, or title views made when first shown.
        std::shared_ptr<View> headerView, footerView;
        // Whether the delegate was asked for them yet.
        bool headerAsked = false, footerAsked = false;
        std::string headerTitle, footerTitle;
        int rows() const { return static_cast<int>(rowOffsets.size()) - 1; }
        double height() const { return rowOffsets.back() + footerHeight; }
    };

    void reloadIfNeeded();
    // Rebuilds geometry and the rows in view; an update keeps the selection if it still exists.
    void reload(bool keepSelection);
    void computeGeometry();
    // Asks the data source and delegate for one section's rows, heights and titles.
    SectionGeometry measureSection(int section, TableViewDataSource& source, TableViewDelegate* delegate);
    // Measures the given sections again, keeping the others and their views; false (and
    // nothing done) when only a full reload will do.
    bool reloadSectionsInPlace(const std::vector<int>& sections);
    void updateContentSize();
    // Section i's top (i == section count: the bottom of the last), in content coordinates.
    double top(size_t i) const { return tops_[i] + (i >= shiftedFrom_ ? shift_ : 0); }
    // Moves the tops from section `from` on (the bottom of the last included) by `by`.
    void shiftTops(size_t from, double by);
    // Where a section's rows start and end, and one of its row tops, in content coordinates.
    double rowTop(int section, int row) const { return top(size_t(section)) + sections_[section].rowOffsets[row]; }
    double rowsBegin(int section) const { return rowTop(section, 0); }
    double rowsEnd(int section) const { return rowTop(section, sections_[section].rows()); }
    // The first section whose rows end after y (section count when none).
    int firstSectionWithRowsEndingAfter(double y) const;
    void removeSectionViews();
    double defaultSectionViewHeight(bool header, bool hasContent) const;
    // Builds the cells and section views that came into view, enqueues those that left.
    void tile();
    void placeCell(const IndexPath& indexPath, const std::shared_ptr<TableViewCell>& cell);
    void tileSectionView(int section, bool header, const Rect& visible);
    Rect sectionViewFrame(int section, bool header) const;
    void enqueue(const IndexPath& indexPath);
    void rowsChanged();
    std::optional<IndexPath> rowForTouch(const Touch& touch);
    bool canSelectByTouch() const;
    void selectRowByUser(const IndexPath& indexPath);
    void accessoryButtonTappedInCell(TableViewCell& cell);
    void setHighlightedRow(const std::optional<IndexPath>& indexPath);
    bool validIndexPath(const IndexPath& indexPath) const;

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = defaultRowHeight;
    double sectionHeaderHeight_;
    double sectionFooterHeight_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_ = Color::rgb255(200, 199, 204);
    EdgeInsets separatorInset_{0, 15, 0, 0};
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    std::shared_ptr<View> backgroundView_;
    bool allowsSelection_ = true;
    bool allowsSelectionDuringEditing_ = false;
    bool editing_ = false;

    bool needsReload_ = true;
    bool tiling_ = false;
    bool reloadRequestedWhileTiling_ = false;
    int updateDepth_ = 0;
    bool updatesPending_ = false;
    std::vector<SectionGeometry> sections_;
    // Each section's top, and after them the bottom of the last (the table header's
    // bottom when there is no section), read through top(): those from shiftedFrom_ on
    // are shift_ further down than kept here. A section that grows moves every section
    // after it; kept apart, the move reaches only the tops between the sections reloaded
    // one after the other, so opening a long list's sections in order moves each top once
    // instead of once per section opened above it.
    std::vector<double> tops_{0};
    size_t shiftedFrom_ = 1;
    double shift_ = 0;
    // Sections whose header or footer view the last tiling placed.
    std::vector<int> sectionsWithViews_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visibleCells_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusableCells_;
    std::optional<IndexPath> selected_;
    std::optional<IndexPath> highlighted_;
    std::optional<IndexPath> touchedRow_;
    Point touchStart_;
};

}  // namespace kit
