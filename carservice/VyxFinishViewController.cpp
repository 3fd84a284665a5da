/*
 * Registration's last step. Both buttons close the modal stack that the car home presented.
 * Reserve also posts kGoReserveNotification after kReserveDelay, and the home screen answers by
 * opening a car.
 */
#include "carservice/VyxFinishViewController.h"

#include "carservice/VyxNotifications.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"

VyxFinishViewController::VyxFinishViewController() { setNibName("VyxFinishViewController"); }

void VyxFinishViewController::viewDidLoad() {
    PMViewController::viewDidLoad();
    setTitle("注册");
    view()->setBackgroundColor(kit::Color::rgb255(247, 247, 247));
    // With no back item, the only ways out are the two buttons.
    navigationItem()->setLeftBarButtonItem(nullptr);
    navigationItem()->setHidesBackButton(true);
}

std::function<void(kit::Control&)> VyxFinishViewController::actionNamed(const std::string& name) {
    std::weak_ptr<VyxFinishViewController> weak = weakSelf<VyxFinishViewController>();
    // Wraps a member function in a control action that calls it only while the screen is alive.
    auto run = [weak](void (VyxFinishViewController::*action)()) {
        return [weak, action](kit::Control&) {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    // Names not listed here get no action.
    if (name == "onFinish:") return run(&VyxFinishViewController::onFinish);
    if (name == "onReserve:") return run(&VyxFinishViewController::onReserve);
    return nullptr;
}

void VyxFinishViewController::onFinish() {
    // The registration's stack is the login's, presented by the car home.
    if (auto nav = navigationController()) nav->dismissViewController(true);
}

// The dismissal starts first. The notification waits 0.5 s, so the car home receives it after the
// modal stack has started to close.
void VyxFinishViewController::onReserve() {
    onFinish();
    // Posted whether or not this screen is still there: the car home hears it.
    kit::dispatch::after(kReserveDelay, [] { kit::NotificationCenter::defaultCenter().post(kGoReserveNotification); });
}
