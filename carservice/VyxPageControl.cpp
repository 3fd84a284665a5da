/*
 * Styles a page control with the service's own dot images and tints. After every page change it
 * repaints each image-view subview with the active or inactive image.
 */
#include "carservice/VyxPageControl.h"

#include "kit/ui/ImageView.h"

VyxPageControl::VyxPageControl(kit::Rect frame) : kit::PageControl(frame) {
    setActiveImage(kit::Image::named("vyx_about_selected.png"));
    setInactiveImage(kit::Image::named("vyx_about_default.png"));
    setCurrentPageIndicatorTintColor(kit::Color::red());
    setPageIndicatorTintColor(kit::Color::white());
}

void VyxPageControl::setCurrentPage(int page) {
    kit::PageControl::setCurrentPage(page);
    updateDots();
}

// Subview index i is taken as page i. Subviews that are not image views are skipped and keep
// whatever they show.
void VyxPageControl::updateDots() {
    const auto children = subviews();
    for (size_t i = 0; i < children.size(); ++i) {
        auto dot = std::dynamic_pointer_cast<kit::ImageView>(children[i]);
        if (dot) dot->setImage(int(i) == currentPage() ? activeImage() : inactiveImage());
    }
}
