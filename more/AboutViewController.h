#pragma once
// "关于我们": the operator's official accounts, the support group of the current city,
// the copyright holder, and the entries to the terms page and, in the default city,
// the software-support page.

#include "kit/ui/TableViewController.h"

class AboutViewController : public kit::TableViewController {
    KIT_OBJECT;

protected:
    explicit AboutViewController(kit::TableViewStyle style) : kit::TableViewController(style) {}

public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSections(kit::TableView& tableView) override { return 2; }
    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    void willDisplayCell(kit::TableView& tableView, kit::TableViewCell& cell, const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
};
