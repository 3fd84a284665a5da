#pragma once
// Base of the newer screens: the uniform back button, and one-line operations for the
// progress overlay and for toasts that any thread may call.

#include <string>

#include "kit/ui/ViewController.h"

class PMViewController : public kit::ViewController {
    KIT_OBJECT;

protected:
    PMViewController() = default;

public:
    void viewDidLoad() override;

    void showHUD();
    // Each call adds an overlay, shown at once.
    void showHUDFromTitle(const std::string& title);
    // Main thread only.
    void setHUDTitle(const std::string& title);
    void hideHUD();
    void showTip(const std::string& text);
    // A toast that follows the hiding of the overlay. Main thread only.
    void showTipWaitHUD(const std::string& text);
};
