/*
 * Lays out a paging scroll view of kPages full-width pictures with a page control over them. A
 * swipe moves the dots through followPage, and a tap on the dots moves the pictures through
 * changePage. Both use the screen width as the width of a page. The dots' action holds the screen
 * weakly, so the target never keeps the screen alive.
 */
#include "carservice/VyxAboutViewController.h"

#include <cmath>

#include "carservice/VyxPageControl.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "util/ViewHelpers.h"

VyxAboutViewController::VyxAboutViewController() { setNibName("VyxAboutViewController"); }

std::string VyxAboutViewController::pageImageName(int page, double applicationFrameHeight) {
    // The pictures are numbered on from the car home's guide, whose pages came first;
    // "_h" are those drawn for the taller screens.
    static const char* const kShort[kPages] = {"vyx_gudie_2.png", "vyx_gudie_3.png"};
    static const char* const kTall[kPages] = {"vyx_gudie_2_h.png", "vyx_gudie_3_h.png"};
    // A page outside 0 to kPages-1 gives an empty name rather than reading past the tables.
    if (page < 0 || page >= kPages) return "";
    // A 568-point frame picks the tall set, so page 1 is "vyx_gudie_3_h.png". A 480-point frame
    // picks the short one.
    return applicationFrameHeight > 480 ? kTall[page] : kShort[page];
}

void VyxAboutViewController::viewDidLoad() {
    PMViewController::viewDidLoad();
    setTitle("关于Vyx车");
    const kit::Device& device = kit::Device::current();
    const double width = device.screenSize.width;
    const double frameHeight = device.applicationFrame().size.height;
    // Each picture is 20 points taller than the application frame.
    const double height = frameHeight + 20;

    scrollView_ = kit::make<kit::ScrollView>(kit::Rect(0, 0, width, height));
    // The content is kPages screen widths wide, so paging rests at each picture: on a 320-point
    // screen, at offsets 0 and 320.
    scrollView_->setContentSize({kPages * width, height});
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setDelegate(std::static_pointer_cast<kit::ScrollViewDelegate>(self<VyxAboutViewController>()));
    for (int page = 0; page < kPages; ++page) {
        scrollView_->addSubview(imageViewWithFrame(kit::Rect(page * width, 0, width, height),
                                                   kit::Image::named(pageImageName(page, frameHeight))));
    }
    view()->addSubview(scrollView_);

    pageControl_ = kit::make<VyxPageControl>(kit::Rect(0, 0, 100, 20));
    pageControl_->setNumberOfPages(kPages);
    pageControl_->setCurrentPage(0);
    // Centred across the screen, 74 points above the bottom of the application frame.
    pageControl_->setCenter({width / 2, frameHeight - 44 - 30});
    std::weak_ptr<VyxAboutViewController> weak = weakSelf<VyxAboutViewController>();
    pageControl_->addTarget(weakSelf<kit::Object>(), [weak](kit::Control&) {
        if (auto screen = weak.lock()) screen->changePage();
    }, kit::ControlEventValueChanged);
    view()->addSubview(pageControl_);
}

void VyxAboutViewController::scrollViewDidEndDecelerating(kit::ScrollView& scrollView) { followPage(scrollView); }

void VyxAboutViewController::scrollViewDidEndDragging(kit::ScrollView& scrollView, bool willDecelerate) {
    // A swipe of exactly a page comes to rest where the finger left it, without
    // decelerating: the dots follow it here.
    if (!willDecelerate) followPage(scrollView);
}

void VyxAboutViewController::followPage(kit::ScrollView& scrollView) {
    const double width = kit::Device::current().screenSize.width;
    // An offset of 320 on a 320-point screen floors to page 1. The width check keeps a zero width
    // out of the division.
    if (width > 0) pageControl_->setCurrentPage(int(std::floor(scrollView.contentOffset().x / width)));
}

void VyxAboutViewController::changePage() {
    const double width = kit::Device::current().screenSize.width;
    // The page times the screen width, the reverse of followPage's division, so the dots and the
    // pictures agree.
    scrollView_->setContentOffset({width * pageControl_->currentPage(), 0}, true);
}
