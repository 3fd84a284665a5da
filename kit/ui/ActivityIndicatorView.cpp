/*
 * Draws an activity indicator as a still image of twelve spokes whose opacity steps down around
 * the wheel. The style sets the size and the default colour, and an explicit colour overrides that
 * default. Starting and stopping only flip a flag, redraw, and, when hidesWhenStopped is set, show
 * or hide the view. Layout nodes can also build an indicator by name.
 */
#include "kit/ui/ActivityIndicatorView.h"

#include <algorithm>
#include <numbers>

#include "kit/ui/GraphicsContext.h"
#include "kit/ui/LayoutClass.h"
#include "kit/ui/LayoutValues.h"

namespace kit {

namespace {

Size sizeFor(ActivityIndicatorViewStyle style) {
    // Only the size comes from the style: a 37-point square for WhiteLarge and a 20-point square
    // for White and Gray.
    double side = style == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
    return {side, side};
}

// A layout node gives the style as "style".
const LayoutClass<ActivityIndicatorView> activityIndicatorViewLayoutClass("ActivityIndicatorView", [](const Value&
                                                                                                          node) {
    auto style = layout::oneOf<ActivityIndicatorViewStyle>({{"whiteLarge", ActivityIndicatorViewStyle::WhiteLarge},
                                                            {"white", ActivityIndicatorViewStyle::White},
                                                            {"gray", ActivityIndicatorViewStyle::Gray}})(node["style"]);
    // A missing or unrecognised "style" gives the White style.
    return make<ActivityIndicatorView>(style.value_or(ActivityIndicatorViewStyle::White));
});

}  // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(Rect({}, sizeFor(style))), style_(style) {
    // A new indicator is not animating and hidesWhenStopped starts out true, so it begins hidden.
    setHidden(true);
}

ActivityIndicatorView::ActivityIndicatorView(Rect frame)
    : View(frame), style_(ActivityIndicatorViewStyle::White) {
    setHidden(true);
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle s) {
    style_ = s;
    // Only the drawing is redone; the frame keeps its size, although sizeThatFits now reports the
    // new style's size.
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
    // While the wheel animates, visibility is left alone. Once stopped, visibility follows the
    // flag, so turning the flag off shows the still wheel.
    if (!animating_) setHidden(b);
}

Size ActivityIndicatorView::sizeThatFits(Size) const { return sizeFor(style_); }

std::string ActivityIndicatorView::describeState() const { return animating_ ? "animating" : ""; }

void ActivityIndicatorView::paintContent(GraphicsContext& g, const Rect& b) const {
    bool large = style_ == ActivityIndicatorViewStyle::WhiteLarge;
    double outer = std::min(b.width(), b.height()) / 2;
    double spoke = large ? 3.5 : 2;
    Color ink = color();
    Point c = b.center();
    for (int i = 0; i < 12; ++i) {
        g.saveState();
        g.translate(c.x, c.y);
        // Each spoke turns another 30 degrees (pi/6) about the centre. save and restore make every
        // turn start from the untransformed context.
        g.rotate(i * std::numbers::pi / 6);
        // Opacity drops by 7% of the ink's alpha per spoke: spoke 0 is full, and spoke 11 is at 1
        // − 0.77 = 0.23.
        g.setFillColor(ink.withAlpha(ink.a * (1 - i * 0.07)));
        // A spoke runs inward from the rim for 45% of the radius, with fully rounded ends. In a
        // 20-point view it spans radius 10 to 5.5 and is 2 points wide.
        g.addPath(Path::roundedRect({-spoke / 2, -outer, spoke, outer * 0.45}, spoke / 2));
        g.fillPath();
        g.restoreState();
    }
}

}  // namespace kit
