#pragma once
// The places the route search offers for an ambiguous start or end. A pick settles that
// endpoint through the delegate (the transfer form searches again once back on screen).

#include <memory>
#include <vector>

#include "kit/map/PlaceCandidate.h"
#include "kit/ui/TableViewController.h"
#include "transfer/EndpointPickerDelegate.h"

class PoiListViewController : public kit::TableViewController {
    KIT_OBJECT;

protected:
    PoiListViewController() : kit::TableViewController(kit::TableViewStyle::Plain) {}

public:
    const std::vector<std::shared_ptr<kit::PlaceCandidate>>& datas() const { return datas_; }
    void setDatas(std::vector<std::shared_ptr<kit::PlaceCandidate>> datas) { datas_ = std::move(datas); }
    // Told of the pick: the transfer form, which settles the endpoint with it.
    std::shared_ptr<EndpointPickerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<EndpointPickerDelegate> delegate) { delegate_ = std::move(delegate); }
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
    std::weak_ptr<EndpointPickerDelegate> delegate_;
    int type_ = 0;
};
