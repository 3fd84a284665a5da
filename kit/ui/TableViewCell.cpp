/*
 * Builds a table row as a view. A content view made in didInit holds labels and an image view that
 * are created on first access, and the accessory (a custom view, a detail button or a drawn mark)
 * sits to its right. Setters record state and mark layout or display as needed; layoutSubviews
 * then places the backgrounds, the accessory, the content view and, by style, the labels.
 * Selection and highlight share showSelectionBackground, which lights the labels and image and
 * inserts or removes the selected background view. paintContent draws the grey fill when no such
 * view is set and strokes the built-in accessories. A layout class lets layout nodes create cells
 * by style name.
 */
#include "kit/ui/TableViewCell.h"

#include <algorithm>

#include "kit/ui/Button.h"
#include "kit/ui/Drawing.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutClass.h"
#include "kit/ui/LayoutValues.h"
#include "kit/ui/TableView.h"

namespace kit {

namespace {

constexpr double labelGap = 6;          // between the text and detail labels side by side
constexpr double value2TitleWidth = 67;  // the Value2 style's title column
const Color selectionGray = Color::rgb255(217, 217, 217);
const Color accessoryGray = Color::rgb255(199, 199, 204);

// Lets layout pass members that may not exist yet; a null view is skipped.
void placeAt(const std::shared_ptr<View>& view, const Rect& frame) {
    if (view) view->setFrame(frame);
}

// A layout node gives the style and the reuse identifier.
const LayoutClass<TableViewCell> tableViewCellLayoutClass("TableViewCell", [](const Value& node) {
    // A missing or unrecognised style name gives an empty optional, so the cell falls back to
    // Default below.
    auto style = layout::oneOf<TableViewCellStyle>({{"default", TableViewCellStyle::Default},
                                                    {"value1", TableViewCellStyle::Value1},
                                                    {"value2", TableViewCellStyle::Value2},
                                                    {"subtitle", TableViewCellStyle::Subtitle}})(node["style"]);
    return make<TableViewCell>(style.value_or(TableViewCellStyle::Default), node["reuseIdentifier"].asString());
});

}  // namespace

// The content view is made in didInit, not here; makeLabel and imageView dereference contentView_,
// so they need didInit to have run.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::white());
}

void TableViewCell::didInit() {
    View::didInit();
    // Sized to the cell's bounds at first; layoutSubviews later narrows it to end where the
    // accessory begins.
    contentView_ = make<View>(bounds());
    addSubview(contentView_);
}

// A clear background lets the selection grey or the selected background view show through; the
// layout request places the new label on the next pass.
std::shared_ptr<Label> TableViewCell::makeLabel() {
    auto label = make<Label>();
    label->setBackgroundColor(Color::clear());
    contentView_->addSubview(label);
    setNeedsLayout();
    return label;
}

std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = makeLabel();
        // The Value2 title styling is applied once, at creation, so later changes by the caller
        // persist.
        if (style_ == TableViewCellStyle::Value2) {
            textLabel_->setFont(Font::boldSystemFont(Font::smallSystemFontSize()));
            textLabel_->setTextColor(Color::rgb255(0, 122, 255));
            textLabel_->setTextAlignment(TextAlignment::Right);
        }
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    // No detail label is ever made for Default, so layoutLabels' Default branch places only the
    // text label.
    if (style_ == TableViewCellStyle::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = makeLabel();
        switch (style_) {
        case TableViewCellStyle::Value1:
            detailTextLabel_->setTextColor(Color::rgb255(142, 142, 147));
            detailTextLabel_->setTextAlignment(TextAlignment::Right);
            break;
        case TableViewCellStyle::Subtitle:
            detailTextLabel_->setFont(Font::systemFont(Font::smallSystemFontSize()));
            break;
        case TableViewCellStyle::Value2:
            detailTextLabel_->setFont(Font::boldSystemFont(Font::labelFontSize() - 2));
            break;
        case TableViewCellStyle::Default: break;
        }
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = make<ImageView>();
        // Index 0 puts the image behind the labels inside the content view.
        contentView_->insertSubview(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_;
}

// Only DetailDisclosureButton is a real subview; the other types are drawn in paintContent, which
// is why display is also invalidated.
void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    accessoryType_ = type;
    bool wantsButton = type == TableViewCellAccessoryType::DetailDisclosureButton;
    if (wantsButton && !detailButton_) {
        detailButton_ = Button::button(ButtonType::DetailDisclosure);
        // A weak reference avoids a cycle: the cell owns the button, which owns this closure.
        std::weak_ptr<Object> weakCell = weak_from_this();
        detailButton_->addAction(ControlEventTouchUpInside, [weakCell](Control&) {
            auto cell = std::static_pointer_cast<TableViewCell>(weakCell.lock());
            if (!cell) return;
            // The tap is forwarded only when the cell's direct superview is a TableView; otherwise
            // it does nothing.
            if (auto table = std::dynamic_pointer_cast<TableView>(cell->superview()))
                table->accessoryButtonTappedInCell(*cell);
        });
        addSubview(detailButton_);
    } else if (!wantsButton && detailButton_) {
        detailButton_->removeFromSuperview();
        detailButton_.reset();
    }
    // A custom accessory view takes the same rect, so the button is hidden while one is set.
    if (detailButton_) detailButton_->setHidden(accessoryView_ != nullptr);
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    // A reused cell may still name a view that another cell has taken meanwhile (a table
    // reloaded with its accessories swapped between rows): that view stays where it is.
    if (accessoryView_ && accessoryView_->superview().get() == this) accessoryView_->removeFromSuperview();
    // The new view is added directly to the cell, outside the content view, on top of its other
    // subviews.
    accessoryView_ = std::move(view);
    if (accessoryView_) addSubview(accessoryView_);
    if (detailButton_) detailButton_->setHidden(accessoryView_ != nullptr);
    setNeedsLayout();
}

// A custom view keeps its own size; built-in accessories use an accessoryWidth square. Example:
// 320x44 bounds with a built-in accessory give x = 320 - 10 - 20 = 290, y = (44 - 20) / 2 = 12,
// size 20x20.
Rect TableViewCell::accessoryRect() const {
    Size size;
    if (accessoryView_) size = accessoryView_->frame().size;
    else if (accessoryType_ != TableViewCellAccessoryType::None) size = {accessoryWidth, accessoryWidth};
    else return {};
    Rect b = bounds();
    return {b.width() - accessoryMargin - size.width, (b.height() - size.height) / 2, size.width, size.height};
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // Index 0 keeps it behind the content view and every other subview.
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    // Re-run so a new view shows at once if the cell is already selected or highlighted.
    showSelectionBackground();
}

void TableViewCell::showSelectionBackground() {
    // Selection style None suppresses every sign of selection: label and image highlighting as
    // well as the selected background view.
    bool lit = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    for (const auto& label : {textLabel_, detailTextLabel_})
        if (label) label->setHighlighted(lit);
    if (imageView_) imageView_->setHighlighted(lit);
    if (!selectedBackgroundView_) return;
    // Whether the view is a subview of this cell, rather than a flag, tracks if it is shown, so
    // repeated calls with the same state change nothing.
    bool shown = selectedBackgroundView_->superview().get() == this;
    if (lit && !shown) {
        // Framed here as well as in layoutSubviews so it covers the cell as soon as it is
        // inserted; placed below the content view, it leaves the labels on top.
        selectedBackgroundView_->setFrame(bounds());
        insertSubviewBelow(selectedBackgroundView_, contentView_.get());
    } else if (!lit && shown) {
        selectedBackgroundView_->removeFromSuperview();
    }
}

// animated has no effect here; display is invalidated because paintContent's grey fill depends on
// selected_.
void TableViewCell::setSelected(bool selected, bool animated) {
    selected_ = selected;
    showSelectionBackground();
    setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    highlighted_ = highlighted;
    showSelectionBackground();
    setNeedsDisplay();
}

void TableViewCell::setEditing(bool editing, bool animated) {
    editing_ = editing;
    setNeedsLayout();
}

// Going through the setters rather than the fields also removes the selected background view and
// unhighlights the labels and image.
void TableViewCell::prepareForReuse() {
    setSelected(false, false);
    setHighlighted(false, false);
}

// The accessory rect comes first because the content view's width ends where the accessory begins.
void TableViewCell::layoutSubviews() {
    Rect b = bounds();
    placeAt(backgroundView_, b);
    placeAt(selectedBackgroundView_, b);
    Rect accessory = accessoryRect();
    placeAt(accessoryView_, accessory);
    placeAt(detailButton_, accessory);
    // With no accessory the content spans the full width; an accessory at x 290 leaves a 290-wide
    // content view.
    double contentWidth = accessory.isZero() ? b.width() : accessory.minX();
    contentView_->setFrame({0, 0, contentWidth, b.height()});
    layoutLabels(contentView_->bounds());
}

// Works in the content view's coordinates, left to right: the image, then the labels between x and
// right.
void TableViewCell::layoutLabels(const Rect& content) {
    double x = horizontalMargin;
    double height = content.height();
    if (imageView_) {
        auto image = imageView_->image();
        // An image view without an image is hidden and takes no space.
        imageView_->setHidden(!image);
        if (image) {
            Size size = image->size();
            // An image taller than the row is squashed to the row height, its width unchanged, and
            // centred vertically.
            size.height = std::min(size.height, height);
            imageView_->setFrame({x, (height - size.height) / 2, size.width, size.height});
            x += size.width + horizontalMargin;
        }
    }
    double right = content.width() - horizontalMargin;
    // Clamped at zero so a wide image in a narrow cell never gives labels a negative width.
    double available = std::max(0.0, right - x);
    auto fitted = [available](const std::shared_ptr<Label>& label) {
        // Missing or empty labels measure as zero, so they take no height in Subtitle and no width
        // in Value1.
        return label && !label->text().empty() ? label->sizeThatFits({available, 0}) : Size{};
    };

    switch (style_) {
    case TableViewCellStyle::Default: placeAt(textLabel_, {x, 0, available, height}); break;
    case TableViewCellStyle::Subtitle: {
        double textHeight = fitted(textLabel_).height;
        double detailHeight = fitted(detailTextLabel_).height;
        // The two lines are centred as a block: height 44 with labels 20 and 16 high gives top 4,
        // and the detail starts at 24.
        double top = (height - textHeight - detailHeight) / 2;
        placeAt(textLabel_, {x, top, available, textHeight});
        placeAt(detailTextLabel_, {x, top + textHeight, available, detailHeight});
        break;
    }
    case TableViewCellStyle::Value1: {
        double textWidth = std::min(fitted(textLabel_).width, available);
        // The title is sized first; the detail gets what remains after the gap and is pinned to
        // the right margin. Available 290 and a 200-wide title leave 290 - 200 - 6 = 84 for the
        // detail.
        double detailWidth = std::min(fitted(detailTextLabel_).width, std::max(0.0, available - textWidth - labelGap));
        placeAt(textLabel_, {x, 0, textWidth, height});
        placeAt(detailTextLabel_, {right - detailWidth, 0, detailWidth, height});
        break;
    }
    case TableViewCellStyle::Value2: {
        // Value2 uses a fixed title column whatever the text; the detail takes the rest after the
        // gap.
        double titleWidth = std::min(value2TitleWidth, available);
        placeAt(textLabel_, {x, 0, titleWidth, height});
        double detailX = x + titleWidth + labelGap;
        placeAt(detailTextLabel_, {detailX, 0, std::max(0.0, right - detailX), height});
        break;
    }
    }
}

// Yields "", "selected", "highlighted" or "selected highlighted".
std::string TableViewCell::describeState() const {
    std::string words = selected_ ? "selected" : "";
    if (highlighted_) words += words.empty() ? "highlighted" : " highlighted";
    return words;
}

void TableViewCell::paintContent(GraphicsContext& g, const Rect& b) const {
    using namespace drawing;
    // The grey is drawn only when no selected background view is set, since that view takes its
    // place.
    bool lit =
        (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None && !selectedBackgroundView_;
    if (lit) {
        g.setFillColor(selectionGray);
        g.fillRect(b);
    }
    // A custom accessory view replaces the drawn accessories entirely.
    if (accessoryView_) return;
    Rect r = accessoryRect();
    Point c = r.center();
    switch (accessoryType_) {
    case TableViewCellAccessoryType::DisclosureIndicator:
        // A chevron centred in the accessory rect, reaching 6.5 above and below the centre.
        stroke(g, polyline({{c.x - 3, c.y - 6.5}, {c.x + 3.5, c.y}, {c.x - 3, c.y + 6.5}}), 2, accessoryGray);
        break;
    case TableViewCellAccessoryType::Checkmark:
        // The checkmark is placed from the rect's left edge rather than from its centre.
        stroke(g, polyline({{r.x() + 3, c.y}, {r.x() + 8, c.y + 5}, {r.x() + 17, c.y - 6}}), 2, systemTint);
        break;
    case TableViewCellAccessoryType::DetailDisclosureButton:  // its button is a subview
    case TableViewCellAccessoryType::None: break;
    }
}

}  // namespace kit
