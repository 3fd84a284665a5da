#pragma once
// The stations tab: frequently used and nearby stations, search by name.

#include "kit/ui/ViewController.h"

class StationViewController : public kit::ViewController {
    KIT_OBJECT;

protected:
    StationViewController() = default;

public:
    void viewWillAppear(bool animated) override;
};
