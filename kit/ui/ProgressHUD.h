#pragma once
// The classic progress overlay: covers its superview and shows a dark rounded box in
// the middle with a spinner (or a progress pie, or a custom view, or nothing) above a
// bold label and a smaller details label. The box grows with its texts. Showing can
// wait a grace time (a quick task then shows nothing) and, once shown, the overlay stays
// at least minShowTime so it does not flash.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/View.h"

namespace kit {

class Label;
class Timer;

enum class ProgressHUDMode { Indeterminate, Determinate, CustomView, Text };
enum class ProgressHUDAnimation { Fade, Zoom };

class ProgressHUD : public View {
    KIT_OBJECT;

public:
    static constexpr double padding = 4;  // between the indicator, the label and the details
    static constexpr TimeInterval animationDuration = 0.3;

protected:
    // Covers the view's bounds.
    explicit ProgressHUD(View* view);
    explicit ProgressHUD(Rect frame = {});

public:
    void didInit() override;

    // Adds a new overlay to view and shows it; it removes itself once hidden.
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(View* view, bool animated);
    // Hides the topmost overlay of view (removing it once hidden); false when there is none.
    static bool hideHUDForView(View* view, bool animated);
    // Hides every overlay of view; returns how many.
    static int hideAllHUDsForView(View* view, bool animated);
    static std::shared_ptr<ProgressHUD> HUDForView(View* view);  // the topmost
    static std::vector<std::shared_ptr<ProgressHUD>> allHUDsForView(View* view);

    void show(bool animated);
    void hide(bool animated);
    void hide(bool animated, TimeInterval delay);

    const std::string& labelText() const { return labelText_; }
    void setLabelText(std::string text);
    const std::string& detailsLabelText() const { return detailsLabelText_; }
    void setDetailsLabelText(std::string text);
    ProgressHUDMode mode() const { return mode_; }
    void setMode(ProgressHUDMode mode);
    // Shown in CustomView mode, at its own size.
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view);
    // 0..1, shown in Determinate mode.
    double progress() const { return progress_; }
    void setProgress(double progress);

    bool removeFromSuperViewOnHide() const { return removeFromSuperViewOnHide_; }
    void setRemoveFromSuperViewOnHide(bool b) { removeFromSuperViewOnHide_ = b; }
    TimeInterval graceTime() const { return graceTime_; }
    void setGraceTime(TimeInterval t) { graceTime_ = t; }
    TimeInterval minShowTime() const { return minShowTime_; }
    void setMinShowTime(TimeInterval t) { minShowTime_ = t; }
    bool dimBackground() const { return dimBackground_; }
    void setDimBackground(bool b);
    ProgressHUDAnimation animationType() const { return animationType_; }
    void setAnimationType(ProgressHUDAnimation a) { animationType_ = a; }
    // Runs once the overlay has hidden.
    void setCompletionBlock(std::function<void()> block) { completionBlock_ = std::move(block); }

    // The box: offset from the centre, space around its content, smallest size, square.
    double xOffset() const { return xOffset_; }
    void setXOffset(double x) {
        xOffset_ = x;
        setNeedsLayout();
    }
    double yOffset() const { return yOffset_; }
    void setYOffset(double y) {
        yOffset_ = y;
        setNeedsLayout();
    }
    double margin() const { return margin_; }
    void setMargin(double m) {
        margin_ = m;
        setNeedsLayout();
    }
    Size minSize() const { return minSize_; }
    void setMinSize(Size s) {
        minSize_ = s;
        setNeedsLayout();
    }
    bool isSquare() const { return square_; }
    void setSquare(bool b) {
        square_ = b;
        setNeedsLayout();
    }

    // Shown (or on its way in) and not yet hidden.
    bool isShowing() const { return showing_; }
    const std::shared_ptr<View>& boxView() const { return box_; }
    const std::shared_ptr<Label>& label() const { return label_; }
    const std::shared_ptr<Label>& detailsLabel() const { return detailsLabel_; }
    // The spinner, progress pie or custom view; nullptr in Text mode.
    const std::shared_ptr<View>& indicator() const { return indicator_; }

    void layoutSubviews() override;
    std::string describeText() const override { return labelText_; }
    // The dimmed screen behind the box, when asked for.
    void paintContent(GraphicsContext& context, const Rect& bounds) const override;

private:
    void updateIndicator();
    void showNow();
    void hideNow();
    void finishHiding();
    void cancelTimers();

    std::string labelText_, detailsLabelText_;
    ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
    std::shared_ptr<View> customView_;
    double progress_ = 0;
    bool removeFromSuperViewOnHide_ = false;
    TimeInterval graceTime_ = 0;
    TimeInterval minShowTime_ = 0;
    bool dimBackground_ = false;
    ProgressHUDAnimation animationType_ = ProgressHUDAnimation::Fade;
    std::function<void()> completionBlock_;
    double xOffset_ = 0, yOffset_ = 0;
    double margin_ = 20;
    Size minSize_;
    bool square_ = false;

    bool showing_ = false;
    bool animated_ = false;
    TimeInterval showStarted_ = -1;  // clock time the overlay appeared; -1 while not shown
    std::shared_ptr<Timer> graceTimer_, minShowTimer_, delayTimer_;
    std::shared_ptr<View> box_;
    std::shared_ptr<Label> label_, detailsLabel_;
    std::shared_ptr<View> indicator_;
};

}  // namespace kit
