/*
 * Shows the member's uploaded licence photo with a tip for its review state, and offers a
 * re-upload through the shared uploader. viewDidLoad binds the nib outlets and calls loadData.
 * loadData sets the tip and downloads the picture from the API base address plus the member's
 * stored path, and fitImage then sizes the view to it. After a successful re-upload the screen
 * runs loadData again and posts kReloadDriveNotification for other screens.
 */
#include "carservice/VyxChangeDriveViewController.h"

#include "carservice/VyxDriveUpload.h"
#include "carservice/VyxNotifications.h"
#include "carservice/VyxCarApi.h"
#include "carservice/VyxUser.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/services/ImageDownloader.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationBar.h"
#include "util/ViewHelpers.h"

namespace {

// The review state meaning no licence has been uploaded; it matches tipText's case 1.
constexpr int kChangeDriveNotUploaded = 1;

}  // namespace

VyxChangeDriveViewController::VyxChangeDriveViewController() { setNibName("VyxChangeDriveViewController"); }

// Maps each review state to its tip: 0 approved, 1 not uploaded, 2 and 3 under review, 4 rejected;
// any other state gives an empty tip.
std::string VyxChangeDriveViewController::tipText(int status) {
    switch (status) {
        case 0: return "您的驾照审核通过，赶快去预约车吧！";
        case 1: return "您的未上传驾驶证";
        case 2:
        case 3: return "您的驾驶证还在审核当中";
        case 4: return "您的驾驶证没有审核通过请重新上传";
        default: return "";
    }
}

void VyxChangeDriveViewController::viewDidLoad() {
    PMViewController::viewDidLoad();
    setTitle("驾照预览");
    std::weak_ptr<VyxChangeDriveViewController> weak = weakSelf<VyxChangeDriveViewController>();
    // The button reaches the screen only through a weak pointer, so the bar item does not keep the
    // screen alive.
    auto upload = buttonWithFrameBackgroundImage(kit::Rect(0, 0, 60, 30), weakSelf<kit::Object>(), [weak](kit::Control&) {
        if (auto screen = weak.lock()) screen->onUpload();
    }, "重新上传", kit::Image::named("rightSendbtn.png"));
    navigationItem()->setRightBarButtonItem(kit::make<kit::BarButtonItem>(upload));
    driveImageView_ = outlet<kit::ImageView>("driveImageView");
    scrollView_ = outlet<kit::ScrollView>("scrollView");
    tipLabel_ = outlet<kit::Label>("tipLabel");
    // The outlets may be missing from the nib, so each use checks them.
    if (driveImageView_) {
        driveImageView_->layer().cornerRadius = 5;
        driveImageView_->setClipsToBounds(true);
        driveImageView_->setBackgroundColor(kit::Color::rgb255(247, 247, 247));
    }
    loadData();
}

void VyxChangeDriveViewController::setupTipLabel() {
    if (tipLabel_) tipLabel_->setText(tipText(VyxUser::sharedUser()->drive_status()));
}

void VyxChangeDriveViewController::loadData() {
    setupTipLabel();
    auto member = VyxUser::sharedUser();
    // The tip is always set, but nothing is downloaded when the state is "not uploaded", there is
    // no stored path, or there is no view to fill.
    if (member->drive_status() == kChangeDriveNotUploaded || member->driveURL().empty() || !driveImageView_) return;
    std::weak_ptr<VyxChangeDriveViewController> weak = weakSelf<VyxChangeDriveViewController>();
    kit::services::ImageDownloader::shared().setImage(
        *driveImageView_, VyxCarApi::baseURL() + member->driveURL(), nullptr, kit::services::ImageOptionRetryFailed,
        [weak](const kit::services::ImageLoad& load) {
            if (!load.image) return;
            if (auto screen = weak.lock()) screen->fitImage(load.image);
        });
}

void VyxChangeDriveViewController::fitImage(const kit::ImagePtr& image) {
    if (!image || !driveImageView_) return;
    const kit::Size size = image->size();
    // No width, no proportions: dividing by it would give the view an infinite or
    // undefined height.
    if (!(size.width > 0)) return;
    kit::Rect frame = driveImageView_->frame();
    // The height follows the image's proportions at kImageWidth, not at the frame's width. For
    // example, a 1000 by 750 image gives 750 × 0.29 = 217.5.
    frame.size.height = size.height * (kImageWidth / size.width);
    driveImageView_->setFrame(frame);
    driveImageView_->setImage(image);
    // The scroll area reaches 15 points below the image's bottom edge.
    if (scrollView_) scrollView_->setContentSize({kit::Device::current().screenSize.width, frame.maxY() + 15});
}

void VyxChangeDriveViewController::onUpload() {
    std::weak_ptr<VyxChangeDriveViewController> weak = weakSelf<VyxChangeDriveViewController>();
    // Upload failures reach the block as a null photo and change nothing. The notification is
    // posted even if this screen is gone.
    VyxDriveUpload::sharedUpload()->onUploadDrive(self<VyxChangeDriveViewController>(), [weak](const kit::ImagePtr& photo) {
        if (!photo) return;
        if (auto screen = weak.lock()) screen->loadData();
        kit::NotificationCenter::defaultCenter().post(kReloadDriveNotification);
    });
}
