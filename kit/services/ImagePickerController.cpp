/*
 * Shows the picture files of a folder as a grid of thumbnails, lets one be chosen, and on the
 * shutter reads the chosen file whole and hands the photo to the delegate. Thumbnails are decoded
 * one at a time on a serial queue and kept by path, so rebuilding the grid (showPictures, also
 * after offerFile) reuses them. Background work answers on the main thread and counts itself in
 * busyCount; workGeneration lets resetForTests orphan older answers. A picker answers once: answer
 * and answerCancel share answered_, and the static deliver and offer calls act only on the topmost
 * picker not yet answered.
 */
#include "kit/services/ImagePickerController.h"

#include <algorithm>
#include <atomic>

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Paths.h"
#include "kit/services/PicturesFolder.h"
#include "kit/services/SystemScreen.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Device.h"
#include "kit/ui/Drawing.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"

namespace kit::services {

namespace {

// Process-wide; the photo library is always reported available, the camera per this flag.
std::atomic<bool> cameraAvailable{true};
// Set through setPicturesFolder; when unset, loadView and the empty message use picturesFolder().
std::optional<std::string> chosenFolder;

// Decodings in flight for pickers, on the main thread only; a reset between tests
// starts a new generation, whose count answers from older work do not touch.
int busyCount = 0;
uint64_t workGeneration = 0;

constexpr double kHeaderHeight = 64;
constexpr double kBarHeight = 96;
constexpr int kColumns = 4;
constexpr double kGap = 4;
constexpr double kShutterSide = 66;
constexpr double kNameHeight = 16;
const Color kChosenBorder = drawing::systemTint;

// One thumbnail at a time, whatever the number of pictures or pickers.
dispatch::Queue& thumbnailQueue() {
    // Created on first use and shared by every picker.
    static const std::shared_ptr<dispatch::Queue> queue = dispatch::makeSerialQueue("kit.camera.thumbnails");
    return *queue;
}

// The round shutter of a camera: a white disk in a ring, dimmed while it cannot shoot.
class ShutterButton : public Button {
    KIT_OBJECT;

protected:
    ShutterButton() : Button(ButtonType::Custom) {}

public:
    void paintContent(GraphicsContext& context, const Rect& bounds) const override {
        // Example: a 66-point button gives radius 33; the 4-wide ring centred at 31 spans 29 to
        // 33, inside the bounds, and the inner disk has radius 25.
        const double radius = std::min(bounds.width(), bounds.height()) / 2;
        const Color white = isEnabled() ? Color::white() : Color::white().withAlpha(0.35);
        drawing::stroke(context, drawing::circle(bounds.center(), radius - 2), 4, white);
        drawing::fill(context, drawing::circle(bounds.center(), radius - 8),
                      isHighlighted() ? Color::white().withAlpha(0.6) : white);
    }
};

}  // namespace

bool ImagePickerController::isSourceTypeAvailable(SourceType type) {
    return type == SourceType::PhotoLibrary || cameraAvailable.load();
}

void ImagePickerController::setCameraAvailable(bool available) { cameraAvailable = available; }

void ImagePickerController::setPicturesFolder(std::optional<std::string> folder) { chosenFolder = std::move(folder); }

void ImagePickerController::resetForTests() {
    cameraAvailable = true;
    // Tests see no pictures unless they give a folder.
    chosenFolder = std::string();
    busyCount = 0;
    // Answers from before the reset see another generation and return before touching busyCount.
    ++workGeneration;
}

// Counts only thumbnail decodes and photo reads of the current generation.
bool ImagePickerController::anyBusy() { return busyCount > 0; }

void ImagePickerController::loadView() {
    const Rect bounds = Device::current().screenBounds();
    const double width = bounds.size.width;
    auto view = make<View>(bounds);
    view->setBackgroundColor(Color::black());

    auto title = make<Label>(Rect(0, 20, width, kHeaderHeight - 20));
    title->setText(sourceType_ == SourceType::Camera ? "拍照" : "照片");
    title->setTextColor(Color::white());
    title->setTextAlignment(TextAlignment::Center);
    view->addSubview(title);

    // Example: an 812-point-high screen leaves the grid 812 − 64 − 96 = 652 points between header
    // and bar.
    const Rect area(0, kHeaderHeight, width, bounds.size.height - kHeaderHeight - kBarHeight);
    grid_ = make<ScrollView>(area);
    grid_->setName("pictures");
    view->addSubview(grid_);
    emptyLabel_ = make<Label>(area.insetBy(20, 0));
    emptyLabel_->setNumberOfLines(0);
    emptyLabel_->setTextAlignment(TextAlignment::Center);
    emptyLabel_->setTextColor(Color::white());
    view->addSubview(emptyLabel_);

    const double barTop = bounds.size.height - kBarHeight;
    auto bar = make<View>(Rect(0, barTop, width, kBarHeight));
    bar->setBackgroundColor(Color(0.1, 0.1, 0.1, 1));
    view->addSubview(bar);
    // The problem label sits in the 24 points just above the bar, over the bottom of the grid.
    problemLabel_ = make<Label>(Rect(0, barTop - 24, width, 24));
    problemLabel_->setTextAlignment(TextAlignment::Center);
    problemLabel_->setTextColor(Color::white());
    problemLabel_->setBackgroundColor(Color(0, 0, 0, 0.6));
    problemLabel_->setHidden(true);
    view->addSubview(problemLabel_);

    // Actions hold the controller weakly, so the views it owns do not keep it alive.
    std::weak_ptr<ImagePickerController> weak = weakSelf<ImagePickerController>();
    auto cancel = make<Button>(ButtonType::Custom);
    cancel->setTitle("取消");
    cancel->setFrame(Rect(8, (kBarHeight - 44) / 2, 72, 44));
    cancel->addAction(ControlEventTouchUpInside, [weak](Control&) {
        if (auto self = weak.lock()) self->answerCancel();
    });
    bar->addSubview(cancel);
    shutter_ = make<ShutterButton>();
    shutter_->setAccessibilityLabel("快门");
    shutter_->setFrame(Rect((width - kShutterSide) / 2, (kBarHeight - kShutterSide) / 2, kShutterSide, kShutterSide));
    shutter_->addAction(ControlEventTouchUpInside, [weak](Control&) {
        if (auto self = weak.lock()) self->takeChosen();
    });
    bar->addSubview(shutter_);
    setView(view);

    // The folder is listed once, when the view loads, up to kMaxPictures; later files come only
    // through offerFile.
    pictures_ = picturesIn(chosenFolder ? *chosenFolder : picturesFolder(), kMaxPictures);
    showPictures();
}

void ImagePickerController::showPictures() {
    // Cells are rebuilt from pictures_ each time; thumbnails survive in thumbnails_ by path.
    for (const auto& cell : cells_) cell->removeFromSuperview();
    cells_.clear();
    const double width = grid_->bounds().size.width;
    // Example: width 375 gives floor((375 − 5 × 4) / 4) = 88; picture 5 sits in column 1, row 1,
    // at x = y = 4 + 92 = 96.
    const double side = std::floor((width - (kColumns + 1) * kGap) / kColumns);
    std::weak_ptr<ImagePickerController> weak = weakSelf<ImagePickerController>();
    for (size_t i = 0; i < pictures_.size(); ++i) {
        auto cell = make<Button>(ButtonType::Custom);
        const double x = kGap + double(i % kColumns) * (side + kGap);
        const double y = kGap + double(i / kColumns) * (side + kGap);
        cell->setFrame(Rect(x, y, side, side));
        cell->setBackgroundColor(Color(0.25, 0.25, 0.25, 1));
        cell->setClipsToBounds(true);
        // The file's name under the picture, as a desktop's file chooser shows it.
        const std::string& path = pictures_[i];
        auto name = make<Label>(Rect(0, side - kNameHeight, side, kNameHeight));
        // A path without a slash shows whole, since npos + 1 wraps to 0.
        name->setText(path.substr(path.rfind('/') + 1));
        name->setFont(Font::systemFont(10));
        name->setTextColor(Color::white());
        name->setBackgroundColor(Color(0, 0, 0, 0.5));
        name->setTextAlignment(TextAlignment::Center);
        name->setLineBreakMode(LineBreakMode::TruncateMiddle);
        name->setUserInteractionEnabled(false);
        cell->addSubview(name);
        cell->addAction(ControlEventTouchUpInside, [weak, i](Control&) {
            if (auto self = weak.lock()) self->choose(int(i));
        });
        grid_->addSubview(cell);
        cells_.push_back(cell);
    }
    // Rounded up: 9 pictures make 3 rows and a content height of 4 + 3 × 92 = 280 at side 88.
    const size_t rows = (pictures_.size() + kColumns - 1) / kColumns;
    grid_->setContentSize({width, kGap + double(rows) * (side + kGap)});
    grid_->setHidden(pictures_.empty());
    emptyLabel_->setHidden(!pictures_.empty());
    if (pictures_.empty()) {
        const std::string folder = chosenFolder ? *chosenFolder : picturesFolder();
        // The folder appears in parentheses only when its path is not empty.
        emptyLabel_->setText("没有照片\n\n图片文件夹" + (folder.empty() ? std::string() : "(" + folder + ")") +
                             "中没有 PNG 或 JPEG 图片。也可以把图片文件拖到窗口上。");
    }
    for (size_t i = 0; i < pictures_.size(); ++i) {
        if (thumbnails_.contains(pictures_[i])) applyThumbnail(i);
        else if (!decoding_.contains(pictures_[i])) decodeThumbnail(i);
    }
    // A choice past the end is cleared; choosing again also puts the border on the new cells.
    choose(chosen_ < int(pictures_.size()) ? chosen_ : -1);
}

void ImagePickerController::decodeThumbnail(size_t index) {
    const std::string path = pictures_[index];
    // The cell's size and the device scale are captured now, on the main thread.
    const Size size = cells_[index]->bounds().size;
    const double scale = Device::current().scale;
    std::weak_ptr<int> alive = alive_;
    std::weak_ptr<ImagePickerController> weak = weakSelf<ImagePickerController>();
    const uint64_t generation = workGeneration;
    ++busyCount;
    decoding_.insert(path);
    thumbnailQueue().async([path, size, scale, alive, weak, generation] {
        std::shared_ptr<const Image> thumbnail;
        // When alive_ has expired the file is not read, but an answer is still posted so busyCount
        // stays balanced.
        if (!alive.expired())
            if (auto bytes = paths::readFile(path)) thumbnail = Image::thumbnail(*bytes, size, scale);
        dispatch::main([path, thumbnail, weak, generation] {
            // The generation is checked before the decrement, so an older answer cannot lower a
            // new count.
            if (generation != workGeneration) return;
            --busyCount;
            auto self = weak.lock();
            if (!self) return;
            self->decoding_.erase(path);
            // A failed read is stored as null too, so it is not retried and applyThumbnail marks
            // its cell.
            self->thumbnails_[path] = thumbnail;
            // A dropped file may have moved the pictures along since.
            auto at = std::find(self->pictures_.begin(), self->pictures_.end(), path);
            if (at != self->pictures_.end()) self->applyThumbnail(size_t(at - self->pictures_.begin()));
        });
    });
}

void ImagePickerController::applyThumbnail(size_t index) {
    const auto& cell = cells_[index];
    // Called only after thumbnails_ holds this path, so the lookup finds an entry rather than
    // inserting one.
    if (const ImagePtr& thumbnail = thumbnails_[pictures_[index]]) {
        cell->setBackgroundImage(thumbnail);
        return;
    }
    // Named like a picture, but none can be read from it: nothing to take.
    cell->setTitle("?");
    cell->setEnabled(false);
    if (chosen_ == int(index)) choose(-1);
}

void ImagePickerController::choose(int index) {
    // A disabled cell cannot be chosen; -1 is always accepted and clears the choice.
    if (index >= 0 && !cells_[size_t(index)]->isEnabled()) return;
    chosen_ = index;
    for (size_t i = 0; i < cells_.size(); ++i) {
        auto& layer = cells_[i]->layer();
        layer.borderWidth = int(i) == chosen_ ? 3 : 0;
        layer.borderColor = kChosenBorder;
        cells_[i]->setSelected(int(i) == chosen_);
        cells_[i]->setNeedsDisplay();
    }
    problemLabel_->setHidden(true);
    // Example: with a picture chosen, the shutter stays dimmed while a photo is being read or once
    // the picker has answered.
    shutter_->setEnabled(chosen_ >= 0 && !taking_ && !answered_);
}

std::optional<std::string> ImagePickerController::chosenPicture() const {
    if (chosen_ < 0) return std::nullopt;
    return pictures_[size_t(chosen_)];
}

void ImagePickerController::takeChosen() {
    // taking_ and the dimmed shutter turn away a second tap until the read comes back.
    if (answered_ || taking_ || chosen_ < 0) return;
    taking_ = true;
    shutter_->setEnabled(false);
    const std::string path = pictures_[size_t(chosen_)];
    std::weak_ptr<int> alive = alive_;
    std::weak_ptr<ImagePickerController> weak = weakSelf<ImagePickerController>();
    const uint64_t generation = workGeneration;
    ++busyCount;
    // A camera photo takes a while to decode whole: not on the main thread.
    dispatch::async(dispatch::Priority::High, [path, alive, weak, generation] {
        // When alive_ has expired the file is not read, and the result is treated as unreadable.
        ImagePtr photo = alive.expired() ? nullptr : photoFromFile(path);
        dispatch::main([photo, weak, generation] {
            if (generation != workGeneration) return;
            --busyCount;
            auto self = weak.lock();
            if (!self) return;
            self->taking_ = false;
            if (photo) {
                self->answer(photo);
                return;
            }
            self->problemLabel_->setText("无法读取这张图片");
            self->problemLabel_->setHidden(false);
            // Re-enabled unless the picker answered meanwhile, such as through deliverCancel.
            self->shutter_->setEnabled(!self->answered_);
        });
    });
}

std::shared_ptr<ImagePickerController> ImagePickerController::onScreen() {
    auto picker = presentedOnTop<ImagePickerController>();
    // A picker that has already answered counts as none.
    return picker && !picker->answered_ ? picker : nullptr;
}

bool ImagePickerController::answer(ImagePtr photo) {
    // answered_ is shared with answerCancel, so the delegate hears only the first of them; a null
    // photo is refused without using it up. shutter_ is null when the view has not been loaded.
    if (answered_ || !photo) return false;
    answered_ = true;
    if (shutter_) shutter_->setEnabled(false);
    if (auto delegate = this->delegate()) delegate->didFinishPickingMedia(*this, PickedMedia{std::move(photo)});
    return true;
}

bool ImagePickerController::answerCancel() {
    if (answered_) return false;
    answered_ = true;
    if (shutter_) shutter_->setEnabled(false);
    if (auto delegate = this->delegate()) delegate->imagePickerControllerDidCancel(*this);
    return true;
}

bool ImagePickerController::deliverPhoto(ImagePtr image) {
    auto picker = onScreen();
    return picker && picker->answer(std::move(image));
}

bool ImagePickerController::deliverCancel() {
    auto picker = onScreen();
    return picker && picker->answerCancel();
}

bool ImagePickerController::offerFile(const std::string& path) {
    auto picker = onScreen();
    // The grid is touched below, so the view must be loaded.
    if (!picker || !picker->isViewLoaded() || !looksLikePicture(path)) return false;
    auto& pictures = picker->pictures_;
    // Example: pictures [a, b, c] offered b become [b, a, c]; a new path pushes the last out when
    // the list is already at kMaxPictures.
    std::erase(pictures, path);
    pictures.insert(pictures.begin(), path);
    if (pictures.size() > kMaxPictures) pictures.pop_back();
    picker->chosen_ = 0;
    picker->showPictures();
    picker->grid_->setContentOffset({0, 0});
    return true;
}

ImagePtr ImagePickerController::photoFromFile(const std::string& path, std::optional<ImageOrientation> orientation) {
    auto bytes = paths::readFile(path);
    if (!bytes) return nullptr;
    // JPEG is tried first, then PNG; an orientation is set only when one is given.
    std::shared_ptr<Image> image = Image::fromJPEG(*bytes);
    if (!image) image = Image::fromPNG(*bytes);
    if (image && orientation) image->setOrientation(*orientation);
    return image;
}

}  // namespace kit::services
