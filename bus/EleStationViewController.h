#pragma once
// The real-time arrival board of one line direction: the nearest buses for the
// rider's waiting station, the line diagram, and a refresh 10 seconds after each
// answer. Openers make it, hand it the line direction and the station to wait at,
// and push it.

#include <memory>

#include "core/Station.h"
#include "core/SubBus.h"
#include "kit/ui/ViewController.h"

class EleStationViewController : public kit::ViewController {
    KIT_OBJECT;

protected:
    EleStationViewController() = default;

public:
    const std::shared_ptr<SubBus>& sub() const { return sub_; }
    void setSub(std::shared_ptr<SubBus> sub) { sub_ = std::move(sub); }
    // The station to make the waiting station at the next redraw of the diagram.
    const std::shared_ptr<Station>& changeStation() const { return changeStation_; }
    void setChangeStation(std::shared_ptr<Station> station) { changeStation_ = std::move(station); }
    // The diagram asks to make a tapped station the waiting station.
    virtual void changeStation(const std::shared_ptr<Station>& station) {}

    // The advance reminder has been raised for the present waiting station.
    bool isFirst() const { return isFirst_; }
    virtual void setIsFirst(bool b) { isFirst_ = b; }
    // The arriving-now reminder has been raised (implies isFirst).
    bool isSecond() const { return isSecond_; }
    virtual void setIsSecond(bool b);

private:
    std::shared_ptr<SubBus> sub_;
    std::shared_ptr<Station> changeStation_;
    bool isFirst_ = false;
    bool isSecond_ = false;
};
