#pragma once
// The places the route search offers for an ambiguous start or end. A pick settles that
// endpoint of the transfer form, which searches again once it is back on screen.

#include <memory>
#include <vector>

#include "kit/map/PlaceCandidate.h"
#include "kit/ui/TableViewController.h"

class TransferViewController;

class PoiListViewController : public kit::TableViewController {
    KIT_OBJECT;

protected:
    PoiListViewController() : kit::TableViewController(kit::TableViewStyle::Plain) {}

public:
    const std::vector<std::shared_ptr<kit::PlaceCandidate>>& datas() const { return datas_; }
    void setDatas(std::vector<std::shared_ptr<kit::PlaceCandidate>> datas) { datas_ = std::move(datas); }
    // The form to write the pick back to.
    std::shared_ptr<TransferViewController> viewController() const { return viewController_.lock(); }
    void setViewController(std::weak_ptr<TransferViewController> form) { viewController_ = std::move(form); }
    // 0: the candidates are for the start; anything else: for the end.
    int type() const { return type_; }
    void setType(int type) { type_ = type; }

    void viewDidLoad() override;

    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

private:
    std::vector<std::shared_ptr<kit::PlaceCandidate>> datas_;
    std::weak_ptr<TransferViewController> viewController_;
    int type_ = 0;
};
