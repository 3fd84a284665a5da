#pragma once
// The root of the window: a tab-bar controller that hides the system tab bar and
// draws its own bar of tab buttons in its place. Screens talk to it only through
// named notifications: "hideCustomTabBar", "bringCustomTabBarToFront", "setMoreBadge"
// (a number object, true hides the marker of the more tab) and "setBadge" (a text).

#include <memory>
#include <vector>

#include "app/UIBadgeView.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Image.h"
#include "kit/ui/TabBarController.h"

namespace kit {
class Button;
class ImageView;
}  // namespace kit

// What screens ask of the shell: slide the tab bar away while a pushed screen or a
// search is shown, and bring it back.
inline constexpr const char* kHideCustomTabBarNotification = "hideCustomTabBar";
inline constexpr const char* kBringCustomTabBarToFrontNotification = "bringCustomTabBarToFront";
// Posted with a text: a badge on the selected tab's button.
inline constexpr const char* kSetBadgeNotification = "setBadge";

class ASTableViewController : public kit::TabBarController, public UIBadgeViewDelegate {
    KIT_OBJECT;

protected:
    ASTableViewController() = default;

public:
    // The label tag inside each tab button.
    static constexpr int titleLabelTag = 9191;

    void didInit() override;
    void viewDidAppear(bool animated) override;

    void hideRealTabBar();
    // Builds the bar, once, at the system bar's place.
    void customTabBar();
    // The tab action; the touched view is a tab button.
    void selectedTab(kit::View& button) override;
    // Shows that button as the selected one.
    void slideTabBg(kit::View& button);
    void hideCustomTabBar();
    void bringCustomTabBarToFront();
    void setMoreBadge(const kit::Notification& notification);
    void setBadge(const kit::Notification& notification);

    const std::vector<std::shared_ptr<kit::Button>>& buttons() const { return buttons_; }
    void setButtons(std::vector<std::shared_ptr<kit::Button>> buttons) { buttons_ = std::move(buttons); }
    int currentSelectedIndex() const { return currentSelectedIndex_; }
    void setCurrentSelectedIndex(int index) { currentSelectedIndex_ = index; }
    const kit::ImagePtr& slideImage() const { return slideImage_; }
    void setSlideImage(kit::ImagePtr image) { slideImage_ = std::move(image); }

    const std::vector<std::shared_ptr<kit::ImageView>>& slides() const { return slides_; }
    // nullptr until the shell is first shown.
    const std::shared_ptr<kit::View>& customTabBarView() const { return cusTomTabBarView_; }
    const std::shared_ptr<kit::ImageView>& backGroundImageView() const { return backGroundImageView_; }
    const std::shared_ptr<kit::ImageView>& moreBadgeView() const { return moreBadgeView_; }

private:
    std::vector<std::shared_ptr<kit::Button>> buttons_;
    std::vector<std::shared_ptr<kit::ImageView>> slides_;
    int currentSelectedIndex_ = 0;
    std::shared_ptr<kit::View> cusTomTabBarView_;
    std::shared_ptr<kit::ImageView> backGroundImageView_;
    std::shared_ptr<kit::ImageView> moreBadgeView_;
    bool FIRSTTIME_ = true;
    kit::ImagePtr slideImage_;
};
