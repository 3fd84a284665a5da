#pragma once
// The stations of one direction of a line without real-time service, with the switch
// to the opposite direction and a menu (map of the line, ratings, corrections).

#include <memory>
#include <string>

#include "core/SubBus.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/PopupMenu.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

class StationListViewController : public kit::ViewController,
                                  public kit::TableViewDataSource,
                                  public kit::TableViewDelegate {
    KIT_OBJECT;

public:
    // The tags of the two direction buttons: towards the direction's own terminal, and
    // towards the other one.
    static constexpr int leftDirection = 98;
    static constexpr int rightDirection = 99;

protected:
    StationListViewController();

public:
    ~StationListViewController() override;

    const std::shared_ptr<SubBus>& sub() const { return sub_; }
    void setSub(std::shared_ptr<SubBus> sub) { sub_ = std::move(sub); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

    // A direction button: fetches the opposite direction unless it is the one shown.
    void changeDirection(kit::Control& sender);
    // Marks the direction button as chosen, moving the marker under its label.
    void setCurrentDirection(int direction);
    int currentDirection() const { return currentDirection_; }
    int selectedDirection() const { return selectedDirection_; }
    void showMenu();
    void onMenu(const kit::PopupMenuItem& item);
    void goMap();

    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<kit::ProgressHUD>& progressHUD() const { return hud_; }

    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

private:
    void pushScreen(std::shared_ptr<kit::ViewController> screen);

    std::shared_ptr<SubBus> sub_;
    int currentDirection_ = leftDirection;
    int selectedDirection_ = leftDirection;
    std::shared_ptr<kit::ProgressHUD> hud_;
    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::Label> timeLabel_;
    std::shared_ptr<kit::View> oneWayView_;
    std::shared_ptr<kit::Label> oneWayLeftLabel_;
    std::shared_ptr<kit::Label> oneWayRightLabel_;
    std::shared_ptr<kit::Label> leftLabel_;
    std::shared_ptr<kit::Label> rightLabel_;
    std::shared_ptr<kit::ImageView> selectedImageView_;
};
