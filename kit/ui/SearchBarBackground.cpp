/*
 * Paints a search bar's background: the image view's own image when one is set, otherwise a flat
 * fill in the superview bar's tint or a fixed grey.
 */
#include "kit/ui/SearchBarBackground.h"

#include "kit/ui/GraphicsContext.h"
#include "kit/ui/SearchBar.h"

namespace kit {

namespace {

const Color searchBarGray = Color::rgb255(201, 201, 206);

}  // namespace

void SearchBarBackground::paintContent(GraphicsContext& g, const Rect& b) const {
    if (currentImage()) return ImageView::paintContent(g, b);
    auto bar = std::dynamic_pointer_cast<SearchBar>(superview());
    g.setFillColor(bar && bar->barTintColor() ? *bar->barTintColor() : searchBarGray);
    g.fillRect(b);
}

}  // namespace kit
