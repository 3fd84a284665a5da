/*
 * Shows one picture in a zooming scroll view limited to kMinimumZoomScale–kMaximumZoomScale,
 * fitted to the view while unzoomed. The zoom-in button, the zoom-out button and a double tap all
 * go through updateZoom, which animates one kZoomStep. When a zoom ends, updateButtonEnabled swaps
 * the buttons' pictures to match the scale. viewDidLoad wires the outlets, detaches the tip panel
 * and schedules showTip; showTip places the panel and fades it in, and hideTip later fades it out
 * and detaches it. Every delayed or animated callback holds the screen weakly and does nothing
 * once the screen has gone.
 */
#include "more/SubwayViewController.h"

#include "app/ASTableViewController.h"
#include "core/PublicStatistics.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Device.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Image.h"
#include "util/ViewControllerHelpers.h"
#include "util/ViewHelpers.h"

namespace {

// Steps of 0.4 do not add up exactly in binary (eight steps down from 4.0 end a hair
// above 0.8), so a scale this close to a limit is at it.
constexpr double kScaleTolerance = 1e-6;

// For example, doubleTap treats 3.9999999 as the maximum 4.0, and atMost treats 0.8000001 as the
// minimum 0.8.
bool atLeast(double scale, double limit) { return scale >= limit - kScaleTolerance; }
bool atMost(double scale, double limit) { return scale <= limit + kScaleTolerance; }

}  // namespace

SubwayViewController::SubwayViewController() {
    setNibName("SubwayViewController");
    // The map takes the tab bar's room whoever opens it: it hides the shell's bar.
    setHidesBottomBarWhenPushed(true);
}

// Example: a 1000×2000 picture in a 320×480 view is taller, so it becomes 240×480 (1000·480/2000).
// A 600×300 picture only overflows the width and becomes 320×160. A missing picture (0×0) or one
// that fits gives nullopt.
std::optional<kit::Rect> SubwayViewController::fittedFrame(kit::Size picture, kit::Size view) {
    if (picture.height > view.height) return kit::Rect{0, 0, picture.width * view.height / picture.height, view.height};
    if (picture.width > view.width) return kit::Rect{0, 0, view.width, picture.height * view.width / picture.width};
    return std::nullopt;
}

// The event is recorded on every load, before the base class loads the layout.
void SubwayViewController::viewDidLoad() {
    Public::event("subway");
    PMViewController::viewDidLoad();  // the layout file and the uniform back button
    setTitle("地铁线路图");
    scrollView_ = outlet<kit::ScrollView>("scrollView");
    imageView_ = outlet<kit::ImageView>("imageView");
    plusButton_ = outlet<kit::Button>("plusButton");
    narrowButton_ = outlet<kit::Button>("narrowButton");
    tipView_ = outlet<kit::View>("tipView");
    tipImageView_ = outlet<kit::ImageView>("tipImageView");
    if (!scrollView_ || !imageView_) return;  // a broken layout file shows an empty screen
    auto self = weakSelf<SubwayViewController>();
    // Setting the delegate lets viewForZoomingInScrollView name the image view as the zoomed
    // content.
    scrollView_->setDelegate(std::static_pointer_cast<kit::ScrollViewDelegate>(self.lock()));
    scrollView_->setMinimumZoomScale(kMinimumZoomScale);
    scrollView_->setMaximumZoomScale(kMaximumZoomScale);

    // The picture is fitted here with the layout file's size; viewWillAppear fits it again once
    // the size is final.
    fitPicture();
    scrollView_->setBounces(false);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);

    // Both buttons share one handler, and updateZoom tells them apart by the sender pointer.
    for (const auto& button : {plusButton_, narrowButton_}) {
        if (!button) continue;
        button->addTarget(self.lock(),
                          [self](kit::Control& sender) {
                              if (auto screen = self.lock()) screen->updateZoom(&sender);
                          },
                          kit::ControlEventTouchUpInside);
    }
    // The last argument asks for two taps, so a single tap does not zoom.
    addTapGestureRecognizerWithTarget(
        *scrollView_, self.lock(),
        [self](kit::GestureRecognizer&) {
            if (auto screen = self.lock()) screen->doubleTap();
        },
        2);

    if (tipView_) {
        // The panel is shown only by showTip; until then it is nowhere.
        tipView_->removeFromSuperview();
        if (tipImageView_) {
            auto tip = kit::Image::named("subway_bg_tip.png");
            // The stretch caps sit at half the width and half the height, so the tip background
            // stretches around its centre to fit the panel.
            tipImageView_->setImage(
                tip ? tip->stretchableImage(int(tip->size().width / 2), int(tip->size().height / 2)) : nullptr);
        }
        // This first placement uses the load-time frame; showTip places the panel again before
        // showing it.
        placeTip();
    }
    // The tip appears kTipDelay (0.5 s) after loading, unless the screen has gone by then.
    kit::dispatch::after(kTipDelay, [self] {
        if (auto screen = self.lock()) screen->showTip();
    });
}

// The hide-custom-tab-bar notification is posted on every appearance, including a return from
// another screen.
void SubwayViewController::viewWillAppear(bool animated) {
    PMViewController::viewWillAppear(animated);
    kit::NotificationCenter::defaultCenter().post(kHideCustomTabBarNotification);
    // The screen takes its final size just after this (the layout file's is a full
    // screen's): an unzoomed picture is fitted again then, so that it never reaches past
    // the view, before anything is drawn.
    kit::dispatch::main([self = weakSelf<SubwayViewController>()] {
        auto screen = self.lock();
        if (screen && screen->scrollView_ && screen->scrollView_->zoomScale() == 1) screen->fitPicture();
    });
}

// Called from viewDidLoad and again from viewWillAppear. The image is set only when it differs,
// and when fittedFrame gives nothing the image view keeps its layout frame while the content size
// becomes the picture's size.
void SubwayViewController::fitPicture() {
    auto picture = kit::Image::named("subway.png");
    const kit::Size size = picture ? picture->size() : kit::Size{};
    if (auto fitted = fittedFrame(size, scrollView_->frame().size)) {
        imageView_->setFrame(*fitted);
        scrollView_->setContentSize(fitted->size);
    } else {
        scrollView_->setContentSize(size);
    }
    if (imageView_->image() != picture) imageView_->setImage(picture);
}

// The scroll view scales this view; the picture is what zooms.
std::shared_ptr<kit::View> SubwayViewController::viewForZoomingInScrollView(kit::ScrollView&) { return imageView_; }

// Pinch zooms arrive here. updateZoom refreshes the buttons in its own completion block as well.
void SubwayViewController::scrollViewDidEndZooming(kit::ScrollView&, kit::View*, double scale) {
    updateButtonEnabled(scale);
}

// Any sender other than the two buttons, including null, gives a step of 0: the animation changes
// nothing and the buttons are refreshed. For example, plus at 3.6 asks for 4.0, and the completion
// block then shows the disabled plus picture. The completion block always reads the scale the
// scroll view actually took.
void SubwayViewController::updateZoom(const kit::Control* sender) {
    if (!scrollView_) return;
    double step = 0;
    if (sender && sender == plusButton_.get()) step = kZoomStep;
    else if (sender && sender == narrowButton_.get()) step = -kZoomStep;
    auto self = weakSelf<SubwayViewController>();
    kit::View::animate(
        kZoomDuration, [&] { scrollView_->setZoomScale(scrollView_->zoomScale() + step); },
        [self](bool) {
            if (auto screen = self.lock()) screen->updateButtonEnabled(screen->scrollView_->zoomScale());
        });
}

// Examples: at 3.6 a double tap zooms in to 4.0, and the next one zooms out to 3.6. Repeated
// double taps at the top therefore alternate between these two scales.
void SubwayViewController::doubleTap() {
    if (!scrollView_) return;
    updateZoom(atLeast(scrollView_->zoomScale(), kMaximumZoomScale) ? narrowButton_.get() : plusButton_.get());
}

// Both buttons are reset to the default picture first, so at most one shows the disabled picture.
// Because min < max, never both. The buttons stay enabled, so a press at a limit still reaches
// updateZoom.
void SubwayViewController::updateButtonEnabled(double scale) {
    if (!plusButton_ || !narrowButton_) return;
    plusButton_->setImage(kit::Image::named("subway_plus_default@2x.png"));
    narrowButton_->setImage(kit::Image::named("subway_narrow_default@2x.png"));
    if (atLeast(scale, kMaximumZoomScale)) plusButton_->setImage(kit::Image::named("subway_plus_disabled@2x.png"));
    else if (atMost(scale, kMinimumZoomScale))
        narrowButton_->setImage(kit::Image::named("subway_narrow_disabled@2x.png"));
}

// Example: a 320-point screen and a 200×80 panel give x = 60. With a scroll view 480 high, y = 480
// − 80 − 50 = 350. The x uses the device's screen width, not the view's.
void SubwayViewController::placeTip() {
    const kit::Rect panel = tipView_->frame();
    const double screenWidth = kit::Device::current().screenSize.width;
    tipView_->setFrame({(screenWidth - panel.width()) / 2,
                        scrollView_->frame().height() - panel.height() - kTipBottomMargin, panel.width(),
                        panel.height()});
}

// The panel fades in over kTipFadeIn, waits kTipShown after the fade ends, then hideTip fades it
// out.
void SubwayViewController::showTip() {
    if (!tipView_ || !scrollView_) return;
    // Placed again: the screen has taken its final size since it loaded.
    placeTip();
    tipView_->setAlpha(0);
    view()->addSubview(tipView_);
    auto self = weakSelf<SubwayViewController>();
    kit::View::animate(
        kTipFadeIn, [&] { tipView_->setAlpha(1); },
        [self](bool) {
            kit::dispatch::after(kTipShown, [self] {
                if (auto screen = self.lock()) screen->hideTip();
            });
        });
}

void SubwayViewController::hideTip() {
    if (!tipView_) return;
    // The panel is captured by value, so the fade-out and the removal still finish after the
    // screen is released.
    auto tip = tipView_;
    kit::View::animate(
        kTipFadeOut, [&] { tip->setAlpha(0); }, [tip](bool) { tip->removeFromSuperview(); });
}
