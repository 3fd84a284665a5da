#pragma once
// Scrolling and footer shortcuts for tables.

#include "kit/ui/TableView.h"

// Animated to the last screenful when the content is taller than the table; a table
// whose content fits stays where it is.
void scrollToBottom(kit::TableView& table);
void scrollToTop(kit::TableView& table);
void scrollToTopAndReload(kit::TableView& table);
// An empty footer, so that no separators show below the last row.
void hideEmptyCells(kit::TableView& table);
