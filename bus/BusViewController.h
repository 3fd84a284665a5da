#pragma once
// The real-time bus map: the arrival board's line direction on the map, its track,
// stations and one moving marker per bus, moved after each refresh of the board.

#include <memory>

#include "core/SubBus.h"
#include "kit/ui/ViewController.h"

class EleStationViewController;

class BusViewController : public kit::ViewController {
    KIT_OBJECT;

protected:
    BusViewController() = default;

public:
    // The same object as the opening board's.
    const std::shared_ptr<SubBus>& sub() const { return sub_; }
    void setSub(std::shared_ptr<SubBus> sub) { sub_ = std::move(sub); }
    void setViewController(std::weak_ptr<EleStationViewController> board) { viewController_ = std::move(board); }

private:
    std::shared_ptr<SubBus> sub_;
    std::weak_ptr<EleStationViewController> viewController_;
};
