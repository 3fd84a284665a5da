#include "util/TableViewHelpers.h"

void scrollToBottom(kit::TableView& table) {
    const double contentHeight = table.contentSize().height, frameHeight = table.frame().height();
    if (contentHeight > frameHeight) table.setContentOffset({0, contentHeight - frameHeight}, true);
}

void scrollToTop(kit::TableView& table) { table.setContentOffset({0, 0}, false); }

void scrollToTopAndReload(kit::TableView& table) {
    scrollToTop(table);
    table.reloadData();
}

void hideEmptyCells(kit::TableView& table) { table.setTableFooterView(kit::make<kit::View>()); }
