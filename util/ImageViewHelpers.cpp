/*
 * Sets one side of an image view's frame and derives the other side from the original's
 * proportions, keeping the origin.
 */
#include "util/ImageViewHelpers.h"

namespace {

void setSize(kit::ImageView& view, kit::Size size) { view.setFrame({view.frame().origin, size}); }

bool hasArea(double width, double height) { return width > 0 && height > 0; }

}  // namespace

void constrainedToWidth(kit::ImageView& view, double width, double originalWidth, double originalHeight) {
    // A width of 100 for a 400 by 300 original gives a height of 75; hasArea guards the division.
    if (hasArea(originalWidth, originalHeight)) setSize(view, {width, width * originalHeight / originalWidth});
}

void constrainedToHeight(kit::ImageView& view, double height, double originalWidth, double originalHeight) {
    if (hasArea(originalWidth, originalHeight)) setSize(view, {height * originalWidth / originalHeight, height});
}
