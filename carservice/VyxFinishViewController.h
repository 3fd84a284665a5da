#pragma once
// Registration, step 4: done, or straight on to reserve a car.

#include "app/PMViewController.h"

class VyxFinishViewController : public PMViewController {
    KIT_OBJECT;

protected:
    VyxFinishViewController();

public:
    static constexpr double kReserveDelay = 0.5;

    void viewDidLoad() override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

    // Closes the registration and the login beneath it, back to the car home.
    void onFinish();
    // The same, then the car home opens a car.
    void onReserve();
};
