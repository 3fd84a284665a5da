/*
 * Builds a bordered table that fills the list and serves as its own data source and delegate. Set
 * the search text, then call updateData or updateDataUsingComparator: that rebuilds resultList_
 * from alls_, and every row reads resultList_. A tap stores the row's text and passes its index to
 * the delegate.
 */
#include "transfer/DDList.h"

#include <algorithm>

#include "kit/foundation/Text.h"
#include "kit/ui/Device.h"
#include "kit/ui/Label.h"

namespace {

constexpr const char* kListCellIdentifier = "Cell";

}  // namespace

void DDList::didInit() {
    kit::View::didInit();
    tableView_ = kit::make<kit::TableView>(kit::Rect(0, 0, frame().width(), frame().height()),
                                           kit::TableViewStyle::Plain);
    tableView_->setBackgroundColor(kit::Color::white());
    tableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self<DDList>()));
    tableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self<DDList>()));
    // From system version 7.0 on, the separators get a zero inset so they run the full width of
    // the row.
    if (kit::Device::current().systemVersionNumber() >= 7.0) tableView_->setSeparatorInset({0, 0, 0, 0});
    tableView_->layer().borderWidth = 1.0;
    tableView_->layer().borderColor = kit::Color::black();
    addSubview(tableView_);
}

void DDList::setFrame(const kit::Rect& frame) {
    kit::View::setFrame(frame);
    // Called by the base constructor before the table exists.
    if (tableView_) tableView_->setFrame(kit::Rect(0, 0, frame.width(), frame.height()));
}

void DDList::updateDataUsingComparator(const Comparator& comparator) {
    // Cleared first, so an empty search with showAll_ false leaves no rows, and heightShowing then
    // gives 0.
    resultList_.clear();
    // Only the plain blank goes: a rider types "a b" for "ab", other white space is meant.
    searchText_.erase(std::remove(searchText_.begin(), searchText_.end(), ' '), searchText_.end());
    if (!searchText_.empty()) {
        for (const std::string& candidate : alls_)
            if (kit::text::containsIgnoringCaseAndDiacritics(candidate, searchText_)) resultList_.push_back(candidate);
        // A stable sort keeps the alls_ order among matches the comparator ranks as equal.
        if (comparator) std::stable_sort(resultList_.begin(), resultList_.end(), comparator);
    } else if (showAll_) {
        // An empty search with showAll_ lists every candidate in alls_ order and never sorts them.
        resultList_ = alls_;
    }
    tableView_->reloadData();
}

int DDList::numberOfRowsInSection(kit::TableView&, int) { return int(resultList_.size()); }

std::shared_ptr<kit::TableViewCell> DDList::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                  const kit::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kListCellIdentifier);
    if (!cell) cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Default, kListCellIdentifier);
    cell->textLabel()->setText(size_t(indexPath.row) < resultList_.size() ? resultList_[size_t(indexPath.row)] : "");
    return cell;
}

double DDList::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return rowHeight; }

void DDList::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
    // Ignores a row that is no longer in resultList_.
    if (size_t(indexPath.row) >= resultList_.size()) return;
    selectedText_ = resultList_[size_t(indexPath.row)];
    // The index refers to resultList(); if the delegate is gone, only selectedText_ changes.
    if (auto delegate = delegate_.lock()) delegate->passValueIndex(indexPath.row);
}
