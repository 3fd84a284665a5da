/*
 * Keeps a page count and a current page clamped to it, lays out one row of fixed-size dots centred
 * in the bounds, and turns a tap on either half of the control into a one-page step. The setters
 * clamp their values and ask for a redraw. dotRect derives each dot's slot from
 * sizeForNumberOfPages and the bounds, and paintContent draws an image or a tinted circle into
 * each slot. The layout properties call the same setters, so values from a layout get the same
 * clamping.
 */
#include "kit/ui/PageControl.h"

#include <algorithm>

#include "kit/ui/Drawing.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/LayoutClass.h"
#include "kit/ui/LayoutProperties.h"
#include "kit/ui/LayoutValues.h"

namespace kit {

namespace {

// Constructed once, during static initialization, with the name "PageControl".
const LayoutClass<PageControl> pageControlLayoutClass("PageControl");

}  // namespace

PageControl::PageControl(Rect frame) : Control(frame) {}

void PageControl::setNumberOfPages(int pages) {
    // Negative counts become 0.
    numberOfPages_ = std::max(0, pages);
    // Re-clamps the old page against the new count: with page 4 of 5, setting 2 pages leaves page
    // 1. setCurrentPage is virtual, so an override runs here too.
    setCurrentPage(currentPage_);
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
    // The upper bound is never below 0, so std::clamp keeps lo <= hi even with no pages, and the
    // page is then 0. For example, page 7 with 3 pages becomes 2.
    currentPage_ = std::clamp(page, 0, std::max(0, numberOfPages_ - 1));
    setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(int pages) const {
    if (pages <= 0) return {0, 0};
    // For example, 3 pages give 3 * 7 + 2 * 9 = 39 wide and 7 high.
    return {pages * kDotSize + (pages - 1) * kDotSpacing, kDotSize};
}

Rect PageControl::dotRect(int index) const {
    const Size row = sizeForNumberOfPages(numberOfPages_);
    const Rect b = bounds();
    // The row is centred and each dot steps 16 further right. With 3 dots in a width of 100, the
    // dots start at x 30.5, 46.5 and 62.5 from the bounds' left edge. The index is not
    // range-checked.
    const double x = b.x() + (b.width() - row.width) / 2 + index * (kDotSize + kDotSpacing);
    const double y = b.y() + (b.height() - kDotSize) / 2;
    return Rect(x, y, kDotSize, kDotSize);
}

void PageControl::touchesEnded(const std::vector<Touch>& touches) {
    // Holds a shared reference so the control stays alive while the actions run, even if they drop
    // its other owners.
    auto keepAlive = weak_from_this().lock();
    if (isTracking() && touchIsInside(touches) && !touches.empty()) {
        const double x = touches.front().locationIn(this).x;
        // The step depends only on which half was tapped, not on which dot.
        const int page = currentPage_ + (x < bounds().midX() ? -1 : 1);
        // At either end the step falls out of range, so nothing changes and nothing is sent.
        if (page >= 0 && page < numberOfPages_ && page != currentPage_) {
            setCurrentPage(page);
            sendActionsForControlEvents(ControlEventValueChanged);
        }
    }
    // Always runs, so Control finishes its own handling whether or not the page moved.
    Control::touchesEnded(touches);
}

std::string PageControl::describeState() const {
    // The page is one-based: current 1 of 3 reads "page 2/3".
    return withWord("page " + std::to_string(currentPage_ + 1) + "/" + std::to_string(numberOfPages_),
                    Control::describeState());
}

void PageControl::paintContent(GraphicsContext& g, const Rect&) const {
    using namespace drawing;
    if (numberOfPages_ == 0 || (hidesForSinglePage_ && numberOfPages_ == 1)) return;
    // Both images must be set; with only one of them, the dots fall back to circles.
    const bool images = activeImage_ && inactiveImage_;
    for (int i = 0; i < numberOfPages_; ++i) {
        const Rect slot = dotRect(i);
        if (images) {
            const ImagePtr& image = i == currentPage_ ? activeImage_ : inactiveImage_;
            const Size size = image->size();
            // The image keeps its own size, so one larger than 7 points spills out of its slot.
            drawImage(g, image,
                      Rect(slot.midX() - size.width / 2, slot.midY() - size.height / 2, size.width, size.height));
        } else {
            // Without tints, the current dot is white and the others are white at 0.2 alpha.
            const Color color = i == currentPage_ ? currentTint_.value_or(Color::white())
                                                  : tint_.value_or(Color(1, 1, 1, 0.2));
            fill(g, circle(slot.center(), kDotSize / 2), color);
        }
    }
}

void PageControl::registerLayoutProperties(LayoutProperties& p) {
    Control::registerLayoutProperties(p);
    p.add<PageControl>("numberOfPages", layout::integer, &PageControl::setNumberOfPages);
    // currentPage is clamped to the count at the moment it is set, so a value set while the count
    // is still lower gets cut down.
    p.add<PageControl>("currentPage", layout::integer, &PageControl::setCurrentPage);
    p.add<PageControl>("activeImage", layout::image, &PageControl::setActiveImage);
    p.add<PageControl>("inactiveImage", layout::image, &PageControl::setInactiveImage);
    p.add<PageControl>("currentPageIndicatorTintColor", layout::color,
                       [](PageControl& c, Color color) { c.setCurrentPageIndicatorTintColor(color); });
    p.add<PageControl>("pageIndicatorTintColor", layout::color,
                       [](PageControl& c, Color color) { c.setPageIndicatorTintColor(color); });
}

}  // namespace kit
