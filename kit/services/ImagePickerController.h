#pragma once
// Stand-in for the system camera picker: a full-screen screen, presented modally, until
// a photo is taken or the rider cancels. Whether the device has a camera is a switch.
// On a desktop there is no camera to look through, so the picker offers the pictures of
// the user's pictures folder (see PicturesFolder.h) as a grid of thumbnails, and any
// picture file dropped on the window (offerFile): the rider chooses one and presses the
// shutter ("快门"), or "取消"; without pictures it says so. The driver may answer for
// the rider instead (deliverPhoto, a JPEG or PNG file with the orientation the camera
// recorded, or deliverCancel). Either way the picker on screen answers its delegate
// once.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/ui/Image.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Button;
class Label;
class ScrollView;
}  // namespace kit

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

    // At most this many pictures of the folder are offered, the newest.
    static constexpr size_t kMaxPictures = 60;

protected:
    ImagePickerController() = default;

public:
    static bool isSourceTypeAvailable(SourceType type);
    // The device's camera (on unless switched off).
    static void setCameraAvailable(bool available);
    // The folder whose pictures are offered in place of picturesFolder() (tests); nullopt
    // goes back to that.
    static void setPicturesFolder(std::optional<std::string> folder);

    SourceType sourceType() const { return sourceType_; }
    void setSourceType(SourceType type) { sourceType_ = type; }
    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    void loadView() override;

    // The pictures offered, newest first (a dropped one first of all), and the one chosen.
    const std::vector<std::string>& pictures() const { return pictures_; }
    std::optional<std::string> chosenPicture() const;

    // The picker on screen (the last one presented and not yet dismissed) takes the
    // photo, or is cancelled. False when no picker is on screen.
    static bool deliverPhoto(ImagePtr image);
    static bool deliverCancel();
    // A picture file dropped on the window: the picker on screen offers it first and
    // chooses it. False when no picker is on screen or the file is no PNG or JPEG.
    static bool offerFile(const std::string& path);
    // The photo of a file, turned as the camera reports it, or as the file itself says
    // when not told: nothing when the file is not a readable PNG or JPEG.
    static ImagePtr photoFromFile(const std::string& path, std::optional<ImageOrientation> orientation = std::nullopt);
    // Thumbnails or a photo still being decoded for a picker (the console waits for them).
    static bool anyBusy();
    static void resetForTests();

private:
    static std::shared_ptr<ImagePickerController> onScreen();
    // The one way an answer reaches the delegate; false once the picker has answered.
    bool answer(ImagePtr photo);
    bool answerCancel();
    void showPictures();
    void choose(int index);
    void takeChosen();
    void decodeThumbnail(size_t index);
    void applyThumbnail(size_t index);

    SourceType sourceType_ = SourceType::PhotoLibrary;
    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
    // One answer per presentation: a second photo or cancel before the dismissal is ignored.
    bool answered_ = false;
    bool taking_ = false;  // the chosen picture is being read for the shutter
    std::vector<std::string> pictures_;
    int chosen_ = -1;
    std::shared_ptr<ScrollView> grid_;
    std::vector<std::shared_ptr<Button>> cells_;
    // Thumbnails decoded (nullptr: no picture could be read from the file) and being decoded.
    std::map<std::string, ImagePtr> thumbnails_;
    std::set<std::string> decoding_;
    std::shared_ptr<Label> emptyLabel_;
    std::shared_ptr<Label> problemLabel_;
    std::shared_ptr<Button> shutter_;
    // Held only by the picker: work off the main thread for a picker that has gone
    // sees it expired and stops.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace kit::services
