#pragma once
// The real-time arrival board of one line direction: the nearest buses for the
// rider's waiting station and the line diagram, a view of the direction's live line
// (core/LiveLine), which refreshes 10 seconds after each answer and raises the
// reminders. Openers make it, hand it the line direction and the station to wait at,
// and push it; the bus map it opens watches the same live line.

#include <cstdint>
#include <memory>
#include <string>

#include "bus/EleStationHeader.h"
#include "bus/EleStationView.h"
#include "core/LiveLine.h"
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

// Posted with the line's name each time a board opens (the home screen counts it in
// its line history).
inline constexpr const char* kUpdateDataNotification = "updateData";
// Makes an open board refresh at once (the application delegate posts it when the
// application becomes active).
inline constexpr const char* kRefreshDataNotification = "refreshData";

class EleStationViewController : public kit::ViewController,
                                 public kit::TableViewDataSource,
                                 public kit::TableViewDelegate,
                                 public EleStationViewDelegate,
                                 public LiveLineObserver,
                                 public BackOverride {
    KIT_OBJECT;

public:
    static constexpr double refreshInterval = LiveLine::refreshInterval;
    static constexpr double changeDelay = LiveLine::changeDelay;
    // Tags of the two direction buttons.
    static constexpr int directionOutward = 98;
    static constexpr int directionReturn = 99;

protected:
    EleStationViewController();

public:
    ~EleStationViewController() override;

    // The live line the board shows; made with the board, so that the opener's
    // setSub and setChangeStation land in it.
    const std::shared_ptr<LiveLine>& liveLine() const { return liveLine_; }
    const std::shared_ptr<SubBus>& sub() const { return liveLine_->sub(); }
    void setSub(std::shared_ptr<SubBus> sub) { liveLine_->setSub(std::move(sub)); }
    // The station to make the waiting station when the next answer is applied.
    const std::shared_ptr<Station>& changeStation() const { return liveLine_->changeStation(); }
    void setChangeStation(std::shared_ptr<Station> station) { liveLine_->setChangeStation(std::move(station)); }
    // The diagram asks to make a tapped station the waiting station: the overlay at
    // once, the request changeDelay later.
    void changeStation(const std::shared_ptr<Station>& station) override;

    // The reminder flags of the present waiting station (the application delegate
    // advances them for a waiting reminder that reaches it from elsewhere).
    bool isFirst() const { return liveLine_->isFirst(); }
    void setIsFirst(bool b) { liveLine_->setIsFirst(b); }
    bool isSecond() const { return liveLine_->isSecond(); }
    void setIsSecond(bool b) { liveLine_->setIsSecond(b); }

    const std::shared_ptr<EleStationView>& stationView() const { return stationView_; }
    const std::shared_ptr<kit::Timer>& trackTimer() const { return liveLine_->trackTimer(); }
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

    // The refresh cycle, run by the live line.
    // Builds the diagram and starts the live line; sends nothing.
    void loadData();
    // Asks for the buses; a number or boolean chooses whether the client shows its
    // error toasts. Anything else only hides the overlay.
    void loadLineShowMsg(const kit::Value& showErrorDefaultMessage);
    // The refresh button and the shake: the overlay and the client's toasts.
    void refresh();
    // Observer of kRefreshDataNotification: a silent refresh.
    void refreshData(const kit::Notification& notification);
    void sendChangeStation(const std::shared_ptr<Station>& station) { liveLine_->sendChangeStation(station); }
    // The direction buttons (tags 98 and 99).
    void changeDirection(kit::Control& sender);
    void showWaiting() { invalidateTimer(); }
    void invalidateTimer() { liveLine_->invalidateTimer(); }
    kit::Coordinate2D buildCoordinate() const { return liveLine_->buildCoordinate(); }
    std::string getCarIDs() const { return liveLine_->getCarIDs(); }
    // Folds the list, makes the station (or, with none, the present one) the waiting
    // station, redraws the diagram and the list.
    void reloadEleView(const std::shared_ptr<Station>& station);

    // What the live line tells.
    void liveLineDidChange(LiveLine& line, LiveLineChange change) override;
    void liveLineDidAnswer(LiveLine& line, bool succeeded) override;
    // Stops the timer, then leaves as every screen does.
    void back() override;

    bool canBecomeFirstResponder() const override { return true; }
    // A shake refreshes, unless the overlay is up.
    void motionBegan(kit::MotionType motion) override;
    void motionEnded(kit::MotionType motion) override {}

    // Reminders, evaluated by the live line.
    void reloadRemind() { liveLine_->reloadRemind(); }
    int stationCountFromCar(const Car& car) const { return liveLine_->stationCountFromCar(car); }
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
    void showHUD();
    void hideHUD();
    // A new diagram of the live line's direction, in place of the one before (which
    // leaves the list with it).
    void buildStationView();
    // The bus map, when it is on top of the board's stack.
    bool busMapOnTop() const;

    std::shared_ptr<LiveLine> liveLine_;
    std::shared_ptr<EleStationView> stationView_;
    int currentDirection_ = directionOutward;
    int selectedDirection_ = directionOutward;
    bool isOpen_ = false;

    std::shared_ptr<kit::ProgressHUD> hud_;
    std::shared_ptr<kit::AttributedLabel> titleLabel_;
    std::shared_ptr<kit::Button> refreshButton_;
    std::shared_ptr<kit::Button> guide_;
    // Layout outlets.
    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::Label> timeLabel_;
    std::shared_ptr<kit::View> msgView_;
    EleStationHeader header_;
};
