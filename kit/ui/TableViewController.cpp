/*
 * Makes a screen backed by one table. loadView creates a table of the device screen's size that
 * resizes with its container, and wires this controller in as both data source and delegate.
 * viewWillAppear deselects the selected row unless that behaviour is turned off.
 */
#include "kit/ui/TableViewController.h"

#include "kit/ui/Device.h"

namespace kit {

TableViewController::TableViewController(TableViewStyle style) : style_(style) {}

// Null when the view is not a TableView.
std::shared_ptr<TableView> TableViewController::tableView() { return std::dynamic_pointer_cast<TableView>(view()); }

void TableViewController::loadView() {
    auto table = make<TableView>(Device::current().screenBounds(), style_);
    table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    auto me = self<TableViewController>();
    table->setDataSource(std::static_pointer_cast<TableViewDataSource>(me));
    table->setDelegate(std::static_pointer_cast<TableViewDelegate>(me));
    setView(table);
}

void TableViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (!clearsSelectionOnViewWillAppear_) return;
    auto table = tableView();
    // Deselects only when a table exists and has a selected row; the appearance's animated flag is
    // passed on.
    if (auto selected = table ? table->indexPathForSelectedRow() : std::nullopt)
        table->deselectRowAtIndexPath(*selected, animated);
}

}  // namespace kit
