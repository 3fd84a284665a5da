#include "core/LiveLine.h"

#include <algorithm>
#include <cmath>

#include "core/FileCache.h"
#include "core/LocationManager.h"
#include "core/PublicDevice.h"
#include "core/PublicStatistics.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"
#include "util/LocationHelpers.h"

using kit::Value;

namespace {

// The arriving-now reminder takes a bus on its way from the station before the
// waiting station when it is due in less than this.
constexpr double kArrivingSeconds = 60;
// The advance reminder's lead by the stored kTimesIndexKey.
constexpr double kLeadSeconds[] = {60, 120, 180, 300, 600};
// The get-off reminder: near enough to the station, and what counts as the same fix again.
constexpr int64_t kOffRemindMetres = 1000;
constexpr int64_t kRepeatMetres = 100;
constexpr int64_t kRepeatSeconds = 10;

std::string degrees(double value) { return kit::text::format("%.6f", value); }

bool remindersOn() {
    auto& defaults = kit::UserDefaults::standard();
    return defaults.boolForKey(kTimeSwitchKey) || defaults.boolForKey(kDistanceSwitchKey);
}

// A reminder as a local notification due now, marked as the line's own.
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

// A client error (4xx) comes back the same for the same request.
bool isClientError(const ApiError& error) { return error.code >= 400 && error.code < 500; }

}  // namespace

// What a request asked for, to know later whether its answer still applies.
struct LiveLine::Asked {
    uint64_t request = 0;
    uint64_t change = 0;  // the change's own number; 0 for a refresh
    int64_t line = 0;
    int64_t station = 0;
    std::shared_ptr<Station> changeStation;  // the station a change asked for
};

// A timer whose target is gone would only end itself when due; it ends with the line.
LiveLine::~LiveLine() { invalidateTimer(); }

void LiveLine::addObserver(std::weak_ptr<LiveLineObserver> observer) {
    std::erase_if(observers_, [](const auto& o) { return o.expired(); });
    observers_.push_back(std::move(observer));
}

void LiveLine::notify(LiveLineChange change) {
    // A copy: an observer may add another while it is told.
    for (const auto& weak : std::vector(observers_))
        if (auto observer = weak.lock()) observer->liveLineDidChange(*this, change);
}

void LiveLine::notifyAnswer(bool succeeded) {
    for (const auto& weak : std::vector(observers_))
        if (auto observer = weak.lock()) observer->liveLineDidAnswer(*this, succeeded);
}

void LiveLine::setIsSecond(bool b) {
    isSecond_ = b;
    if (!b) return;
    isFirst_ = true;
    // The bus is here: the positions a reminder switch kept coming are needed no more.
    auto locator = LocationManager::sharedManager();
    locator->setStopUpdatingWhenSuccess(true);
    locator->stopUpdatingLocation();
}

// --- The models ---

void LiveLine::placeBuses() {
    // A bus at a station the line does not have stands nowhere: counting it at the
    // first station would read "还有10站" and could raise a reminder.
    std::vector<std::shared_ptr<Car>> placed;
    placed.reserve(sub_->cars().size());
    for (const auto& car : sub_->cars()) {
        if (!car) continue;
        if (car->key() == 0 && car->stationId() == 0) {
            placed.push_back(car);  // not departed yet: it stands before the line
            continue;
        }
        const int32_t index = sub_->indexOfStationKey(car->stationId());
        if (index < 0) continue;
        car->setStationIndex(index);
        placed.push_back(car);
    }
    if (placed.size() != sub_->cars().size()) sub_->setCars(std::move(placed));
    // Inside service hours a line without buses shows one that has not left yet.
    if (!sub_->stations().empty() && sub_->cars().empty() && sub_->isService(kit::Clock::currentTime()))
        sub_->setCars({std::make_shared<Car>()});
}

void LiveLine::applyWaitingStation(const std::shared_ptr<Station>& station) {
    // The file cache leaves the index at 0: it is worked out again from the station.
    if (auto waiting = station ? station : sub_->referStation()) {
        sub_->setReferStation(waiting);
        sub_->setReferIndex(std::max(sub_->indexOfStationKey(waiting->key()), 0));
    }
    placeBuses();
}

void LiveLine::takeBuses(std::vector<std::shared_ptr<Car>> cars) {
    sub_->setCars(std::move(cars));
    // A station asked for by a change that failed is applied by every refresh until
    // something clears it.
    applyWaitingStation(changeStation_);
    reloadRemind();
    notify(LiveLineChange::Refreshed);
}

// --- The cycle ---

void LiveLine::start() {
    if (remindersOn()) {
        // Positions keep coming while a waiting reminder may be raised.
        auto locator = LocationManager::sharedManager();
        locator->setStopUpdatingWhenSuccess(false);
        locator->startUpdatingLocation();
    }
    // The reminders count stations from the waiting station, so it is in place first.
    applyWaitingStation(changeStation_);
    changeStation_ = nullptr;
    reloadRemind();
    notify(LiveLineChange::Opened);
    startTimer();
}

void LiveLine::stop() {
    stopped_ = true;
    invalidateTimer();
}

void LiveLine::startTimer() {
    invalidateTimer();
    if (stopped_) return;
    trackTimer_ = kit::Timer::scheduledTimer(
        refreshInterval,
        [weak = weakSelf<LiveLine>()](kit::Timer&) {
            if (auto self = weak.lock()) self->refresh(false);
        },
        false, Value(false));
}

void LiveLine::invalidateTimer() {
    if (trackTimer_) trackTimer_->invalidate();
    trackTimer_ = nullptr;
}

kit::Coordinate2D LiveLine::buildCoordinate() const {
    return sub_->referStation() ? sub_->referStation()->coordinate() : kit::Coordinate2D{};
}

std::string LiveLine::getCarIDs() const {
    std::vector<std::string> ids;
    const auto& cars = sub_->cars();
    for (size_t i = 0; i < cars.size() && i < maxShownBuses; ++i)
        if (cars[i]->key() > 0) ids.push_back(std::to_string(cars[i]->key()));
    return kit::text::join(ids, ",");
}

void LiveLine::refresh(bool showErrors) {
    if (stopped_) return;
    const auto& refer = sub_->referStation();
    const kit::Coordinate2D position = buildCoordinate();
    Value parameters = Value::dictionary({{"method", "getnearcarinfo"},
                                          {"sublineID", std::to_string(sub_->key())},
                                          {"stationId", std::to_string(refer ? refer->key() : 0)},
                                          {"lat", degrees(position.latitude)},
                                          {"lng", degrees(position.longitude)},
                                          {"ids", withoutIds_ ? std::string() : getCarIDs()},
                                          {"lastmodi", std::to_string(sub_->update_at())}});
    RequestOptions options;
    options.showErrorDefaultMessage = showErrors;
    sendNearCarInfo(std::move(parameters), options, false);
}

bool LiveLine::changeWaitingStation(const std::shared_ptr<Station>& station) {
    if (!station || stopped_) return false;
    const auto& refer = sub_->referStation();
    if (refer && refer->key() == station->key()) return false;
    invalidateTimer();
    kit::dispatch::after(changeDelay, [weak = weakSelf<LiveLine>(), station] {
        auto self = weak.lock();
        if (self && !self->stopped_) self->sendChangeStation(station);
    });
    return true;
}

void LiveLine::sendChangeStation(const std::shared_ptr<Station>& station) {
    if (stopped_ || !station) return;
    changeStation_ = station;
    const kit::Coordinate2D position = station->coordinate();
    // Without "ids" and with the client's toasts.
    sendNearCarInfo(Value::dictionary({{"method", "getnearcarinfo"},
                                       {"sublineID", std::to_string(sub_->key())},
                                       {"stationId", std::to_string(station->key())},
                                       {"lastmodi", std::to_string(sub_->update_at())},
                                       {"lat", degrees(position.latitude)},
                                       {"lng", degrees(position.longitude)}}),
                    RequestOptions{}, true);
}

void LiveLine::sendNearCarInfo(Value parameters, const RequestOptions& options, bool isChange) {
    Asked asked;
    asked.request = ++requestsSent_;
    if (isChange) {
        asked.change = ++changesSent_;
        asked.changeStation = changeStation_;
        asked.station = changeStation_ ? changeStation_->key() : 0;
    } else {
        asked.station = sub_->referStation() ? sub_->referStation()->key() : 0;
    }
    asked.line = sub_->key();
    auto requester = requester_.lock();
    TarvexEngine::shareEngine()->pathURL(TarvexEngine::busOperationURL(), parameters, "GET", options,
                                         requester.get(),
                                         [weak = weakSelf<LiveLine>(), asked](const ApiResult& result) {
                                             if (auto self = weak.lock()) self->answered(asked, result);
                                         });
}

bool LiveLine::isCurrent(const Asked& asked) const {
    if (stopped_ || sub_->key() != asked.line) return false;
    if (asked.change != 0) return asked.change == changesSent_;
    const int64_t station = sub_->referStation() ? sub_->referStation()->key() : 0;
    return asked.request == requestsSent_ && station == asked.station;
}

void LiveLine::answered(const Asked& asked, const ApiResult& result) {
    // An overtaken answer changes nothing, not even the timer: the request that
    // overtook it arms the next refresh when it is answered.
    if (!isCurrent(asked)) return;
    if (result.ok()) {
        withoutIds_ = false;
        const Value& data = result.data();
        bool lineData = false;
        if (data.isArray()) sub_->setCars(Car::buildUpWithValue(data));
        else if (data.isDictionary()) lineData = takeLineData(data);
        if (lineData) {
            reloadRemind();
            notify(LiveLineChange::LineData);
        }
        if (asked.change != 0) {
            // The reminders start over for the new waiting station.
            isFirst_ = false;
            isSecond_ = false;
            if (!lineData) applyWaitingStation(asked.changeStation);
            changeStation_ = nullptr;
            notify(LiveLineChange::WaitingStation);
        } else if (!lineData) {
            // A station asked for by a change that failed is applied by every refresh
            // until something clears it.
            applyWaitingStation(changeStation_);
            reloadRemind();
            notify(LiveLineChange::Refreshed);
        }
    } else if (asked.change == 0 && isClientError(result.error())) {
        // Whatever in the request the server refused, it asks again without the bus ids,
        // as a change of waiting station does.
        withoutIds_ = true;
    }
    // Whatever the outcome: the next refresh follows 10 seconds after this answer.
    startTimer();
    notifyAnswer(result.ok());
}

bool LiveLine::takeLineData(const Value& data) {
    const Value& basic = data["basic"];
    const bool hasBasic = basic.isDictionary() && basic.size() > 0;
    if (hasBasic) {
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
    if (!hasBasic || !hasStations) return false;
    // The new direction's own waiting station, as the server chose it, replaces any
    // station still asked for.
    changeStation_ = nullptr;
    applyWaitingStation(sub_->referStation());
    return true;
}

bool LiveLine::changeDirection() {
    if (stopped_ || sub_->returnKey() <= 0) return false;
    invalidateTimer();
    kit::dispatch::after(changeDelay, [weak = weakSelf<LiveLine>()] {
        auto self = weak.lock();
        if (self && !self->stopped_) self->sendChangeDirection();
    });
    return true;
}

void LiveLine::sendChangeDirection() {
    if (stopped_) return;
    Asked asked;
    asked.request = ++requestsSent_;
    asked.change = ++changesSent_;
    asked.line = sub_->key();
    const kit::Coordinate2D position = buildCoordinate();
    // The server picks the opposite direction's station nearest to the present one.
    Value param = Value::dictionary(
        {{"type", "type_id"},
         {"id", std::to_string(sub_->returnKey())},
         {"name", sub_->name()},
         {"param", Value::dictionary({{"lat", degrees(position.latitude)}, {"lng", degrees(position.longitude)}})}});
    FileCache::sharedCache()->onGetDataFromParam(
        param, [weak = weakSelf<LiveLine>(), asked](const std::shared_ptr<SubBus>& line,
                                                     const std::vector<std::shared_ptr<SubBus>>& lines,
                                                     const ApiError*) {
            // The screens' work runs on the main queue, after whatever the cache does next.
            kit::dispatch::main([weak, asked, line, found = lines.empty() && isKnownLine(line)] {
                auto self = weak.lock();
                if (!self || !self->isCurrent(asked)) return;
                if (found) {
                    self->sub_ = line;
                    self->changeStation_ = nullptr;
                    // The direction's own waiting station is applied before the reminders
                    // look at its buses; the reminders' flags carry on.
                    self->applyWaitingStation(line->referStation());
                    self->reloadRemind();
                    self->notify(LiveLineChange::Direction);
                }
                self->startTimer();
                self->notifyAnswer(found);
            });
        });
}

// --- Reminders ---

void LiveLine::reloadRemind() {
    auto& defaults = kit::UserDefaults::standard();
    const bool timeMode = defaults.boolForKey(kTimeSwitchKey);
    if (!timeMode && !defaults.boolForKey(kDistanceSwitchKey)) return;
    // A bus that has not left yet (key 0, the placeholder among them) is nobody to
    // wait for, and neither is one at a station the line does not have: they neither
    // raise a reminder nor keep a real bus from one.
    std::vector<std::shared_ptr<Car>> buses;
    for (const auto& car : sub_->cars())
        if (car->key() >= 1 && sub_->indexOfStationKey(car->stationId()) >= 0) buses.push_back(car);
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
            // A bus past the waiting station is coming to nobody here, however short
            // its wait reads.
            if (sub_->isExceedStation(*car)) continue;
            const double rest = std::max(car->waittime() - lead, 0.0);
            if (rest < best) {
                best = rest;
                winner = car;
            }
        }
    } else {
        const int64_t stations = defaults.integerForKey("distancesIndex") + 1;
        for (const auto& car : buses) {
            const int64_t before = int64_t(sub_->referIndex()) - car->stationIndex();
            if (before >= 1 && before <= stations) {
                best = 0;
                winner = car;
                break;
            }
        }
    }
    if (!winner || best != 0) return;
    setIsFirst(true);
    const int64_t before = int64_t(sub_->referIndex()) - winner->stationIndex();
    if (before < 1) {
        raiseReminder(kMsgTypeWaitingRemind, sub_->name() + "即将到站,请做好准备");
        return;
    }
    raiseReminder(kMsgTypeWaitingRemind,
                  kit::text::format("%s离本站还有%lld站,约%s", sub_->name().c_str(), static_cast<long long>(before),
                                    SubBus::waitText(winner->waittime()).c_str()));
}

int LiveLine::stationCountFromCar(const Car& car) const {
    const auto& refer = sub_->referStation();
    return sub_->calculateIndexFromStationKey(refer ? refer->key() : 0) -
           sub_->calculateIndexFromStationKey(car.stationId());
}

void LiveLine::startOffRemind(const std::shared_ptr<Station>& station) {
    if (!station) return;
    Public::event("offRemind");
    auto locator = LocationManager::sharedManager();
    locator->stopUpdatingLocation();
    auto& defaults = kit::UserDefaults::standard();
    defaults.removeObjectForKey(kLastLocationKey);
    defaults.synchronize();
    sub_->setClockStation(station);

    const kit::Coordinate2D at = station->coordinate();
    // Needs nothing of the line: it runs until position updates are stopped.
    locator->setStopUpdatingWhenSuccess(false);
    locator->startUpdatingLocationWithSuccessHandler(
        [target = kit::Location(at.latitude, at.longitude), name = station->name()](const kit::Location& fix) {
            checkOffRemind(fix, target, name);
        });
}
