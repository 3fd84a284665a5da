#pragma once
// One open line direction as the rider watches it: the direction's models, the waiting
// station, the refresh cycle (a request 10 seconds after each answer), the changes of
// waiting station and of direction, and the waiting and get-off reminders. The arrival
// board, its diagram and the bus map are views of it: they watch it through
// LiveLineObserver and never keep its models for themselves.
//
// An answer is applied only to what it was asked for: the direction and waiting
// station of its request, and only while no newer request could have overtaken it (any
// later request for a refresh; a later change for a change).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Car.h"
#include "core/Station.h"
#include "core/SubBus.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"
#include "kit/location/Location.h"

namespace kit {
class Timer;
}

class LiveLine;

// What changed in a live line; every change has been applied to its models, the
// waiting station and the buses' places included, before observers hear of it.
enum class LiveLineChange {
    Opened,          // start(): the opener's direction with its waiting station
    Refreshed,       // a refresh brought buses
    LineData,        // a refresh brought the direction anew (stations, names, buses)
    WaitingStation,  // a change of waiting station was answered
    Direction,       // the opposite direction replaced the line
};

class LiveLineObserver {
public:
    virtual ~LiveLineObserver() = default;
    virtual void liveLineDidChange(LiveLine& line, LiveLineChange change) {}
    // A refresh or change ended, applied or failed (not one that was overtaken); the
    // next refresh is armed.
    virtual void liveLineDidAnswer(LiveLine& line, bool succeeded) {}
};

// User-info "msgtype" of the reminders' local notifications.
inline constexpr int kMsgTypeWaitingRemind = 9999;
inline constexpr int kMsgTypeOffRemind = 9998;
// Settings keys of the reminders: which of the two is on, and the index of its lead.
inline constexpr const char* kTimeSwitchKey = "timeSwitch";
inline constexpr const char* kDistanceSwitchKey = "distanceSwitch";
inline constexpr const char* kTimesIndexKey = "timesIndex";
inline constexpr const char* kDistancesIndexKey = "distancesIndex";
// Settings key of the get-off reminder's last position.
inline constexpr const char* kLastLocationKey = "lastLocation";
// User-info key of the reminders the live line raises itself. The application delegate
// advances the board's reminder flags for waiting reminders from elsewhere only: the
// line has set its flags already when it raises one.
inline constexpr const char* kRemindRaisedByBoardKey = "board";

class LiveLine : public kit::Object {
    KIT_OBJECT;

public:
    // The one-shot refresh timer's interval, armed after every answer.
    static constexpr double refreshInterval = 10.0;
    // Between a tap on the diagram or a direction button and its request.
    static constexpr double changeDelay = 0.3;
    // The diagram draws this many buses; a refresh names no more than these.
    static constexpr size_t maxShownBuses = 10;

protected:
    LiveLine() = default;

public:
    ~LiveLine() override;

    const std::shared_ptr<SubBus>& sub() const { return sub_; }
    void setSub(std::shared_ptr<SubBus> sub) { sub_ = std::move(sub); }
    // A station to make the waiting station when the next answer is applied; the
    // opener's choice, or a change of waiting station that failed.
    const std::shared_ptr<Station>& changeStation() const { return changeStation_; }
    void setChangeStation(std::shared_ptr<Station> station) { changeStation_ = std::move(station); }
    // The object whose class tags the requests, so that leaving its screen cancels them.
    void setRequester(std::weak_ptr<kit::Object> requester) { requester_ = std::move(requester); }

    // Observers are held weakly: one that has gone is never called.
    void addObserver(std::weak_ptr<LiveLineObserver> observer);

    // The advance reminder has been raised for the present waiting station.
    bool isFirst() const { return isFirst_; }
    void setIsFirst(bool b) { isFirst_ = b; }
    // The arriving-now reminder has been raised (implies isFirst); raising it ends the
    // continuous position updates a reminder switch started.
    bool isSecond() const { return isSecond_; }
    void setIsSecond(bool b);

    // The cycle.
    // Applies the opener's waiting station, evaluates the reminders and arms the first
    // refresh; sends nothing, as the opener fetched the line.
    void start();
    // Ends the cycle for good: no timer, no request, no answer applied from now on.
    void stop();
    bool isStopped() const { return stopped_; }
    // Asks for the buses now; showErrors chooses the client's default toasts.
    void refresh(bool showErrors);
    // Stops the timer (a change is coming).
    void invalidateTimer();
    const std::shared_ptr<kit::Timer>& trackTimer() const { return trackTimer_; }

    // A tap on a station: false for the present waiting station; otherwise the timer
    // stops and the request follows changeDelay later.
    bool changeWaitingStation(const std::shared_ptr<Station>& station);
    void sendChangeStation(const std::shared_ptr<Station>& station);
    // The opposite direction: false when the line has none; otherwise as a station change.
    bool changeDirection();
    void sendChangeDirection();

    // The waiting station's position; zero without one.
    kit::Coordinate2D buildCoordinate() const;
    // The ids above 0 of the buses the diagram shows, in list order: "12,15". However
    // many buses an answer brought, the request stays within what a server accepts.
    std::string getCarIDs() const;
    // Makes the station (with none, the present waiting station again) the waiting
    // station of the direction and places the buses on the line: a bus at a station
    // the line does not have is left out, and inside service hours a line without
    // buses gets one that has not left yet.
    void applyWaitingStation(const std::shared_ptr<Station>& station);
    // Takes a list of buses as a refresh's answer does: placed on the line (a bus at a
    // station the line does not have is left out), the waiting station applied, the
    // reminders evaluated, observers told.
    void takeBuses(std::vector<std::shared_ptr<Car>> cars);

    // Reminders.
    void reloadRemind();
    // Stations the bus still has to go to the waiting station: 0 at it, 1 on its way
    // from the one before, below 0 past it.
    int stationCountFromCar(const Car& car) const;
    // Watches the device's position until it comes near the station.
    void startOffRemind(const std::shared_ptr<Station>& station);

private:
    struct Asked;
    void placeBuses();
    void startTimer();
    void sendNearCarInfo(kit::Value parameters, const RequestOptions& options, bool isChange);
    bool isCurrent(const Asked& asked) const;
    void answered(const Asked& asked, const ApiResult& result);
    // An answer's dictionary: a new direction ("basic"), its stations, its buses. True
    // when it brought a whole direction, whose waiting station is then applied.
    bool takeLineData(const kit::Value& data);
    void notify(LiveLineChange change);
    void notifyAnswer(bool succeeded);

    std::shared_ptr<SubBus> sub_;
    std::shared_ptr<Station> changeStation_;
    std::weak_ptr<kit::Object> requester_;
    std::vector<std::weak_ptr<LiveLineObserver>> observers_;
    std::shared_ptr<kit::Timer> trackTimer_;
    bool isFirst_ = false;
    bool isSecond_ = false;
    bool stopped_ = false;
    // The last refresh failed as a client error: the next one asks without bus ids.
    bool withoutIds_ = false;
    // Requests sent so far, and changes (of station or direction) among them.
    uint64_t requestsSent_ = 0;
    uint64_t changesSent_ = 0;
};
