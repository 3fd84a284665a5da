#include "kit/services/ImagePickerController.h"

#include <atomic>

#include "kit/foundation/Paths.h"
#include "kit/services/SystemScreen.h"
#include "kit/ui/Color.h"
#include "kit/ui/Device.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace kit::services {

namespace {

std::atomic<bool> cameraAvailable{true};

}  // namespace

bool ImagePickerController::isSourceTypeAvailable(SourceType type) {
    return type == SourceType::PhotoLibrary || cameraAvailable.load();
}

void ImagePickerController::setCameraAvailable(bool available) { cameraAvailable = available; }

void ImagePickerController::resetForTests() { cameraAvailable = true; }

void ImagePickerController::loadView() {
    const Rect bounds = Device::current().screenBounds();
    auto view = make<View>(bounds);
    view->setBackgroundColor(Color::black());
    auto label = make<Label>(Rect(0, bounds.size.height / 2 - 15, bounds.size.width, 30));
    label->setText(sourceType_ == SourceType::Camera ? "拍照" : "照片");
    label->setTextColor(Color::white());
    label->setTextAlignment(TextAlignment::Center);
    view->addSubview(label);
    setView(view);
}

std::shared_ptr<ImagePickerController> ImagePickerController::onScreen() {
    auto picker = presentedOnTop<ImagePickerController>();
    return picker && !picker->answered_ ? picker : nullptr;
}

bool ImagePickerController::deliverPhoto(ImagePtr image) {
    auto picker = onScreen();
    if (!picker || !image) return false;
    picker->answered_ = true;
    if (auto delegate = picker->delegate()) delegate->didFinishPickingMedia(*picker, PickedMedia{std::move(image)});
    return true;
}

bool ImagePickerController::deliverCancel() {
    auto picker = onScreen();
    if (!picker) return false;
    picker->answered_ = true;
    if (auto delegate = picker->delegate()) delegate->imagePickerControllerDidCancel(*picker);
    return true;
}

ImagePtr ImagePickerController::photoFromFile(const std::string& path, ImageOrientation orientation) {
    auto bytes = paths::readFile(path);
    if (!bytes) return nullptr;
    std::shared_ptr<Image> image = Image::fromJPEG(*bytes);
    if (!image) image = Image::fromPNG(*bytes);
    if (image) image->setOrientation(orientation);
    return image;
}

}  // namespace kit::services
