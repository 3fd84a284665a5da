#include "kit/ui/ActivityIndicatorView.h"

namespace kit {

namespace {

Size sizeFor(ActivityIndicatorViewStyle style) {
    double side = style == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
    return {side, side};
}

}  // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(Rect({}, sizeFor(style))), style_(style) {
    setHidden(true);
}

ActivityIndicatorView::ActivityIndicatorView(Rect frame)
    : View(frame), style_(ActivityIndicatorViewStyle::White) {
    setHidden(true);
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle s) {
    style_ = s;
    setNeedsDisplay();
}

Color ActivityIndicatorView::color() const {
    if (color_) return *color_;
    return style_ == ActivityIndicatorViewStyle::Gray ? Color::gray() : Color::white();
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    if (hidesWhenStopped_) setHidden(false);
    setNeedsDisplay();
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool b) {
    hidesWhenStopped_ = b;
    if (!animating_) setHidden(b);
}

Size ActivityIndicatorView::sizeThatFits(Size) const { return sizeFor(style_); }

std::string ActivityIndicatorView::describeState() const { return animating_ ? "animating" : ""; }

}  // namespace kit
