#pragma once
// Bitmap images: premultiplied ARGB32 pixels (Cairo's layout), a scale (pixels per
// point) and an orientation as a camera reports it. Loaded from PNG or JPEG, from the
// bundle's images by name, or drawn.

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/Geometry.h"
#include "kit/ui/Color.h"

namespace kit {

enum class ImageOrientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

// What a caller that knows what it asked for demands of outside bytes before they
// cost memory or time: the exact size in pixels (0: any size up to Image::kMaxPixels),
// and, when strict, data that is whole and clean, so that what a decoder would only
// warn about (a JPEG cut short or corrupt, a PNG whose compressed data runs on past
// its pixels) gives no image rather than a patched one.
//
// A box (fitWidth x fitHeight pixels, 0: none) asks for no more than the box shows: a
// picture that covers it twice over or more on both sides is decoded reduced by a power
// of two (up to 8 for a JPEG, through its decoder's own scaling; any for a PNG, averaged
// as its rows stream in), as far as it still covers the box. Memory and time then
// follow what is shown rather than what the file claims; the sides of a picture that
// the factor divides keep their proportions exactly.
struct ImageDecodeRules {
    int width = 0;
    int height = 0;
    bool strict = false;
    int fitWidth = 0;
    int fitHeight = 0;

    // The factor a picture of that size is reduced by for the box: 1 without one.
    // maxFactor: the largest the decoder can do (0: any power of two).
    int reduction(uint64_t pictureWidth, uint64_t pictureHeight, int maxFactor = 0) const;
};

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
    // Decoding writes straight into the image's pixels and reads no compressed data
    // beyond what the pixels need.
    static std::shared_ptr<Image> fromPNG(const std::string& bytes, double scale = 1,
                                          const ImageDecodeRules& rules = {});
    static std::shared_ptr<Image> fromJPEG(const std::string& bytes, double scale = 1,
                                           const ImageDecodeRules& rules = {});
    static std::shared_ptr<Image> filled(Size size, const Color& color, double scale = 1);
    // A PNG or JPEG as a list of pictures shows it: turned upright, filling `size`
    // points at `scale` with the middle of the picture. It is decoded only as large as
    // that needs (a JPEG down to an eighth), so a camera photo costs a fraction of its full
    // decoding. nullptr when the bytes are not a readable PNG or JPEG.
    static std::shared_ptr<Image> thumbnail(const std::string& bytes, Size size, double scale = 1);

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
    // True when every pixel is known to be opaque (a JPEG, a PNG without alpha), so
    // drawing it needs no blending.
    bool isOpaque() const { return opaque_; }
    // Bytes its pixels take.
    size_t byteCount() const { return pixels_.size() * sizeof(uint32_t); }
    // Unpremultiplied RGBA of one pixel.
    Color pixel(int x, int y) const;

    std::string toPNG() const;
    std::string toJPEG(double quality) const;  // quality 0..1
    bool writePNG(const std::string& path) const;

    // Redrawn at the given size in points (and scale).
    std::shared_ptr<Image> scaledTo(Size size, double scale = 1) const;

    // The same picture, drawn larger by stretching only between its caps: the left
    // leftCapWidth points and the right (width - leftCapWidth - 1) keep their width, the
    // one point column between them stretches; the same for the top cap and rows. A cap
    // of 0 stretches that whole axis. Bubbles and panels grow around their text this way.
    std::shared_ptr<const Image> stretchableImage(int leftCapWidth, int topCapHeight) const;
    int leftCapWidth() const { return leftCapWidth_; }
    int topCapHeight() const { return topCapHeight_; }
    bool isStretchable() const { return leftCapWidth_ > 0 || topCapHeight_ > 0; }

private:
    // Pixels a decoder is about to write whole are not zero-filled first. Large
    // bitmaps are mapped from the system on their own, so that one given back leaves the
    // process at once instead of staying in the allocator's heaps (tiles come and go by
    // the megabyte, decoded on many threads); up to eight megabytes given back are kept
    // for the next bitmaps of their size class, and beside them one photo's (up to
    // 48 MB) for the next photo of its size.
    static void* allocatePixels(size_t bytes);
    static void freePixels(void* pixels, size_t bytes) noexcept;
    template <class T>
    struct UninitializedAllocator : std::allocator<T> {
        using value_type = T;
        UninitializedAllocator() = default;
        template <class U>
        UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
        template <class U>
        struct rebind {
            using other = UninitializedAllocator<U>;
        };
        T* allocate(size_t n) { return static_cast<T*>(allocatePixels(n * sizeof(T))); }
        void deallocate(T* p, size_t n) noexcept { freePixels(p, n * sizeof(T)); }
        template <class U>
        bool operator==(const UninitializedAllocator<U>&) const noexcept {
            return true;
        }
        template <class U>
        void construct(U* p) noexcept {
            ::new (static_cast<void*>(p)) U;
        }
        template <class U, class... Args>
        void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    struct Uninitialized {};
    Image(Uninitialized, int pixelWidth, int pixelHeight, double scale, ImageOrientation orientation);
    // The decoders' callbacks make images whose pixels they then write.
    friend struct ImageDecoding;

    int width_, height_;
    double scale_;
    ImageOrientation orientation_;
    bool opaque_ = false;
    std::vector<uint32_t, UninitializedAllocator<uint32_t>> pixels_;
    std::string name_;
    int leftCapWidth_ = 0;
    int topCapHeight_ = 0;
};

using ImagePtr = std::shared_ptr<const Image>;

}  // namespace kit
