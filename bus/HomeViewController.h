#pragma once
// The lines tab: line search by name, with history and city choice.

#include "kit/ui/ViewController.h"

class HomeViewController : public kit::ViewController {
    KIT_OBJECT;

protected:
    HomeViewController() = default;

public:
    void viewWillAppear(bool animated) override;
};
