#pragma once
// The more tab: notices, feedback, reminders settings, sharing and the about pages.

#include "app/PMViewController.h"

class SettingViewController : public PMViewController {
public:
    void viewWillAppear(bool animated) override;
};
