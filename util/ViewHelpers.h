#pragma once
// Views made in one call, ready for the caller to place, and a few shortcuts on any
// view. Buttons send their action on touch-up inside; the target is held weakly, so
// a screen that has gone is never called back by a button it made.

#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

namespace kit {
class ViewController;
}
class ASPlaceholderTextView;

std::shared_ptr<kit::ImageView> imageViewWithFrame(const kit::Rect& frame, kit::ImagePtr image);

// A custom button showing the image that glows when touched; the zero frame takes the
// image's size at (0, 0).
std::shared_ptr<kit::Button> buttonWithFrame(const kit::Rect& frame, std::weak_ptr<kit::Object> target,
                                             kit::Control::Action action, kit::ImagePtr image);
// Title and image, the image at the left edge, centred vertically.
std::shared_ptr<kit::Button> buttonWithFrame(const kit::Rect& frame, std::weak_ptr<kit::Object> target,
                                             kit::Control::Action action, std::string title, kit::ImagePtr image);
// Title and image, the image indented from the left and the title beside it, 6 points
// further when the button leads to another screen (navigated).
std::shared_ptr<kit::Button> buttonWithFrame(const kit::Rect& frame, std::weak_ptr<kit::Object> target,
                                             kit::Control::Action action, std::string title, kit::ImagePtr image,
                                             double imageIndentation, bool navigated = false);
// Title over a background image; the zero frame takes the background image's size.
std::shared_ptr<kit::Button> buttonWithFrameBackgroundImage(const kit::Rect& frame, std::weak_ptr<kit::Object> target,
                                                            kit::Control::Action action, std::string title,
                                                            kit::ImagePtr backgroundImage);

// On a clear background.
std::shared_ptr<kit::Label> labelWithFrame(const kit::Rect& frame, std::string text, const kit::Color& textColor,
                                           kit::TextAlignment textAlignment, const kit::Font& font);

// A search bar on a clear background image; clearBarBackground also removes the bar
// behind the field, leaving the bare field.
std::shared_ptr<kit::SearchBar> searchBarWithFrame(const kit::Rect& frame, bool clearBarBackground,
                                                   kit::TextFieldViewMode clearButtonMode);
// The same with a rounded-rectangle field, optionally without the field's own background.
std::shared_ptr<kit::SearchBar> searchBarRoundedRectWithFrame(const kit::Rect& frame, bool clearBarBackground,
                                                              kit::TextFieldViewMode clearButtonMode,
                                                              bool clearTextFieldBackground);

std::shared_ptr<kit::TableView> tableViewWithFrame(const kit::Rect& frame, kit::TableViewStyle style,
                                                   std::shared_ptr<kit::View> backgroundView,
                                                   std::weak_ptr<kit::TableViewDataSource> dataSource,
                                                   std::weak_ptr<kit::TableViewDelegate> delegate);

std::shared_ptr<kit::TextField> textFieldWithFrame(const kit::Rect& frame, kit::TextBorderStyle borderStyle,
                                                   const kit::Color& backgroundColor, std::string text,
                                                   const kit::Color& textColor, kit::TextAlignment textAlignment,
                                                   const kit::Font& font);
std::shared_ptr<kit::TextView> textViewWithFrame(const kit::Rect& frame, const kit::Color& backgroundColor,
                                                 std::string text, const kit::Color& textColor,
                                                 kit::TextAlignment textAlignment, const kit::Font& font);
std::shared_ptr<ASPlaceholderTextView> textViewWithFrame(const kit::Rect& frame, const kit::Color& backgroundColor,
                                                         std::string text, const kit::Color& textColor,
                                                         kit::TextAlignment textAlignment, const kit::Font& font,
                                                         std::string placeholder,
                                                         const kit::Color& placeholderColor);

std::shared_ptr<kit::SegmentedControl> segmentedControlWithItems(const std::vector<std::string>& items,
                                                                 kit::SegmentedControlStyle style, bool momentary);

// The controller of the nearest enclosing view that belongs to one (the view's own
// controller is not counted).
std::shared_ptr<kit::ViewController> viewController(const kit::View& view);
// An image view showing a snapshot of the view.
std::shared_ptr<kit::ImageView> imageViewFromView(kit::View& view);
// Lets the view take touches and adds a tap recognizer for that many taps.
void addTapGestureRecognizerWithTarget(kit::View& view, std::weak_ptr<kit::Object> target,
                                       kit::GestureRecognizer::Action action, int numberOfTapsRequired = 1);
void addTapGestureRecognizerWithTarget(kit::View& view, std::weak_ptr<kit::Object> target,
                                       kit::GestureRecognizer::Action action,
                                       std::weak_ptr<kit::GestureRecognizerDelegate> delegate,
                                       int numberOfTapsRequired = 1);
void configureFrameAppendingHeight(kit::View& view, double height);
void configureWithBorderColor(kit::View& view, const kit::Color& borderColor, double borderWidth,
                              double cornerRadius);
// The phone system's version as a number (7.1): screens lay out by it.
double systemVersion();
