/*
 * Registration's licence step. The nib's take-photo button opens the shared uploader's camera.
 * Either skip or a successful upload pushes the finish screen onto the same navigation stack.
 */
#include "carservice/VyxDriveViewController.h"

#include "carservice/VyxDriveUpload.h"
#include "carservice/VyxFinishViewController.h"
#include "kit/foundation/Dispatch.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "util/ViewHelpers.h"

VyxDriveViewController::VyxDriveViewController() { setNibName("VyxDriveViewController"); }

void VyxDriveViewController::viewDidLoad() {
    PMViewController::viewDidLoad();
    std::weak_ptr<VyxDriveViewController> weak = weakSelf<VyxDriveViewController>();
    // The skip button holds the screen weakly and goes straight to the finish step.
    auto skip = buttonWithFrameBackgroundImage(kit::Rect(0, 0, 60, 30), weakSelf<kit::Object>(), [weak](kit::Control&) {
        if (auto screen = weak.lock()) screen->next();
    }, "跳过", kit::Image::named("rightSendbtn.png"));
    navigationItem()->setRightBarButtonItem(kit::make<kit::BarButtonItem>(skip));
    setTitle("注册");
    view()->setBackgroundColor(kit::Color::rgb255(247, 247, 247));
    // Hiding both the left item and the back button leaves no way back to the previous step.
    navigationItem()->setLeftBarButtonItem(nullptr);
    navigationItem()->setHidesBackButton(true);
}

// Only "takePhoto:" is wired. Any other name gets no action, with no fallback to the base class.
std::function<void(kit::Control&)> VyxDriveViewController::actionNamed(const std::string& name) {
    std::weak_ptr<VyxDriveViewController> weak = weakSelf<VyxDriveViewController>();
    if (name == "takePhoto:") {
        return [weak](kit::Control&) {
            if (auto screen = weak.lock()) screen->takePhoto();
        };
    }
    return nullptr;
}

void VyxDriveViewController::next() {
    if (auto nav = navigationController()) nav->pushViewController(kit::make<VyxFinishViewController>(), true);
}

void VyxDriveViewController::takePhoto() {
    std::weak_ptr<VyxDriveViewController> weak = weakSelf<VyxDriveViewController>();
    // The block is called only after a successful upload, and a null photo is ignored.
    VyxDriveUpload::sharedUpload()->onUploadDrive(self<VyxDriveViewController>(), [weak](const kit::ImagePtr& photo) {
        if (!photo) return;
        // The push waits 0.1 s and is skipped if the screen has gone away in the meantime.
        kit::dispatch::after(0.1, [weak] {
            if (auto screen = weak.lock()) screen->next();
        });
    });
}
