#pragma once
// Bitmap images: premultiplied ARGB32 pixels (Cairo's layout), a scale (pixels per
// point) and an orientation as a camera reports it. Loaded from PNG or JPEG, from the
// bundle's images by name, or drawn.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Geometry.h"
#include "kit/ui/Color.h"

namespace kit {

enum class ImageOrientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

class Image {
public:
    Image(int pixelWidth, int pixelHeight, double scale = 1, ImageOrientation orientation = ImageOrientation::Up);

    // Bundle image by file name ("tab_bus.png"); "@2x" variants are preferred and get
    // scale 2. Cached: the same name gives the same image. nullptr when missing.
    static std::shared_ptr<const Image> named(const std::string& name);
    static std::shared_ptr<Image> fromFile(const std::string& path);
    // Decoded images hold at most this many pixels (a large camera photo fits); bytes
    // from outside that claim more decode to nothing instead of taking all memory.
    static constexpr uint64_t kMaxPixels = 48'000'000;
    static std::shared_ptr<Image> fromPNG(const std::string& bytes, double scale = 1);
    static std::shared_ptr<Image> fromJPEG(const std::string& bytes, double scale = 1);
    static std::shared_ptr<Image> filled(Size size, const Color& color, double scale = 1);

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    double scale() const { return scale_; }
    ImageOrientation orientation() const { return orientation_; }
    void setOrientation(ImageOrientation o) { orientation_ = o; }
    // Size in points, with width and height swapped for the left and right orientations.
    Size size() const;
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    uint32_t* data() { return pixels_.data(); }
    const uint32_t* data() const { return pixels_.data(); }
    int stride() const { return width_ * 4; }
    // Unpremultiplied RGBA of one pixel.
    Color pixel(int x, int y) const;

    std::string toPNG() const;
    std::string toJPEG(double quality) const;  // quality 0..1
    bool writePNG(const std::string& path) const;

    // Redrawn at the given size in points (and scale).
    std::shared_ptr<Image> scaledTo(Size size, double scale = 1) const;

private:
    int width_, height_;
    double scale_;
    ImageOrientation orientation_;
    std::vector<uint32_t> pixels_;
    std::string name_;
};

using ImagePtr = std::shared_ptr<const Image>;

}  // namespace kit
