#pragma once
// The waiting-reminder settings, "候车提醒": a reminder some minutes or some stations
// before a bus reaches the waiting station, at most one of the two on, each with its
// lead picked from five. The arrival board reads them from the settings store.

#include <memory>
#include <string>
#include <vector>

#include "core/LiveLine.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TableViewController.h"


class WaitingViewController : public kit::TableViewController {
    KIT_OBJECT;

public:
    // The stored leads index these, kTimesIndexKey the first and kDistancesIndexKey the second.
    static const std::vector<std::string>& timeChoices();
    static const std::vector<std::string>& distanceChoices();

protected:
    explicit WaitingViewController(kit::TableViewStyle style) : kit::TableViewController(style) {}

public:
    void viewDidLoad() override;

    const std::shared_ptr<kit::Switch>& timeSwitch() const { return timeSwitch_; }
    const std::shared_ptr<kit::Switch>& distanceSwitch() const { return distanceSwitch_; }

    // Stores the switch's state; turning one on turns the other off.
    void doSwitch(kit::Control& sender);
    // The picker's choices: store the lead without touching its switch.
    void selectTime(int index);
    void selectDistance(int index);

    int numberOfRowsInSection(kit::TableView& tableView, int section) override { return 2; }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    // Opens the picker of the row's leads.
    void didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

private:
    std::shared_ptr<kit::Switch> makeSwitch(const char* key);

    std::shared_ptr<kit::Switch> timeSwitch_;
    std::shared_ptr<kit::Switch> distanceSwitch_;
};
