/*
 * Factories that build and configure buttons, labels, search bars, tables, text fields, text views
 * and segmented controls in a single call, plus small view utilities. Every button factory goes
 * through customButton, which wires a touch-up-inside action to a weak target. The image-only and
 * background-image variants size an empty frame from the image through frameOrSizeOf. Both text
 * view factories share the textView template, which sets the same five properties on either type.
 * Nothing is cached: each call makes new views.
 */
#include "util/ViewHelpers.h"

#include "kit/ui/Device.h"
#include "kit/ui/SearchBarBackground.h"
#include "kit/ui/ViewController.h"
#include "util/ASPlaceholderTextView.h"
#include "util/ImageHelpers.h"

namespace {

// The Custom type means the images and titles set later carry all of the look. The target is
// passed on as a weak pointer.
std::shared_ptr<kit::Button> customButton(const kit::Rect& frame, std::weak_ptr<kit::Object> target,
                                          kit::Control::Action action) {
    auto button = kit::make<kit::Button>(kit::ButtonType::Custom, frame);
    button->addTarget(std::move(target), std::move(action), kit::ControlEventTouchUpInside);
    return button;
}

// A null image has zero size, so the frames and insets below still work without an image.
kit::Size sizeOf(const kit::ImagePtr& image) { return image ? image->size() : kit::Size{}; }

// A zero frame takes the image's size at the origin. Example: an empty frame with a 30×30 image
// gives (0, 0, 30, 30).
kit::Rect frameOrSizeOf(const kit::Rect& frame, const kit::ImagePtr& image) {
    return frame.isZero() ? kit::Rect({0, 0}, sizeOf(image)) : frame;
}

// Works for any type that has these setters; kit::TextView and ASPlaceholderTextView both go
// through it.
template <class T>
std::shared_ptr<T> textView(const kit::Rect& frame, const kit::Color& backgroundColor, std::string text,
                            const kit::Color& textColor, kit::TextAlignment textAlignment, const kit::Font& font) {
    auto view = kit::make<T>(frame);
    view->setBackgroundColor(backgroundColor);
    view->setText(std::move(text));
    view->setTextColor(textColor);
    view->setTextAlignment(textAlignment);
    view->setFont(font);
    return view;
}

}  // namespace

std::shared_ptr<kit::ImageView> imageViewWithFrame(const kit::Rect& frame, kit::ImagePtr image) {
    auto view = kit::make<kit::ImageView>(frame);
    view->setImage(std::move(image));
    return view;
}

std::shared_ptr<kit::Button> buttonWithFrame(const kit::Rect& frame, std::weak_ptr<kit::Object> target,
                                             kit::Control::Action action, kit::ImagePtr image) {
    auto button = customButton(frameOrSizeOf(frame, image), std::move(target), std::move(action));
    button->setShowsTouchWhenHighlighted(true);
    button->setImage(std::move(image));
    return button;
}

std::shared_ptr<kit::Button> buttonWithFrame(const kit::Rect& frame, std::weak_ptr<kit::Object> target,
                                             kit::Control::Action action, std::string title, kit::ImagePtr image) {
    auto button = customButton(frame, std::move(target), std::move(action));
    button->titleLabel()->setFont(kit::Font::systemFont(kit::Font::systemFontSize()));
    const kit::Size imageSize = sizeOf(image);
    // These insets centre the image vertically and push it to the left edge. Example: a 100×40
    // frame with a 20×20 image gives top 10, bottom 10 and right 80.
    const double vertical = (frame.height() - imageSize.height) / 2;
    button->setImageEdgeInsets({vertical, 0, vertical, frame.width() - imageSize.width});
    button->setImage(std::move(image));
    button->setTitle(std::move(title));
    return button;
}

std::shared_ptr<kit::Button> buttonWithFrame(const kit::Rect& frame, std::weak_ptr<kit::Object> target,
                                             kit::Control::Action action, std::string title, kit::ImagePtr image,
                                             double imageIndentation, bool navigated) {
    // When navigated, the title sits 6 points further right than the image. Example: an
    // indentation of 10 puts the image inset at 10 and the title inset at 16.
    constexpr double navigatedShift = 6;
    auto button = customButton(frame, std::move(target), std::move(action));
    button->titleLabel()->setFont(kit::Font::systemFont(kit::Font::systemFontSize()));
    // Left alignment makes the left insets below count from the button's left edge.
    button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    button->setImageEdgeInsets({0, imageIndentation, 0, 0});
    button->setTitleEdgeInsets({0, imageIndentation + (navigated ? navigatedShift : 0), 0, 0});
    button->setImage(std::move(image));
    button->setTitle(std::move(title));
    return button;
}

std::shared_ptr<kit::Button> buttonWithFrameBackgroundImage(const kit::Rect& frame, std::weak_ptr<kit::Object> target,
                                                            kit::Control::Action action, std::string title,
                                                            kit::ImagePtr backgroundImage) {
    // As with the image-only button, an empty frame takes the background image's size.
    auto button = customButton(frameOrSizeOf(frame, backgroundImage), std::move(target), std::move(action));
    button->titleLabel()->setFont(kit::Font::systemFont(kit::Font::systemFontSize()));
    button->setTitle(std::move(title));
    button->setBackgroundImage(std::move(backgroundImage));
    return button;
}

std::shared_ptr<kit::Label> labelWithFrame(const kit::Rect& frame, std::string text, const kit::Color& textColor,
                                           kit::TextAlignment textAlignment, const kit::Font& font) {
    auto label = kit::make<kit::Label>(frame);
    label->setText(std::move(text));
    label->setTextColor(textColor);
    label->setTextAlignment(textAlignment);
    label->setFont(font);
    // The clear background lets whatever lies behind the label show through.
    label->setBackgroundColor(kit::Color::clear());
    return label;
}

std::shared_ptr<kit::SearchBar> searchBarWithFrame(const kit::Rect& frame, bool clearBarBackground,
                                                   kit::TextFieldViewMode clearButtonMode) {
    auto bar = kit::make<kit::SearchBar>(frame);
    // A copy: the loop may remove one of them.
    const auto subviews = bar->subviews();
    for (const auto& subview : subviews) {
        // Only direct subviews are checked. The bar's own background view is removed when asked,
        // and any text field among the subviews takes the clear-button mode.
        if (clearBarBackground && std::dynamic_pointer_cast<kit::SearchBarBackground>(subview))
            subview->removeFromSuperview();
        else if (auto field = std::dynamic_pointer_cast<kit::TextField>(subview))
            field->setClearButtonMode(clearButtonMode);
    }
    // The clear background image is set whether or not the background view was removed.
    bar->setBackgroundImage(imageWithColor(kit::Color::clear()));
    return bar;
}

std::shared_ptr<kit::SearchBar> searchBarRoundedRectWithFrame(const kit::Rect& frame, bool clearBarBackground,
                                                              kit::TextFieldViewMode clearButtonMode,
                                                              bool clearTextFieldBackground) {
    auto bar = searchBarWithFrame(frame, clearBarBackground, clearButtonMode);
    const auto& field = bar->textField();
    // The rounded border is set first. With clearTextFieldBackground the field's background image
    // and colour are then cleared, so the bar shows through inside the border.
    field->setBorderStyle(kit::TextBorderStyle::RoundedRect);
    if (clearTextFieldBackground) {
        field->setBackground(nullptr);
        field->setBackgroundColor(kit::Color::clear());
    }
    return bar;
}

std::shared_ptr<kit::TableView> tableViewWithFrame(const kit::Rect& frame, kit::TableViewStyle style,
                                                   std::shared_ptr<kit::View> backgroundView,
                                                   std::weak_ptr<kit::TableViewDataSource> dataSource,
                                                   std::weak_ptr<kit::TableViewDelegate> delegate) {
    // The data source and delegate are handed over as weak pointers, so the caller has to keep
    // them alive.
    auto table = kit::make<kit::TableView>(frame, style);
    table->setBackgroundView(std::move(backgroundView));
    table->setDataSource(std::move(dataSource));
    table->setDelegate(std::move(delegate));
    return table;
}

std::shared_ptr<kit::TextField> textFieldWithFrame(const kit::Rect& frame, kit::TextBorderStyle borderStyle,
                                                   const kit::Color& backgroundColor, std::string text,
                                                   const kit::Color& textColor, kit::TextAlignment textAlignment,
                                                   const kit::Font& font) {
    auto field = kit::make<kit::TextField>(frame);
    field->setBorderStyle(borderStyle);
    field->setBackgroundColor(backgroundColor);
    field->setText(std::move(text));
    field->setTextColor(textColor);
    field->setTextAlignment(textAlignment);
    field->setFont(font);
    return field;
}

std::shared_ptr<kit::TextView> textViewWithFrame(const kit::Rect& frame, const kit::Color& backgroundColor,
                                                 std::string text, const kit::Color& textColor,
                                                 kit::TextAlignment textAlignment, const kit::Font& font) {
    return textView<kit::TextView>(frame, backgroundColor, std::move(text), textColor, textAlignment, font);
}

// This overload returns the derived type so that callers can reach its placeholder later.
std::shared_ptr<ASPlaceholderTextView> textViewWithFrame(const kit::Rect& frame, const kit::Color& backgroundColor,
                                                         std::string text, const kit::Color& textColor,
                                                         kit::TextAlignment textAlignment, const kit::Font& font,
                                                         std::string placeholder,
                                                         const kit::Color& placeholderColor) {
    auto view =
        textView<ASPlaceholderTextView>(frame, backgroundColor, std::move(text), textColor, textAlignment, font);
    view->setPlaceholder(std::move(placeholder));
    view->setPlaceholderColor(placeholderColor);
    return view;
}

std::shared_ptr<kit::SegmentedControl> segmentedControlWithItems(const std::vector<std::string>& items,
                                                                 kit::SegmentedControlStyle style, bool momentary) {
    auto control = kit::make<kit::SegmentedControl>(items);
    control->setSegmentedControlStyle(style);
    control->setMomentary(momentary);
    return control;
}

std::shared_ptr<kit::ViewController> viewController(const kit::View& view) {
    // The walk starts at the superview, not at the view itself, and returns the first controller
    // found as a next responder. A view outside every controller's hierarchy gives nullptr.
    for (auto next = view.superview(); next; next = next->superview())
        if (auto controller = std::dynamic_pointer_cast<kit::ViewController>(next->nextResponder())) return controller;
    return nullptr;
}

std::shared_ptr<kit::ImageView> imageViewFromView(kit::View& view) {
    return kit::make<kit::ImageView>(imageFromView(view));
}

void addTapGestureRecognizerWithTarget(kit::View& view, std::weak_ptr<kit::Object> target,
                                       kit::GestureRecognizer::Action action, int numberOfTapsRequired) {
    // Forwards an empty delegate, so the recognizer has none.
    addTapGestureRecognizerWithTarget(view, std::move(target), std::move(action), {}, numberOfTapsRequired);
}

void addTapGestureRecognizerWithTarget(kit::View& view, std::weak_ptr<kit::Object> target,
                                       kit::GestureRecognizer::Action action,
                                       std::weak_ptr<kit::GestureRecognizerDelegate> delegate,
                                       int numberOfTapsRequired) {
    // Interaction is switched on so the tap can reach the view, whatever its type's default is.
    view.setUserInteractionEnabled(true);
    auto tap = kit::make<kit::TapGestureRecognizer>(std::move(target), std::move(action));
    tap->setDelegate(std::move(delegate));
    tap->setNumberOfTapsRequired(numberOfTapsRequired);
    view.addGestureRecognizer(tap);
}

void configureFrameAppendingHeight(kit::View& view, double height) {
    kit::Rect frame = view.frame();
    // Only the height changes, growing or shrinking with the sign of the value; origin and width
    // stay. Example: a frame 44 tall with 10 added becomes 54.
    frame.size.height += height;
    view.setFrame(frame);
}

void configureWithBorderColor(kit::View& view, const kit::Color& borderColor, double borderWidth,
                              double cornerRadius) {
    view.layer().borderColor = borderColor;
    view.layer().borderWidth = borderWidth;
    view.layer().cornerRadius = cornerRadius;
    // A redraw is requested so that the new border shows.
    view.setNeedsDisplay();
}

// The current device's system version as a number; the helpers compare it against 5.0 and 7.0.
double systemVersion() { return kit::Device::current().systemVersionNumber(); }
