#pragma once
// The member's own page: the current reservation and the past trips, the way to the
// settings, and, when the answer holds nothing, an invitation to reserve a car. Until
// the answer the page shows neither; a request that failed says so in the invitation's
// place, since no trips is not what the rider was told.

#include <memory>
#include <string>

#include "app/PMViewController.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

class VyxRecordViewController : public PMViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate {
    KIT_OBJECT;

public:
    static constexpr double kReserveDelay = 0.5;
    static constexpr const char* kEmptyText = "您还没有用车记录，赶快去抢车吧";
    static constexpr const char* kFailedText = "用车记录加载失败，请稍后再试";

protected:
    VyxRecordViewController() = default;

public:
    ~VyxRecordViewController() override;

    void viewDidLoad() override;

    // Back to the car home, which then opens a car.
    void goReserve();
    void goSetting();

    // "%.0f米" up to 1000 m, else kilometres with one decimal.
    static std::string reserveDistanceText(double metres);
    // Kilometres with one decimal.
    static std::string mileageText(double metres);

    const kit::Value& records() const { return records_; }
    const kit::Value& reserve() const { return reserve_; }
    bool hasReserve() const { return hasReserve_; }
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<kit::Label>& emptyLabel() const { return emptyLabel_; }
    const std::shared_ptr<kit::Button>& reserveButton() const { return reserveButton_; }

    int numberOfSections(kit::TableView& tableView) override;
    int numberOfRowsInSection(kit::TableView& tableView, int section) override { return 1; }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    double heightForHeaderInSection(kit::TableView& tableView, int section) override { return 40; }
    double heightForFooterInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::View> viewForFooterInSection(kit::TableView& tableView, int section) override;

private:
    void loadRecords();
    void apply(const kit::Value& data);
    // The invitation, or the failure in its place.
    void showNothingToList(bool failed);
    // The trip of a section, or null for the reservation's.
    const kit::Value* tripAt(int section) const;
    double reserveDistance() const;

    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::Label> emptyLabel_;
    std::shared_ptr<kit::Button> reserveButton_;
    kit::Value records_ = kit::Value::array();
    kit::Value reserve_;
    bool hasReserve_ = false;
};
