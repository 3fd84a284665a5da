/*
 * Draws a callout bubble: a rounded white body holding a title and an optional subtitle between
 * optional left and right accessories, with an arrow below whose tip sits at arrowX. sizeThatFits
 * picks the size from the texts and accessories, layoutSubviews centres the accessories in the
 * body, and paintContent draws the outline, shadow and text inside textRect. All of these use the
 * same padding, gap and arrow height, so the text area sits between the accessories.
 */
#include "kit/map/CalloutView.h"

#include <algorithm>

#include "kit/ui/Drawing.h"
#include "kit/ui/GraphicsContext.h"

namespace kit {

namespace {

constexpr double kPadding = 10;
constexpr double kGap = 6;  // between the texts and an accessory
constexpr double kRadius = 8;
constexpr double kMinimumWidth = 60;
const Color subtitleColor = Color::rgb255(100, 100, 100);

double accessoryWidth(const std::shared_ptr<View>& accessory) {
    // An accessory takes its own width plus the gap; a missing one takes nothing.
    return accessory ? accessory->bounds().width() + kGap : 0;
}

}  // namespace

CalloutView::CalloutView(std::string title, std::string subtitle, std::shared_ptr<View> leftAccessory,
                         std::shared_ptr<View> rightAccessory)
    : title_(std::move(title)),
      subtitle_(std::move(subtitle)),
      leftAccessory_(std::move(leftAccessory)),
      rightAccessory_(std::move(rightAccessory)),
      titleFont_(Font::boldSystemFont(16)),
      subtitleFont_(Font::systemFont(12)) {}

void CalloutView::didInit() {
    View::didInit();
    // The accessories become subviews once, at init, so that they are laid out and drawn with the
    // callout.
    for (const auto& accessory : {leftAccessory_, rightAccessory_})
        if (accessory) addSubview(accessory);
}

Size CalloutView::sizeThatFits(Size size) const {
    const double textWidth = std::max(titleFont_.measure(title_).width, subtitleFont_.measure(subtitle_).width);
    double textHeight = titleFont_.lineHeight();
    // The 2 points between the title and subtitle lines match the gap paintContent leaves.
    if (!subtitle_.empty()) textHeight += 2 + subtitleFont_.lineHeight();
    double height = textHeight;
    for (const auto& accessory : {leftAccessory_, rightAccessory_})
        if (accessory) height = std::max(height, accessory->bounds().height());
    // For example, a 100-wide title and one 30-wide right accessory give 20 + 0 + 100 + 36 = 156.
    double width = 2 * kPadding + accessoryWidth(leftAccessory_) + textWidth + accessoryWidth(rightAccessory_);
    // A positive width caps the result, and zero or less means no limit; kMinimumWidth still wins
    // over the cap.
    if (size.width > 0) width = std::min(width, size.width);
    return {std::max(width, kMinimumWidth), height + 2 * kPadding + kArrowHeight};
}

void CalloutView::setArrowX(double x) {
    arrowX_ = x;
    setNeedsDisplay();
}

Rect CalloutView::textRect() const {
    const Rect b = bounds();
    const double left = kPadding + accessoryWidth(leftAccessory_);
    const double right = kPadding + accessoryWidth(rightAccessory_);
    // The width stops at 0 when padding and accessories fill the callout; the height leaves out
    // the arrow.
    return {left, kPadding, std::max(0.0, b.width() - left - right), b.height() - kArrowHeight - 2 * kPadding};
}

void CalloutView::layoutSubviews() {
    // The middle of the body, above the arrow, where the accessories are centred vertically.
    const double middle = (bounds().height() - kArrowHeight) / 2;
    if (leftAccessory_) {
        const Size s = leftAccessory_->bounds().size;
        leftAccessory_->setFrame({kPadding, middle - s.height / 2, s.width, s.height});
    }
    if (rightAccessory_) {
        const Size s = rightAccessory_->bounds().size;
        // The right accessory is placed against the right padding.
        rightAccessory_->setFrame({bounds().width() - kPadding - s.width, middle - s.height / 2, s.width, s.height});
    }
}

void CalloutView::paintContent(GraphicsContext& g, const Rect& b) const {
    const Rect body(b.x(), b.y(), b.width(), b.height() - kArrowHeight);
    // The tip stays clear of the rounded corners: at width 100 the tip lies between 8 + h and 92 −
    // h, where h is the arrow height.
    const double tip = std::clamp(arrowX_, kRadius + kArrowHeight, b.width() - kRadius - kArrowHeight);
    // One outline around body and arrow, so that they fill and cast a shadow as one.
    const double r = kRadius, h = kArrowHeight;
    Path bubble;
    bubble.moveTo({body.minX() + r, body.minY()});
    bubble.lineTo({body.maxX() - r, body.minY()});
    bubble.arcToPoint({body.maxX(), body.minY()}, {body.maxX(), body.minY() + r}, r);
    bubble.lineTo({body.maxX(), body.maxY() - r});
    bubble.arcToPoint({body.maxX(), body.maxY()}, {body.maxX() - r, body.maxY()}, r);
    // The bottom edge runs right to left and dips to the tip at the bottom of the bounds.
    bubble.lineTo({tip + h, body.maxY()});
    bubble.lineTo({tip, b.maxY()});
    bubble.lineTo({tip - h, body.maxY()});
    bubble.lineTo({body.minX() + r, body.maxY()});
    bubble.arcToPoint({body.minX(), body.maxY()}, {body.minX(), body.maxY() - r}, r);
    bubble.lineTo({body.minX(), body.minY() + r});
    bubble.arcToPoint({body.minX(), body.minY()}, {body.minX() + r, body.minY()}, r);
    bubble.close();
    // The shadow is drawn before the fill, so the white body covers the part of the shadow under
    // it.
    g.drawPathShadow(bubble, {0, 1}, 4, Color(0, 0, 0, 0.35), shadow_);
    drawing::fill(g, bubble, Color::white());

    const Rect text = textRect();
    // Without a subtitle, the title uses the whole text rect.
    if (subtitle_.empty()) {
        drawing::drawLine(g, title_, text, titleFont_, Color::black(), TextAlignment::Left, LineBreakMode::TruncateTail);
        return;
    }
    const double titleHeight = titleFont_.lineHeight();
    drawing::drawLine(g, title_, {text.x(), text.y(), text.width(), titleHeight}, titleFont_, Color::black(),
                      TextAlignment::Left, LineBreakMode::TruncateTail);
    // The subtitle goes below the title with the same 2-point gap that sizeThatFits counts.
    drawing::drawLine(g, subtitle_, {text.x(), text.y() + titleHeight + 2, text.width(), subtitleFont_.lineHeight()},
                      subtitleFont_, subtitleColor, TextAlignment::Left, LineBreakMode::TruncateTail);
}

// Joins the title and subtitle so the driver can match the whole callout.
std::string CalloutView::describeText() const { return subtitle_.empty() ? title_ : title_ + " / " + subtitle_; }

}  // namespace kit
