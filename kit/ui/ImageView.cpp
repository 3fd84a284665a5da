/*
 * The view keeps either an image or a function that makes one; image() runs that function the
 * first time anything reads it (through takeDecoded) and keeps the result in the mutable image_.
 * Sizing and painting both go through currentImage(), which uses image(), so either one triggers a
 * pending decode. setImage drops any pending function, so whatever was set last is what gets
 * shown.
 */
#include "kit/ui/ImageView.h"

#include "kit/ui/Drawing.h"
#include "kit/ui/LayoutClass.h"
#include "kit/ui/LayoutProperties.h"
#include "kit/ui/LayoutValues.h"

namespace kit {

namespace {

const LayoutClass<ImageView> imageViewLayoutClass("ImageView");

}  // namespace

ImageView::ImageView(Rect frame) : View(frame) {
    setUserInteractionEnabled(false);
}

ImageView::ImageView(ImagePtr image, ImagePtr highlightedImage)
    : ImageView(Rect({}, image ? image->size() : Size{})) {
    image_ = std::move(image);
    highlightedImage_ = std::move(highlightedImage);
}

void ImageView::setImageDecodedBy(std::function<ImagePtr()> decode) {
    decoding_ = std::move(decode);
    // The old image is dropped, so nothing stale is drawn; the next image() call will run decode.
    image_ = nullptr;
    setNeedsDisplay();
}

void ImageView::takeDecoded() const {
    // Taken out first: it runs once, even if it throws.
    auto decode = std::move(decoding_);
    decoding_ = nullptr;
    image_ = decode();
}

void ImageView::setImage(ImagePtr image) {
    // The pending function is cleared before the equality test. If both are null after
    // setImageDecodedBy, an early return must not leave the decoder running later and replacing
    // the image set here.
    decoding_ = nullptr;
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
    // This calls image() rather than reading image_, so a pending decode runs before the image is
    // chosen.
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image();
}

Size ImageView::sizeThatFits(Size) const {
    auto shown = currentImage();
    return shown ? shown->size() : Size{};
}

void ImageView::paintContent(GraphicsContext& g, const Rect& b) const {
    // A null current image draws nothing.
    if (auto image = currentImage()) drawing::drawImage(g, image, drawing::imageRect(contentMode(), image->size(), b));
}

void ImageView::registerLayoutProperties(LayoutProperties& p) {
    View::registerLayoutProperties(p);
    p.add<ImageView>("image", layout::image, &ImageView::setImage);
    p.add<ImageView>("highlightedImage", layout::image, &ImageView::setHighlightedImage);
}

}  // namespace kit
