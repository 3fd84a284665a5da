#pragma once
// Shows an image (or its highlighted variant). Takes no touches by default, as on the
// phone, so decorative images never block the controls behind them.

#include <functional>
#include <vector>

#include "kit/ui/Image.h"
#include "kit/ui/View.h"

namespace kit {

class ImageView : public View {
    KIT_OBJECT;

protected:
    explicit ImageView(Rect frame = {});
    // Sized to the image, as the phone's initWithImage.
    explicit ImageView(ImagePtr image, ImagePtr highlightedImage = nullptr);

public:
    const ImagePtr& image() const {
        if (decoding_) takeDecoded();
        return image_;
    }
    virtual void setImage(ImagePtr image);
    // An image that takes long to decode (a whole-screen picture), decoded when anything
    // first asks for it: drawing, sizing, a description. What is drawn and read is what
    // setImage(decode()) would give; a view that is never drawn or looked at (a console
    // session that ends at once) never pays for the pixels.
    void setImageDecodedBy(std::function<ImagePtr()> decode);
    const ImagePtr& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(ImagePtr image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // What is drawn now: the highlighted image while highlighted and one is set.
    ImagePtr currentImage() const;

    // Frame animation: kept for the renderer; the image shown stays image().
    const std::vector<ImagePtr>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<ImagePtr> images) { animationImages_ = std::move(images); }
    TimeInterval animationDuration() const { return animationDuration_; }
    void setAnimationDuration(TimeInterval d) { animationDuration_ = d; }
    int animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(int n) { animationRepeatCount_ = n; }
    void startAnimating() { animating_ = !animationImages_.empty(); }
    void stopAnimating() { animating_ = false; }
    bool isAnimating() const { return animating_; }

    Size sizeThatFits(Size size) const override;  // the image's size
    // The current image placed by the content mode.
    void paintContent(GraphicsContext& context, const Rect& bounds) const override;

    // The image and the highlighted image.
    static void registerLayoutProperties(LayoutProperties& properties);

private:
    void takeDecoded() const;

    // Filled by decoding_ at the first question.
    mutable ImagePtr image_;
    mutable std::function<ImagePtr()> decoding_;
    ImagePtr highlightedImage_;
    bool highlighted_ = false;
    std::vector<ImagePtr> animationImages_;
    TimeInterval animationDuration_ = 0;
    int animationRepeatCount_ = 0;
    bool animating_ = false;
};

}  // namespace kit
