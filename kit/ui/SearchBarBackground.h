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
};

}  // namespace kit
