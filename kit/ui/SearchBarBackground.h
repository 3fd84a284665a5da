#pragma once
// The bar behind a search bar's field. A class of its own so screens that want a bare
// field can find it by class name and remove it.

#include "kit/ui/ImageView.h"

namespace kit {

class SearchBarBackground : public ImageView {
    KIT_OBJECT;

protected:
    using ImageView::ImageView;
    SearchBarBackground() = default;

    // Its image when it has one, else the bar's tint or the phone's grey.
    void paintContent(GraphicsContext& context, const Rect& bounds) const override;
};

}  // namespace kit
