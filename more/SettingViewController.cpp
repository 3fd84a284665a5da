#include "more/SettingViewController.h"

#include "app/ASTableViewController.h"
#include "kit/foundation/NotificationCenter.h"

void SettingViewController::viewWillAppear(bool animated) {
    PMViewController::viewWillAppear(animated);
    // A tab root brings back the shell's bar that pushed screens slide away.
    kit::NotificationCenter::defaultCenter().post(kBringCustomTabBarToFrontNotification);
}
