#pragma once
// Images made in one call: one-colour images, snapshots of views, photos scaled to a
// box and turned upright before upload, and a few pixel filters.

#include <string_view>

#include "kit/ui/Image.h"

namespace kit {
class View;
}

// A 1 x 1 image of the colour at scale 1; stretched, it paints bars and backgrounds.
kit::ImagePtr imageWithColor(const kit::Color& color);
kit::ImagePtr imageFromColor(const kit::Color& color);
// An image of the frame's size with the frame, taken at its own origin, filled; the
// part outside it stays transparent.
kit::ImagePtr imageWithColor(const kit::Color& color, const kit::Rect& frame);

// A size that is smaller than the box both ways stays; otherwise its longer side takes
// the box's matching side and the other follows in proportion, even beyond the box.
kit::Size fitSize(kit::Size size, kit::Size box);
// The image redrawn upright at scale 1 in the size fitSize gives for the box.
kit::ImagePtr image(const kit::Image& image, kit::Size box);

// The view as the screen shows it (backgrounds, borders, text, images and subviews) at
// scale 1 in an image of the view's frame size.
kit::ImagePtr imageFromView(kit::View& view);

// The image redrawn so that its pixels stand upright (orientation up), as a server that
// ignores the camera's orientation tag needs it. An upright image comes back as it is.
kit::ImagePtr fixOrientation(const kit::ImagePtr& image);

enum class ImageFileFormat { PNG, JPEG };

// Fits the image into 1024 points on its longer side and writes it to the documents
// folder as <name>.png or <name>.jpeg; quality 0...1 applies to JPEG. False when the
// file cannot be written.
bool writeToFileWithFileName(const kit::Image& image, std::string_view name, bool atomically,
                             ImageFileFormat format, double compressionQuality);
bool writeToPNGFileWithFileName(const kit::Image& image, std::string_view name, bool atomically);
bool writeToJPEGFileWithFileName(const kit::Image& image, std::string_view name, bool atomically,
                                 double compressionQuality);
// <name>.png from the bundle's images; nullptr when there is none.
kit::ImagePtr imageWithContentsOfFileNamed(std::string_view name);

// The image redrawn upright at its own size and scale.
kit::ImagePtr rotateImage(const kit::Image& image);
// The image redrawn in shades of grey by the colours' luminance.
kit::ImagePtr doImageBlacknWhite(const kit::Image& image);

// Pixel filters on the stored pixels; the result keeps the image's scale and orientation.
// Each pixel's colour bytes set to their mean.
kit::ImagePtr blackWhite(const kit::Image& image);
// White where the mean of the colour bytes exceeds 128, else black.
kit::ImagePtr cartoon(const kit::Image& image);
// A sepia look: mean a becomes (3a, 2a, a).
kit::ImagePtr memory(const kit::Image& image);
// The colour bytes of every other row, from the first, doubled.
kit::ImagePtr scanLine(const kit::Image& image);
// A halftone of 8 x 8 cells: each cell's mean colour, darkened towards the cell's corners
// by 32 minus the squared distance from its centre (over 32). Partial cells at the right
// and bottom edges are cut off.
kit::ImagePtr bopo(const kit::Image& image);
