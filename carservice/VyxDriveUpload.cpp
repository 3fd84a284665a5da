/*
 * Runs the licence upload. onUploadDrive checks for a camera, keeps the calling screen weakly
 * along with the block, and presents the camera picker with itself as delegate. A picked photo
 * goes to makePhotofromCamera, which turns it upright, scales it, encodes it as JPEG and sends it
 * with the member's key. The answer updates the shared member and the image cache. Only if the
 * calling screen still exists does it then clear that screen's overlay, show a tip and run the
 * block.
 */
#include "carservice/VyxDriveUpload.h"

#include <mutex>

#include "app/PMViewController.h"
#include "carservice/VyxCarApi.h"
#include "carservice/VyxUser.h"
#include "core/PublicChecksums.h"
#include "core/PublicMessages.h"
#include "kit/services/ImageCache.h"
#include "util/DictionaryHelpers.h"
#include "util/ImageHelpers.h"

using kit::services::ImagePickerController;

// Created exactly once, even if first called from several threads at the same time.
std::shared_ptr<VyxDriveUpload> VyxDriveUpload::sharedUpload() {
    static std::once_flag once;
    static std::shared_ptr<VyxDriveUpload> upload;
    std::call_once(once, [] { upload = kit::make<VyxDriveUpload>(); });
    return upload;
}

bool VyxDriveUpload::isCameraAvailable() const {
    return ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera);
}

// The camera check comes before anything is stored, so a device without a camera keeps the
// previous screen and block.
void VyxDriveUpload::onUploadDrive(const std::shared_ptr<PMViewController>& screen, ResponseBlock block) {
    if (!isCameraAvailable()) {
        Public::alertOK("", "您的设备不支持拍照");
        return;
    }
    // Each call replaces the screen and block of the one before.
    viewController_ = screen;
    responseBlock_ = std::move(block);
    auto picker = kit::make<ImagePickerController>();
    picker->setSourceType(ImagePickerController::SourceType::Camera);
    picker->setDelegate(std::static_pointer_cast<kit::services::ImagePickerControllerDelegate>(self<VyxDriveUpload>()));
    if (screen) screen->presentViewController(picker, true);
}

// The request is sent before the picker is dismissed.
void VyxDriveUpload::didFinishPickingMedia(ImagePickerController& picker, const kit::services::PickedMedia& media) {
    makePhotofromCamera(media);
    picker.dismissViewController(true);
}

void VyxDriveUpload::imagePickerControllerDidCancel(ImagePickerController& picker) { picker.dismissViewController(true); }

// Non-positive sides come back unchanged. Otherwise the box keeps the photo's proportions with
// 1024 on the longer side: a 3000 by 4000 photo gives a box of 768 by 1024, which fitSize then
// applies.
kit::Size VyxDriveUpload::uploadSize(kit::Size photo) {
    if (photo.width <= 0 || photo.height <= 0) return photo;
    const kit::Size box = photo.width < photo.height
                              ? kit::Size{photo.width / photo.height * kLongerSide, kLongerSide}
                              : kit::Size{kLongerSide, photo.height / photo.width * kLongerSide};
    return fitSize(photo, box);
}

int32_t VyxDriveUpload::transform(std::string_view bytes) { return Public::transform(bytes); }

void VyxDriveUpload::makePhotofromCamera(const kit::services::PickedMedia& media) {
    // A result without an original image starts no overlay and no request.
    if (!media.originalImage) return;
    if (auto screen = viewController_.lock()) screen->showHUD();
    const kit::ImagePtr photo = fixOrientation(media.originalImage);
    const kit::Size size = photo->size();
    // The same box as uploadSize. For example, a 4000 by 3000 upright photo gives 1024 by 768.
    const kit::Size box = size.width < size.height ? kit::Size{size.width / size.height * kLongerSide, kLongerSide}
                                                   : kit::Size{kLongerSide, size.height / size.width * kLongerSide};
    const std::string data = image(*photo, box)->toJPEG(kJPEGQuality);
    std::weak_ptr<VyxDriveUpload> weak = weakSelf<VyxDriveUpload>();
    // The screen and block of this call: a later call may replace the shared ones.
    std::weak_ptr<PMViewController> screenOfCall = viewController_;
    ResponseBlock blockOfCall = responseBlock_;
    VyxCarApi::uploadDriverLicenseImg(data, VyxUser::sharedUser()->key(), this, [screenOfCall, blockOfCall, photo,
                                                                                 session = VyxUser::session()](
                                                                                    const ApiResult& result) {
        auto screen = screenOfCall.lock();
        // A failed request or an answer that can't be read as an upload both end here as an empty
        // result.
        const auto upload = result.ok() ? VyxCarApi::licenseUploadFrom(result.data()) : std::nullopt;
        // The member who logged out meanwhile is gone, and so is anything of theirs.
        if (!upload || !VyxUser::isSession(session)) {
            if (screen) screen->hideHUD();
            return;
        }
        // Saved whether or not the screen is still there: the member's licence changed.
        auto member = VyxUser::sharedUser();
        // When the stored path changes, the picture kept under the old path is dropped.
        if (member->driveURL() != upload->imagePath) VyxUser::forgetLicencePicture(member->driveURL());
        member->setDriveURL(upload->imagePath);
        member->setDrive_status(upload->licenseStatus);
        member->saveLocal();
        // The upright full-size photo, where the settings and the preview look for it.
        kit::services::ImageCache::shared().storeImage(photo, VyxCarApi::baseURL() + upload->imagePath);
        // A screen that has gone away stops things here, after the member and cache are saved.
        if (!screen) return;
        screen->hideHUD();
        screen->showTipWaitHUD("上传驾驶证成功");
        // The block runs last, with the upright full-size photo rather than the scaled upload.
        if (blockOfCall) blockOfCall(photo);
    });
}
