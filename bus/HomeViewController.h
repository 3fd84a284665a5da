#pragma once
// The lines tab: line search by name, with history and city choice.

#include "kit/ui/ViewController.h"

class HomeViewController : public kit::ViewController {
public:
    void viewWillAppear(bool animated) override;
};
