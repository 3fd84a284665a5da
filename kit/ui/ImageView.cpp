#include "kit/ui/ImageView.h"

#include <mutex>

#include "kit/foundation/Dispatch.h"
#include "kit/ui/Drawing.h"
#include "kit/ui/LayoutClass.h"
#include "kit/ui/LayoutProperties.h"
#include "kit/ui/LayoutValues.h"

namespace kit {

namespace {

const LayoutClass<ImageView> layoutClass("ImageView");

}  // namespace

ImageView::ImageView(Rect frame) : View(frame) {
    setUserInteractionEnabled(false);
}

ImageView::ImageView(ImagePtr image, ImagePtr highlightedImage)
    : ImageView(Rect({}, image ? image->size() : Size{})) {
    image_ = std::move(image);
    highlightedImage_ = std::move(highlightedImage);
}

// Shared by the view and the worker: whichever comes first decodes, the other waits
// for it (or, once it is done, only reads the image).
struct ImageView::Decoding {
    std::once_flag once;
    std::function<ImagePtr()> decode;
    ImagePtr image;

    void run() {
        std::call_once(once, [this] {
            image = decode();
            decode = nullptr;
        });
    }
};

void ImageView::setImageDecodedBy(std::function<ImagePtr()> decode) {
    auto decoding = std::make_shared<Decoding>();
    decoding->decode = std::move(decode);
    decoding_ = decoding;
    image_ = nullptr;
    dispatch::async(dispatch::Priority::High, [decoding] {
        // A failure is met again, and thrown, by the view's own attempt.
        try {
            decoding->run();
        } catch (...) {
        }
    });
    setNeedsDisplay();
}

void ImageView::takeDecoded() const {
    auto decoding = decoding_;
    decoding->run();
    image_ = std::move(decoding->image);
    decoding_.reset();
}

void ImageView::setImage(ImagePtr image) {
    decoding_.reset();
    if (image_ == image) return;
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(ImagePtr image) {
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
}

ImagePtr ImageView::currentImage() const {
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image();
}

Size ImageView::sizeThatFits(Size) const {
    auto shown = currentImage();
    return shown ? shown->size() : Size{};
}

void ImageView::paintContent(GraphicsContext& g, const Rect& b) const {
    if (auto image = currentImage()) drawing::drawImage(g, image, drawing::imageRect(contentMode(), image->size(), b));
}

void ImageView::registerLayoutProperties(LayoutProperties& p) {
    View::registerLayoutProperties(p);
    p.add<ImageView>("image", layout::image, &ImageView::setImage);
    p.add<ImageView>("highlightedImage", layout::image, &ImageView::setHighlightedImage);
}

}  // namespace kit
