/*
 * Replaces the system tab bar with a strip of custom buttons, built once on first appearance, and
 * keeps that strip in step with the selected tab. buttons_ and slides_ are parallel vectors: each
 * button's and slide's tag is its index in viewControllers(). A touch goes from selectedTab to
 * setSelectedIndex and then to slideTabBg, which restyles every button. Notifications registered
 * in didInit slide the strip away, bring it back, toggle the more marker, or add a badge whose
 * touches reach selectedTab again.
 */
#include "app/ASTableViewController.h"

#include <algorithm>
#include <string>

#include "core/PublicVersion.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBar.h"

namespace {

// Controllers past the fifth get no button.
constexpr size_t maxTabs = 5;
constexpr double barHeight = 49;
// The strip and the more marker are placed for a 320-point screen whatever its width.
constexpr double stripWidth = 320;
constexpr double moreBadgeRightMargin = 28;
constexpr double moreBadgeTop = 5;
// Indexed by tab; a fifth button gets no highlighted image.
const char* const selectedTabImages[] = {"tab_bus_selected.png", "tab_station_selected.png",
                                         "tab_transfer_selected.png", "tab_more_selected.png"};

// The unselected title colour, which slideTabBg restores on every button it does not select.
kit::Color titleColor() { return kit::Color::rgb255(184, 212, 230); }

// A missing image gives a zero size, so the marker's frame can still be computed.
kit::Size sizeOf(const kit::ImagePtr& image) { return image ? image->size() : kit::Size(); }

double screenWidth() { return kit::Device::current().screenBounds().width(); }

// Where the bar lies in the shell's view, in place or slid out to the left.
kit::Rect barFrame(double x) {
    double applicationHeight = kit::Device::current().applicationFrame().height();
    // The y position is applicationHeight + 20 - 49; an application height of 460 gives a bar at y
    // 431.
    return kit::Rect(x, applicationHeight + 20 - barHeight, screenWidth(), barHeight);
}

std::string badgeText(const kit::Notification& notification) {
    // The notification's object is used directly when it holds a std::string; otherwise the text
    // is its value object's description, or empty.
    if (auto text = std::any_cast<std::string>(&notification.object)) return *text;
    if (auto value = notification.valueObject()) return value->description();
    return {};
}

}  // namespace

void ASTableViewController::didInit() {
    kit::TabBarController::didInit();
    // The marker stays hidden until setMoreBadge receives a missing or false value.
    moreBadgeView_ = kit::make<kit::ImageView>(kit::Image::named("tab_badge.png"));
    moreBadgeView_->setHidden(true);

    auto& center = kit::NotificationCenter::defaultCenter();
    auto self = this->self<ASTableViewController>();
    // The block observers hold only a weak reference, so a registration does not keep the shell
    // alive, and a post after the shell is gone does nothing.
    std::weak_ptr<ASTableViewController> weak = self;
    center.addObserver(self, kHideCustomTabBarNotification, [weak](const kit::Notification&) {
        if (auto shell = weak.lock()) shell->hideCustomTabBar();
    });
    center.addObserver(self, kBringCustomTabBarToFrontNotification, [weak](const kit::Notification&) {
        if (auto shell = weak.lock()) shell->bringCustomTabBarToFront();
    });
    center.addObserver(self, kSetBadgeNotification, &ASTableViewController::setBadge);
    center.addObserver(self, kSetMoreBadgeNotification, &ASTableViewController::setMoreBadge);
}

void ASTableViewController::viewDidAppear(bool animated) {
    kit::TabBarController::viewDidAppear(animated);
    // Later appearances return here, so the strip is never built twice.
    if (!FIRSTTIME_) return;
    hideRealTabBar();
    customTabBar();
    FIRSTTIME_ = false;
}

void ASTableViewController::hideRealTabBar() {
    tabBar()->setHidden(true);
    // Only the first TabBar subview is hidden; the loop stops there.
    for (const auto& subview : view()->subviews()) {
        if (std::dynamic_pointer_cast<kit::TabBar>(subview)) {
            subview->setHidden(true);
            break;
        }
    }
}

void ASTableViewController::customTabBar() {
    // The strip takes the system bar's frame, which viewDidAppear read before the system bar was
    // hidden.
    cusTomTabBarView_ = kit::make<kit::View>(tabBar()->frame());
    cusTomTabBarView_->setBackgroundColor(kit::Color::rgb255(165, 165, 165));
    backGroundImageView_ = kit::make<kit::ImageView>(kit::Rect(0, 0, stripWidth, barHeight));
    backGroundImageView_->setBackgroundColor(kit::Color::rgb255(133, 189, 231));
    cusTomTabBarView_->addSubview(backGroundImageView_);

    const auto& controllers = viewControllers();
    size_t count = std::min(controllers.size(), maxTabs);
    // The vectors are cleared, so the tags from 0 to count-1 match the indexes from the start.
    slides_.clear();
    buttons_.clear();
    slides_.reserve(count);
    buttons_.reserve(count);
    double height = tabBar()->frame().height();
    // The screen width is split evenly: on a 320-point screen with 4 tabs, each button is 80 wide,
    // and button i sits at x = 80i.
    double width = screenWidth() / static_cast<double>(count);
    std::weak_ptr<ASTableViewController> weak = self<ASTableViewController>();

    for (size_t i = 0; i < count; ++i) {
        auto item = controllers[i]->tabBarItem();
        int tag = static_cast<int>(i);
        kit::Rect frame(static_cast<double>(i) * width, 0, width, height);

        auto button = kit::make<kit::Button>(kit::ButtonType::Custom, frame);
        button->setTag(tag);
        // The action fires on touch down, not on release, and it captures only a weak reference to
        // the shell.
        button->addTarget(
            weak, [weak](kit::Control& sender) { if (auto shell = weak.lock()) shell->selectedTab(sender); },
            kit::ControlEventTouchDown);
        button->setImage(item->image());
        button->setShowsTouchWhenHighlighted(true);
        button->setImage(i < std::size(selectedTabImages) ? kit::Image::named(selectedTabImages[i]) : nullptr,
                         kit::ControlStateHighlighted);
        // Lifts the icon 10 points so that it sits clear of the title label placed below it.
        button->setImageEdgeInsets({-10, 0, 0, 0});

        auto slide = kit::make<kit::ImageView>(frame);
        slide->setImage(slideImage_);
        slide->setHidden(true);
        slide->setTag(tag);

        // With the 49-point bar height, the label starts at y 29.
        auto label = kit::make<kit::Label>(kit::Rect(0, height - 20, width, height - 30));
        label->setBackgroundColor(kit::Color::clear());
        label->setText(item->title());
        label->setFont(kit::Font::boldSystemFont(kit::Font::smallSystemFontSize() + 2));
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setTextColor(titleColor());
        // slideTabBg finds the title by this tag, so the tag must stay unique inside the button.
        label->setTag(titleLabelTag);
        button->addSubview(label);

        // Tab items that already carry a badge value get an orange badge when the strip is built.
        if (!item->badgeValue().empty()) {
            auto badge = kit::make<UIBadgeView>(kit::Rect(width / 2, 0, 30, 20));
            badge->setBadgeString(item->badgeValue());
            badge->setBadgeColor(kit::Color::orange());
            button->addSubview(badge);
        }

        slides_.push_back(slide);
        buttons_.push_back(button);
        // Each slide is added before its button, so the highlight is drawn beneath it.
        cusTomTabBarView_->addSubview(slide);
        cusTomTabBarView_->addSubview(button);
    }

    view()->addSubview(cusTomTabBarView_);
    kit::Size badgeSize = sizeOf(moreBadgeView_->image());
    // The marker is placed right-aligned on the 320 strip: a 20-wide image lands at x 272, y 5.
    moreBadgeView_->setFrame(kit::Rect(stripWidth - badgeSize.width - moreBadgeRightMargin, moreBadgeTop,
                                       badgeSize.width, badgeSize.height));
    cusTomTabBarView_->addSubview(moreBadgeView_);
    // The first tab is shown as selected, matching currentSelectedIndex_'s initial value of 0.
    if (!buttons_.empty()) slideTabBg(*buttons_.front());
}

void ASTableViewController::selectedTab(kit::View& button) {
    // Touching the tab that is already selected switches nothing; when that tab holds a navigation
    // stack, the stack pops to its root instead.
    if (button.tag() == currentSelectedIndex_) {
        const auto& controllers = viewControllers();
        if (button.tag() >= 0 && static_cast<size_t>(button.tag()) < controllers.size())
            if (auto navigation = std::dynamic_pointer_cast<kit::NavigationController>(controllers[button.tag()]))
                navigation->popToRootViewController(true);
        return;
    }
    currentSelectedIndex_ = button.tag();
    // The base controller switches its content first, then the strip moves its highlight.
    setSelectedIndex(currentSelectedIndex_);
    slideTabBg(button);
}

void ASTableViewController::slideTabBg(kit::View& selected) {
    kit::View::animate(0.2, [this, &selected] {
        // The only slide left visible is the one whose tag equals the touched view's tag.
        for (const auto& slide : slides_) slide->setHidden(slide->tag() != selected.tag());
        for (const auto& button : buttons_) {
            // The selected button is matched by identity, not by tag.
            bool isSelected = button.get() == &selected;
            if (auto label = std::dynamic_pointer_cast<kit::Label>(button->viewWithTag(titleLabelTag)))
                label->setTextColor(isSelected ? kit::Color::white() : titleColor());
            if (isSelected)
                button->setImage(button->image(kit::ControlStateHighlighted));
            else
                button->setImage(viewControllers()[button->tag()]->tabBarItem()->image());
            button->setSelected(isSelected);
        }
    });
}

void ASTableViewController::hideCustomTabBar() {
    // The system bar is hidden again here as well, and this still happens when the strip has not
    // been built yet.
    hideRealTabBar();
    if (!cusTomTabBarView_) return;
    kit::View::beginAnimations("Animation");
    kit::View::setAnimationCurve(kit::AnimationCurve::EaseIn);
    kit::View::setAnimationDuration(0.3);
    // Moves the strip one full screen width to the left over 0.3 seconds.
    cusTomTabBarView_->setFrame(barFrame(-screenWidth()));
    kit::View::commitAnimations();
}

void ASTableViewController::bringCustomTabBarToFront() {
    hideRealTabBar();
    if (!cusTomTabBarView_) return;
    // Posters may be inside animation blocks of their own; the bar comes back at once.
    bool animationsWereEnabled = kit::View::areAnimationsEnabled();
    kit::View::setAnimationsEnabled(false);
    cusTomTabBarView_->setFrame(barFrame(0));
    // The caller's previous animation setting is restored, not just switched back on.
    kit::View::setAnimationsEnabled(animationsWereEnabled);
}

void ASTableViewController::setMoreBadge(const kit::Notification& notification) {
    auto value = notification.valueObject();
    // Only a true value hides the marker; a missing value or false shows it.
    moreBadgeView_->setHidden(value && value->asBool());
}

void ASTableViewController::setBadge(const kit::Notification& notification) {
    int index = selectedIndex();
    // An out-of-range selected index adds nothing.
    if (index < 0 || static_cast<size_t>(index) >= buttons_.size()) return;
    const auto& button = buttons_[index];
    // Each call adds one more badge view at half the button's width.
    auto badge = kit::make<UIBadgeView>(kit::Rect(button->bounds().width() / 2, 0, 30, 20));
    badge->setBadgeString(badgeText(notification));
    badge->setBadgeColor(kit::Color::blue());
    badge->setTag(index);
    // Touching the badge forwards the button to selectedTab through this delegate.
    badge->setDelegate(weakSelf<ASTableViewController>());
    button->addSubview(badge);
}
