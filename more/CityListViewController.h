#pragma once
// A list of cities with a row of its own above them; nothing in the application opens
// it yet, and nothing fills its entries.

#include <memory>

#include "app/PMViewController.h"
#include "kit/foundation/Value.h"
#include "kit/ui/TableView.h"

class CityListViewController : public PMViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate {
    KIT_OBJECT;

protected:
    CityListViewController() = default;

public:
    void viewDidLoad() override;

    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    // The entries of the second section.
    kit::Value& datas() { return datas_; }
    bool isLoading() const { return isLoading_; }

    int numberOfSections(kit::TableView& tableView) override { return 2; }
    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;

private:
    std::shared_ptr<kit::TableView> tableView_;
    kit::Value datas_ = kit::Value::array({});
    bool isLoading_ = false;
};
