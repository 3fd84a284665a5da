#pragma once
// The stations tab: frequently used and nearby stations, search by name.

#include "kit/ui/ViewController.h"

class StationViewController : public kit::ViewController {
public:
    void viewWillAppear(bool animated) override;
};
