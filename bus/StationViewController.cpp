#include "bus/StationViewController.h"

#include "kit/foundation/NotificationCenter.h"

void StationViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    // A tab root brings back the shell's bar that pushed screens slide away.
    kit::NotificationCenter::defaultCenter().post("bringCustomTabBarToFront");
}
