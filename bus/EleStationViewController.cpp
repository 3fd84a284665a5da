/*
 * Runs the arrival board for one line direction: a list with a title row, a row for the nearest
 * bus (which opens to list the other buses), a row for the line diagram, and a row for the time.
 * viewDidLoad wires the outlets, makes the board the live line's requester and observer,
 * subscribes to the reminder and refresh notifications, builds the header and the title row, and
 * starts the live line. The live line does the querying; liveLineDidChange and liveLineDidAnswer
 * bring the diagram, the list and the HUD up to date. isOpen_ decides the list's shape, so
 * diagramRow and numberOfRowsInSection must agree on it.
 */
#include "bus/EleStationViewController.h"

#include <algorithm>

#include "app/ASTableViewController.h"
#include "bus/BusViewController.h"
#include "bus/EleStationGuide.h"
#include "bus/EleStationMenu.h"
#include "bus/EleStationView.h"
#include "bus/SelecteStationViewController.h"
#include "core/Car.h"
#include "core/LocationManager.h"
#include "core/PublicMessages.h"
#include "core/PublicStatistics.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"
#include "kit/ui/AttributedLabel.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PopupMenu.h"
#include "kit/ui/ProgressHUD.h"
#include "util/ViewHelpers.h"

using kit::Value;

namespace {

// Where the list sits: under the 47-point direction header, above the 53-point bar
// with the service hours, below the navigation bar.
constexpr double kHeaderHeight = 47;
// The list height is the application frame height less these three bars.
constexpr double kNavigationBarHeight = 44;
constexpr double kFooterHeight = 53;
constexpr double kRowHeight = 44;
// Version 7 and later get a zero separator inset and a title inset of 14 points.
bool systemSeven() { return kit::Device::current().systemVersionNumber() >= 7.0; }

kit::Font boardRowFont() { return kit::Font::systemFont(kit::Font::smallSystemFontSize() + 2); }

}  // namespace

// The live line is made together with the board, and the layout is loaded from its nib.
EleStationViewController::EleStationViewController() : liveLine_(kit::make<LiveLine>()) {
    setNibName("EleStationViewController");
}

// The live line may outlive the board in a bus map still being torn down; its cycle
// ends with the board.
EleStationViewController::~EleStationViewController() { liveLine_->stop(); }

// --- Opening ---

std::function<void(kit::Control&)> EleStationViewController::actionNamed(const std::string& name) {
    // changeDirection: is the only action name the nib can resolve; any other name gets no action.
    if (name == "changeDirection:") return [this](kit::Control& sender) { changeDirection(sender); };
    return nullptr;
}

void EleStationViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    // A board opened without a line shows an empty one rather than failing.
    if (!sub()) setSub(std::make_shared<SubBus>());
    tableView_ = outlet<kit::TableView>("tableView");
    timeLabel_ = outlet<kit::Label>("timeLabel");
    msgView_ = outlet<kit::View>("msgView");
    header_.load(*this);
    tableView_->setDataSource(weakSelf<EleStationViewController>());
    tableView_->setDelegate(weakSelf<EleStationViewController>());

    // The live line holds the board weakly, both as its requester and as its observer.
    liveLine_->setRequester(weakSelf());
    liveLine_->addObserver(weakSelf<EleStationViewController>());
    auto& center = kit::NotificationCenter::defaultCenter();
    // The line's name is announced before the board subscribes to anything.
    center.post(kUpdateDataNotification, Value(sub()->name()));
    // Observers go with the board: the center holds it weakly.
    center.addObserver(self<EleStationViewController>(), kOffRemindNotification, &EleStationViewController::startOffRemind);
    center.addObserver(self<EleStationViewController>(), kRefreshDataNotification, &EleStationViewController::refreshData);
    Public::event("eleStation");

    setupTitle();
    configureLeftBarButtonUniformly(*this);
    // The right bar button opens the pop-up menu.
    configureRightBarButtonItemImage(*this, kit::Image::named("nav_list.png"), [this](kit::Control&) { showMenu(); });

    if (systemSeven()) tableView_->setSeparatorInset({0, 0, 0, 0});
    tableView_->setBounces(false);
    // The time label shows the line's description text.
    timeLabel_->setText(sub()->description());

    hud_ = kit::make<kit::ProgressHUD>(view().get());
    hud_->setLabelText("正在查询...");
    view()->addSubview(hud_);

    // The title row's label and refresh button are made once and moved into whichever cell shows
    // row 0.
    titleLabel_ = kit::make<kit::AttributedLabel>(kit::Rect{systemSeven() ? 14.0 : 10.0, 0, 250, kRowHeight});
    titleLabel_->setBackgroundColor(kit::Color::clear());
    titleLabel_->setTextColor(kit::Color::black());
    titleLabel_->setFont(boardRowFont());
    refreshButton_ = buttonWithFrame({}, weakSelf(), [this](kit::Control&) { refresh(); },
                                     kit::Image::named("station_btn_refresh.png"));
    // The refresh button is centred 300 points from the left, halfway down a row.
    refreshButton_->setCenter({300, kRowHeight / 2});

    // This builds the diagram and starts the live line.
    loadData();

    // Half a second later the list is laid out again, with the notice shown when there is no
    // location; nothing happens if the board is already gone.
    kit::dispatch::after(0.5, [weak = weakSelf<EleStationViewController>()] {
        if (auto self = weak.lock()) self->resetFrame(true);
    });
    setupGuide();
}

void EleStationViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    kit::NotificationCenter::defaultCenter().post(kHideCustomTabBarNotification);
}

void EleStationViewController::didMoveToParentViewController(kit::ViewController* parent) {
    kit::ViewController::didMoveToParentViewController(parent);
    // The live line stops only when the board leaves its parent.
    if (parent) return;
    liveLine_->stop();
}

// --- The refresh cycle ---

void EleStationViewController::loadData() {
    // The diagram is built before start because liveLineDidChange calls the diagram directly.
    buildStationView();
    liveLine_->start();
}

void EleStationViewController::buildStationView() {
    // The diagram before goes with its direction: only one may stand in the list.
    if (stationView_) stationView_->removeFromSuperview();
    stationView_ = kit::make<EleStationView>(sub());
    stationView_->setViewController(weakSelf<EleStationViewController>());
}

void EleStationViewController::showHUD() { hud_->show(true); }

void EleStationViewController::hideHUD() { hud_->hide(true); }

void EleStationViewController::loadLineShowMsg(const Value& showErrorDefaultMessage) {
    // Any value that is not a number only hides the HUD. A number starts a refresh, with its truth
    // passed on: true from a manual refresh, false from a notification.
    if (!showErrorDefaultMessage.isNumber()) {
        hideHUD();
        return;
    }
    liveLine_->refresh(showErrorDefaultMessage.asBool());
}

void EleStationViewController::refresh() {
    // The timer is stopped before the manual query starts.
    invalidateTimer();
    showHUD();
    loadLineShowMsg(Value(true));
}

void EleStationViewController::refreshData(const kit::Notification&) {
    // The work runs on the main queue, and is skipped once the board is gone or the live line has
    // stopped.
    kit::dispatch::main([weak = weakSelf<EleStationViewController>()] {
        auto self = weak.lock();
        if (!self || self->liveLine_->isStopped()) return;
        self->invalidateTimer();
        self->loadLineShowMsg(Value(false));
    });
}

void EleStationViewController::motionBegan(kit::MotionType motion) {
    // A shake while the HUD is fully shown does nothing; any other shake vibrates and refreshes.
    if (motion != kit::MotionType::Shake || hud_->alpha() == 1) return;
    kit::Application::shared().vibrate();
    refresh();
}

bool EleStationViewController::busMapOnTop() const {
    auto navigation = navigationController();
    // The bus map counts as on top only when the last controller on the navigation stack is a
    // BusViewController.
    return navigation && !navigation->viewControllers().empty() &&
           std::dynamic_pointer_cast<BusViewController>(navigation->viewControllers().back());
}

void EleStationViewController::liveLineDidChange(LiveLine&, LiveLineChange change) {
    using enum LiveLineChange;
    // New line data or a new direction replaces the diagram, since the old one drew the old
    // stations.
    if (change == LineData || change == Direction) {
        buildStationView();
        timeLabel_->setText(sub()->description());
        // A change of direction keeps the title and the direction texts.
        if (change == LineData) setupTitle();
    }
    // All but a refresh of the buses fold the list and show the waiting station; a
    // station still asked for is scrolled back to at every refresh.
    if (change != Refreshed) isOpen_ = false;
    stationView_->reloadFromLine(change != Refreshed || changeStation() != nullptr);
    reloadTableView();
    // A new waiting station lays the list out again without the notice.
    if (change == WaitingStation) resetFrame(false);
    // The marker moves to the direction that changeDirection asked for.
    if (change == Direction) setCurrentDirection(selectedDirection_);
    // The bus map follows the live line itself; the notice stays for whoever listens.
    if ((change == Refreshed || change == LineData) && busMapOnTop())
        kit::NotificationCenter::defaultCenter().post(kUpdateCarNotification);
}

void EleStationViewController::liveLineDidAnswer(LiveLine&, bool) {
    // The list is reloaded and the HUD hidden whatever the answer was.
    tableView_->reloadData();
    hideHUD();
}

void EleStationViewController::reloadEleView(const std::shared_ptr<Station>& station) {
    isOpen_ = false;
    // The live line takes the station first, so the diagram redrawn with markAgain reads the new
    // waiting station.
    liveLine_->applyWaitingStation(station);
    stationView_->reloadFromLine(true);
    reloadTableView();
}

// --- Change of waiting station and of direction ---

void EleStationViewController::changeStation(const std::shared_ptr<Station>& station) {
    // The HUD shows only when the live line accepts the change.
    if (liveLine_->changeWaitingStation(station)) showHUD();
}

void EleStationViewController::changeDirection(kit::Control& sender) {
    // Tapping the current direction does nothing, and so does any tap on a line whose returnKey is
    // not positive.
    if (sender.tag() == currentDirection_ || sub()->returnKey() <= 0) return;
    selectedDirection_ = sender.tag();
    showHUD();
    liveLine_->changeDirection();
}

void EleStationViewController::back() {
    invalidateTimer();
    ::back(*this);
}

// --- Get-off reminder ---

// --- Reminders ---

void EleStationViewController::startOffRemind(const kit::Notification& notification) {
    // Only a notification that carries a non-null shared_ptr<Station> sets a reminder. The
    // diagram's mark is updated when a diagram exists, and the alert names the station.
    const auto* chosen = std::any_cast<std::shared_ptr<Station>>(&notification.object);
    if (!chosen || !*chosen) return;
    const std::shared_ptr<Station> station = *chosen;
    liveLine_->startOffRemind(station);
    if (stationView_) stationView_->changeClockStation(station);
    Public::alertOK("", kit::text::format("已设置“%s”为下车站点", station->name().c_str()));
}

// --- Header ---

void EleStationViewController::setupTitle() {
    // Any non-zero line direction counts as the return direction; both the current and the
    // selected direction start from it.
    const int direction = sub()->direction() != 0 ? directionReturn : directionOutward;
    setCurrentDirection(direction);
    selectedDirection_ = direction;
    header_.show(*sub());
    // The original name, when present, follows in brackets after "原".
    setTitle(sub()->name() + (sub()->original_name().empty() ? "" : "(原" + sub()->original_name() + ")"));
}

void EleStationViewController::setCurrentDirection(int direction) {
    currentDirection_ = direction;
    // Other values are recorded without moving the marker.
    if (direction == directionOutward || direction == directionReturn) header_.moveMarker(direction == directionReturn);
}

// --- The list ---

void EleStationViewController::reloadTableView() {
    // With no waiting station, the row shows only its prefix, in one colour.
    const std::string name = sub()->referStation() ? sub()->referStation()->name() : "";
    const std::string text = "候车站点：" + name;
    titleLabel_->setText(text);
    if (!name.empty()) {
        const size_t at = text.find(name);
        // The red range is counted in UTF-16 units. For example, the 5-character prefix and a
        // 2-character name give the range {5, 2}.
        titleLabel_->setTextColor(kit::Color::red(),
                                  {kit::text::utf16Length(text.substr(0, at)), kit::text::utf16Length(name)});
    }
    tableView_->reloadData();
}

int EleStationViewController::diagramRow() const {
    const int buses = int(sub()->cars().size());
    // With the list open and buses present, the diagram follows the last bus row; otherwise it is
    // row 2. For example, open with 3 buses puts it at row 4.
    return isOpen_ && buses >= 1 ? buses + 1 : 2;
}

int EleStationViewController::numberOfRowsInSection(kit::TableView&, int) {
    const int buses = int(sub()->cars().size());
    // The list is 3 rows unless it is open with at least 2 buses. For example, open with 3 buses
    // gives title, three bus rows and the diagram.
    return isOpen_ && buses >= 2 ? buses + 2 : 3;
}

std::shared_ptr<kit::TableViewCell> EleStationViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                                    const kit::IndexPath& indexPath) {
    auto cell = tableView.cellForRowAtIndexPath(indexPath);
    // Cells of earlier reloads wait in the table's pool: taking one again keeps them
    // from piling up over a ride's worth of refreshes.
    if (!cell) cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Value1, "Cell");
    // Each of these properties is reset, because a reused cell may carry the settings of any other
    // row.
    cell->setBackgroundColor(kit::Color::clear());
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    cell->setAccessoryView(nullptr);
    auto label = cell->textLabel();
    label->setFont(boardRowFont());
    label->setAdjustsFontSizeToFitWidth(true);
    label->setNumberOfLines(1);
    auto detail = cell->detailTextLabel();
    detail->setFont(boardRowFont());
    detail->setTextColor(label->textColor());

    const int row = indexPath.row;
    // The title row's views and the diagram move into their rows; a cell taken again
    // for another row must not keep them, or they show there while their row is out of view.
    const std::shared_ptr<kit::View> carried[] = {titleLabel_, refreshButton_, stationView_};
    for (const auto& view : carried)
        if (view->isDescendantOf(cell.get())) view->removeFromSuperview();
    const auto& cars = sub()->cars();
    const int buses = int(cars.size());
    if (row == 0) {
        titleLabel_->removeFromSuperview();
        refreshButton_->removeFromSuperview();
        label->setText("");
        cell->contentView()->addSubview(titleLabel_);
        cell->contentView()->addSubview(refreshButton_);
    } else if (row == diagramRow()) {
        label->setText("");
        stationView_->removeFromSuperview();
        cell->contentView()->addSubview(stationView_);
    } else if (row <= buses) {
        const Car& car = *cars[size_t(row - 1)];
        // The leading spaces indent every bus row except the first. Row 1 adds the nearest-bus
        // prefix and drops every space, and its arrow shows whether the list is open.
        std::string text = "                  " + car.number() + sub()->tipFromCar(car);
        if (row == 1) {
            text = kit::text::replaceAll("最近的车：" + text, " ", "");
            cell->setAccessoryView(
                kit::make<kit::ImageView>(kit::Image::named(isOpen_ ? "plan_top.png" : "plan_bottom.png")));
            cell->setSelectionStyle(kit::TableViewCellSelectionStyle::Gray);
        }
        label->setText(text);
    } else {
        // Any result other than 0 counts as outside service hours. This row appears only when the
        // line has no buses.
        const bool outOfService = sub()->comparService(kit::Clock::currentTime()) != 0;
        label->setText(outOfService ? "最近的车：不在服务时间" : "最近的车：还没发车");
    }
    return cell;
}

double EleStationViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
    // The diagram row is as tall as the diagram's frame, which build fixes at kHeight.
    return indexPath.row == diagramRow() ? stationView_->frame().height() : kRowHeight;
}

void EleStationViewController::didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Only the nearest-bus row opens and folds the list.
    if (indexPath.row != 1) return;
    isOpen_ = !isOpen_;
    reloadTableView();
}

void EleStationViewController::setStatusLabel(const std::string& text) {
    // Row 1 is updated only while its cell is on screen; an empty text shows that a query is under
    // way.
    auto cell = tableView_->cellForRowAtIndexPath(kit::IndexPath::forRow(1, 0));
    if (!cell) return;
    cell->textLabel()->setFont(boardRowFont());
    cell->textLabel()->setText(text.empty() ? "最近的车：正在查询..." : text);
}

void EleStationViewController::resetFrame(bool withMessage) {
    // The notice is removed first, so it is never added twice.
    if (msgView_->superview()) msgView_->removeFromSuperview();
    const kit::Device& device = kit::Device::current();
    const double width = device.screenSize.width;
    const double listHeight =
        device.applicationFrame().height() - kNavigationBarHeight - kFooterHeight - kHeaderHeight;
    // With no location, the list shrinks by the notice's height and the notice sits directly below
    // it.
    if (withMessage && !LocationManager::sharedManager()->location()) {
        // Without the rider's position the waiting station is the server's guess: say so under the list.
        const double messageHeight = msgView_->frame().height();
        tableView_->setFrame({0, kHeaderHeight, width, listHeight - messageHeight});
        msgView_->setFrame({0, tableView_->frame().maxY(), width, messageHeight});
        view()->addSubview(msgView_);
    } else {
        tableView_->setFrame({0, kHeaderHeight, width, listHeight});
    }
}

// --- Guide and menu ---

void EleStationViewController::setupGuide() {
    // The guide calls back to hide itself, which moves it out of guide_.
    guide_ = eleStationGuide::show(weakSelf(), [this] { hideGuide(); });
}

void EleStationViewController::hideGuide() { eleStationGuide::hide(std::move(guide_)); }

// The menu and its items are handled by eleStationMenu, which acts on this board and its live
// line.
void EleStationViewController::showMenu() { eleStationMenu::show(*this, liveLine_); }

void EleStationViewController::onMenu(const kit::PopupMenuItem& item) {
    eleStationMenu::choose(*this, liveLine_, item.title);
}

std::string EleStationViewController::waitText() const { return eleStationMenu::waitText(*sub()); }

void EleStationViewController::goMap() { eleStationMenu::goMap(*this, liveLine_); }
