/*
 * Runs the overlay's show and hide sequence and lays out its box. show() either appears at once or
 * starts a grace timer. hide() then takes one of three paths: it finishes at once if the overlay
 * never appeared, fades out now, or waits out the rest of minShowTime on a timer. Every path ends
 * in finishHiding, which removes the view if asked and runs the completion block once. The timers
 * capture only weak references and cancelTimers runs on each show and hide, so an older request's
 * timer cannot act after a newer one. Mode changes rebuild the indicator inside the box, and
 * layoutSubviews stacks it above the two labels.
 */
#include "kit/ui/ProgressHUD.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/Label.h"

namespace kit {

namespace {

// Determinate mode's indicator: a ring filled as a pie up to the progress.
class RoundProgressView : public View {
    KIT_OBJECT;

protected:
    // 37 by 37 holds the ring. Not being opaque lets the box show through the corners outside the
    // circle.
    RoundProgressView() : View(Rect(0, 0, 37, 37)) { setOpaque(false); }

public:
    void setProgress(double progress) {
        progress_ = progress;
        setNeedsDisplay();
    }

    bool hasCustomDrawing() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect&) override {
        // The inset of 1 keeps the 2-wide stroke, which straddles the path, inside the bounds. A
        // corner radius of half the width turns the rounded rect into a circle.
        Rect ring = bounds().insetBy(1, 1);
        context.setStrokeColor(Color::white());
        context.setLineWidth(2);
        context.addPath(Path::roundedRect(ring, ring.width() / 2));
        context.strokePath();
        // Zero or negative progress draws the ring alone.
        if (progress_ <= 0) return;
        constexpr double top = -std::numbers::pi / 2;
        Path pie;
        pie.moveTo(ring.center());
        // The pie starts at the top and sweeps 2π × progress. For progress 0.25 it ends at angle
        // 0. Its radius (35 / 2 − 2 = 15.5) leaves a gap inside the ring.
        pie.arc(ring.center(), ring.width() / 2 - 2, top, top + 2 * std::numbers::pi * progress_, true);
        pie.close();
        context.setFillColor(Color::white());
        context.addPath(pie);
        context.fillPath();
    }

    std::string describeState() const override { return text::format("progress %.2f", progress_); }

private:
    double progress_ = 0;
};

// Labels start hidden. The text setters show them only once their text is non-empty.
std::shared_ptr<Label> makeHudLabel(const Font& font, int lines) {
    auto label = make<Label>();
    label->setFont(font);
    label->setTextColor(Color::white());
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(lines);
    label->setOpaque(false);
    label->setHidden(true);
    return label;
}

}  // namespace

// A null view gives an empty frame; the overlay is then not added anywhere.
ProgressHUD::ProgressHUD(View* view) : ProgressHUD(view ? view->bounds() : Rect()) {}

ProgressHUD::ProgressHUD(Rect frame) : View(frame) {}

void ProgressHUD::didInit() {
    View::didInit();
    // Alpha 0 keeps the overlay invisible until showNow runs. The autoresizing mask keeps it
    // covering its superview as that view resizes.
    setAlpha(0);
    setOpaque(false);
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    box_ = make<View>();
    box_->setBackgroundColor(Color(0, 0, 0, 0.8));
    box_->layer().cornerRadius = 10;
    addSubview(box_);
    label_ = makeHudLabel(Font::boldSystemFont(16), 1);
    detailsLabel_ = makeHudLabel(Font::boldSystemFont(12), 0);
    box_->addSubview(label_);
    box_->addSubview(detailsLabel_);
    // This must come after box_ exists, because the indicator is added to the box.
    updateIndicator();
}

// ---- Finding overlays ----------------------------------------------------------

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(View* view, bool animated) {
    auto hud = make<ProgressHUD>(view);
    // Overlays made here remove themselves once hidden, so callers need not remove them.
    hud->setRemoveFromSuperViewOnHide(true);
    if (view) view->addSubview(hud);
    hud->show(animated);
    return hud;
}

// Overlays come back in subview order, so HUDForView's back() is the last one added among the
// subviews.
std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::allHUDsForView(View* view) {
    std::vector<std::shared_ptr<ProgressHUD>> huds;
    if (!view) return huds;
    for (const auto& sub : view->subviews())
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(sub)) huds.push_back(hud);
    return huds;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(View* view) {
    auto huds = allHUDsForView(view);
    return huds.empty() ? nullptr : huds.back();
}

bool ProgressHUD::hideHUDForView(View* view, bool animated) {
    auto hud = HUDForView(view);
    if (!hud) return false;
    // This sets removal even on overlays shown by hand, so hiding through these helpers always
    // takes the overlay out of the view.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    return true;
}

int ProgressHUD::hideAllHUDsForView(View* view, bool animated) {
    auto huds = allHUDsForView(view);
    for (const auto& hud : huds) {
        hud->setRemoveFromSuperViewOnHide(true);
        hud->hide(animated);
    }
    return int(huds.size());
}

// ---- Showing and hiding --------------------------------------------------------

void ProgressHUD::show(bool animated) {
    // animated_ is kept because showNow and hideNow may run later from timers and read it then.
    animated_ = animated;
    showing_ = true;
    // Cancelling here also drops a pending delayed hide, so a show after hide(animated, delay)
    // stays up.
    cancelTimers();
    if (graceTime_ <= 0) return showNow();
    // The timer holds only a weak reference, so a released overlay is not kept alive or shown.
    std::weak_ptr<ProgressHUD> weak = self<ProgressHUD>();
    graceTimer_ = Timer::scheduledTimer(graceTime_, [weak](Timer&) {
        if (auto hud = weak.lock()) hud->showNow();
    });
}

void ProgressHUD::showNow() {
    graceTimer_.reset();
    // showStarted_ is the moment hide() measures minShowTime from.
    showStarted_ = Clock::currentTime();
    setNeedsLayout();
    if (!animated_) {
        setAlpha(1);
        return;
    }
    // Zoom starts at half size and grows to identity while it fades in.
    if (animationType_ == ProgressHUDAnimation::Zoom) setTransform(AffineTransform::scale(0.5, 0.5));
    animate(animationDuration, [this] {
        setAlpha(1);
        setTransform(AffineTransform::identity());
    });
}

void ProgressHUD::hide(bool animated) {
    animated_ = animated;
    showing_ = false;
    // showStarted_ is non-negative only after showNow ran, so this tells a finished grace time
    // from one still pending.
    bool appeared = showStarted_ >= 0;
    cancelTimers();
    if (!appeared) return finishHiding();  // still in its grace time: it never shows
    TimeInterval shown = Clock::currentTime() - showStarted_;
    // For example, with minShowTime 1.0 and 0.3 shown, the timer below waits 0.7 before hideNow.
    if (shown >= minShowTime_) return hideNow();
    std::weak_ptr<ProgressHUD> weak = self<ProgressHUD>();
    minShowTimer_ = Timer::scheduledTimer(minShowTime_ - shown, [weak](Timer&) {
        if (auto hud = weak.lock()) hud->hideNow();
    });
}

// This cancels only a previous delayed hide. The grace and minimum-show timers are left for the
// later hide() call to handle.
void ProgressHUD::hide(bool animated, TimeInterval delay) {
    std::weak_ptr<ProgressHUD> weak = self<ProgressHUD>();
    if (delayTimer_) delayTimer_->invalidate();
    delayTimer_ = Timer::scheduledTimer(delay, [weak, animated](Timer&) {
        if (auto hud = weak.lock()) hud->hide(animated);
    });
}

void ProgressHUD::hideNow() {
    minShowTimer_.reset();
    if (!animated_) return finishHiding();
    std::weak_ptr<ProgressHUD> weak = self<ProgressHUD>();
    animate(
        animationDuration,
        [this] {
            // Not quite 0, so the fade is still drawn to its end.
            setAlpha(0.02);
            if (animationType_ == ProgressHUDAnimation::Zoom) setTransform(AffineTransform::scale(1.5, 1.5));
        },
        [weak](bool) {
            if (auto hud = weak.lock()) hud->finishHiding();
        });
}

void ProgressHUD::finishHiding() {
    // In that case nothing is reset and the completion block stays for the next hide.
    if (showing_) return;             // shown again while fading out
    auto keep = self<ProgressHUD>();  // the superview may hold the last reference
    // Resetting to −1 makes the next hide treat the overlay as not appeared until showNow runs
    // again.
    showStarted_ = -1;
    setAlpha(0);
    setTransform(AffineTransform::identity());
    if (removeFromSuperViewOnHide_) removeFromSuperview();
    // The block is taken out before it is called, so it runs once even if it sets a new block or
    // hides again.
    if (auto block = std::exchange(completionBlock_, nullptr)) block();
}

void ProgressHUD::cancelTimers() {
    // Each timer is invalidated and then dropped, so its callback cannot fire and the pointer no
    // longer reports a pending timer.
    for (auto* timer : {&graceTimer_, &minShowTimer_, &delayTimer_}) {
        if (*timer) (*timer)->invalidate();
        timer->reset();
    }
}

// ---- Content -------------------------------------------------------------------

void ProgressHUD::setLabelText(std::string text) {
    labelText_ = std::move(text);
    label_->setText(labelText_);
    // layoutSubviews tests labelText_ itself, so an empty text also gets no size or padding.
    label_->setHidden(labelText_.empty());
    setNeedsLayout();
}

void ProgressHUD::setDetailsLabelText(std::string text) {
    detailsLabelText_ = std::move(text);
    detailsLabel_->setText(detailsLabelText_);
    detailsLabel_->setHidden(detailsLabelText_.empty());
    setNeedsLayout();
}

void ProgressHUD::setMode(ProgressHUDMode mode) {
    // An unchanged mode returns early, so the spinner or pie is not rebuilt.
    if (mode == mode_) return;
    mode_ = mode;
    updateIndicator();
}

void ProgressHUD::setCustomView(std::shared_ptr<View> view) {
    customView_ = std::move(view);
    // In other modes the view is only stored, and it appears when the mode becomes CustomView.
    if (mode_ == ProgressHUDMode::CustomView) updateIndicator();
}

void ProgressHUD::setProgress(double progress) {
    // The value is stored even outside Determinate mode, so a later switch starts the pie at it.
    progress_ = progress;
    if (auto* pie = dynamic_cast<RoundProgressView*>(indicator_.get())) pie->setProgress(progress);
}

void ProgressHUD::setDimBackground(bool b) {
    dimBackground_ = b;
    // The background colour and paintContent's fill both follow dimBackground_.
    setBackgroundColor(b ? Color(0, 0, 0, 0.5) : Color::clear());
}

void ProgressHUD::updateIndicator() {
    // The old indicator leaves the box first. Text mode, or CustomView with no view set, then
    // leaves indicator_ null.
    if (indicator_) indicator_->removeFromSuperview();
    indicator_ = nullptr;
    switch (mode_) {
    case ProgressHUDMode::Indeterminate: {
        auto spinner = make<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
        spinner->sizeToFit();
        spinner->startAnimating();
        indicator_ = spinner;
        break;
    }
    case ProgressHUDMode::Determinate: {
        auto pie = make<RoundProgressView>();
        pie->setProgress(progress_);
        indicator_ = pie;
        break;
    }
    case ProgressHUDMode::CustomView: indicator_ = customView_; break;
    case ProgressHUDMode::Text: break;
    }
    if (indicator_) box_->addSubview(indicator_);
    setNeedsLayout();
}

// The box holds, top to bottom and centred: the indicator, the label (one line) and the
// details (wrapped), with padding between those present and the margin around them,
// limited to the overlay less four margins.
void ProgressHUD::layoutSubviews() {
    // Example with margin 20 and a 320 × 480 overlay: maxWidth is 240. A 37 × 37 pie and a 100 ×
    // 20 label give content 100 × 61 (37 + 4 + 20). The box is then 140 × 101, or 140 × 140 when
    // square, at x = 90.
    Rect area = bounds();
    double maxWidth = area.width() - 4 * margin_;
    auto limit = [maxWidth](Size s) { return Size{std::min(s.width, maxWidth), s.height}; };

    Size indicatorSize = indicator_ ? limit(indicator_->frame().size) : Size{};
    Size labelSize = labelText_.empty() ? Size{} : limit(label_->font().measure(labelText_));
    Size content{std::max(indicatorSize.width, labelSize.width), indicatorSize.height + labelSize.height};
    // Padding goes in only between two present items.
    if (indicatorSize.height > 0 && labelSize.height > 0) content.height += padding;

    Size detailsSize;
    if (!detailsLabelText_.empty()) {
        // Details get the height left after the content, one padding and four margins, and never
        // less than 0. Example: 480 − 61 − 4 − 80 = 335.
        double remaining = area.height() - content.height - padding - 4 * margin_;
        detailsSize = detailsLabel_->font().measure(detailsLabelText_, maxWidth, LineBreakMode::WordWrap);
        detailsSize.height = std::max(0.0, std::min(detailsSize.height, remaining));
    }
    bool detailsFollow = detailsSize.height > 0 && content.height > 0;
    content.width = std::max(content.width, detailsSize.width);
    content.height += detailsSize.height + (detailsFollow ? padding : 0);

    Size box{content.width + 2 * margin_, content.height + 2 * margin_};
    // Each side grows to the longer one only if it still fits the overlay less two margins, so a
    // square box may stay oblong.
    if (square_) {
        double side = std::max(box.width, box.height);
        if (side <= area.width() - 2 * margin_) box.width = side;
        if (side <= area.height() - 2 * margin_) box.height = side;
    }
    // minSize is applied after the square step, so it can make a square box oblong again.
    box.width = std::max(box.width, minSize_.width);
    box.height = std::max(box.height, minSize_.height);
    box_->setFrame(Rect(area.x() + std::round((area.width() - box.width) / 2) + xOffset_,
                        area.y() + std::round((area.height() - box.height) / 2) + yOffset_, box.width, box.height));

    // The content is centred vertically, which matters when square or minSize made the box taller
    // than its content.
    double y = std::round((box.height - content.height) / 2);
    auto place = [&](View& view, Size size) {
        view.setFrame(Rect(std::round((box.width - size.width) / 2), y, size.width, size.height));
        y += size.height;
    };
    if (indicator_) place(*indicator_, indicatorSize);
    if (indicatorSize.height > 0 && labelSize.height > 0) y += padding;
    // The labels are always placed; when empty their size is zero and they add no height.
    place(*label_, labelSize);
    if (detailsFollow) y += padding;
    place(*detailsLabel_, detailsSize);
}

void ProgressHUD::paintContent(GraphicsContext& g, const Rect& b) const {
    // The whole overlay is dimmed, not just the box.
    if (!dimBackground_) return;
    g.setFillColor(Color(0, 0, 0, 0.4));
    g.fillRect(b);
}

}  // namespace kit
