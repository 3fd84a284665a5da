#pragma once
// The real-time arrival board of one line direction: the nearest buses for the
// rider's waiting station, the line diagram, and a refresh 10 seconds after each
// answer. Openers make it, hand it the line direction and the station to wait at,
// and push it. It also raises the waiting reminders after each refresh and keeps
// the get-off reminder.

#include <cstdint>
#include <memory>
#include <string>

#include "core/Station.h"
#include "core/SubBus.h"
#include "kit/foundation/Value.h"
#include "kit/location/Location.h"
#include "kit/ui/Responder.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "util/ViewControllerHelpers.h"

namespace kit {
class AttributedLabel;
class Button;
class Control;
class ImageView;
class Label;
class ProgressHUD;
class Timer;
struct Notification;
struct PopupMenuItem;
}  // namespace kit
class Car;
class EleStationView;
struct RequestOptions;

// User-info "msgtype" of the reminders' local notifications.
inline constexpr int kMsgTypeWaitingRemind = 9999;
inline constexpr int kMsgTypeOffRemind = 9998;
// User-info key of the reminders the board raises itself. The application delegate
// advances the board's reminder flags for waiting reminders from elsewhere only: the
// board has set its flags already when it raises one.
inline constexpr const char* kRemindRaisedByBoardKey = "board";
// Posted with the line's name each time a board opens (the home screen counts it in
// its line history).
inline constexpr const char* kUpdateDataNotification = "updateData";
// Makes an open board refresh at once (the application delegate posts it when the
// application becomes active).
inline constexpr const char* kRefreshDataNotification = "refreshData";
// Settings key of the get-off reminder's last position.
inline constexpr const char* kLastLocationKey = "lastLocation";

class EleStationViewController : public kit::ViewController,
                                 public kit::TableViewDataSource,
                                 public kit::TableViewDelegate,
                                 public BackOverride {
    KIT_OBJECT;

public:
    // The one-shot refresh timer's interval, armed after every answer.
    static constexpr double refreshInterval = 10.0;
    // Between a tap on the diagram or a direction button and its request.
    static constexpr double changeDelay = 0.3;
    // Tags of the two direction buttons.
    static constexpr int directionOutward = 98;
    static constexpr int directionReturn = 99;

protected:
    EleStationViewController();

public:
    ~EleStationViewController() override;

    const std::shared_ptr<SubBus>& sub() const { return sub_; }
    void setSub(std::shared_ptr<SubBus> sub) { sub_ = std::move(sub); }
    // The station to make the waiting station at the next redraw of the diagram.
    const std::shared_ptr<Station>& changeStation() const { return changeStation_; }
    void setChangeStation(std::shared_ptr<Station> station) { changeStation_ = std::move(station); }
    // The diagram asks to make a tapped station the waiting station: the overlay at
    // once, the request changeDelay later.
    virtual void changeStation(const std::shared_ptr<Station>& station);

    // The advance reminder has been raised for the present waiting station.
    bool isFirst() const { return isFirst_; }
    virtual void setIsFirst(bool b) { isFirst_ = b; }
    // The arriving-now reminder has been raised (implies isFirst); raising it ends the
    // continuous position updates a reminder switch started.
    bool isSecond() const { return isSecond_; }
    virtual void setIsSecond(bool b);

    const std::shared_ptr<EleStationView>& stationView() const { return stationView_; }
    const std::shared_ptr<kit::Timer>& trackTimer() const { return trackTimer_; }
    int currentDirection() const { return currentDirection_; }
    int selectedDirection() const { return selectedDirection_; }
    // The nearest-bus row is unfolded into one row per bus.
    bool isOpen() const { return isOpen_; }
    const std::shared_ptr<kit::AttributedLabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<kit::Button>& refreshButton() const { return refreshButton_; }
    const std::shared_ptr<kit::ProgressHUD>& progressHUD() const { return hud_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;
    // Leaving the stack, by whatever way, ends the refresh cycle.
    void didMoveToParentViewController(kit::ViewController* parent) override;

    // The refresh cycle.
    // Builds the diagram, evaluates the reminders and arms the first refresh; sends nothing.
    void loadData();
    // Asks for the buses; a number or boolean chooses whether the client shows its
    // error toasts. Anything else only hides the overlay.
    void loadLineShowMsg(const kit::Value& showErrorDefaultMessage);
    // The timer's form: its user info is that choice.
    void loadLineShowMsg(kit::Timer& timer);
    // The refresh button and the shake: the overlay and the client's toasts.
    void refresh();
    // Observer of kRefreshDataNotification: a silent refresh.
    void refreshData(const kit::Notification& notification);
    void sendChangeStation(const std::shared_ptr<Station>& station);
    // The direction buttons (tags 98 and 99).
    void changeDirection(kit::Control& sender);
    void sendChangeDirection();
    // state 0 with successful true and the reply, or state 1 with successful false.
    void networkingRequestDidFinishWithNetworkingState(int state, const std::string& interfaceName, bool successful,
                                                       const kit::Value& data, const std::string* message);
    void showWaiting();
    void invalidateTimer();
    // The waiting station's position; zero without one.
    kit::Coordinate2D buildCoordinate() const;
    // The ids above 0 of the buses now known, in list order: "12,15".
    std::string getCarIDs() const;
    // Folds the list, hands the station (or nothing) to the diagram, redraws the list.
    void reloadEleView(const std::shared_ptr<Station>& station);
    // Stops the timer, then leaves as every screen does.
    void back() override;

    bool canBecomeFirstResponder() const override { return true; }
    // A shake refreshes, unless the overlay is up.
    void motionBegan(kit::MotionType motion) override;
    void motionEnded(kit::MotionType motion) override {}

    // Reminders.
    void reloadRemind();
    // Stations the bus still has to go to the waiting station: 0 at it, 1 on its way
    // from the one before, below 0 past it.
    int stationCountFromCar(const Car& car) const;
    // Observer of kOffRemindNotification, whose object is the chosen get-off Station.
    void startOffRemind(const kit::Notification& notification);

    // Header, list and menu.
    void setupTitle();
    void setCurrentDirection(int direction);
    void reloadTableView();
    void resetFrame(bool withMessage);
    void setupGuide();
    void hideGuide();
    void showMenu();
    void onMenu(const kit::PopupMenuItem& item);
    void goMap();
    // Nothing calls it: row 1's text in the row font.
    void setStatusLabel(const std::string& text);
    // "还有2分5秒" for the first bus; "" without one or with no wait.
    std::string waitText() const;

    // The table.
    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

private:
    // The row that carries the diagram.
    int diagramRow() const;
    // Stops the timer and arms a new one, so that one runs at most.
    void startTimer();
    void showHUD();
    void hideHUD();
    // A new diagram of sub_ that calls this board back.
    void buildStationView();
    // Sends getnearcarinfo; the answer goes to the reply handler under that name.
    void sendNearCarInfo(kit::Value parameters, const RequestOptions& options, const std::string& interfaceName);
    // An answer counts only while no later change of waiting station or direction has
    // been sent and the board is still on its stack.
    bool isCurrent(uint64_t changesAtSend) const;
    void applyReply(const std::string& interfaceName, const kit::Value& data);

    std::shared_ptr<SubBus> sub_;
    std::shared_ptr<Station> changeStation_;
    std::shared_ptr<EleStationView> stationView_;
    std::shared_ptr<kit::Timer> trackTimer_;
    int currentDirection_ = directionOutward;
    int selectedDirection_ = directionOutward;
    bool isFirst_ = false;
    bool isSecond_ = false;
    bool isOpen_ = false;
    // Changes of waiting station and of direction sent so far.
    uint64_t changesSent_ = 0;
    // Off its navigation stack: nothing of the refresh cycle runs any more.
    bool left_ = false;

    std::shared_ptr<kit::ProgressHUD> hud_;
    std::shared_ptr<kit::AttributedLabel> titleLabel_;
    std::shared_ptr<kit::Button> refreshButton_;
    std::shared_ptr<kit::Button> guide_;
    // Layout outlets.
    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::Label> timeLabel_;
    std::shared_ptr<kit::View> msgView_;
    std::shared_ptr<kit::View> oneWayView_;
    std::shared_ptr<kit::Label> oneWayLeftLabel_;
    std::shared_ptr<kit::Label> oneWayRightLabel_;
    std::shared_ptr<kit::Label> leftLabel_;
    std::shared_ptr<kit::Label> rightLabel_;
    std::shared_ptr<kit::ImageView> selectedImageView_;
};
