#pragma once
// Photographs the member's driving licence and uploads it in one request: the photo is
// turned upright, scaled to at most 1024 points on its longer side and sent as JPEG at
// quality 0.6. On success the member's licence path and state are saved and the
// upright full-size photo goes into the image cache under the address the settings and
// the preview load the licence from, so they show it without a download.
//
// The calling screen is held weakly: an answer that comes after it has left still
// saves the member and the cache, and touches no screen (neither its overlay, nor its
// tip, nor its block). An answer that comes after a logout saves nothing at all.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "kit/services/ImagePickerController.h"
#include "kit/ui/Image.h"

class PMViewController;

class VyxDriveUpload : public kit::Object, public kit::services::ImagePickerControllerDelegate {
    KIT_OBJECT;

public:
    // Runs after a successful upload with the photo as taken, turned upright.
    using ResponseBlock = std::function<void(const kit::ImagePtr& photo)>;

    static constexpr double kLongerSide = 1024;
    static constexpr double kJPEGQuality = 0.6;

protected:
    VyxDriveUpload() = default;

public:
    // One for the process, made on first use.
    static std::shared_ptr<VyxDriveUpload> sharedUpload();

    // Presents the camera on the screen and keeps the block; without a camera, the toast
    // "您的设备不支持拍照" and nothing kept.
    void onUploadDrive(const std::shared_ptr<PMViewController>& screen, ResponseBlock block);
    bool isCameraAvailable() const;

    void didFinishPickingMedia(kit::services::ImagePickerController& picker,
                               const kit::services::PickedMedia& media) override;
    void imagePickerControllerDidCancel(kit::services::ImagePickerController& picker) override;
    // Prepares and uploads the photo.
    void makePhotofromCamera(const kit::services::PickedMedia& media);

    // The upload's size for a photo of this size: the photo's own proportions with the
    // longer side 1024 points (a photo already within that box stays as it is).
    static kit::Size uploadSize(kit::Size photo);
    // The upload's damage check over the bytes.
    static int32_t transform(std::string_view bytes);

    std::shared_ptr<PMViewController> viewController() const { return viewController_.lock(); }

private:
    std::weak_ptr<PMViewController> viewController_;
    ResponseBlock responseBlock_;
};
