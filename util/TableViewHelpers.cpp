/*
 * Moves a table's scroll position to either end, gives it an empty footer, and builds the cell
 * shown at the end of a paged list while the next page loads. Each function acts only on the table
 * or cell it is given and keeps nothing.
 */
#include "util/TableViewHelpers.h"

#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Label.h"

void scrollToBottom(kit::TableView& table) {
    const double contentHeight = table.contentSize().height, frameHeight = table.frame().height();
    // Example: content 900 tall in a table 400 tall scrolls, animated, to offset 500, which shows
    // the last screenful.
    if (contentHeight > frameHeight) table.setContentOffset({0, contentHeight - frameHeight}, true);
}

void scrollToTop(kit::TableView& table) { table.setContentOffset({0, 0}, false); }

// The scroll comes first and is not animated, so the reloaded rows are shown from the top.
void scrollToTopAndReload(kit::TableView& table) {
    scrollToTop(table);
    table.reloadData();
}

void hideEmptyCells(kit::TableView& table) { table.setTableFooterView(kit::make<kit::View>()); }

std::shared_ptr<kit::TableViewCell> loadingMoreCell(const std::string& reuseIdentifier) {
    auto cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Default, reuseIdentifier);
    cell->textLabel()->setText("正在查询...");
    cell->textLabel()->setTextAlignment(kit::TextAlignment::Center);
    auto indicator = kit::make<kit::ActivityIndicatorView>(kit::ActivityIndicatorViewStyle::Gray);
    // The centre is a fixed point in the cell's own coordinates and does not follow the cell's
    // width.
    indicator->setCenter({80, 22});
    indicator->startAnimating();
    cell->contentView()->addSubview(indicator);
    return cell;
}
