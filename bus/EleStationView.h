#pragma once
// The line diagram of the arrival board: one line direction as a horizontal strip of
// stations with its buses on the road; a tap on a station asks the board to make it
// the waiting station.

#include <memory>

#include "core/Station.h"
#include "core/SubBus.h"
#include "kit/ui/ScrollView.h"

class EleStationViewController;

class EleStationView : public kit::ScrollView {
    KIT_OBJECT;

protected:
    // Builds the whole strip for the line direction.
    explicit EleStationView(std::shared_ptr<SubBus> sub) : sub_(std::move(sub)) {}

public:
    const std::shared_ptr<SubBus>& sub() const { return sub_; }
    void setViewController(std::weak_ptr<EleStationViewController> board) { viewController_ = std::move(board); }
    // After a refresh: places the buses and, with a station, makes it the waiting station.
    void changeStationAndCars(const std::shared_ptr<Station>& station) {}

private:
    std::shared_ptr<SubBus> sub_;
    std::weak_ptr<EleStationViewController> viewController_;
};
