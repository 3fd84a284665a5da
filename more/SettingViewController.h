#pragma once
// The more tab: notices, feedback, reminders settings, sharing and the about pages.

#include "app/PMViewController.h"

class SettingViewController : public PMViewController {
    KIT_OBJECT;

protected:
    SettingViewController() = default;

public:
    void viewWillAppear(bool animated) override;
};
