#pragma once
// Registration, step 3: photograph the driving licence (uploaded at once) or skip. The
// member is already logged in, so there is no way back to step 2.

#include "app/PMViewController.h"

class VyxDriveViewController : public PMViewController {
    KIT_OBJECT;

protected:
    VyxDriveViewController();

public:
    void viewDidLoad() override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

    // Skip: step 4 at once.
    void next();
    // The camera, then step 4 once the photo is uploaded.
    void takePhoto();
};
