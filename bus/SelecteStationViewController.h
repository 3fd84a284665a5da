#pragma once
// The get-off chooser: the stations of the board's line direction, of which the rider
// picks one after the waiting station to be reminded of near it ("offRemind").

#include <memory>

#include "core/SubBus.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

// Posted with the chosen Station: the board starts its get-off reminder for it.
inline constexpr const char* kOffRemindNotification = "offRemind";

class SelecteStationViewController : public kit::ViewController,
                                     public kit::TableViewDataSource,
                                     public kit::TableViewDelegate {
    KIT_OBJECT;

protected:
    SelecteStationViewController();

public:
    const std::shared_ptr<SubBus>& sub() const { return sub_; }
    void setSub(std::shared_ptr<SubBus> sub) { sub_ = std::move(sub); }
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }

    void viewDidLoad() override;
    // Brings the waiting station's row to the top (the last row: the end of the list).
    void tableViewScroll();

    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

private:
    std::shared_ptr<SubBus> sub_;
    std::shared_ptr<kit::TableView> tableView_;
};
