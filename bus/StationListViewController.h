#pragma once
// The stations of one direction of a line without real-time service, with the switch
// to the opposite direction and a menu (map of the line, ratings, corrections).

#include <memory>

#include "core/SubBus.h"
#include "kit/ui/ViewController.h"

class StationListViewController : public kit::ViewController {
    KIT_OBJECT;

protected:
    StationListViewController() = default;

public:
    const std::shared_ptr<SubBus>& sub() const { return sub_; }
    void setSub(std::shared_ptr<SubBus> sub) { sub_ = std::move(sub); }

private:
    std::shared_ptr<SubBus> sub_;
};
