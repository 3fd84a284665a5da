#pragma once
// One car: plate and model, distance and state, and the reservation, at most one in
// seven days for a member.

#include <memory>
#include <string>

#include "app/PMViewController.h"
#include "kit/ui/TableView.h"

class VyxCar;

class VyxCarDetailViewController : public PMViewController,
                                   public kit::TableViewDataSource,
                                   public kit::TableViewDelegate {
    KIT_OBJECT;

public:
    // Seven days, in seconds, between two reservations of a member.
    static constexpr int64_t kReservePeriod = 7 * 24 * 3600;

protected:
    VyxCarDetailViewController();

public:
    ~VyxCarDetailViewController() override;

    const std::shared_ptr<VyxCar>& vyxCar() const { return vyxCar_; }
    void setVyxCar(std::shared_ptr<VyxCar> car) { vyxCar_ = std::move(car); }

    void viewDidLoad() override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

    void onReserve();
    void goAbout();

    // "99米" below 100 m, else kilometres with one decimal ("0.1公里").
    static std::string distanceText(double metres);

    int numberOfSections(kit::TableView& tableView) override { return 1; }
    int numberOfRowsInSection(kit::TableView& tableView, int section) override { return 3; }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;

    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }

private:
    std::shared_ptr<VyxCar> vyxCar_;
    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::View> headerView_;
    std::shared_ptr<kit::View> footerView_;
};
