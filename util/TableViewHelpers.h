#pragma once
// Scrolling and footer shortcuts for tables.

#include <memory>
#include <string>

#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

// Animated to the last screenful when the content is taller than the table; a table
// whose content fits stays where it is.
void scrollToBottom(kit::TableView& table);
void scrollToTop(kit::TableView& table);
void scrollToTopAndReload(kit::TableView& table);
// An empty footer, so that no separators show below the last row.
void hideEmptyCells(kit::TableView& table);
// The last row of a list that grows page by page while its next page loads: "正在查询..."
// beside a spinning indicator.
std::shared_ptr<kit::TableViewCell> loadingMoreCell(const std::string& reuseIdentifier);
