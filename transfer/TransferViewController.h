#pragma once
// The transfer tab: plans a journey between two places.

#include "kit/ui/ViewController.h"

class TransferViewController : public kit::ViewController {
    KIT_OBJECT;

protected:
    TransferViewController() = default;

public:
    void viewWillAppear(bool animated) override;
};
