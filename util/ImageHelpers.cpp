/*
 * Builds images either by drawing into graphics contexts or by rewriting pixel buffers. The
 * colour, fit, snapshot and orientation helpers each render a new image through GraphicsContext,
 * and fixOrientation draws the stored pixels through the transform from uprightTransform into a
 * bitmap of the upright size. The file writers first fit the image to 1024 points, then encode it
 * as PNG or JPEG. The colour filters all go through filterPixels, which copies the image and hands
 * each pixel's unpacked colour and row to a lambda; bopo works cell by cell on its own buffer.
 */
#include "util/ImageHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <numbers>
#include <string>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Paths.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/render/Renderer.h"
#include "kit/ui/View.h"

namespace {

using kit::AffineTransform;
using kit::GraphicsContext;
using kit::Image;
using kit::ImageOrientation;
using kit::Rect;
using kit::Size;

// These four orientations store the image a quarter turn off, so the stored width is the upright
// height.
bool isSideways(ImageOrientation o) {
    return o == ImageOrientation::Left || o == ImageOrientation::Right || o == ImageOrientation::LeftMirrored ||
           o == ImageOrientation::RightMirrored;
}

// The transform that turns the stored pixels upright in a bitmap context of the
// image's upright size (w, h).
AffineTransform uprightTransform(ImageOrientation o, double w, double h) {
    // The first switch turns the pixels and the second mirrors them; mirrored orientations take
    // both steps. For Down with w 100 and h 50, the translation by (100, 50) and the half turn put
    // the drawn rectangle back over 0...100 by 0...50.
    AffineTransform t;
    switch (o) {
    case ImageOrientation::Down:
    case ImageOrientation::DownMirrored: t = t.translated(w, h).rotated(std::numbers::pi); break;
    case ImageOrientation::Left:
    case ImageOrientation::LeftMirrored: t = t.translated(w, 0).rotated(std::numbers::pi / 2); break;
    case ImageOrientation::Right:
    case ImageOrientation::RightMirrored: t = t.translated(0, h).rotated(-std::numbers::pi / 2); break;
    default: break;
    }
    switch (o) {
    case ImageOrientation::UpMirrored:
    case ImageOrientation::DownMirrored: t = t.translated(w, 0).scaled(-1, 1); break;
    case ImageOrientation::LeftMirrored:
    // Sideways images are flipped across their stored width, which is the upright height h.
    case ImageOrientation::RightMirrored: t = t.translated(h, 0).scaled(-1, 1); break;
    default: break;
    }
    return t;
}

bool writeFile(const std::string& path, const std::string& bytes, bool atomically) {
    if (atomically) return kit::paths::writeFileAtomically(path, bytes);
    // The non-atomic write returns false for a path whose folder leads out of the sandbox;
    // otherwise the truncating stream replaces any earlier file.
    if (kit::paths::leadsOutOfSandbox(kit::paths::join(path, ".."))) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return bool(out.write(bytes.data(), std::streamsize(bytes.size())));
}

using Rgb = std::array<int, 3>;

// Pixels are stored premultiplied, so a colour byte may not exceed its pixel's alpha;
// for the opaque photos these filters are meant for that is the 255 cap.
uint32_t packPixel(int alpha, const Rgb& rgb) {
    // Each colour byte is held between 0 and the pixel's alpha, so on an opaque pixel a filter
    // value of 300 becomes 255 and -5 becomes 0.
    auto byte = [alpha](int v) { return uint32_t(std::clamp(v, 0, alpha)); };
    return uint32_t(alpha) << 24 | byte(rgb[0]) << 16 | byte(rgb[1]) << 8 | byte(rgb[2]);
}

Rgb unpackColour(uint32_t pixel) { return {int(pixel >> 16 & 0xff), int(pixel >> 8 & 0xff), int(pixel & 0xff)}; }

int mean(const Rgb& rgb) { return (rgb[0] + rgb[1] + rgb[2]) / 3; }

// A copy of the image with filter(colour, row) applied to every pixel.
template <class Filter>
kit::ImagePtr filterPixels(const Image& source, Filter filter) {
    // The source stays untouched. Pixels are 32-bit words laid out row by row, with alpha, red,
    // green and blue from the high byte down.
    auto result = std::make_shared<Image>(source);
    uint32_t* pixels = result->data();
    for (int y = 0; y < result->pixelHeight(); ++y) {
        for (int x = 0; x < result->pixelWidth(); ++x) {
            uint32_t& pixel = pixels[size_t(y) * size_t(result->pixelWidth()) + size_t(x)];
            Rgb rgb = unpackColour(pixel);
            filter(rgb, y);
            // Alpha comes from the original pixel; only the colour bytes come from the filter.
            pixel = packPixel(int(pixel >> 24), rgb);
        }
    }
    return result;
}

}  // namespace

kit::ImagePtr imageWithColor(const kit::Color& color) { return Image::filled({1, 1}, color, 1); }

kit::ImagePtr imageFromColor(const kit::Color& color) { return imageWithColor(color); }

kit::ImagePtr imageWithColor(const kit::Color& color, const Rect& frame) {
    // The frame's origin is used as given inside a context of only the frame's size, so a 50 by 50
    // frame at (10, 10) fills 40 by 40 and leaves a transparent band along the top and left.
    return GraphicsContext::render(frame.size, 1, [&](GraphicsContext& g) {
        g.setFillColor(color);
        g.fillRect(frame);
    });
}

Size fitSize(Size size, Size box) {
    // For a 1024 by 1024 box: 2000 by 1000 gives 1024 by 512, 500 by 2000 gives 256 by 1024, and
    // 800 by 600 stays as it is.
    if (size.width < box.width && size.height < box.height) return size;
    if (size.width >= size.height) return {box.width, size.height * box.width / size.width};
    return {size.width * box.height / size.height, box.height};
}

kit::ImagePtr image(const Image& image, Size box) {
    Size fitted = fitSize(image.size(), box);
    return GraphicsContext::render(fitted, 1, [&](GraphicsContext& g) { g.drawImage(image, Rect({0, 0}, fitted)); });
}

kit::ImagePtr imageFromView(kit::View& view) {
    return GraphicsContext::render(view.frame().size, 1, [&](GraphicsContext& g) {
        // The renderer draws a view where its superview has it; the snapshot starts at
        // the view's own top left.
        const kit::Point origin = view.presentationFrame().origin;
        // Shifting by the view's origin in its superview moves the view's top left to the image's
        // (0, 0).
        g.translate(-origin.x, -origin.y);
        kit::render::Renderer().drawView(view, g);
    });
}

kit::ImagePtr fixOrientation(const kit::ImagePtr& image) {
    // A null or upright image is returned as the same pointer, not redrawn.
    if (!image || image->orientation() == ImageOrientation::Up) return image;
    const Size size = image->size();
    const double w = size.width, h = size.height;
    const AffineTransform transform = uprightTransform(image->orientation(), w, h);
    // Sideways pixels are drawn into a rectangle with swapped sides, so the quarter turn in the
    // transform brings them into the w by h bitmap.
    const Rect drawn = isSideways(image->orientation()) ? Rect(0, 0, h, w) : Rect(0, 0, w, h);
    return GraphicsContext::renderBitmap(size, 1, [&](GraphicsContext& g) {
        g.concat(transform);
        g.drawImagePixels(*image, drawn);
    });
}

bool writeToFileWithFileName(const Image& source, std::string_view name, bool atomically, ImageFileFormat format,
                             double compressionQuality) {
    // Every file is fitted first, so a 3000 by 2000 photo is saved at 1024 by about 683, at scale
    // 1.
    auto fitted = image(source, {1024, 1024});
    const bool png = format == ImageFileFormat::PNG;
    // The name gets its extension here, and the file always goes to the documents folder.
    std::string path = kit::paths::join(kit::paths::documents(), std::string(name) + (png ? ".png" : ".jpeg"));
    return writeFile(path, png ? fitted->toPNG() : fitted->toJPEG(compressionQuality), atomically);
}

bool writeToPNGFileWithFileName(const Image& image, std::string_view name, bool atomically) {
    // Quality 1 only fills the parameter; the PNG branch does not use it.
    return writeToFileWithFileName(image, name, atomically, ImageFileFormat::PNG, 1);
}

bool writeToJPEGFileWithFileName(const Image& image, std::string_view name, bool atomically,
                                 double compressionQuality) {
    return writeToFileWithFileName(image, name, atomically, ImageFileFormat::JPEG, compressionQuality);
}

kit::ImagePtr imageWithContentsOfFileNamed(std::string_view name) {
    std::string path = kit::Bundle::main().pathForResource(kit::paths::join("images", name), "png");
    // An empty path from the bundle means there is no such resource.
    return path.empty() ? nullptr : Image::fromFile(path);
}

kit::ImagePtr rotateImage(const Image& image) {
    const Size size = image.size();
    return GraphicsContext::render(size, image.scale(),
                                   [&](GraphicsContext& g) { g.drawImage(image, Rect({0, 0}, size)); });
}

kit::ImagePtr doImageBlacknWhite(const Image& image) {
    return filterPixels(image, [](Rgb& rgb, int) {
        // Luminance weights: pure red (255, 0, 0) becomes grey 76.
        int grey = int(std::lround(0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]));
        rgb = {grey, grey, grey};
    });
}

kit::ImagePtr blackWhite(const Image& image) {
    // The mean is an integer division: (10, 20, 31) gives 20.
    return filterPixels(image, [](Rgb& rgb, int) { rgb.fill(mean(rgb)); });
}

kit::ImagePtr cartoon(const Image& image) {
    // A mean of exactly 128 becomes black.
    return filterPixels(image, [](Rgb& rgb, int) { rgb.fill(mean(rgb) > 128 ? 255 : 0); });
}

kit::ImagePtr memory(const Image& image) {
    return filterPixels(image, [](Rgb& rgb, int) {
        int a = mean(rgb);
        // Red and green pass 255 for brighter pixels and are capped by packPixel, so a mean of 100
        // becomes (255, 200, 100).
        rgb = {3 * a, 2 * a, a};
    });
}

kit::ImagePtr scanLine(const Image& image) {
    return filterPixels(image, [](Rgb& rgb, int row) {
        // Rows 0, 2, 4 and so on are doubled and capped at alpha; odd rows stay as they are.
        if (row % 2 == 0)
            for (int& v : rgb) v *= 2;
    });
}

kit::ImagePtr bopo(const Image& image) {
    constexpr int cell = 8;
    // Each side is rounded down to whole cells, so 100 pixels become 96, and an image under 8
    // pixels on a side gives an empty result.
    const int width = image.pixelWidth() / cell * cell, height = image.pixelHeight() / cell * cell;
    auto result = std::make_shared<Image>(width, height, image.scale(), image.orientation());
    const uint32_t* in = image.data();
    uint32_t* out = result->data();
    auto at = [](int x, int y, int rowLength) { return size_t(y) * size_t(rowLength) + size_t(x); };
    for (int top = 0; top < height; top += cell) {
        for (int left = 0; left < width; left += cell) {
            Rgb sum{};
            for (int y = top; y < top + cell; ++y)
                for (int x = left; x < left + cell; ++x) {
                    // Reads use the source's row length and writes use the result's, because the
                    // result is narrower when the width is cut.
                    Rgb rgb = unpackColour(in[at(x, y, image.pixelWidth())]);
                    for (size_t i = 0; i < 3; ++i) sum[i] += rgb[i];
                }
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < cell; ++x) {
                    // The weight is 32 at the cell's (4, 4), 14 at (7, 7) and 0 at (0, 0), so each
                    // cell's top-left pixel is black while the far corners never reach 0.
                    const int weight = 32 - ((x - cell / 2) * (x - cell / 2) + (y - cell / 2) * (y - cell / 2));
                    Rgb rgb;
                    // The mean is taken in integers before weighting: a sum of 6400 gives 100, and
                    // at weight 14 the byte is 43.
                    for (size_t i = 0; i < 3; ++i) rgb[i] = sum[i] / (cell * cell) * weight / 32;
                    uint32_t source = in[at(left + x, top + y, image.pixelWidth())];
                    // Each output pixel keeps the alpha of the source pixel at the same place.
                    out[at(left + x, top + y, width)] = packPixel(int(source >> 24), rgb);
                }
        }
    }
    return result;
}
