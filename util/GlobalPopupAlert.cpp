/*
 * Implements the single toast: a black rounded box holding a centred, wrapping white label,
 * reached by every static method through sharedInstance. show moves the box onto the target view,
 * sets the text and sizes the box to the measured text, and fadeOutAfter then animates its alpha
 * to zero. From didInit on, the instance follows device orientation changes and turns the box to
 * the status bar orientation, which is why setHeight swaps width and height in landscape.
 * resetForTests drops the instance so the next call builds a fresh one.
 */
#include "util/GlobalPopupAlert.h"

#include <cmath>
#include <mutex>
#include <utility>

#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace {

// The box is 260 wide; its height starts at 70 and is replaced on each show.
constexpr double boxWidth = 260;
constexpr double boxInitialHeight = 70;
constexpr double labelMargin = 10;
// Space above and below the text.
constexpr double textPadding = 20;
constexpr kit::TimeInterval fadeDuration = 1.0;
constexpr kit::TimeInterval rotationDuration = 0.3;

bool isLandscape(kit::InterfaceOrientation o) {
    return o == kit::InterfaceOrientation::LandscapeRight || o == kit::InterfaceOrientation::LandscapeLeft;
}

}  // namespace

GlobalPopupAlert::GlobalPopupAlert(Token) {
    roundView_ = kit::make<kit::View>(kit::Rect(0, 0, boxWidth, boxInitialHeight));
    roundView_->setAutoresizingMask(kit::AutoresizingNone);
    roundView_->setBackgroundColor(kit::Color::black());
    roundView_->layer().cornerRadius = 10;
    roundView_->setClipsToBounds(true);
    // The box starts both transparent and hidden; show resets both before adding it to a view.
    roundView_->setAlpha(0);
    roundView_->setHidden(true);

    // The label fills the box less 10 on each side and follows the box's size through its
    // autoresizing mask, so when setHeight resizes the box the label resizes too.
    label_ = kit::make<kit::Label>(kit::Rect(labelMargin, 0, boxWidth - 2 * labelMargin, boxInitialHeight));
    label_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    label_->setBackgroundColor(kit::Color::clear());
    label_->setTextColor(kit::Color::white());
    label_->setTextAlignment(kit::TextAlignment::Center);
    // Zero lines lets the text wrap onto any number of lines, which the height measured in show
    // depends on.
    label_->setNumberOfLines(0);
    roundView_->addSubview(label_);
}

// Registers for orientation changes and applies the current turn at once, without animation, so a
// toast first made in landscape already stands rotated.
void GlobalPopupAlert::didInit() {
    kit::Object::didInit();
    kit::NotificationCenter::defaultCenter().addObserver(self<GlobalPopupAlert>(),
                                                         kit::Device::orientationDidChangeNotification,
                                                         &GlobalPopupAlert::deviceOrientationDidChange);
    updateForOrientation(false);
}

namespace {

std::mutex instanceLock;
std::shared_ptr<GlobalPopupAlert> instance;

}  // namespace

std::shared_ptr<GlobalPopupAlert> GlobalPopupAlert::sharedInstance() {
    // The lock makes concurrent first calls create only one instance.
    std::lock_guard guard(instanceLock);
    if (!instance) instance = kit::make<GlobalPopupAlert>(Token());
    return instance;
}

// The instance is swapped out under the lock, and its box is removed after the lock is released.
void GlobalPopupAlert::resetForTests() {
    std::shared_ptr<GlobalPopupAlert> old;
    {
        std::lock_guard guard(instanceLock);
        old = std::exchange(instance, nullptr);
    }
    if (old) old->roundView_->removeFromSuperview();
}

void GlobalPopupAlert::show(const std::string& text) { show(text, mainWindow()); }

void GlobalPopupAlert::show(const std::string& text, const std::shared_ptr<kit::View>& view) {
    // A null view, such as a missing key window, shows nothing.
    if (!view) return;
    auto alert = sharedInstance();
    auto& box = alert->roundView_;
    // Removing the box first lets a repeated show move it away from whichever view held it before.
    box->removeFromSuperview();
    box->setCenter(view->center());
    alert->label_->setText(text);
    // Both are reset because an earlier fade leaves alpha at 0 and hide leaves the box hidden.
    box->setAlpha(1);
    box->setHidden(false);
    view->addSubview(box);
    // The text is measured at the label's width of 240, and the box gets 20 above and below, so a
    // 40-point text makes an 80-point box.
    double textHeight = alert->label_->font().measure(text, alert->label_->bounds().width()).height;
    setHeight(textHeight + 2 * textPadding);
}

void GlobalPopupAlert::show(const std::string& text, kit::TimeInterval fadeOutAfterSeconds) {
    show(text);
    fadeOutAfter(fadeOutAfterSeconds);
}

void GlobalPopupAlert::show(const std::string& text, kit::TimeInterval fadeOutAfterSeconds,
                            const std::shared_ptr<kit::View>& view) {
    show(text, view);
    fadeOutAfter(fadeOutAfterSeconds);
}

void GlobalPopupAlert::fadeOutAfter(kit::TimeInterval seconds) {
    // The delay only postpones the start of the fade, which then lasts fadeDuration.
    auto box = sharedInstance()->roundView_;
    kit::View::animate(fadeDuration, seconds, kit::AnimationOptionNone, [&box] { box->setAlpha(0); });
}

void GlobalPopupAlert::setHeight(double height) {
    auto& box = sharedInstance()->roundView_;
    // In landscape the box carries a quarter-turn transform, so its frame's width is the height
    // seen on screen.
    if (isLandscape(kit::Application::shared().statusBarOrientation()))
        box->setFrame(kit::Rect(0, 0, height, boxWidth));
    else
        box->setFrame(kit::Rect(0, 0, boxWidth, height));
    // Recentres on the key window after the frame change, since the new frame puts the box at the
    // origin.
    if (auto window = mainWindow()) box->setCenter(window->center());
}

void GlobalPopupAlert::hide() { sharedInstance()->roundView_->setHidden(true); }

void GlobalPopupAlert::setBackgroundColor(const kit::Color& color) {
    sharedInstance()->roundView_->setBackgroundColor(color);
}

void GlobalPopupAlert::setLabelColor(const kit::Color& color) { sharedInstance()->label_->setTextColor(color); }

std::shared_ptr<kit::Window> GlobalPopupAlert::mainWindow() { return kit::Application::shared().keyWindow(); }

kit::AffineTransform GlobalPopupAlert::transformForOrientation() const {
    switch (kit::Application::shared().statusBarOrientation()) {
    // Only these three orientations turn the box; portrait and any other value leave it
    // untransformed.
    case kit::InterfaceOrientation::PortraitUpsideDown: return kit::AffineTransform::rotation(-M_PI);
    case kit::InterfaceOrientation::LandscapeRight: return kit::AffineTransform::rotation(M_PI / 2);
    case kit::InterfaceOrientation::LandscapeLeft: return kit::AffineTransform::rotation(3 * M_PI / 2);
    default: return kit::AffineTransform::identity();
    }
}

void GlobalPopupAlert::updateForOrientation(bool animated) {
    auto apply = [this] { roundView_->setTransform(transformForOrientation()); };
    if (animated)
        kit::View::animate(rotationDuration, apply);
    else
        apply();
}

// Orientation changes animate the turn over 0.3 seconds.
void GlobalPopupAlert::deviceOrientationDidChange(const kit::Notification&) { updateForOrientation(true); }
