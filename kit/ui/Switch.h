#pragma once
// An on/off control of the phone's fixed size. A tap flips it and sends ValueChanged;
// setOn from code sends nothing.

#include <optional>

#include "kit/ui/Control.h"
#include "kit/ui/Image.h"

namespace kit {

class Switch : public Control {
    KIT_OBJECT;

public:
    static constexpr Size defaultSize{51, 31};

protected:
    explicit Switch(Rect frame = {});

public:
    bool isOn() const { return on_; }
    void setOn(bool on) { setOn(on, false); }
    void setOn(bool on, bool animated);

    const std::optional<Color>& onTintColor() const { return onTintColor_; }
    void setOnTintColor(std::optional<Color> c) { onTintColor_ = std::move(c); setNeedsDisplay(); }
    const std::optional<Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> c) { tintColor_ = std::move(c); setNeedsDisplay(); }
    const std::optional<Color>& thumbTintColor() const { return thumbTintColor_; }
    void setThumbTintColor(std::optional<Color> c) { thumbTintColor_ = std::move(c); setNeedsDisplay(); }
    const ImagePtr& onImage() const { return onImage_; }
    void setOnImage(ImagePtr image) { onImage_ = std::move(image); setNeedsDisplay(); }
    const ImagePtr& offImage() const { return offImage_; }
    void setOffImage(ImagePtr image) { offImage_ = std::move(image); setNeedsDisplay(); }

    // The size stays the phone's whatever frame is asked for; only the origin moves.
    void setFrame(const Rect& frame) override;
    Size sizeThatFits(Size size) const override { return defaultSize; }
    void touchesEnded(const std::vector<Touch>& touches) override;
    std::string describeState() const override;  // "on" or "off", then the control's words
    // The rounded track, green when on, and the thumb at its end.
    void paintContent(GraphicsContext& context, const Rect& bounds) const override;

private:
    bool on_ = false;
    std::optional<Color> onTintColor_;
    std::optional<Color> tintColor_;
    std::optional<Color> thumbTintColor_;
    ImagePtr onImage_;
    ImagePtr offImage_;
};

}  // namespace kit
