#pragma once
// About the car service: two pictures side by side that the rider swipes between, with
// a page control that follows the swipe and can turn the page itself.

#include <memory>

#include "app/PMViewController.h"
#include "kit/ui/ScrollView.h"

class VyxPageControl;

class VyxAboutViewController : public PMViewController, public kit::ScrollViewDelegate {
    KIT_OBJECT;

protected:
    VyxAboutViewController();

public:
    static constexpr int kPages = 2;

    void viewDidLoad() override;
    void scrollViewDidEndDecelerating(kit::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(kit::ScrollView& scrollView, bool willDecelerate) override;
    // The page control's value change: scrolls to its page.
    void changePage();

    const std::shared_ptr<kit::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<VyxPageControl>& pageControl() const { return pageControl_; }
    // "vyx_gudie_2.png", or with "_h" on screens taller than 480 points.
    static std::string pageImageName(int page, double applicationFrameHeight);

private:
    // The dots show the page the pictures rest on.
    void followPage(kit::ScrollView& scrollView);

    std::shared_ptr<kit::ScrollView> scrollView_;
    std::shared_ptr<VyxPageControl> pageControl_;
};
