#include "bus/EleStationViewController.h"

#include <algorithm>
#include <any>

#include "app/ASApp.h"
#include "app/ASTableViewController.h"
#include "app/ScreenLinks.h"
#include "bus/BusViewController.h"
#include "bus/EleStationView.h"
#include "bus/SelecteStationViewController.h"
#include "bus/WaitingViewController.h"
#include "core/Car.h"
#include "core/FileCache.h"
#include "core/LocationManager.h"
#include "core/PublicDevice.h"
#include "core/PublicMessages.h"
#include "core/PublicMigration.h"
#include "core/PublicStatistics.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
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
#include "kit/ui/Window.h"
#include "util/ImageHelpers.h"
#include "util/LocationHelpers.h"
#include "util/ViewHelpers.h"

using kit::Value;

namespace {

// Where the list sits: under the 47-point direction header, above the 53-point bar
// with the service hours, below the navigation bar.
constexpr double kHeaderHeight = 47;
constexpr double kNavigationBarHeight = 44;
constexpr double kFooterHeight = 53;
constexpr double kRowHeight = 44;
// The arriving-now reminder takes a bus on its way from the station before the
// waiting station when it is due in less than this.
constexpr double kArrivingSeconds = 60;
// The advance reminder's lead by the stored kTimesIndexKey.
constexpr double kLeadSeconds[] = {60, 120, 180, 300, 600};
// The get-off reminder: near enough to the station, and what counts as the same fix again.
constexpr int64_t kOffRemindMetres = 1000;
constexpr int64_t kRepeatMetres = 100;
constexpr int64_t kRepeatSeconds = 10;

const kit::Color& chosenColor() {
    static const kit::Color color = kit::Color::rgb255(44, 181, 253);
    return color;
}

bool systemSeven() { return kit::Device::current().systemVersionNumber() >= 7.0; }

kit::Font rowFont() { return kit::Font::systemFont(kit::Font::smallSystemFontSize() + 2); }

std::string degrees(double value) { return kit::text::format("%.6f", value); }

// The interface names of the two requests, which tell their answers apart.
std::string baseAddress() {
    return kit::text::format("http://%s/", kit::Settings::shared().string("hosts.busApi").c_str());
}
std::string refreshName() { return baseAddress() + "v1/bus/track"; }
std::string changeStationName() { return baseAddress() + "v1/bus/bus_station_change"; }

// "2分5秒", "2分", "45秒"; "" below one second (and for no wait at all).
std::string minutesAndSeconds(double waittime) {
    if (!(waittime >= 1)) return "";
    const int64_t whole = int64_t(std::min(waittime, 1e15));
    const int64_t minutes = whole / 60, seconds = whole % 60;
    std::string text;
    if (minutes >= 1) text += kit::text::format("%lld分", static_cast<long long>(minutes));
    if (seconds >= 1) text += kit::text::format("%lld秒", static_cast<long long>(seconds));
    return text;
}

// A reminder as a local notification due now, marked as the board's own.
void raiseReminder(int msgtype, const std::string& body) {
    auto notification = kit::make<kit::LocalNotification>();
    notification->setAlertAction("显示");
    notification->setFireDate(kit::Clock::currentTime());
    notification->setAlertBody(body);
    notification->setUserInfo(Value::dictionary(
        {{"msgtype", std::to_string(msgtype)}, {"msg", body}, {kRemindRaisedByBoardKey, "YES"}}));
    notification->setSoundName(kit::LocalNotification::defaultSoundName);
    kit::Application::shared().scheduleLocalNotification(notification);
}

// The get-off reminder's check of one fix of the device: a notification within
// kOffRemindMetres of the target, but not again for about the same place and moment.
void checkOffRemind(const kit::Location& fix, const kit::Location& target, const std::string& stationName) {
    const kit::Coordinate2D mapped = Public::baiduCoorForWgs84(fix.coordinate());
    const kit::Location here(mapped.latitude, mapped.longitude);
    auto& defaults = kit::UserDefaults::standard();
    const Value last = defaults.valueForKey(kLastLocationKey);
    if (last.isDictionary()) {
        const kit::Location before = locationFromDictionary(last);
        if (int64_t(before.distanceFromLocation(here)) < kRepeatMetres &&
            int64_t(here.timestamp() - before.timestamp()) < kRepeatSeconds)
            return;
    }
    if (int64_t(here.distanceFromLocation(target)) > kOffRemindMetres) return;
    defaults.setObject(dictionaryValue(here), kLastLocationKey);
    defaults.synchronize();
    raiseReminder(kMsgTypeOffRemind, stationName + "即将到达,请做好准备");
}

}  // namespace

EleStationViewController::EleStationViewController() { setNibName("EleStationViewController"); }

// A timer whose target is gone would only end itself when due; it ends with the board.
EleStationViewController::~EleStationViewController() { invalidateTimer(); }

void EleStationViewController::setIsSecond(bool b) {
    isSecond_ = b;
    if (!b) return;
    isFirst_ = true;
    // The bus is here: the positions a reminder switch kept coming are needed no more.
    auto locator = LocationManager::sharedManager();
    locator->setStopUpdatingWhenSuccess(true);
    locator->stopUpdatingLocation();
}

// --- Opening ---

std::function<void(kit::Control&)> EleStationViewController::actionNamed(const std::string& name) {
    if (name == "changeDirection:") return [this](kit::Control& sender) { changeDirection(sender); };
    return nullptr;
}

void EleStationViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    // A board opened without a line shows an empty one rather than failing.
    if (!sub_) sub_ = std::make_shared<SubBus>();
    tableView_ = outlet<kit::TableView>("tableView");
    timeLabel_ = outlet<kit::Label>("timeLabel");
    msgView_ = outlet<kit::View>("msgView");
    oneWayView_ = outlet<kit::View>("oneWayView");
    oneWayLeftLabel_ = outlet<kit::Label>("oneWayLeftLabel");
    oneWayRightLabel_ = outlet<kit::Label>("oneWayRightLabel");
    leftLabel_ = outlet<kit::Label>("leftLabel");
    rightLabel_ = outlet<kit::Label>("rightLabel");
    selectedImageView_ = outlet<kit::ImageView>("selectedImageView");
    tableView_->setDataSource(weakSelf<EleStationViewController>());
    tableView_->setDelegate(weakSelf<EleStationViewController>());

    auto& center = kit::NotificationCenter::defaultCenter();
    center.post(kUpdateDataNotification, Value(sub_->name()));
    // Observers go with the board: the center holds it weakly.
    center.addObserver(self<EleStationViewController>(), kOffRemindNotification, &EleStationViewController::startOffRemind);
    center.addObserver(self<EleStationViewController>(), kRefreshDataNotification, &EleStationViewController::refreshData);
    Public::event("eleStation");

    setupTitle();
    configureLeftBarButtonUniformly(*this);
    configureRightBarButtonItemImage(*this, kit::Image::named("nav_list.png"), [this](kit::Control&) { showMenu(); });

    if (systemSeven()) tableView_->setSeparatorInset({0, 0, 0, 0});
    tableView_->setBounces(false);
    timeLabel_->setText(sub_->description());

    hud_ = kit::make<kit::ProgressHUD>(view().get());
    hud_->setLabelText("正在查询...");
    view()->addSubview(hud_);

    titleLabel_ = kit::make<kit::AttributedLabel>(kit::Rect{systemSeven() ? 14.0 : 10.0, 0, 250, kRowHeight});
    titleLabel_->setBackgroundColor(kit::Color::clear());
    titleLabel_->setTextColor(kit::Color::black());
    titleLabel_->setFont(rowFont());
    refreshButton_ = buttonWithFrame({}, weakSelf(), [this](kit::Control&) { refresh(); },
                                     kit::Image::named("station_btn_refresh.png"));
    refreshButton_->setCenter({300, kRowHeight / 2});

    loadData();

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
    if (parent) return;
    left_ = true;
    invalidateTimer();
}

// --- The refresh cycle ---

void EleStationViewController::loadData() {
    auto& defaults = kit::UserDefaults::standard();
    if (defaults.boolForKey(kTimeSwitchKey) || defaults.boolForKey(kDistanceSwitchKey)) {
        // Positions keep coming while a waiting reminder may be raised.
        auto locator = LocationManager::sharedManager();
        locator->setStopUpdatingWhenSuccess(false);
        locator->startUpdatingLocation();
    }
    buildStationView();
    reloadRemind();
    reloadEleView(changeStation_);
    changeStation_ = nullptr;
    startTimer();
}

void EleStationViewController::buildStationView() {
    stationView_ = kit::make<EleStationView>(sub_);
    stationView_->setViewController(weakSelf<EleStationViewController>());
}

void EleStationViewController::startTimer() {
    invalidateTimer();
    trackTimer_ = kit::Timer::scheduledTimer(
        refreshInterval, self<EleStationViewController>(),
        static_cast<void (EleStationViewController::*)(kit::Timer&)>(&EleStationViewController::loadLineShowMsg),
        Value(false));
}

void EleStationViewController::invalidateTimer() {
    if (trackTimer_) trackTimer_->invalidate();
    trackTimer_ = nullptr;
}

void EleStationViewController::showWaiting() { invalidateTimer(); }

void EleStationViewController::showHUD() { hud_->show(true); }

void EleStationViewController::hideHUD() { hud_->hide(true); }

void EleStationViewController::loadLineShowMsg(kit::Timer& timer) { loadLineShowMsg(timer.userInfo()); }

void EleStationViewController::loadLineShowMsg(const Value& showErrorDefaultMessage) {
    if (!showErrorDefaultMessage.isNumber()) {
        hideHUD();
        return;
    }
    const auto& refer = sub_->referStation();
    const kit::Coordinate2D position = buildCoordinate();
    Value parameters = Value::dictionary({{"method", "getnearcarinfo"},
                                          {"sublineID", std::to_string(sub_->key())},
                                          {"stationId", std::to_string(refer ? refer->key() : 0)},
                                          {"lat", degrees(position.latitude)},
                                          {"lng", degrees(position.longitude)},
                                          {"ids", getCarIDs()},
                                          {"lastmodi", std::to_string(sub_->update_at())}});
    sendNearCarInfo(std::move(parameters), RequestOptions{.showErrorDefaultMessage = showErrorDefaultMessage.asBool()},
                    refreshName());
}

void EleStationViewController::sendNearCarInfo(Value parameters, const RequestOptions& options,
                                               const std::string& interfaceName) {
    const uint64_t changesAtSend = changesSent_;
    TarvexEngine::shareEngine()->pathURL(
        TarvexEngine::busOperationURL(), parameters, "GET", options, this,
        [weak = weakSelf<EleStationViewController>(), changesAtSend, interfaceName](const ApiResult& result) {
            auto self = weak.lock();
            if (!self || !self->isCurrent(changesAtSend)) return;
            const int state = result.ok() ? 0 : 1;
            self->networkingRequestDidFinishWithNetworkingState(state, interfaceName, result.ok(), result.data(), nullptr);
        });
}

bool EleStationViewController::isCurrent(uint64_t changesAtSend) const {
    return !left_ && changesAtSend == changesSent_;
}

void EleStationViewController::refresh() {
    invalidateTimer();
    showHUD();
    loadLineShowMsg(Value(true));
}

void EleStationViewController::refreshData(const kit::Notification&) {
    kit::dispatch::main([weak = weakSelf<EleStationViewController>()] {
        auto self = weak.lock();
        if (!self || self->left_) return;
        self->invalidateTimer();
        self->loadLineShowMsg(Value(false));
    });
}

void EleStationViewController::motionBegan(kit::MotionType motion) {
    if (motion != kit::MotionType::Shake || hud_->alpha() == 1) return;
    kit::Application::shared().vibrate();
    refresh();
}

void EleStationViewController::networkingRequestDidFinishWithNetworkingState(int state,
                                                                             const std::string& interfaceName,
                                                                             bool successful, const Value& data,
                                                                             const std::string*) {
    if (interfaceName != refreshName() && interfaceName != changeStationName()) {
        hideHUD();
        return;
    }
    if (state == 0 && successful) applyReply(interfaceName, data);
    // Whatever the outcome: the next refresh follows 10 seconds after this answer.
    tableView_->reloadData();
    startTimer();
    hideHUD();
}

void EleStationViewController::applyReply(const std::string& interfaceName, const Value& data) {
    if (data.isArray()) {
        sub_->setCars(Car::buildUpWithValue(data));
    } else if (data.isDictionary()) {
        const Value& basic = data["basic"];
        const bool hasBasic = basic.isDictionary() && basic.size() > 0;
        if (hasBasic) {
            // The diagram and the bus map keep the previous object until they are rebuilt.
            auto line = SubBus::initWithDict(basic);
            if (basic["station"].isDictionary()) {
                auto refer = Station::initWithDict(basic["station"]);
                line->setReferStation(refer);
                line->setReferIndex(refer->seq());
            }
            sub_ = line;
        }
        const Value& stations = data["stations"];
        const bool hasStations = stations.isArray() && stations.size() > 0;
        if (hasStations) sub_->setStations(Station::buildUpWithValue(stations));
        if (data["cars"].isArray()) sub_->setCars(Car::buildUpWithValue(data["cars"]));
        if (hasBasic && hasStations) {
            changeStation_ = sub_->referStation();
            sub_->setReferStation(nullptr);
            buildStationView();
            timeLabel_->setText(sub_->description());
            setupTitle();
            reloadRemind();
            reloadEleView(changeStation_);
            changeStation_ = nullptr;
        }
    }

    if (interfaceName == changeStationName()) {
        // The reminders start over for the new waiting station.
        isFirst_ = false;
        isSecond_ = false;
        reloadEleView(changeStation_);
        changeStation_ = nullptr;
        resetFrame(false);
        return;
    }
    // A station asked for by a change that failed is applied by every refresh until
    // something clears it.
    stationView_->changeStationAndCars(changeStation_);
    reloadTableView();
    reloadRemind();
    auto navigation = navigationController();
    if (navigation && !navigation->viewControllers().empty() &&
        std::dynamic_pointer_cast<BusViewController>(navigation->viewControllers().back()))
        kit::NotificationCenter::defaultCenter().post(kUpdateCarNotification);
}

kit::Coordinate2D EleStationViewController::buildCoordinate() const {
    return sub_->referStation() ? sub_->referStation()->coordinate() : kit::Coordinate2D{};
}

std::string EleStationViewController::getCarIDs() const {
    std::vector<std::string> ids;
    for (const auto& car : sub_->cars())
        if (car->key() > 0) ids.push_back(std::to_string(car->key()));
    return kit::text::join(ids, ",");
}

void EleStationViewController::reloadEleView(const std::shared_ptr<Station>& station) {
    isOpen_ = false;
    stationView_->changeStationAndCars(station);
    reloadTableView();
}

// --- Change of waiting station and of direction ---

void EleStationViewController::changeStation(const std::shared_ptr<Station>& station) {
    if (!station) return;
    const auto& refer = sub_->referStation();
    if (refer && refer->key() == station->key()) return;
    showHUD();
    showWaiting();
    kit::dispatch::after(changeDelay, [weak = weakSelf<EleStationViewController>(), station] {
        auto self = weak.lock();
        if (self && !self->left_) self->sendChangeStation(station);
    });
}

void EleStationViewController::sendChangeStation(const std::shared_ptr<Station>& station) {
    changeStation_ = station;
    ++changesSent_;
    const kit::Coordinate2D position = station->coordinate();
    // Without "ids" and without switches: a failure shows the client's toast.
    sendNearCarInfo(Value::dictionary({{"method", "getnearcarinfo"},
                                       {"sublineID", std::to_string(sub_->key())},
                                       {"stationId", std::to_string(station->key())},
                                       {"lastmodi", std::to_string(sub_->update_at())},
                                       {"lat", degrees(position.latitude)},
                                       {"lng", degrees(position.longitude)}}),
                    {}, changeStationName());
}

void EleStationViewController::changeDirection(kit::Control& sender) {
    if (sender.tag() == currentDirection_ || sub_->returnKey() <= 0) return;
    selectedDirection_ = sender.tag();
    showHUD();
    showWaiting();
    kit::dispatch::after(changeDelay, [weak = weakSelf<EleStationViewController>()] {
        auto self = weak.lock();
        if (self && !self->left_) self->sendChangeDirection();
    });
}

void EleStationViewController::sendChangeDirection() {
    const uint64_t changesAtSend = ++changesSent_;
    const kit::Coordinate2D position = buildCoordinate();
    // The server picks the opposite direction's station nearest to the present one.
    Value param = Value::dictionary(
        {{"type", "type_id"},
         {"id", std::to_string(sub_->returnKey())},
         {"name", sub_->name()},
         {"param", Value::dictionary({{"lat", degrees(position.latitude)}, {"lng", degrees(position.longitude)}})}});
    std::weak_ptr<EleStationViewController> weak = weakSelf<EleStationViewController>();
    FileCache::sharedCache()->onGetDataFromParam(
        param, [weak, changesAtSend](const std::shared_ptr<SubBus>& line,
                                     const std::vector<std::shared_ptr<SubBus>>& lines, const ApiError*) {
            auto self = weak.lock();
            if (!self || !self->isCurrent(changesAtSend)) return;
            if (lines.empty() && isKnownLine(line)) {
                self->sub_ = line;
                self->changeStation_ = line->referStation();
                kit::dispatch::main([weak, changesAtSend] {
                    auto self = weak.lock();
                    if (!self || !self->isCurrent(changesAtSend)) return;
                    self->buildStationView();
                    self->timeLabel_->setText(self->sub_->description());
                    self->reloadRemind();
                    self->reloadEleView(self->changeStation_);
                    self->changeStation_ = nullptr;
                    self->setCurrentDirection(self->selectedDirection_);
                });
            }
            kit::dispatch::main([weak, changesAtSend] {
                auto self = weak.lock();
                if (!self || !self->isCurrent(changesAtSend)) return;
                self->hideHUD();
                self->startTimer();
            });
        });
}

void EleStationViewController::back() {
    invalidateTimer();
    ::back(*this);
}

// --- Reminders ---

void EleStationViewController::reloadRemind() {
    auto& defaults = kit::UserDefaults::standard();
    const bool timeMode = defaults.boolForKey(kTimeSwitchKey);
    if (!timeMode && !defaults.boolForKey(kDistanceSwitchKey)) return;
    // A bus that has not left yet (key 0, the diagram's placeholder among them) is
    // nobody to wait for: it neither raises a reminder nor keeps a real bus from one.
    std::vector<std::shared_ptr<Car>> buses;
    for (const auto& car : sub_->cars())
        if (car->key() >= 1) buses.push_back(car);
    if (buses.empty() || (isFirst_ && isSecond_)) return;
    kit::Application::shared().cancelAllLocalNotifications();

    for (const auto& car : buses) {
        const int count = stationCountFromCar(*car);
        const bool leaving = car->stationState() == Car::kStateLeft;
        if ((count == 1 && leaving && car->waittime() < kArrivingSeconds) || (count == 0 && !leaving)) {
            setIsSecond(true);
            raiseReminder(kMsgTypeWaitingRemind, sub_->name() + "即将到站,请做好准备");
            break;
        }
    }

    if (isFirst_) return;
    std::shared_ptr<Car> winner;
    double best = 100000;
    if (timeMode) {
        const int64_t index = defaults.integerForKey(kTimesIndexKey);
        const double lead = index >= 0 && index < int64_t(std::size(kLeadSeconds)) ? kLeadSeconds[index] : 60;
        for (const auto& car : buses) {
            const double rest = std::max(car->waittime() - lead, 0.0);
            if (rest < best) {
                best = rest;
                winner = car;
            }
        }
    } else {
        const int64_t stations = defaults.integerForKey(kDistancesIndexKey) + 1;
        for (const auto& car : buses) {
            const int64_t before = sub_->referIndex() - car->stationIndex();
            if (before >= 1 && before <= stations) {
                best = 0;
                winner = car;
                break;
            }
        }
    }
    if (!winner || best != 0) return;
    setIsFirst(true);
    const int before = sub_->referIndex() - winner->stationIndex();
    if (before < 1) {
        raiseReminder(kMsgTypeWaitingRemind, sub_->name() + "即将到站,请做好准备");
        return;
    }
    std::string time = minutesAndSeconds(winner->waittime());
    raiseReminder(kMsgTypeWaitingRemind, kit::text::format("%s离本站还有%d站,约%s", sub_->name().c_str(), before,
                                                           time.empty() ? "0秒" : time.c_str()));
}

int EleStationViewController::stationCountFromCar(const Car& car) const {
    const auto& refer = sub_->referStation();
    return sub_->calculateIndexFromStationKey(refer ? refer->key() : 0) -
           sub_->calculateIndexFromStationKey(car.stationId());
}

void EleStationViewController::startOffRemind(const kit::Notification& notification) {
    const auto* chosen = std::any_cast<std::shared_ptr<Station>>(&notification.object);
    if (!chosen || !*chosen) return;
    const std::shared_ptr<Station> station = *chosen;
    Public::event("offRemind");
    auto locator = LocationManager::sharedManager();
    locator->stopUpdatingLocation();
    auto& defaults = kit::UserDefaults::standard();
    defaults.removeObjectForKey(kLastLocationKey);
    defaults.synchronize();

    if (stationView_) stationView_->changeClockStation(station);
    else sub_->setClockStation(station);
    Public::alertOK("", kit::text::format("已设置“%s”为下车站点", station->name().c_str()));

    const kit::Coordinate2D at = station->coordinate();
    // Needs nothing of the board: it runs until position updates are stopped.
    locator->setStopUpdatingWhenSuccess(false);
    locator->startUpdatingLocationWithSuccessHandler(
        [target = kit::Location(at.latitude, at.longitude), name = station->name()](const kit::Location& fix) {
            checkOffRemind(fix, target, name);
        });
}

// --- Header ---

void EleStationViewController::setupTitle() {
    const int direction = sub_->direction() != 0 ? directionReturn : directionOutward;
    setCurrentDirection(direction);
    selectedDirection_ = direction;
    if (sub_->returnKey() < 1) {
        oneWayLeftLabel_->setTextColor(chosenColor());
        oneWayRightLabel_->setTextColor(chosenColor());
        oneWayLeftLabel_->setText(sub_->begin_station());
        oneWayRightLabel_->setText(sub_->end_station());
        oneWayView_->setHidden(false);
    } else {
        oneWayView_->setHidden(true);
        std::string left = "开往 " + sub_->end_station();
        std::string right =
            "开往 " + (sub_->returnEndStation().empty() ? sub_->begin_station() : sub_->returnEndStation());
        if (sub_->direction() == 1) std::swap(left, right);
        leftLabel_->setText(left);
        rightLabel_->setText(right);
    }
    setTitle(sub_->name() + (sub_->original_name().empty() ? "" : "(原" + sub_->original_name() + ")"));
}

void EleStationViewController::setCurrentDirection(int direction) {
    currentDirection_ = direction;
    if (direction != directionOutward && direction != directionReturn) return;
    const bool toRight = direction == directionReturn;
    auto chosen = toRight ? rightLabel_ : leftLabel_;
    auto other = toRight ? leftLabel_ : rightLabel_;
    kit::View::animate(0.2, [&] {
        selectedImageView_->setCenter({chosen->center().x, selectedImageView_->center().y});
        chosen->setTextColor(chosenColor());
        other->setTextColor(kit::Color::white(0.6));
    });
}

// --- The list ---

void EleStationViewController::reloadTableView() {
    const std::string name = sub_->referStation() ? sub_->referStation()->name() : "";
    const std::string text = "候车站点：" + name;
    titleLabel_->setText(text);
    if (!name.empty()) {
        const size_t at = text.find(name);
        titleLabel_->setTextColor(kit::Color::red(),
                                  {kit::text::utf16Length(text.substr(0, at)), kit::text::utf16Length(name)});
    }
    tableView_->reloadData();
}

int EleStationViewController::diagramRow() const {
    const int buses = int(sub_->cars().size());
    return isOpen_ && buses >= 1 ? buses + 1 : 2;
}

int EleStationViewController::numberOfRowsInSection(kit::TableView&, int) {
    const int buses = int(sub_->cars().size());
    return isOpen_ && buses >= 2 ? buses + 2 : 3;
}

std::shared_ptr<kit::TableViewCell> EleStationViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                                    const kit::IndexPath& indexPath) {
    auto cell = tableView.cellForRowAtIndexPath(indexPath);
    // Cells of earlier reloads wait in the table's pool: taking one again keeps them
    // from piling up over a ride's worth of refreshes.
    if (!cell) cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Value1, "Cell");
    cell->setBackgroundColor(kit::Color::clear());
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    cell->setAccessoryView(nullptr);
    auto label = cell->textLabel();
    label->setFont(rowFont());
    label->setAdjustsFontSizeToFitWidth(true);
    label->setNumberOfLines(1);
    auto detail = cell->detailTextLabel();
    detail->setFont(rowFont());
    detail->setTextColor(label->textColor());

    const int row = indexPath.row;
    // The title row's views and the diagram move into their rows; a cell taken again
    // for another row must not keep them, or they show there while their row is out of view.
    const std::shared_ptr<kit::View> carried[] = {titleLabel_, refreshButton_, stationView_};
    for (const auto& view : carried)
        if (view->isDescendantOf(cell.get())) view->removeFromSuperview();
    const auto& cars = sub_->cars();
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
        std::string text = "                  " + car.number() + sub_->tipFromCar(car);
        if (row == 1) {
            text = kit::text::replaceAll("最近的车：" + text, " ", "");
            cell->setAccessoryView(
                kit::make<kit::ImageView>(kit::Image::named(isOpen_ ? "plan_top.png" : "plan_bottom.png")));
            cell->setSelectionStyle(kit::TableViewCellSelectionStyle::Gray);
        }
        label->setText(text);
    } else {
        const bool outOfService = sub_->comparService(kit::Clock::currentTime()) != 0;
        label->setText(outOfService ? "最近的车：不在服务时间" : "最近的车：还没发车");
    }
    return cell;
}

double EleStationViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
    return indexPath.row == diagramRow() ? stationView_->frame().height() : kRowHeight;
}

void EleStationViewController::didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row != 1) return;
    isOpen_ = !isOpen_;
    reloadTableView();
}

void EleStationViewController::setStatusLabel(const std::string& text) {
    auto cell = tableView_->cellForRowAtIndexPath(kit::IndexPath::forRow(1, 0));
    if (!cell) return;
    cell->textLabel()->setFont(rowFont());
    cell->textLabel()->setText(text.empty() ? "最近的车：正在查询..." : text);
}

void EleStationViewController::resetFrame(bool withMessage) {
    if (msgView_->superview()) msgView_->removeFromSuperview();
    const kit::Device& device = kit::Device::current();
    const double width = device.screenSize.width;
    const double listHeight =
        device.applicationFrame().height() - kNavigationBarHeight - kFooterHeight - kHeaderHeight;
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
    auto& defaults = kit::UserDefaults::standard();
    auto window = kit::Application::shared().keyWindow();
    if (!defaults.boolForKey(kGuideEleKey) || !window) return;
    const kit::Device& device = kit::Device::current();
    const double appHeight = device.applicationFrame().height();
    guide_ = kit::Button::button(kit::ButtonType::Custom);
    guide_->setFrame({0, 0, device.screenSize.width, appHeight + 20});
    guide_->setImage(kit::Image::named(appHeight > 480 ? "guide_ele-h.png" : "guide_ele.png"));
    guide_->setAdjustsImageWhenHighlighted(false);
    guide_->addTarget(weakSelf(), [this](kit::Control&) { hideGuide(); }, kit::ControlEventTouchUpInside);
    guide_->setAlpha(0);
    window->addSubview(guide_);
    kit::View::animate(1.0, [guide = guide_] { guide->setAlpha(1); });
}

void EleStationViewController::hideGuide() {
    auto& defaults = kit::UserDefaults::standard();
    defaults.setBool(false, kGuideEleKey);
    defaults.synchronize();
    if (!guide_) return;
    auto guide = std::move(guide_);
    kit::View::animate(1.0, [guide] { guide->setAlpha(0); }, [guide](bool) { guide->removeFromSuperview(); });
}

void EleStationViewController::showMenu() {
    auto window = kit::Application::shared().keyWindow();
    if (!window) return;
    std::vector<kit::PopupMenuItem> items;
    for (const auto& [title, image] : {std::pair{"地图", "ele_icon_map.png"}, std::pair{"评价", "ele_icon_comment.png"},
                                       std::pair{"纠错", "ele_icon_correction.png"},
                                       std::pair{"分享", "ele_icon_share.png"}}) {
        items.push_back({title, kit::Image::named(image), weakSelf(),
                         [this](const kit::PopupMenuItem& item) { onMenu(item); }});
    }
    kit::PopupMenu::show(window, {systemSeven() ? 230.0 : 240.0, 5, 100, 54}, std::move(items));
}

void EleStationViewController::onMenu(const kit::PopupMenuItem& item) {
    const std::string title = kit::text::trim(item.title, " \t\r\n");
    auto navigation = navigationController();
    auto pushLinked = [&](const ScreenLinks::LineScreen& link) {
        if (!link || !navigation) return;
        if (auto screen = link(sub_)) navigation->pushViewController(screen, true);
    };
    if (title == "地图") {
        goMap();
    } else if (title == "评价") {
        pushLinked(ScreenLinks::comments());
    } else if (title == "纠错") {
        pushLinked(ScreenLinks::corrections());
    } else if (title == "分享") {
        const auto& share = ScreenLinks::share();
        if (!share) return;
        auto app = ASApp::shareApp();
        std::string body = kit::text::format(
            "我在等%s路公交车,%s车就来啦! @朗途公交 查公交到站时间,上班准点不迟到,亲测很准!下载应用分享到微博送iPad. "
            "安卓 %s iPhone %s ",
            sub_->name().c_str(), waitText().c_str(), app->androidDownloadURL().c_str(), app->downloadURL().c_str());
        // Nothing else holds the snapshot made here.
        share(body, std::const_pointer_cast<kit::Image>(imageFromView(*view())), *this);
    }
}

std::string EleStationViewController::waitText() const {
    const auto& cars = sub_->cars();
    if (cars.empty() || !(cars.front()->waittime() > 0)) return "";
    return "还有" + minutesAndSeconds(cars.front()->waittime());
}

void EleStationViewController::goMap() {
    auto navigation = navigationController();
    if (!navigation) return;
    auto map = kit::make<BusViewController>();
    map->setSub(sub_);
    map->setViewController(weakSelf<EleStationViewController>());
    navigation->pushViewController(map, true);
}
