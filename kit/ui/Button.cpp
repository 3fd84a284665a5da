/*
 * Shows a tappable button whose title, title colour, shadow colour, image and background image are
 * each kept per control state, falling back to the Normal state's value. Every setter and each
 * state change goes through contentDidChange, which makes the title label and image view only once
 * there is something to show, copies the current values into them and asks for layout and display.
 * layoutSubviews places both inside the content rect with placeInContent, and paintContent draws
 * the background image and, for the icon types, a drawn (i) or (+) glyph.
 */
#include "kit/ui/Button.h"

#include <algorithm>

#include "kit/ui/Drawing.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutClass.h"
#include "kit/ui/LayoutProperties.h"
#include "kit/ui/LayoutValues.h"

namespace kit {

namespace {

constexpr double buttonTitleFontSize = 15;
constexpr double iconButtonSide = 22;  // info, detail disclosure and contact-add buttons

bool isIconType(ButtonType type) {
    return type == ButtonType::DetailDisclosure || type == ButtonType::InfoLight || type == ButtonType::InfoDark ||
           type == ButtonType::ContactAdd;
}

// A layout node gives the type as "buttonType".
const LayoutClass<Button> buttonLayoutClass("Button", [](const Value& node) {
    // A missing buttonType, or one not in this table, makes a Custom button.
    auto type = layout::oneOf<ButtonType>({{"custom", ButtonType::Custom},
                                           {"system", ButtonType::System},
                                           {"roundedRect", ButtonType::RoundedRect},
                                           {"detailDisclosure", ButtonType::DetailDisclosure},
                                           {"infoLight", ButtonType::InfoLight},
                                           {"infoDark", ButtonType::InfoDark},
                                           {"contactAdd", ButtonType::ContactAdd}})(node["buttonType"]);
    return make<Button>(type.value_or(ButtonType::Custom));
});

// The round (i) of the info and detail buttons, or the (+) of contact-add.
void paintIcon(ButtonType type, const Color& tint, const Rect& b, GraphicsContext& g) {
    using namespace drawing;
    Point c = b.center();
    // The glyph fills the shorter side less one point; a 22-point button gives radius 10, and a
    // frame too small for a positive radius draws nothing.
    double radius = std::min(b.width(), b.height()) / 2 - 1;
    if (radius <= 0) return;
    stroke(g, circle(c, radius), 1, tint);
    if (type == ButtonType::ContactAdd) {
        // For contact-add, a plus whose arms reach half the radius (5 points at radius 10).
        double arm = radius * 0.5;
        stroke(g, polyline({{c.x - arm, c.y}, {c.x + arm, c.y}}), 1, tint);
        stroke(g, polyline({{c.x, c.y - arm}, {c.x, c.y + arm}}), 1, tint);
        return;
    }
    // For the info glyphs, a dot 0.45 radius above the centre and a bar from 0.2 radius above it
    // to 0.5 below, 0.16 radius wide.
    fill(g, circle({c.x, c.y - radius * 0.45}, radius * 0.11), tint);
    g.setFillColor(tint);
    g.fillRect({c.x - radius * 0.08, c.y - radius * 0.2, radius * 0.16, radius * 0.7});
}

}  // namespace

template <class T>
std::optional<T> Button::PerState<T>::get(unsigned state) const {
    // The state mask is looked up as a whole: a combined state such as highlighted and selected
    // set nowhere as such falls back to Normal, not to either of its parts.
    if (auto it = values.find(state); it != values.end()) return it->second;
    if (auto it = values.find(ControlStateNormal); it != values.end()) return it->second;
    return std::nullopt;
}

Button::Button(ButtonType type, Rect frame) : Control(frame), type_(type) {
    // Icon types created without a frame get the 22-point square they are drawn in; a frame given
    // explicitly is kept.
    if (isIconType(type) && frame.isZero()) setFrame({0, 0, iconButtonSide, iconButtonSide});
    // Normal always has a title colour from here on, so other states fall back to white for Custom
    // buttons and the system tint for every other type.
    titleColors_.values[ControlStateNormal] = type == ButtonType::Custom ? Color::white() : drawing::systemTint;
}

std::shared_ptr<Button> Button::button(ButtonType type) { return make<Button>(type); }

void Button::setTitle(std::string title, unsigned state) {
    titles_.values[state] = std::move(title);
    contentDidChange();
}

std::string Button::title(unsigned state) const { return titles_.get(state).value_or(""); }

void Button::setTitleColor(const Color& color, unsigned state) {
    titleColors_.values[state] = color;
    contentDidChange();
}

Color Button::titleColor(unsigned state) const { return titleColors_.get(state).value_or(Color::white()); }

void Button::setTitleShadowColor(const Color& color, unsigned state) {
    titleShadowColors_.values[state] = color;
    contentDidChange();
}

std::optional<Color> Button::titleShadowColor(unsigned state) const { return titleShadowColors_.get(state); }

void Button::setImage(ImagePtr image, unsigned state) {
    // A null image removes the state's entry, so that state falls back to the Normal image again.
    if (image) images_.values[state] = std::move(image);
    else images_.values.erase(state);
    contentDidChange();
}

ImagePtr Button::image(unsigned state) const { return images_.get(state).value_or(nullptr); }

void Button::setBackgroundImage(ImagePtr image, unsigned state) {
    if (image) backgroundImages_.values[state] = std::move(image);
    else backgroundImages_.values.erase(state);
    contentDidChange();
}

ImagePtr Button::backgroundImage(unsigned state) const { return backgroundImages_.get(state).value_or(nullptr); }

std::shared_ptr<Label> Button::titleLabel() {
    // The member is assigned before contentDidChange runs, so the nested call finds the label and
    // does not create a second one. Asking for the label creates it even with no title.
    if (!titleLabel_) {
        titleLabel_ = make<Label>();
        titleLabel_->setFont(Font::systemFont(buttonTitleFontSize));
        titleLabel_->setTextAlignment(TextAlignment::Center);
        addSubview(titleLabel_);
        contentDidChange();
    }
    return titleLabel_;
}

std::shared_ptr<ImageView> Button::imageView() {
    if (!imageView_) {
        imageView_ = make<ImageView>();
        // The image lies under the title, as on the phone.
        if (titleLabel_) insertSubviewBelow(imageView_, titleLabel_.get());
        else addSubview(imageView_);
        contentDidChange();
    }
    return imageView_;
}

void Button::setContentEdgeInsets(const EdgeInsets& i) {
    contentEdgeInsets_ = i;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& i) {
    titleEdgeInsets_ = i;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& i) {
    imageEdgeInsets_ = i;
    setNeedsLayout();
}

void Button::stateDidChange() { contentDidChange(); }

void Button::contentDidChange() {
    std::string title = currentTitle();
    ImagePtr image = currentImage();
    // Made only once there is something to show, so empty buttons stay bare.
    if (!title.empty() && !titleLabel_) titleLabel();
    if (image && !imageView_) imageView();
    if (titleLabel_) {
        titleLabel_->setText(title);
        titleLabel_->setTextColor(currentTitleColor());
        titleLabel_->setShadowColor(currentTitleShadowColor());
        titleLabel_->setHidden(title.empty());
    }
    if (imageView_) {
        imageView_->setImage(image);
        imageView_->setHidden(!image);
    }
    std::string imageName = image ? image->name() : "";
    // The accessibility label follows the image name only while it is empty or still equals the
    // name it took last, so a label set from outside is kept. Image "star" gives "star"; switching
    // to "moon" gives "moon"; a label set to "Favourite" stays.
    if (accessibilityLabel().empty() || accessibilityLabel() == imageAccessibilityLabel_) {
        setAccessibilityLabel(imageName);
        imageAccessibilityLabel_ = imageName;
    }
    setNeedsLayout();
    setNeedsDisplay();
}

std::string Button::describeText() const {
    return titleLabel_ && !titleLabel_->isHidden() ? titleLabel_->text() : currentTitle();
}

Size Button::titleSize() const {
    std::string title = currentTitle();
    if (title.empty()) return {};
    // Without a title label the title is measured in the 15-point system font the label would be
    // created with.
    Font font = titleLabel_ ? titleLabel_->font() : Font::systemFont(buttonTitleFontSize);
    return font.measure(title);
}

Size Button::imageSize() const {
    auto image = currentImage();
    return image ? image->size() : Size{};
}

Rect Button::placeInContent(const Rect& content, bool forImage) const {
    Rect area = (forImage ? imageEdgeInsets_ : titleEdgeInsets_).inset(content);
    double areaWidth = std::max(0.0, area.width());
    double areaHeight = std::max(0.0, area.height());
    Size image = imageSize();
    Size title = titleSize();
    // The image keeps its size as far as the area allows; the title gets what is left.
    double imageWidth = std::min(image.width, areaWidth);
    double titleWidth = std::min(title.width, areaWidth - imageWidth);
    double groupWidth = imageWidth + titleWidth;

    double start = area.x();
    switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Left:
    case ContentHorizontalAlignment::Fill: break;
    case ContentHorizontalAlignment::Right: start += areaWidth - groupWidth; break;
    case ContentHorizontalAlignment::Center: start += (areaWidth - groupWidth) / 2; break;
    }
    double x = forImage ? start : start + imageWidth;
    double width = forImage ? imageWidth : titleWidth;
    // Fill stretches an image or title that is alone over the area.
    if (contentHorizontalAlignment() == ContentHorizontalAlignment::Fill && width == groupWidth) width = areaWidth;

    // Each element is centred or aligned vertically on its own height, clamped to the area;
    // vertical Fill stretches both to the area's height.
    double height = std::min(forImage ? image.height : title.height, areaHeight);
    double y = area.y();
    switch (contentVerticalAlignment()) {
    case ContentVerticalAlignment::Top: break;
    case ContentVerticalAlignment::Bottom: y += areaHeight - height; break;
    case ContentVerticalAlignment::Fill: height = areaHeight; break;
    case ContentVerticalAlignment::Center: y += (areaHeight - height) / 2; break;
    }
    return {x, y, width, height};
}

Rect Button::titleRectForContentRect(const Rect& contentRect) const { return placeInContent(contentRect, false); }

Rect Button::imageRectForContentRect(const Rect& contentRect) const { return placeInContent(contentRect, true); }

void Button::layoutSubviews() {
    Rect content = contentRectForBounds(bounds());
    if (imageView_) imageView_->setFrame(imageRectForContentRect(content));
    if (titleLabel_) titleLabel_->setFrame(titleRectForContentRect(content));
}

Size Button::sizeThatFits(Size) const {
    Size image = imageSize();
    Size title = titleSize();
    // The proposed size is ignored and title or image edge insets are not counted. Image 20×20,
    // title 40×18 and content insets of 5 on every side give 70×30.
    return {image.width + title.width + contentEdgeInsets_.left + contentEdgeInsets_.right,
            std::max(image.height, title.height) + contentEdgeInsets_.top + contentEdgeInsets_.bottom};
}

void Button::paintContent(GraphicsContext& g, const Rect& b) const {
    // Only the background and the icon glyph are painted here; the title and image are drawn by
    // their subviews on top.
    drawing::drawImage(g, currentBackgroundImage(), backgroundRectForBounds(b));
    // The glyph takes the current title colour and is laid over the whole bounds, not the content
    // rect.
    if (isIconType(type_)) paintIcon(type_, currentTitleColor(), b, g);
}

void Button::registerLayoutProperties(LayoutProperties& p) {
    Control::registerLayoutProperties(p);
    p.add<Button>("font", layout::font, [](Button& b, const Font& f) {
        // Setting a font through layout creates the title label even for a button with no title,
        // so the font is there once a title arrives.
        b.titleLabel()->setFont(f);
        b.setNeedsLayout();
    });
    p.add<Button>("title", layout::text, [](Button& b, const std::string& s) { b.setTitle(s); });
    p.add<Button>("titleColor", layout::color, [](Button& b, const Color& c) { b.setTitleColor(c); });
    p.add<Button>("image", layout::image, [](Button& b, ImagePtr i) { b.setImage(i); });
    p.add<Button>("highlightedImage", layout::image,
                  [](Button& b, ImagePtr i) { b.setImage(i, ControlStateHighlighted); });
    p.add<Button>("selectedImage", layout::image, [](Button& b, ImagePtr i) { b.setImage(i, ControlStateSelected); });
    p.add<Button>("backgroundImage", layout::image, [](Button& b, ImagePtr i) { b.setBackgroundImage(i); });
    p.add<Button>("imageEdgeInsets", layout::insets, &Button::setImageEdgeInsets);
    p.add<Button>("titleEdgeInsets", layout::insets, &Button::setTitleEdgeInsets);
}

}  // namespace kit
