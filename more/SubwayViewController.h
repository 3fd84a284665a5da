#pragma once
// The subway network of the default city as one picture to pan and zoom: a zoom-in and
// a zoom-out button, a double tap, a pinch; a tip panel fades in shortly after the
// screen opens and fades out again.

#include <memory>
#include <optional>

#include "app/PMViewController.h"
#include "kit/foundation/Clock.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ScrollView.h"

class SubwayViewController : public PMViewController, public kit::ScrollViewDelegate {
    KIT_OBJECT;

public:
    static constexpr double kMinimumZoomScale = 0.8;
    static constexpr double kMaximumZoomScale = 4.0;
    static constexpr double kZoomStep = 0.4;
    static constexpr kit::TimeInterval kZoomDuration = 0.1;
    static constexpr kit::TimeInterval kTipDelay = 0.5;
    static constexpr kit::TimeInterval kTipFadeIn = 1.0;
    static constexpr kit::TimeInterval kTipShown = 3.0;
    static constexpr kit::TimeInterval kTipFadeOut = 1.0;
    static constexpr double kTipBottomMargin = 50;

protected:
    SubwayViewController();

public:
    // Where the picture goes in a view of that size: fitted to the height when taller,
    // else to the width when wider, with its proportions; nothing when it fits as it is.
    static std::optional<kit::Rect> fittedFrame(kit::Size picture, kit::Size view);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::shared_ptr<kit::View> viewForZoomingInScrollView(kit::ScrollView& scrollView) override;
    void scrollViewDidEndZooming(kit::ScrollView& scrollView, kit::View* view, double scale) override;

    // One step in by the zoom-in button, out by the zoom-out button; any other sender
    // changes nothing.
    void updateZoom(const kit::Control* sender);
    // In, or out when already at the largest scale.
    void doubleTap();
    // The buttons' pictures for a scale: disabled-looking at the limits, never disabled.
    void updateButtonEnabled(double scale);
    void showTip();
    void hideTip();

    const std::shared_ptr<kit::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<kit::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<kit::Button>& plusButton() const { return plusButton_; }
    const std::shared_ptr<kit::Button>& narrowButton() const { return narrowButton_; }
    const std::shared_ptr<kit::View>& tipView() const { return tipView_; }
    const std::shared_ptr<kit::ImageView>& tipImageView() const { return tipImageView_; }

private:
    // The picture fitted to the scroll view (fittedFrame), and put into the image view.
    void fitPicture();
    // Centred across the screen, its bottom 50 points above the scroll view's.
    void placeTip();

    std::shared_ptr<kit::ScrollView> scrollView_;
    std::shared_ptr<kit::ImageView> imageView_;
    std::shared_ptr<kit::Button> plusButton_;
    std::shared_ptr<kit::Button> narrowButton_;
    std::shared_ptr<kit::View> tipView_;
    std::shared_ptr<kit::ImageView> tipImageView_;
};
