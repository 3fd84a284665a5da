/*
 * The entry screen of the report platform, wired by name from its layout file through actionNamed,
 * with each action run through a weak pointer. onTel confirms the police number in an alert, and
 * the alert's non-cancel button opens kPoliceURL. onCamera pushes an empty report form. takePhoto,
 * when a camera exists, presents a picker and pushes the form filled with the picked media, then
 * dismisses the picker.
 */
#include "report/AlarmListViewController.h"

#include "app/ASTableViewController.h"
#include "core/PublicStatistics.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "report/AlarmPlatformViewController.h"
#include "util/ViewControllerHelpers.h"

// The layout file is named here, before the view loads.
AlarmListViewController::AlarmListViewController() {
    setNibName("AlarmListViewController");
    // The screen takes the tab bar's room whoever opens it: it hides the shell's bar.
    setHidesBottomBarWhenPushed(true);
}

void AlarmListViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    configureLeftBarButtonUniformly(*this);
    setTitle("公交报警平台");
    // The event is recorded on each load of the view, after the back button and title are set.
    Public::event("policeAlarm");
}

void AlarmListViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    // The hide-custom-tab-bar notification is posted on every appearance, including a return from
    // the report form.
    kit::NotificationCenter::defaultCenter().post(kHideCustomTabBarNotification);
}

// The run helper turns a member function into a control handler. A name not listed gets an empty
// function.
std::function<void(kit::Control&)> AlarmListViewController::actionNamed(const std::string& name) {
    std::weak_ptr<AlarmListViewController> weak = weakSelf<AlarmListViewController>();
    auto run = [weak](void (AlarmListViewController::*action)()) {
        return [weak, action](kit::Control&) {
            // A press after the screen has gone does nothing.
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    if (name == "onTel:") return run(&AlarmListViewController::onTel);
    if (name == "onCamera:") return run(&AlarmListViewController::onCamera);
    if (name == "takePhoto") return run(&AlarmListViewController::takePhoto);
    return nullptr;
}

void AlarmListViewController::onTel() {
    // The alert's message is the police number and its delegate is this screen. It is remembered
    // weakly so that clickedButtonAtIndex answers only this alert.
    auto alert = kit::make<kit::AlertView>("", kPoliceNumber,
                                           std::static_pointer_cast<kit::AlertViewDelegate>(
                                               self<AlarmListViewController>()),
                                           "取消", std::vector<std::string>{"呼叫"});
    callAlert_ = alert;
    alert->show();
}

void AlarmListViewController::clickedButtonAtIndex(kit::AlertView& alertView, int buttonIndex) {
    // An expired pointer gives null and matches no alert, so a stale or unrelated alert is
    // ignored.
    if (&alertView != callAlert_.lock().get()) return;
    if (buttonIndex != alertView.cancelButtonIndex()) kit::Application::shared().openURL(kPoliceURL);
}

void AlarmListViewController::onCamera() { sendImage(); }

void AlarmListViewController::sendImage() {
    // Without a navigation controller nothing is pushed.
    if (auto nav = navigationController()) nav->pushViewController(kit::make<AlarmPlatformViewController>(), true);
}

bool AlarmListViewController::isCameraAvailable() const {
    return kit::services::ImagePickerController::isSourceTypeAvailable(
        kit::services::ImagePickerController::SourceType::Camera);
}

void AlarmListViewController::takePhoto() {
    if (!isCameraAvailable()) {
        // This alert has no delegate; it only informs.
        kit::make<kit::AlertView>("提示", "您的设备不支持拍照", nullptr, "确定")->show();
        return;
    }
    auto picker = kit::make<kit::services::ImagePickerController>();
    picker->setSourceType(kit::services::ImagePickerController::SourceType::Camera);
    picker->setDelegate(
        std::static_pointer_cast<kit::services::ImagePickerControllerDelegate>(self<AlarmListViewController>()));
    presentViewController(picker, true);
}

void AlarmListViewController::didFinishPickingMedia(kit::services::ImagePickerController& picker,
                                                    const kit::services::PickedMedia& media) {
    // The media is set before the push: the form's viewDidLoad reads it through
    // makeViewAndInitData, so setting it after loading would show no photo.
    auto form = kit::make<AlarmPlatformViewController>();
    form->setInfo(media);
    if (auto nav = navigationController()) nav->pushViewController(form, true);
    // The picker is dismissed after the form is pushed.
    picker.dismissViewController(true);
}

void AlarmListViewController::imagePickerControllerDidCancel(kit::services::ImagePickerController& picker) {
    picker.dismissViewController(true);
}
