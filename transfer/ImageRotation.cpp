/*
 * Draws the image rotated about its own centre into a new canvas of the same size and scale.
 */
#include "transfer/ImageRotation.h"

#include <numbers>

#include "kit/ui/GraphicsContext.h"

kit::ImagePtr imageRotatedByDegrees(const kit::Image& image, double degrees) {
    const kit::Size size = image.size();
    return kit::GraphicsContext::render(size, image.scale(), [&](kit::GraphicsContext& g) {
        g.translate(size.width / 2, size.height / 2);
        // Converts degrees to radians: 90 gives pi/2.
        g.rotate(degrees * std::numbers::pi / 180);
        g.drawImage(image, {-size.width / 2, -size.height / 2, size.width, size.height});
    });
}
