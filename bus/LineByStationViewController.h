#pragma once
// The line directions through one station, each with the wait for its next bus there,
// kept fresh by asking again 10 seconds after each answer. From here the rider opens a
// line (its board, or its stations when it has no real-time service) or looks for the
// direct lines from or to this station. The opener gives the first answer and makes
// the station's name the screen's title.

#include <functional>
#include <memory>
#include <string>

#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "util/ViewControllerHelpers.h"

// Posted with the name of a station the rider used; the station tab counts it among
// its frequent stations.
inline constexpr const char* kStationUpdateDataNotification = "StationUpdateData";

class LineByStationViewController : public kit::ViewController,
                                    public kit::TableViewDataSource,
                                    public kit::TableViewDelegate,
                                    public BackOverride {
    KIT_OBJECT;

public:
    // The subviews every row carries.
    static constexpr int clockTag = 9191;
    static constexpr int timeLabelTag = 9292;
    // Tags of the direction buttons, and of the start button (any other: the end).
    static constexpr int leftDirection = 98;
    static constexpr int rightDirection = 99;
    static constexpr kit::TimeInterval refreshInterval = 10.0;
    // The wait the bus API gives for a bus that has not left its first station.
    static constexpr int notDeparted = 99999;
    static kit::Color waitColor() { return kit::Color::rgb255(119, 171, 214); }

protected:
    LineByStationViewController();

public:
    ~LineByStationViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

    // The line directions of the last answer that had any.
    const kit::Value& alls() const { return alls_; }
    void setAlls(kit::Value alls) { alls_ = std::move(alls); }
    // What the list shows: the sorted directions.
    const kit::Value& datas() const { return datas_; }

    // Asks again for the lines through the station; the overlay shows while it runs.
    void loadLine(bool showsOverlay);
    void loadLine(kit::Timer& timer);  // the timer's user info says whether to show the overlay
    void refresh();
    // The next automatic refresh, 10 seconds from now.
    void timerStart();
    void invalidateTimer(const std::shared_ptr<kit::Timer>& timer);
    // Lines with real-time service first, then by name, character by character.
    void sortDatas();
    void changeDirection(kit::Control& sender);
    int currentDirection() const { return currentDirection_; }
    void setCurrentDirection(int direction);
    // Opens the station-to-station search with this station as start (tag 98) or end.
    void goStartOrEnd(kit::Control& sender);
    // Stops the refresh, then leaves.
    void back() override;
    const std::shared_ptr<kit::Timer>& trackTimer() const { return trackTimer_; }

    // Shaking asks again, as the refresh does.
    bool canBecomeFirstResponder() const override { return true; }
    void motionBegan(kit::MotionType motion) override;
    void motionEnded(kit::MotionType) override {}

    // Kept from older versions; nothing calls them.
    void showWaiting();
    // Direction names from the entries' "dir": the first entry's, then the first other
    // one, that one first when its station lies nearer the rider.
    void setupDir();
    const std::string& leftDir() const { return leftDir_; }
    const std::string& rightDir() const { return rightDir_; }

    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<kit::ProgressHUD>& hud() const { return hud_; }

    // Tables.
    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    void willDisplayCell(kit::TableView& tableView, kit::TableViewCell& cell, const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

private:
    // The station: the screen's title.
    std::string stationName() const { return title(); }
    // Opens the line direction of a row.
    void openLine(const kit::Value& entry);
    void showHUD();
    void hideHUD();

    kit::Value alls_ = kit::Value::array();
    kit::Value datas_ = kit::Value::array();
    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::Label> titleLabel_;
    std::shared_ptr<kit::Button> beginButton_, endButton_;
    std::shared_ptr<kit::Button> leftButton_, rightButton_;
    std::shared_ptr<kit::ImageView> selectedImageView_;
    int currentDirection_ = leftDirection;
    std::string leftDir_, rightDir_;
    std::shared_ptr<kit::Timer> trackTimer_;
    std::shared_ptr<kit::ProgressHUD> hud_;
};
