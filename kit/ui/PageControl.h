#pragma once
// A row of dots, one per page, the current one marked. A tap on the left or right half
// moves one page that way and sends ValueChanged; setting the page from code sends
// nothing. Dots are drawn as the active and inactive images when both are set (each
// centred in its slot), else as circles of the two tint colours.

#include <optional>

#include "kit/ui/Control.h"
#include "kit/ui/Image.h"

namespace kit {

class PageControl : public Control {
    KIT_OBJECT;

public:
    // Each dot's slot: the phone's 7-point dots 9 points apart.
    static constexpr double kDotSize = 7;
    static constexpr double kDotSpacing = 9;

protected:
    explicit PageControl(Rect frame = {});

public:
    int numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(int pages);
    // Kept within 0 ... numberOfPages - 1.
    int currentPage() const { return currentPage_; }
    virtual void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides) { hidesForSinglePage_ = hides; setNeedsDisplay(); }

    const ImagePtr& activeImage() const { return activeImage_; }
    void setActiveImage(ImagePtr image) { activeImage_ = std::move(image); setNeedsDisplay(); }
    const ImagePtr& inactiveImage() const { return inactiveImage_; }
    void setInactiveImage(ImagePtr image) { inactiveImage_ = std::move(image); setNeedsDisplay(); }
    const std::optional<Color>& currentPageIndicatorTintColor() const { return currentTint_; }
    void setCurrentPageIndicatorTintColor(std::optional<Color> c) { currentTint_ = std::move(c); setNeedsDisplay(); }
    const std::optional<Color>& pageIndicatorTintColor() const { return tint_; }
    void setPageIndicatorTintColor(std::optional<Color> c) { tint_ = std::move(c); setNeedsDisplay(); }

    // Where dot i sits, centred in the bounds.
    Rect dotRect(int index) const;
    Size sizeForNumberOfPages(int pages) const;

    void touchesEnded(const std::vector<Touch>& touches) override;
    // "page 2/3", then the control's words.
    std::string describeState() const override;
    void paintContent(GraphicsContext& context, const Rect& bounds) const override;

    // numberOfPages, currentPage, activeImage, inactiveImage and the two tints.
    static void registerLayoutProperties(LayoutProperties& properties);

private:
    int numberOfPages_ = 0;
    int currentPage_ = 0;
    bool hidesForSinglePage_ = false;
    ImagePtr activeImage_;
    ImagePtr inactiveImage_;
    std::optional<Color> currentTint_;
    std::optional<Color> tint_;
};

}  // namespace kit
