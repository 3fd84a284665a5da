#pragma once
// The about pages' dots: the service's own active and inactive dot images.

#include "kit/ui/PageControl.h"

class VyxPageControl : public kit::PageControl {
    KIT_OBJECT;

protected:
    explicit VyxPageControl(kit::Rect frame = {});

public:
    void setCurrentPage(int page) override;
    // Every image-view subview, by index, shows the active image at the current page and
    // the inactive one elsewhere (for controls that keep their dots as subviews).
    void updateDots();
};
