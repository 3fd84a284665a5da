/*
 * Lays out a scrolling list of sections of rows, asking a data source and delegate for the
 * contents. computeGeometry measures each section's heights and row offsets and a running array of
 * section tops. tile keeps cells only for rows in view, pooling the rest by identifier for
 * dequeueReusableCellWithIdentifier, and places section views. Height and source setters mark a
 * reload that the next layout or query performs. Row and section edits reload at once or at the
 * end of an update block; reloadSections remeasures only the named sections when it can. A touch
 * selects the row it began on if it ends there without dragging.
 */
#include "kit/ui/TableView.h"

#include <algorithm>
#include <cmath>

#include "kit/ui/Drawing.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutClass.h"
#include "kit/ui/LayoutProperties.h"
#include "kit/ui/LayoutValues.h"

namespace kit {

namespace {

constexpr double titleHeight = 22;        // a section title's line
constexpr double titleInset = 15;         // a section title from the left edge

// A layout node gives the style as "style".
const LayoutClass<TableView> tableViewLayoutClass("TableView", [](const Value& node) {
    // When the node gives no style, or one that matches neither name, the table is Plain.
    auto style = layout::oneOf<TableViewStyle>(
        {{"plain", TableViewStyle::Plain}, {"grouped", TableViewStyle::Grouped}})(node["style"]);
    return make<TableView>(Rect(), style.value_or(TableViewStyle::Plain));
});

// Builds the default view for a section that has a title but no delegate view. The label is inset
// 15 each side and at most 22 high. For a 320×28 header, the label is at y 6, 290 wide and 22
// high; in a footer it would be at y 0.
std::shared_ptr<View> makeTitleView(const std::string& title, bool header, TableViewStyle style, Size size) {
    auto view = make<View>(Rect({}, size));
    if (style == TableViewStyle::Plain) view->setBackgroundColor(Color::rgb255(247, 247, 247));
    // Titles sit at the bottom of a header's padding and the top of a footer's.
    double height = std::min(size.height, titleHeight);
    double y = header ? size.height - height : 0;
    auto label = make<Label>(Rect(titleInset, y, std::max(0.0, size.width - 2 * titleInset), height));
    label->setText(title);
    if (header && style == TableViewStyle::Plain) {
        label->setFont(Font::boldSystemFont(Font::systemFontSize()));
    } else {
        label->setFont(Font::systemFont(Font::systemFontSize()));
        label->setTextColor(Color::rgb255(109, 109, 114));
    }
    // The flexible margin keeps the label against the edge its title hugs when the view's height
    // changes.
    label->setAutoresizingMask(FlexibleWidth | (header ? FlexibleTopMargin : FlexibleBottomMargin));
    view->addSubview(label);
    return view;
}

}  // namespace

// Falls back to the table's rowHeight, so a delegate that leaves this alone keeps uniform rows.
double TableViewDelegate::heightForRowAtIndexPath(TableView& tableView, const IndexPath&) {
    return tableView.rowHeight();
}

// Plain tables start both header and footer heights at the plain header height; grouped ones at
// the grouped padding.
TableView::TableView(Rect frame, TableViewStyle style)
    : ScrollView(frame),
      style_(style),
      sectionHeaderHeight_(style == TableViewStyle::Plain ? plainSectionHeaderHeight : groupedSectionPadding),
      sectionFooterHeight_(style == TableViewStyle::Plain ? plainSectionHeaderHeight : groupedSectionPadding) {
    setBackgroundColor(style == TableViewStyle::Plain ? Color::white() : Color::rgb255(239, 239, 244));
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // The data is asked again lazily: the flag makes the next layout or query reload, and the
    // other height and source setters below do the same.
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    ScrollView::setDelegate(delegate);
    delegate_ = std::move(delegate);
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setRowHeight(double h) {
    rowHeight_ = h;
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double h) {
    sectionHeaderHeight_ = h;
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setSectionFooterHeight(double h) {
    sectionFooterHeight_ = h;
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // The rows move; the cells stay as they are.
    if (!needsReload_) {
        // Skipped when a reload is pending, since that reload recomputes the geometry and tile
        // would return early anyway.
        computeGeometry();
        tile();
    }
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    if (!needsReload_) {
        computeGeometry();
        tile();
    }
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        // Index 0 puts the background behind the cells and section views.
        insertSubview(backgroundView_, 0);
    }
}

void TableView::setEditing(bool editing, bool animated) {
    editing_ = editing;
    // Any highlighted row is cleared when editing starts or stops.
    setHighlightedRow(std::nullopt);
    for (const auto& [indexPath, cell] : visibleCells_) cell->setEditing(editing, animated);
}

// ---- geometry

void TableView::reloadIfNeeded() {
    if (needsReload_) reloadData();
}

void TableView::reloadData() { reload(false); }

void TableView::reload(bool keepSelection) {
    if (tiling_) {
        // A data source that reloads while handing out a cell: finish this pass first.
        reloadRequestedWhileTiling_ = true;
        return;
    }
    // Clearing the flags first lets the data source call queries such as numberOfRowsInSection
    // during the reload without starting another.
    needsReload_ = false;
    updatesPending_ = false;
    // Cells in view go back to the pool, so the data source gets them again by dequeueing.
    auto shown = visibleCells_;
    for (const auto& [indexPath, cell] : shown) enqueue(indexPath);
    highlighted_.reset();
    computeGeometry();
    // With keepSelection, the selection survives only while it still names a valid row.
    if (!keepSelection || (selected_ && !validIndexPath(*selected_))) selected_.reset();
    tile();
    didReloadRows();
}

// Never below zero: the sections' tops only grow, so a point's section is found by
// bisection.
double TableView::defaultSectionViewHeight(bool header, bool hasContent) const {
    double base = std::max(0.0, header ? sectionHeaderHeight_ : sectionFooterHeight_);
    // Plain sections take the set height only when there is a title or view, else 0. Grouped
    // sections always take the padding, plus 22 for a title: padding p with a title gives p+22.
    if (style_ == TableViewStyle::Plain) return hasContent ? base : 0;
    return base + (hasContent ? titleHeight : 0);
}

void TableView::removeSectionViews() {
    // Every section view this table holds is taken down, so the geometry can be rebuilt from
    // nothing.
    sectionsWithViews_.clear();
    for (const auto& section : sections_)
        for (const auto& view : {section.headerView, section.footerView})
            if (view && view->superview().get() == this) view->removeFromSuperview();
}

// Measures one section. Each row offset is from the section's top and starts after the header: a
// 10-high header with two 44-high rows gives offsets {10, 54, 98}, the last being where the rows
// end.
TableView::SectionGeometry TableView::measureSection(int s, TableViewDataSource& source, TableViewDelegate* delegate) {
    SectionGeometry g;
    auto& self = *this;
    g.headerTitle = source.titleForHeaderInSection(self, s);
    g.footerTitle = source.titleForFooterInSection(self, s);
    double header = delegate ? delegate->heightForHeaderInSection(self, s) : TableViewDelegate::automaticHeight;
    double footer = delegate ? delegate->heightForFooterInSection(self, s) : TableViewDelegate::automaticHeight;
    // A section's own views are asked for when they come into view, as its cells
    // are, unless its height depends on whether it has one.
    if (delegate && header < 0) g.headerView = delegate->viewForHeaderInSection(self, s);
    if (delegate && footer < 0) g.footerView = delegate->viewForFooterInSection(self, s);
    // Marked as already asked when there is no delegate to ask, or the view was fetched above.
    g.headerAsked = !delegate || header < 0;
    g.footerAsked = !delegate || footer < 0;
    g.headerHeight = header >= 0 ? header : defaultSectionViewHeight(true, g.headerView || !g.headerTitle.empty());
    g.footerHeight = footer >= 0 ? footer : defaultSectionViewHeight(false, g.footerView || !g.footerTitle.empty());
    double y = g.headerHeight;
    // A negative row count counts as no rows.
    int rows = std::max(0, source.numberOfRowsInSection(self, s));
    // One offset per row top plus one for the end, so the rows+1 entries are never empty.
    g.rowOffsets.reserve(rows + 1);
    for (int r = 0; r < rows; ++r) {
        g.rowOffsets.push_back(y);
        double h = delegate ? delegate->heightForRowAtIndexPath(self, {s, r}) : rowHeight_;
        // Negative row heights count as zero, so the offsets never decrease and bisection over
        // them holds.
        y += std::max(0.0, h);
    }
    g.rowOffsets.push_back(y);
    return g;
}

void TableView::computeGeometry() {
    // Views are taken down before sections_ is cleared, because removeSectionViews walks sections_
    // to find them.
    removeSectionViews();
    sections_.clear();
    tops_.clear();
    shift_ = 0;
    auto source = dataSource();
    auto delegate = this->delegate();
    int count = source ? std::max(0, source->numberOfSections(*this)) : 0;
    // The first section starts below the table header view.
    double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    sections_.reserve(count);
    tops_.reserve(count + 1);
    for (int s = 0; s < count; ++s) {
        tops_.push_back(y);
        sections_.push_back(measureSection(s, *source, delegate.get()));
        y += sections_.back().height();
    }
    // The last entry is where the last section ends and the footer view starts, so tops_ holds one
    // more entry than there are sections.
    tops_.push_back(y);
    // shift_ of 0 with shiftedFrom_ at the end means no shift is pending.
    shiftedFrom_ = tops_.size();
    updateContentSize();
}

void TableView::shiftTops(size_t from, double by) {
    // Nothing pending: the shift starts where this one does. Else the kept tops take on
    // the pending shift, or this one, over the range between where the two start, and
    // from the later start on the pending shift grows by this one.
    if (shift_ == 0) shiftedFrom_ = from;
    if (from >= shiftedFrom_) {
        for (size_t i = shiftedFrom_; i < from; ++i) tops_[i] += shift_;
    } else {
        for (size_t i = from; i < shiftedFrom_; ++i) tops_[i] += by;
    }
    shiftedFrom_ = std::max(from, shiftedFrom_);
    shift_ += by;
}

void TableView::updateContentSize() {
    double footerHeight = tableFooterView_ ? tableFooterView_->frame().height() : 0;
    // The content runs to the end of the last section plus the table footer view's height.
    setContentSize({bounds().width(), top(tops_.size() - 1) + footerHeight});
}

bool TableView::reloadSectionsInPlace(const std::vector<int>& sections) {
    // Refused while tiling, with a full reload pending, or inside an update block; reloadSections
    // then falls back to rowsChanged.
    if (tiling_ || needsReload_ || updateDepth_ > 0) return false;
    auto source = dataSource();
    const int count = static_cast<int>(sections_.size());
    // Only existing sections can be remeasured, so a changed section count or any out-of-range
    // index refuses the whole request.
    if (!source || source->numberOfSections(*this) != count) return false;
    for (int s : sections)
        if (s < 0 || s >= count) return false;
    auto shown = visibleCells_;
    // Every cell in view returns to the pool, so tile asks the data source again for every row it
    // shows.
    for (const auto& [indexPath, cell] : shown) enqueue(indexPath);
    highlighted_.reset();
    auto delegate = this->delegate();
    for (int s : sections) {
        // The section's old views leave before remeasuring, since measureSection may hand back new
        // ones.
        for (const auto& view : {sections_[s].headerView, sections_[s].footerView})
            if (view && view->superview().get() == this) view->removeFromSuperview();
        SectionGeometry g = measureSection(s, *source, delegate.get());
        const double moved = g.height() - sections_[s].height();
        sections_[s] = std::move(g);
        // Only the sections after s move, by the change in s's height.
        if (moved != 0) shiftTops(static_cast<size_t>(s) + 1, moved);
    }
    updateContentSize();
    if (selected_ && !validIndexPath(*selected_)) selected_.reset();
    tile();
    didReloadRows();
    return true;
}

// With section rows ending at 100, 250 and 400, y 99 gives 0, y 250 gives 2 and y 400 gives 3,
// meaning none.
int TableView::firstSectionWithRowsEndingAfter(double y) const {
    // Rows end no later than the next section's rows begin, so the ends only grow.
    int lo = 0, hi = static_cast<int>(sections_.size());
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (rowsEnd(mid) > y) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

bool TableView::validIndexPath(const IndexPath& ip) const {
    return ip.section >= 0 && ip.section < static_cast<int>(sections_.size()) && ip.row >= 0 &&
           ip.row < sections_[ip.section].rows();
}

int TableView::numberOfSections() {
    // Each query reloads first, so it never reads geometry that a setter has marked stale.
    reloadIfNeeded();
    return static_cast<int>(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
    reloadIfNeeded();
    return section >= 0 && section < static_cast<int>(sections_.size()) ? sections_[section].rows() : 0;
}

Rect TableView::rectForSection(int section) {
    reloadIfNeeded();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return {};
    return {0, top(size_t(section)), bounds().width(), sections_[section].height()};
}

Rect TableView::rectForHeaderInSection(int section) {
    reloadIfNeeded();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return {};
    return {0, top(size_t(section)), bounds().width(), sections_[section].headerHeight};
}

Rect TableView::rectForFooterInSection(int section) {
    reloadIfNeeded();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return {};
    return {0, rowsEnd(section), bounds().width(), sections_[section].footerHeight};
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) {
    reloadIfNeeded();
    if (!validIndexPath(ip)) return {};
    const auto& offsets = sections_[ip.section].rowOffsets;
    return {0, rowTop(ip.section, ip.row), bounds().width(), offsets[ip.row + 1] - offsets[ip.row]};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    reloadIfNeeded();
    // The only section whose rows can hold the point is the first whose rows end below it.
    int s = firstSectionWithRowsEndingAfter(p.y);
    // A point past the last rows, or in the header or gap above section s's rows, lies on no row.
    if (s == static_cast<int>(sections_.size()) || p.y < rowsBegin(s)) return std::nullopt;
    const auto& offsets = sections_[s].rowOffsets;
    const double top = this->top(size_t(s));
    // Finds the first row boundary below the point; the row before it holds the point. With top
    // 100 and offsets {22, 66, 110}, y 130 stops at 166 and gives row 0.
    auto below = std::upper_bound(offsets.begin(), offsets.end(), p.y,
                                  [top](double y, double offset) { return y < top + offset; });
    return IndexPath{s, static_cast<int>(below - offsets.begin()) - 1};
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    for (const auto& [indexPath, shown] : visibleCells_)
        if (shown.get() == cell) return indexPath;
    return std::nullopt;
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect) {
    reloadIfNeeded();
    std::vector<IndexPath> found;
    // From the first section whose rows end below the rect's top to the last whose rows
    // begin above its bottom.
    for (int s = firstSectionWithRowsEndingAfter(rect.minY()); s < static_cast<int>(sections_.size()); ++s) {
        // Sections are visited downwards and stop once their rows begin at or below the rect's
        // bottom.
        if (rowsBegin(s) >= rect.maxY()) break;
        const auto& offsets = sections_[s].rowOffsets;
        const double top = this->top(size_t(s));
        // Rows whose bottom lies below the rect's top and whose top lies above its bottom.
        auto first = std::upper_bound(offsets.begin() + 1, offsets.end(), rect.minY(),
                                      [top](double y, double offset) { return y < top + offset; });
        // The iterator marks a row's bottom and the one before it that row's top. Rows of zero
        // height have equal neighbouring offsets and are skipped, so they never get a cell.
        // Results come out in ascending section, then row, order.
        for (auto it = first; it != offsets.end() && *(it - 1) + top < rect.maxY(); ++it)
            if (*it > *(it - 1)) found.push_back({s, static_cast<int>(it - offsets.begin()) - 1});
    }
    return found;
}

// ---- cells in view

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& ip) const {
    auto it = visibleCells_.find(ip);
    return it == visibleCells_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& [indexPath, cell] : visibleCells_) cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> paths;
    for (const auto& [indexPath, cell] : visibleCells_) paths.push_back(indexPath);
    return paths;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) const {
    if (section < 0 || section >= static_cast<int>(sections_.size())) return nullptr;
    const auto& view = sections_[section].headerView;
    return view && view->superview().get() == this ? view : nullptr;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) const {
    if (section < 0 || section >= static_cast<int>(sections_.size())) return nullptr;
    const auto& view = sections_[section].footerView;
    return view && view->superview().get() == this ? view : nullptr;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = reusableCells_.find(identifier);
    // Null when no cell with that identifier is waiting; otherwise the most recently pooled one,
    // prepared for reuse.
    if (it == reusableCells_.end() || it->second.empty()) return nullptr;
    auto cell = std::move(it->second.back());
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

void TableView::enqueue(const IndexPath& ip) {
    auto it = visibleCells_.find(ip);
    if (it == visibleCells_.end()) return;
    auto cell = std::move(it->second);
    visibleCells_.erase(it);
    cell->removeFromSuperview();
    // A cell without an identifier is dropped rather than pooled. The delegate hears of every cell
    // leaving, pooled or not.
    if (!cell->reuseIdentifier().empty()) reusableCells_[cell->reuseIdentifier()].push_back(cell);
    if (auto d = delegate()) d->didEndDisplayingCell(*this, *cell, ip);
}

void TableView::placeCell(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell) {
    cell->setFrame(rectForRowAtIndexPath(ip));
    cell->layoutIfNeeded();
}

void TableView::tile() {
    // Re-entry is refused, and so is tiling over geometry that a pending reload will replace.
    if (tiling_ || needsReload_) return;
    tiling_ = true;
    Rect visible = bounds();
    auto wanted = indexPathsForRowsInRect(visible);

    std::vector<IndexPath> leaving;
    for (const auto& [indexPath, cell] : visibleCells_)
        if (!std::binary_search(wanted.begin(), wanted.end(), indexPath)) leaving.push_back(indexPath);
    for (const auto& indexPath : leaving) enqueue(indexPath);

    for (const auto& ip : wanted) {
        if (auto shown = cellForRowAtIndexPath(ip)) {
            placeCell(ip, shown);
            continue;
        }
        auto source = dataSource();
        auto cell = source ? source->cellForRowAtIndexPath(*this, ip) : nullptr;
        if (!cell) continue;  // the phone would abort; an empty row is kinder
        // A new or dequeued cell takes the table's selection and editing state before it is
        // placed.
        cell->setSelected(selected_ == ip, false);
        cell->setEditing(editing_, false);
        // A cell that is already a subview of this table is not added again.
        if (cell->superview().get() != this) addSubview(cell);
        visibleCells_[ip] = cell;
        placeCell(ip, cell);
        if (auto d = delegate()) d->willDisplayCell(*this, *cell, ip);
    }

    // Section views can be in view only in sections that reach into it; those placed
    // before and now out of it are taken away.
    const int count = static_cast<int>(sections_.size());
    // The first whose bottom (the next one's top) is at or below the view's top, and the
    // first after those whose top is below the view's bottom.
    auto firstWhere = [this](int from, int to, auto&& past) {
        while (from < to) {
            const int mid = from + (to - from) / 2;
            if (past(top(size_t(mid)))) to = mid;
            else from = mid + 1;
        }
        return from;
    };
    // firstInView is the first section whose bottom, the next top, reaches the view's top.
    // endInView is the first whose top is below the view's bottom. With tops {0, 100, 250, 400}
    // and a view from 120 to 300, they give sections 1 to 2.
    const int firstInView = firstWhere(1, count + 1, [&](double y) { return y >= visible.minY(); }) - 1;
    const int endInView = firstWhere(0, count, [&](double y) { return y > visible.maxY(); });
    auto placedBefore = std::move(sectionsWithViews_);
    sectionsWithViews_.clear();
    for (int s : placedBefore) {
        // Sections gone after a reload are skipped; those still in range are handled by the next
        // loop.
        if (s >= count || (s >= firstInView && s < endInView)) continue;
        // For a section now out of range, tileSectionView finds the view out of view and takes it
        // down.
        tileSectionView(s, true, visible);
        tileSectionView(s, false, visible);
    }
    for (int s = firstInView; s < endInView; ++s) {
        tileSectionView(s, true, visible);
        tileSectionView(s, false, visible);
        const auto& g = sections_[s];
        for (const auto& view : {g.headerView, g.footerView})
            if (view && view->superview().get() == this) {
                // Only sections with a view actually placed are remembered, for the next pass to
                // take down.
                sectionsWithViews_.push_back(s);
                break;
            }
    }
    double width = visible.width();
    if (tableHeaderView_) tableHeaderView_->setFrame({0, 0, width, tableHeaderView_->frame().height()});
    // The table footer view sits where the last section ends.
    if (tableFooterView_) tableFooterView_->setFrame({0, top(tops_.size() - 1), width, tableFooterView_->frame().height()});
    if (backgroundView_) {
        backgroundView_->setFrame(visible);
        sendSubviewToBack(backgroundView_.get());
    }
    // The flag is cleared first so the follow-up reload or pass below can run.
    tiling_ = false;

    if (reloadRequestedWhileTiling_) {
        reloadRequestedWhileTiling_ = false;
        reloadData();
    } else if (bounds() != visible) {
        tile();  // the data source or delegate scrolled while cells were being made
    }
}

Rect TableView::sectionViewFrame(int section, bool header) const {
    const auto& g = sections_[section];
    double width = bounds().width();
    if (!header) return {0, rowsEnd(section), width, g.footerHeight};
    const double top = this->top(size_t(section));
    double y = top;
    if (style_ == TableViewStyle::Plain) {
        // Plain headers stay pinned at the top while their section scrolls under them.
        double pinned = bounds().y() + contentInset().top;
        // Keeps the header within its section while pinned. With section top 100, next top 400 and
        // header 28, a pinned line of 250 gives 250. A pinned line of 390 gives 372, the next
        // section pushing the header up.
        y = std::max(top, std::min(pinned, this->top(size_t(section) + 1) - g.headerHeight));
    }
    return {0, y, width, g.headerHeight};
}

void TableView::tileSectionView(int section, bool header, const Rect& visible) {
    auto& g = sections_[section];
    auto& view = header ? g.headerView : g.footerView;
    const auto& title = header ? g.headerTitle : g.footerTitle;
    Rect frame = sectionViewFrame(section, header);
    // Zero-height section views are never shown, even when they have a title.
    bool inView = frame.height() > 0 && frame.intersects(visible);
    if (!inView) {
        if (view && view->superview().get() == this) view->removeFromSuperview();
        return;
    }
    bool& asked = header ? g.headerAsked : g.footerAsked;
    // A view not fetched at measuring time is asked for once, the first time its section comes
    // into view.
    if (!asked) {
        asked = true;
        if (auto delegate = this->delegate())
            view = header ? delegate->viewForHeaderInSection(*this, section) : delegate->viewForFooterInSection(*this, section);
    }
    // With neither a delegate view nor a title there is nothing to show.
    if (!view && title.empty()) return;
    if (!view) view = makeTitleView(title, header, style_, frame.size);
    view->setFrame(frame);
    // A view already present is brought to the front so headers stay above cells scrolling under
    // them.
    if (view->superview().get() != this) addSubview(view);
    else bringSubviewToFront(view.get());
}

// ---- scrolling and layout

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool animated) {
    reloadIfNeeded();
    if (!validIndexPath(ip)) return;
    Rect row = rectForRowAtIndexPath(ip);
    const EdgeInsets& inset = contentInset();
    double top = contentOffset().y + inset.top;
    double visibleHeight = bounds().height() - inset.top - inset.bottom;
    if (position == TableViewScrollPosition::None) {
        // With None, the table scrolls only as far as needed: up to the top for a row above, down
        // for a row below, and not at all when the row is fully shown.
        if (row.minY() < top) position = TableViewScrollPosition::Top;
        else if (row.maxY() > top + visibleHeight) position = TableViewScrollPosition::Bottom;
        else return;
    }
    double y = 0;
    switch (position) {
    case TableViewScrollPosition::Top: y = row.minY(); break;
    // A row spanning 500–544 with 400 visible gives y 322, centring the row. Each result is
    // shifted by the top inset and clamped to the scrollable range.
    case TableViewScrollPosition::Middle: y = row.midY() - visibleHeight / 2; break;
    case TableViewScrollPosition::Bottom: y = row.maxY() - visibleHeight; break;
    case TableViewScrollPosition::None: break;
    }
    setContentOffset(clampedOffset({contentOffset().x, y - inset.top}), animated);
}

void TableView::boundsDidChange(Size oldSize) {
    // The content width follows the view's width so rows span it.
    if (bounds().width() != oldSize.width) setContentSize({bounds().width(), contentSize().height});
    tile();
}

void TableView::layoutSubviews() {
    reloadIfNeeded();
    tile();
}

void TableView::didMoveToWindow() {
    ScrollView::didMoveToWindow();
    // A reload marked while off-window runs once the table is attached to a window.
    if (window()) reloadIfNeeded();
}

// ---- selection

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& ip, bool animated,
                                     TableViewScrollPosition position) {
    if (!ip) {
        if (selected_) deselectRowAtIndexPath(*selected_, animated);
        return;
    }
    reloadIfNeeded();
    if (!validIndexPath(*ip)) return;
    // Only one row is selected: another row's selection is cleared first.
    if (selected_ && *selected_ != *ip) deselectRowAtIndexPath(*selected_, animated);
    selected_ = ip;
    if (auto cell = cellForRowAtIndexPath(*ip)) cell->setSelected(true, animated);
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*ip, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated) {
    // Deselecting a row other than the selected one does nothing.
    if (selected_ != ip) return;
    selected_.reset();
    if (auto cell = cellForRowAtIndexPath(ip)) cell->setSelected(false, animated);
}

void TableView::setHighlightedRow(const std::optional<IndexPath>& ip) {
    if (highlighted_)
        if (auto cell = cellForRowAtIndexPath(*highlighted_)) cell->setHighlighted(false, false);
    highlighted_ = ip;
    if (ip)
        if (auto cell = cellForRowAtIndexPath(*ip)) cell->setHighlighted(true, false);
}

bool TableView::canSelectByTouch() const {
    return editing_ ? allowsSelectionDuringEditing_ : allowsSelection_;
}

void TableView::selectRowByUser(const IndexPath& ip) {
    auto d = delegate();
    // The delegate may redirect the selection to another row or cancel it by returning none.
    auto target = d ? d->willSelectRowAtIndexPath(*this, ip) : std::optional<IndexPath>(ip);
    if (!target || !validIndexPath(*target)) return;
    if (selected_ && *selected_ != *target) {
        IndexPath previous = *selected_;
        deselectRowAtIndexPath(previous, false);
        // The delegate hears of the deselection before the new selection.
        if (auto current = delegate()) current->didDeselectRowAtIndexPath(*this, previous);
    }
    selectRowAtIndexPath(*target, false);
    if (auto current = delegate()) current->didSelectRowAtIndexPath(*this, *target);
}

void TableView::accessoryButtonTappedInCell(TableViewCell& cell) {
    auto ip = indexPathForCell(&cell);
    if (!ip) return;
    if (auto d = delegate()) d->accessoryButtonTapped(*this, *ip);
}

std::optional<IndexPath> TableView::rowForTouch(const Touch& touch) {
    // A touch inside a cell belongs to that cell's row; one in a header, footer or other
    // subview to no row.
    auto view = touch.view.lock();
    // Walks up from the touched view to a cell that is a direct subview of this table.
    for (auto v = view; v && v.get() != this; v = v->superview())
        if (auto cell = std::dynamic_pointer_cast<TableViewCell>(v); cell && cell->superview().get() == this)
            return indexPathForCell(cell.get());
    // A touch on another subview, such as a section view, selects nothing; a touch on the table
    // itself is mapped by point.
    if (view && view.get() != this) return std::nullopt;
    return indexPathForRowAtPoint(touch.locationIn(this));
}

void TableView::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty() || !canSelectByTouch()) return;
    touchedRow_ = rowForTouch(touches.front());
    touchStart_ = touches.front().windowLocation;
    setHighlightedRow(touchedRow_);
}

void TableView::touchesMoved(const std::vector<Touch>& touches) {
    if (!touchedRow_ || touches.empty()) return;
    Point p = touches.front().windowLocation;
    // Once the touch drags farther than dragThreshold, it can no longer select.
    if (std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) > dragThreshold) {  // a scroll, not a tap
        touchedRow_.reset();
        setHighlightedRow(std::nullopt);
    }
}

void TableView::touchesEnded(const std::vector<Touch>& touches) {
    if (!touchedRow_ || touches.empty()) return;
    // Keeps the table alive through delegate callbacks that might release it.
    auto keepAlive = weak_from_this().lock();
    IndexPath began = *touchedRow_;
    touchedRow_.reset();
    setHighlightedRow(std::nullopt);
    // Selects only when the touch ends over the same row it began on.
    if (indexPathForRowAtPoint(touches.front().locationIn(this)) == began) selectRowByUser(began);
}

void TableView::touchesCancelled(const std::vector<Touch>&) {
    touchedRow_.reset();
    setHighlightedRow(std::nullopt);
}

// ---- updates and editing

void TableView::beginUpdates() { ++updateDepth_; }

void TableView::endUpdates() {
    // In nested blocks only the outermost end reloads, and only when an edit came in meanwhile.
    if (updateDepth_ > 0 && --updateDepth_ == 0 && updatesPending_) reload(true);
}

void TableView::rowsChanged() {
    if (updateDepth_ > 0) updatesPending_ = true;
    else reload(true);
}

void TableView::insertSections(const std::vector<int>&, TableViewRowAnimation) { rowsChanged(); }
void TableView::deleteSections(const std::vector<int>&, TableViewRowAnimation) { rowsChanged(); }
// Only the sections named are asked again; the others keep their rows and views.
void TableView::reloadSections(const std::vector<int>& sections, TableViewRowAnimation) {
    // Falls back to a full reload, or a deferred one inside an update block, when the in-place
    // reload is refused.
    if (!reloadSectionsInPlace(sections)) rowsChanged();
}
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation) { rowsChanged(); }
void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation) { rowsChanged(); }
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation) { rowsChanged(); }

bool TableView::commitEditingForRowAtIndexPath(const IndexPath& ip) {
    reloadIfNeeded();
    auto source = dataSource();
    // False with no data source, an invalid row or a row the source will not edit.
    if (!source || !validIndexPath(ip) || !source->canEditRow(*this, ip)) return false;
    auto d = delegate();
    // Without a delegate the style is Delete.
    auto style = d ? d->editingStyleForRow(*this, ip) : TableViewCellEditingStyle::Delete;
    if (style == TableViewCellEditingStyle::None) return false;
    source->commitEditingStyle(*this, style, ip);
    return true;
}

void TableView::paintOverlay(GraphicsContext& g, const Rect& b) const {
    if (separatorStyle_ == TableViewCellSeparatorStyle::None) return;
    double line = drawing::hairline(g);
    const EdgeInsets& inset = separatorInset_;
    g.setFillColor(separatorColor_);
    for (const auto& cell : visibleCells()) {
        if (cell->isHidden()) continue;
        const Rect& f = cell->frame();
        g.fillRect({f.x() + inset.left, f.maxY() - line, f.width() - inset.left - inset.right, line});
    }
    // A plain table without a footer view goes on ruling empty rows below its content,
    // as the phone does; screens set an empty footer view to stop exactly this.
    double row = rowHeight_;
    // Grouped tables, tables with a footer view, and row heights that are not positive, including
    // NaN, draw no empty-row lines.
    if (style_ != TableViewStyle::Plain || tableFooterView_ || !(row > 0)) return;
    double y = contentSize().height + row;
    // Skips lines above the painted rect: with content 500, row 44 and a rect starting at 1000, y
    // moves from 544 by 10 rows to 984.
    if (y < b.y()) y += std::floor((b.y() - y) / row) * row;
    for (; y - line < b.maxY(); y += row)
        g.fillRect({b.x() + inset.left, y - line, bounds().width() - inset.left - inset.right, line});
}

void TableView::registerLayoutProperties(LayoutProperties& p) {
    ScrollView::registerLayoutProperties(p);
    // Lets a layout node set rowHeight and separatorStyle by name.
    p.add<TableView>("rowHeight", layout::number, &TableView::setRowHeight);
    p.add<TableView>("separatorStyle",
                     layout::oneOf<TableViewCellSeparatorStyle>(
                         {{"none", TableViewCellSeparatorStyle::None},
                          {"singleLine", TableViewCellSeparatorStyle::SingleLine},
                          {"singleLineEtched", TableViewCellSeparatorStyle::SingleLineEtched}}),
                     &TableView::setSeparatorStyle);
}

}  // namespace kit
