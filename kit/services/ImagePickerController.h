#pragma once
// Stand-in for the system camera picker: a full-screen screen, presented modally, that
// shows the viewfinder until a photo is taken or the rider cancels. Whether the device
// has a camera is a switch; the photo itself comes from the driver (deliverPhoto, a
// JPEG or PNG file with the orientation the camera recorded) and reaches the picker on
// screen, whose delegate hears it once.

#include <memory>
#include <string>

#include "kit/ui/Image.h"
#include "kit/ui/ViewController.h"

namespace kit::services {

class ImagePickerController;

// What the camera took: the full image as the sensor saw it, with its orientation.
struct PickedMedia {
    ImagePtr originalImage;
};

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void didFinishPickingMedia(ImagePickerController& picker, const PickedMedia& media) = 0;
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker) = 0;
};

class ImagePickerController : public ViewController {
    KIT_OBJECT;

public:
    enum class SourceType { PhotoLibrary, Camera };

protected:
    ImagePickerController() = default;

public:
    static bool isSourceTypeAvailable(SourceType type);
    // The device's camera (on unless switched off).
    static void setCameraAvailable(bool available);

    SourceType sourceType() const { return sourceType_; }
    void setSourceType(SourceType type) { sourceType_ = type; }
    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    void loadView() override;

    // The picker on screen (the last one presented and not yet dismissed) takes the
    // photo, or is cancelled. False when no picker is on screen.
    static bool deliverPhoto(ImagePtr image);
    static bool deliverCancel();
    // The photo of a file, turned as the camera reports it: nothing when the file is
    // not a readable PNG or JPEG.
    static ImagePtr photoFromFile(const std::string& path, ImageOrientation orientation);
    static void resetForTests();

private:
    static std::shared_ptr<ImagePickerController> onScreen();

    SourceType sourceType_ = SourceType::PhotoLibrary;
    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
    // One answer per presentation: a second photo or cancel before the dismissal is ignored.
    bool answered_ = false;
};

}  // namespace kit::services
