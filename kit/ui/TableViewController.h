#pragma once
// A screen whose view is one table, of the plain or grouped style, with the screen as
// its data source and delegate. Subclasses answer the table's questions; by default it
// has no rows. Each time the screen is about to appear the table's selection is
// cleared, unless the subclass turns that off.

#include <memory>

#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

namespace kit {

class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
    KIT_OBJECT;

protected:
    explicit TableViewController(TableViewStyle style = TableViewStyle::Plain);

public:
    TableViewStyle style() const { return style_; }
    // The view, loaded on first use.
    std::shared_ptr<TableView> tableView();

    bool clearsSelectionOnViewWillAppear() const { return clearsSelectionOnViewWillAppear_; }
    void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelectionOnViewWillAppear_ = clears; }

    // A table of the screen's size and style that follows the size its container gives.
    void loadView() override;
    // Subclasses that override it call it first.
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(TableView& tableView, int section) override { return 0; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override {
        return nullptr;
    }

private:
    TableViewStyle style_;
    bool clearsSelectionOnViewWillAppear_ = true;
};

}  // namespace kit
