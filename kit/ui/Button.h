#pragma once
// A control with a title and images per state. A state without its own value shows
// the Normal one, as on the phone. The title label and image view are real subviews,
// laid out centred side by side in the content rect with their insets. A button
// without an accessibility label of its own is known by its current image's name.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "kit/ui/Control.h"
#include "kit/ui/Image.h"

namespace kit {

class ImageView;
class Label;

enum class ButtonType { Custom, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd, RoundedRect = System };

class Button : public Control {
    KIT_OBJECT;

protected:
    explicit Button(ButtonType type = ButtonType::Custom, Rect frame = {});

public:
    static std::shared_ptr<Button> button(ButtonType type);

    ButtonType buttonType() const { return type_; }

    void setTitle(std::string title, unsigned state = ControlStateNormal);
    std::string title(unsigned state) const;
    void setTitleColor(const Color& color, unsigned state = ControlStateNormal);
    Color titleColor(unsigned state) const;
    void setTitleShadowColor(const Color& color, unsigned state = ControlStateNormal);
    std::optional<Color> titleShadowColor(unsigned state) const;
    void setImage(ImagePtr image, unsigned state = ControlStateNormal);
    ImagePtr image(unsigned state) const;
    void setBackgroundImage(ImagePtr image, unsigned state = ControlStateNormal);
    ImagePtr backgroundImage(unsigned state) const;

    std::string currentTitle() const { return title(state()); }
    Color currentTitleColor() const { return titleColor(state()); }
    std::optional<Color> currentTitleShadowColor() const { return titleShadowColor(state()); }
    ImagePtr currentImage() const { return image(state()); }
    ImagePtr currentBackgroundImage() const { return backgroundImage(state()); }

    // Made on first use (or with the first title / image); hidden while it has nothing to show.
    std::shared_ptr<Label> titleLabel();
    std::shared_ptr<ImageView> imageView();

    const EdgeInsets& contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(const EdgeInsets& i);
    const EdgeInsets& titleEdgeInsets() const { return titleEdgeInsets_; }
    void setTitleEdgeInsets(const EdgeInsets& i);
    const EdgeInsets& imageEdgeInsets() const { return imageEdgeInsets_; }
    void setImageEdgeInsets(const EdgeInsets& i);

    bool showsTouchWhenHighlighted() const { return showsTouchWhenHighlighted_; }
    void setShowsTouchWhenHighlighted(bool b) { showsTouchWhenHighlighted_ = b; setNeedsDisplay(); }
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool b) { adjustsImageWhenHighlighted_ = b; setNeedsDisplay(); }
    bool adjustsImageWhenDisabled() const { return adjustsImageWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool b) { adjustsImageWhenDisabled_ = b; setNeedsDisplay(); }
    bool reversesTitleShadowWhenHighlighted() const { return reversesTitleShadowWhenHighlighted_; }
    void setReversesTitleShadowWhenHighlighted(bool b) { reversesTitleShadowWhenHighlighted_ = b; }

    // The phone's geometry hooks, overridable by subclasses.
    virtual Rect backgroundRectForBounds(const Rect& bounds) const { return bounds; }
    virtual Rect contentRectForBounds(const Rect& bounds) const { return contentEdgeInsets_.inset(bounds); }
    virtual Rect titleRectForContentRect(const Rect& contentRect) const;
    virtual Rect imageRectForContentRect(const Rect& contentRect) const;

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;  // content plus insets
    // What the title label shows: the current title, or a text set on the label itself
    // since the title last changed (a countdown that writes each second there).
    std::string describeText() const override;
    // The background image; the icon of the info, detail and contact-add types.
    void paintContent(GraphicsContext& context, const Rect& bounds) const override;

    // Title, title colour and font, images and insets, besides a control's.
    static void registerLayoutProperties(LayoutProperties& properties);

protected:
    void stateDidChange() override;

private:
    template <class T>
    struct PerState {
        std::map<unsigned, T> values;
        std::optional<T> get(unsigned state) const;
    };

    void contentDidChange();
    Size titleSize() const;
    Size imageSize() const;
    // Where the image and title go: side by side, aligned in the content rect.
    Rect placeInContent(const Rect& content, bool forImage) const;

    ButtonType type_;
    PerState<std::string> titles_;
    PerState<Color> titleColors_;
    PerState<Color> titleShadowColors_;
    PerState<ImagePtr> images_;
    PerState<ImagePtr> backgroundImages_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::string imageAccessibilityLabel_;  // the label we gave from the image's name
    EdgeInsets contentEdgeInsets_, titleEdgeInsets_, imageEdgeInsets_;
    bool showsTouchWhenHighlighted_ = false;
    bool adjustsImageWhenHighlighted_ = true;
    bool adjustsImageWhenDisabled_ = true;
    bool reversesTitleShadowWhenHighlighted_ = false;
};

}  // namespace kit
