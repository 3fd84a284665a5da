#pragma once
// The map of one line direction: its track, every station with a callout, the first
// and last stations marked, and the rider's position. No buses.

#include <memory>

#include "core/SubBus.h"
#include "kit/ui/ViewController.h"

class StationMapViewController : public kit::ViewController {
    KIT_OBJECT;

protected:
    StationMapViewController() = default;

public:
    const std::shared_ptr<SubBus>& sub() const { return sub_; }
    void setSub(std::shared_ptr<SubBus> sub) { sub_ = std::move(sub); }

private:
    std::shared_ptr<SubBus> sub_;
};
