#include "kit/ui/Image.h"

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/SpareBuffers.h"
#include "kit/ui/GraphicsContext.h"

namespace kit {

struct ImageDecoding {
    // Pixels left as they are, for a decoder that writes every one; nothing when
    // memory runs out.
    static std::shared_ptr<Image> blank(int width, int height, double scale, ImageOrientation orientation,
                                        bool opaque) noexcept {
        try {
            std::shared_ptr<Image> image(new Image(Image::Uninitialized{}, width, height, scale, orientation));
            image->opaque_ = opaque;
            return image;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
};

namespace {

uint32_t premultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    auto mul = [a](uint8_t c) { return uint32_t((c * a + 127) / 255); };
    return uint32_t(a) << 24 | mul(r) << 16 | mul(g) << 8 | mul(b);
}

// Unpremultiplied channel of a premultiplied ARGB32 pixel.
uint8_t channel(uint32_t pixel, int shift) {
    uint32_t a = pixel >> 24;
    uint32_t c = (pixel >> shift) & 0xff;
    return a == 0 ? 0 : uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The orientation a camera records in the EXIF block of a JPEG (tag 0x0112).
ImageOrientation exifOrientation(const jpeg_saved_marker_ptr markers) {
    static const ImageOrientation byTag[] = {
        ImageOrientation::Up,           ImageOrientation::UpMirrored,  ImageOrientation::Down,
        ImageOrientation::DownMirrored, ImageOrientation::LeftMirrored, ImageOrientation::Right,
        ImageOrientation::RightMirrored, ImageOrientation::Left};
    for (auto m = markers; m; m = m->next) {
        const uint8_t* d = m->data;
        size_t n = m->data_length;
        if (m->marker != JPEG_APP0 + 1 || n < 14 || std::string_view((const char*)d, 6) != std::string_view("Exif\0\0", 6))
            continue;
        const uint8_t* tiff = d + 6;
        size_t size = n - 6;
        bool little = tiff[0] == 'I';
        auto u16 = [&](size_t at) -> unsigned {
            return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
        };
        auto u32 = [&](size_t at) -> size_t { return little ? u16(at) | size_t(u16(at + 2)) << 16 : size_t(u16(at)) << 16 | u16(at + 2); };
        size_t ifd = u32(4);
        if (ifd + 2 > size) continue;
        unsigned count = u16(ifd);
        for (unsigned i = 0; i < count && ifd + 2 + 12 * (i + 1) <= size; ++i) {
            size_t entry = ifd + 2 + 12 * i;
            if (u16(entry) != 0x0112) continue;
            unsigned value = u16(entry + 8);
            if (value >= 1 && value <= 8) return byTag[value - 1];
        }
    }
    return ImageOrientation::Up;
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    bool strict = false;
    // Kept here rather than in the decoding function's frame, so that its value is
    // sound after a jump out of the library.
    std::shared_ptr<Image> image;
};

void jpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// libjpeg only warns about data that is cut short or corrupt, and fills in grey; a
// strict reading refuses it instead. Warnings about nothing but an unknown JFIF
// revision or Adobe transform code leave the pixels sound. Nothing is printed.
void jpegMessage(j_common_ptr info, int level) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    if (level >= 0) return;
    ++error->mgr.num_warnings;
    const int code = error->mgr.msg_code;
    if (error->strict && code != JWRN_JFIF_MAJOR && code != JWRN_ADOBE_XFORM) std::longjmp(error->jump, 1);
}

}  // namespace

int ImageDecodeRules::reduction(uint64_t pictureWidth, uint64_t pictureHeight, int maxFactor) const {
    if (fitWidth <= 0 || fitHeight <= 0) return 1;
    const uint64_t factor = std::min(pictureWidth / uint64_t(fitWidth), pictureHeight / uint64_t(fitHeight));
    const int most = maxFactor > 0 ? maxFactor : 1 << 16;
    int power = 1;
    while (power * 2 <= most && uint64_t(power) * 2 <= factor) power *= 2;
    return power;
}

namespace {

bool acceptableSize(uint64_t width, uint64_t height, const ImageDecodeRules& rules) {
    if (width == 0 || height == 0 || width * height > Image::kMaxPixels) return false;
    if (rules.width && width != uint64_t(rules.width)) return false;
    if (rules.height && height != uint64_t(rules.height)) return false;
    return true;
}

void premultiply(uint32_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        const uint32_t a = p >> 24;
        if (a == 255) continue;
        pixels[i] = premultiplied(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(a));
    }
}

// A PNG read as it streams in (libpng's progressive reader), each row written into
// the image where it belongs: no buffer of its own, no zero-filling, and no compressed
// data inflated past the last row.
struct PngRead {
    PngRead(const ImageDecodeRules& r, double s) : rules(r), scale(s) {}

    const ImageDecodeRules& rules;
    double scale;
    std::shared_ptr<Image> image;
    uint32_t* pixels = nullptr;
    png_uint_32 width = 0, height = 0;
    int lastPass = 0;
    bool alpha = false;
    bool started = false;   // the header is read and the image made
    bool complete = false;  // the last row of the last pass is written
    bool ended = false;     // the end of the file is read
    // Reduced by this factor: a row at a time into `row`, summed per channel into `sums`
    // for the image row under way, which is written when its band of rows is done.
    // Interlaced, only the last pass's rows are taken: they are whole, every other row.
    int factor = 1;
    std::vector<uint32_t> row;
    std::vector<uint64_t> sums;
    uint32_t summedRows = 0;
    png_uint_32 band = 0;  // the image row the sums belong to
};

PngRead& pngRead(png_structp png) { return *static_cast<PngRead*>(png_get_progressive_ptr(png)); }

// Quiet: a bad image is a value, not a message.
[[noreturn]] void pngError(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }

// Once the pixels stream in, a warning means damaged data (compressed data past the
// image's end, a checksum mismatch, data cut short); a strict reading stops there.
void pngWarning(png_structp png, png_const_charp) {
    PngRead& read = pngRead(png);
    if (read.rules.strict && read.started) pngError(png, nullptr);
}

// The header is read: the size is checked before a pixel is decoded, and libpng is
// told to turn every kind of PNG into Cairo's words.
void pngInfo(png_structp png, png_infop info) {
    PngRead& read = pngRead(png);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    if (!acceptableSize(width, height, read.rules)) pngError(png, nullptr);
    bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        alpha = true;
    }
    if (depth == 16) png_set_strip_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    // ARGB32 is one native-endian word a pixel: B, G, R, A in memory on little-endian.
    if constexpr (std::endian::native == std::endian::little) {
        if (!alpha) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        png_set_bgr(png);
    } else {
        if (!alpha) png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
        else png_set_swap_alpha(png);
    }
    read.lastPass = png_set_interlace_handling(png) - 1;
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) pngError(png, nullptr);
    read.alpha = alpha;
    read.factor = read.rules.reduction(width, height);
    const png_uint_32 factor = png_uint_32(read.factor);
    read.image = ImageDecoding::blank(int((width + factor - 1) / factor), int((height + factor - 1) / factor),
                                      read.scale, ImageOrientation::Up, !alpha);
    if (!read.image) pngError(png, nullptr);
    if (read.factor > 1) {
        read.row.assign(width, 0);
        read.sums.assign(size_t(read.image->pixelWidth()) * 4, 0);
    }
    read.pixels = read.image->data();
    read.width = width;
    read.height = height;
    read.started = true;
}

// The averages of the band of rows summed so far make one row of the reduced image; a
// band no taken row fell in (the last of an interlaced picture) repeats the row above.
void pngWriteBand(PngRead& read) {
    const size_t width = size_t(read.image->pixelWidth());
    uint32_t* out = read.pixels + size_t(read.band) * width;
    if (read.summedRows == 0) {
        if (read.band > 0) std::copy(out - width, out, out);
        return;
    }
    for (size_t x = 0; x < width; ++x) {
        const size_t first = x * size_t(read.factor);
        const uint64_t count =
            uint64_t(std::min<size_t>(size_t(read.factor), read.width - first)) * read.summedRows;
        uint32_t pixel = 0;
        for (int c = 0; c < 4; ++c) pixel |= uint32_t((read.sums[x * 4 + c] + count / 2) / count) << (8 * c);
        out[x] = pixel;
    }
    std::fill(read.sums.begin(), read.sums.end(), 0);
    read.summedRows = 0;
}

void pngReducedRow(PngRead& read, png_uint_32 number) {
    // Premultiplied before averaging, as the image is kept, so that a clear pixel's
    // colour does not bleed into its neighbours.
    if (read.alpha) premultiply(read.row.data(), read.row.size());
    const png_uint_32 band = number / png_uint_32(read.factor);
    while (read.band < band) {
        pngWriteBand(read);
        ++read.band;
    }
    for (size_t x = 0; x < read.row.size(); ++x) {
        const uint32_t p = read.row[x];
        uint64_t* sum = &read.sums[(x / size_t(read.factor)) * 4];
        for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xff;
    }
    ++read.summedRows;
}

void pngRow(png_structp png, png_bytep row, png_uint_32 number, int pass) {
    PngRead& read = pngRead(png);
    if (!read.started || number >= read.height) return;
    const bool last = pass == read.lastPass && number == read.height - 1;
    if (read.factor == 1) {
        // Interlaced passes fill in what earlier ones drew blocky; plain rows are copied.
        png_progressive_combine_row(png, reinterpret_cast<png_bytep>(read.pixels + size_t(number) * read.width), row);
    } else if (row && pass == read.lastPass) {
        png_progressive_combine_row(png, reinterpret_cast<png_bytep>(read.row.data()), row);
        pngReducedRow(read, number);
    }
    if (!last) return;
    if (read.factor > 1) {
        const png_uint_32 bands = png_uint_32(read.image->pixelHeight());
        for (; read.band < bands; ++read.band) pngWriteBand(read);
    }
    read.complete = true;
}

void pngEnd(png_structp png, png_infop) { pngRead(png).ended = true; }

}  // namespace

Image::Image(int pixelWidth, int pixelHeight, double scale, ImageOrientation orientation)
    : width_(std::max(0, pixelWidth)),
      height_(std::max(0, pixelHeight)),
      scale_(scale),
      orientation_(orientation),
      pixels_(size_t(width_) * height_, 0) {}

namespace {
// Below this a bitmap (an icon, a glyph) comes from the ordinary heap.
constexpr size_t kMappedPixels = 256 * 1024;
// From this a bundle image is a picture the size of a screen or more, not an icon.
constexpr size_t kLargeBundleImage = 1024 * 1024;

// Mapping a megabyte and touching its pages for the first time costs the decoder more
// than decoding into it (a fault per page, dearer still on a virtual machine), so
// bitmaps given back are kept for the next of their size class, as a phone's image
// pipeline pools its buffers: enough for the screens' real pictures at once (a guide
// page of 2.8 MB, a licence picture of up to 4 MB, tiles of 1 MB). Beyond the bound,
// memory goes back to the system at once.
constexpr size_t kSpareBytes = 8 * 1024 * 1024;

// A photo's bitmap is too large for those: a 12-megapixel one is 48 MB, whose fresh
// pages cost a third of its decoding to fault in and zero, and as much again to give
// back. One such bitmap given back is kept on its own for the next of its size class
// (photos come one after another from the same camera), up to this bound: a camera of
// 12 megapixels (4032 x 3024) rounds up to it. A bitmap of another class takes its
// place: the kept one goes back to the system before the new one is mapped, so it
// never stands beside it. So the pixels kept while no image uses them are at most
// kSpareBytes + kLargeSpareBytes (56 MB) in all.
constexpr size_t kLargeSpareBytes = 48 * 1024 * 1024;

// From this a fresh mapping asks for the system's huge pages (2 MB): a 48 MB bitmap
// is then 24 faults instead of 12,000, and the decoder's writes miss the TLB less.
// Tiles and icons stay on ordinary pages.
constexpr size_t kHugePageMapping = 4 * 1024 * 1024;
constexpr size_t kHugePage = 2 * 1024 * 1024;

// Mappings come in size classes, eight between two powers of two, so that pictures of
// nearly the same size (photos, pictures of one screen at two sizes) share spares; a
// bitmap wastes at most an eighth, and the pages it never touches are never faulted in.
size_t mappingLength(size_t bytes) {
    const size_t step = std::max<size_t>(std::bit_floor(bytes) / 8, 4096);
    return (bytes + step - 1) / step * step;
}

void unmap(void* pixels, size_t length) { ::munmap(pixels, length); }

// Never destroyed: images may be freed by other static objects at exit.
SpareBuffers& spareBitmaps() {
    static auto* spares = new SpareBuffers(kSpareBytes, SIZE_MAX, unmap);
    return *spares;
}
SpareBuffers& sparePhoto() {
    static auto* spare = new SpareBuffers(kLargeSpareBytes, 1, unmap);
    return *spare;
}
SpareBuffers& sparesFor(size_t length) { return length > kSpareBytes ? sparePhoto() : spareBitmaps(); }

// A fresh mapping of `length` bytes whose first `used` are faulted in by one call
// rather than one fault each; a large one on huge pages where the system offers them.
void* mapPixels(size_t length, size_t used) {
    const bool huge = length >= kHugePageMapping;
    // Huge pages need an address aligned to their size: a little more is mapped and
    // the ends trimmed.
    const size_t mapped = huge ? length + kHugePage : length;
    void* start = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) throw std::bad_alloc();
    char* pixels = static_cast<char*>(start);
    if (huge) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(start);
        pixels = reinterpret_cast<char*>((at + kHugePage - 1) & ~uintptr_t(kHugePage - 1));
        const size_t head = size_t(pixels - static_cast<char*>(start));
        if (head) ::munmap(start, head);
        if (const size_t tail = mapped - head - length) ::munmap(pixels + length, tail);
        // Without huge pages (switched off, or none free) this is advice and no more.
        ::madvise(pixels, length, MADV_HUGEPAGE);
    }
    const size_t populated = std::min(length, (used + 4095) / 4096 * 4096);
    // A kernel too old to populate leaves the pages to fault in one by one as they are
    // written; one out of memory refuses the bitmap here rather than on a write.
    if (::madvise(pixels, populated, MADV_POPULATE_WRITE) != 0 && errno != EINVAL) {
        ::munmap(pixels, length);
        throw std::bad_alloc();
    }
    return pixels;
}

}  // namespace

void* Image::allocatePixels(size_t bytes) {
    if (bytes < kMappedPixels) return ::operator new(bytes);
    const size_t length = mappingLength(bytes);
    SpareBuffers& spares = sparesFor(length);
    if (void* spare = spares.take([length](size_t kept) { return kept == length; }).first) return spare;
    // A kept photo of another size would only stand beside the new one.
    if (&spares == &sparePhoto()) spares.releaseAll();
    return mapPixels(length, bytes);
}

void Image::freePixels(void* pixels, size_t bytes) noexcept {
    if (!pixels) return;
    if (bytes < kMappedPixels) return ::operator delete(pixels);
    const size_t length = mappingLength(bytes);
    sparesFor(length).give(pixels, length);
}

Image::Image(Uninitialized, int pixelWidth, int pixelHeight, double scale, ImageOrientation orientation)
    : width_(std::max(0, pixelWidth)),
      height_(std::max(0, pixelHeight)),
      scale_(scale),
      orientation_(orientation),
      pixels_(size_t(width_) * height_) {}

std::shared_ptr<const Image> Image::named(const std::string& name) {
    // Icons and other small images are kept for good: screens ask for them again and
    // again, and all of them together take little. A large one (a full-screen guide or
    // picture, megabytes decoded) is shared while something shows it and let go after,
    // to be read again if it is ever shown again.
    static std::map<std::string, std::shared_ptr<const Image>> kept;
    static std::map<std::string, std::weak_ptr<const Image>> large;
    if (auto hit = kept.find(name); hit != kept.end()) return hit->second;
    if (auto hit = large.find(name); hit != large.end()) {
        if (auto image = hit->second.lock()) return image;
        large.erase(hit);
    }
    std::string dir = paths::join(Bundle::main().resourcePath(), "images");
    std::string base = endsWith(name, ".png") ? name.substr(0, name.size() - 4) : name;
    std::shared_ptr<Image> image;
    for (const auto& file : {base + "@2x.png", base + ".png", name})
        if ((image = fromFile(paths::join(dir, file)))) break;
    if (!image) return nullptr;  // not cached: a missing image costs a look, not a crash
    image->setName(name);
    if (image->byteCount() < kLargeBundleImage) kept[name] = image;
    else large[name] = image;
    return image;
}

std::shared_ptr<Image> Image::fromFile(const std::string& path) {
    auto bytes = paths::readFile(path);
    if (!bytes) return nullptr;
    auto dot = path.rfind('.');
    double scale = endsWith(path.substr(0, dot), "@2x") ? 2 : 1;
    if (bytes->compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return fromPNG(*bytes, scale);
    if (bytes->compare(0, 2, "\xff\xd8") == 0) return fromJPEG(*bytes, scale);
    return nullptr;
}

std::shared_ptr<Image> Image::thumbnail(const std::string& bytes, Size size, double scale) {
    if (size.width <= 0 || size.height <= 0) return nullptr;
    // Decoded only as large as the box needs, as any picture shown in a box is.
    ImageDecodeRules rules;
    rules.fitWidth = int(std::ceil(size.width * scale));
    rules.fitHeight = int(std::ceil(size.height * scale));
    std::shared_ptr<Image> picture;
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        picture = fromPNG(bytes, 1, rules);
    else if (bytes.compare(0, 2, "\xff\xd8") == 0)
        picture = fromJPEG(bytes, 1, rules);
    if (!picture) return nullptr;
    // Upright, filling the size, the middle of the picture kept.
    const Size upright = picture->size();
    const double fill = std::max(size.width / upright.width, size.height / upright.height);
    const Size drawn{upright.width * fill, upright.height * fill};
    const Rect where{(size.width - drawn.width) / 2, (size.height - drawn.height) / 2, drawn.width, drawn.height};
    return GraphicsContext::render(size, scale, [&](GraphicsContext& g) { g.drawImage(*picture, where); });
}

std::shared_ptr<Image> Image::fromPNG(const std::string& bytes, double scale, const ImageDecodeRules& rules) {
    // Everything with a destructor lives outside the part a decoding error jumps out of.
    PngRead read(rules, scale);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, pngError, pngWarning);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_progressive_read_fn(png, &read, pngInfo, pngRow, pngEnd);
    // All at once: libpng stops inflating where the pixels end by itself, and warns
    // when compressed data runs on past them.
    png_process_data(png, info, reinterpret_cast<png_bytep>(const_cast<char*>(bytes.data())), bytes.size());
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read.complete || (rules.strict && !read.ended)) return nullptr;
    // A reduced image was premultiplied row by row.
    if (!read.image->opaque_ && read.factor == 1) premultiply(read.image->pixels_.data(), read.image->pixels_.size());
    return std::move(read.image);
}

std::shared_ptr<Image> Image::fromJPEG(const std::string& bytes, double scale, const ImageDecodeRules& rules) {
    // Everything with a destructor lives outside the part a decoding error jumps out of.
    jpeg_decompress_struct info{};
    JpegError error;
    error.strict = rules.strict;
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpegErrorExit;
    error.mgr.emit_message = jpegMessage;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(&info, TRUE);
    if (!acceptableSize(info.image_width, info.image_height, rules)) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    const ImageOrientation orientation = exifOrientation(info.marker_list);
    // The decoder's own scaling: only what the box shows is decoded.
    const JDIMENSION factor = JDIMENSION(rules.reduction(info.image_width, info.image_height, 8));
    info.scale_num = 1;
    info.scale_denom = factor;
    // Straight into Cairo's ARGB32 words, alpha set to opaque by the library.
    info.out_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 4 || info.output_width != (info.image_width + factor - 1) / factor ||
        info.output_height != (info.image_height + factor - 1) / factor) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    std::shared_ptr<Image>& image = error.image;
    image = ImageDecoding::blank(int(info.output_width), int(info.output_height), scale, orientation, true);
    if (!image) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[16];
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(16, info.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = reinterpret_cast<JSAMPROW>(image->pixels_.data() + size_t(first + i) * info.output_width);
        jpeg_read_scanlines(&info, rows, count);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return std::move(image);
}

std::shared_ptr<Image> Image::filled(Size size, const Color& color, double scale) {
    return GraphicsContext::render(size, scale, [&](GraphicsContext& g) {
        g.setFillColor(color);
        g.fillRect({{0, 0}, size});
    });
}

Size Image::size() const {
    Size s{width_ / scale_, height_ / scale_};
    switch (orientation_) {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
        return {s.height, s.width};
    default:
        return s;
    }
}

Color Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    uint32_t p = pixels_[size_t(y) * width_ + x];
    return Color::rgb255(channel(p, 16), channel(p, 8), channel(p, 0), (p >> 24) / 255.0);
}

std::string Image::toPNG() const {
    std::vector<uint8_t> rgba(pixels_.size() * 4);
    for (size_t i = 0; i < pixels_.size(); ++i) {
        uint32_t p = pixels_[i];
        rgba[i * 4] = channel(p, 16);
        rgba[i * 4 + 1] = channel(p, 8);
        rgba[i * 4 + 2] = channel(p, 0);
        rgba[i * 4 + 3] = uint8_t(p >> 24);
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width_);
    png.height = png_uint_32(height_);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(png, size, 0, rgba.data(), 0, nullptr)) return {};
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

std::string Image::toJPEG(double quality) const {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> row(size_t(width_) * 3);
    std::string out;
    jpeg_compress_struct info{};
    JpegError error;
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpegErrorExit;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width_);
    info.image_height = JDIMENSION(height_);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // JPEG has no alpha: the premultiplied colours are what shows, as over black.
        const uint32_t* in = pixels_.data() + size_t(info.next_scanline) * width_;
        for (int x = 0; x < width_; ++x) {
            row[x * 3] = uint8_t(in[x] >> 16);
            row[x * 3 + 1] = uint8_t(in[x] >> 8);
            row[x * 3 + 2] = uint8_t(in[x]);
        }
        unsigned char* rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    out.assign(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

bool Image::writePNG(const std::string& path) const {
    std::string bytes = toPNG();
    return !bytes.empty() && paths::writeFileAtomically(path, bytes);
}

std::shared_ptr<Image> Image::scaledTo(Size size, double scale) const {
    return GraphicsContext::render(size, scale, [&](GraphicsContext& g) { g.drawImage(*this, {{0, 0}, size}); });
}

std::shared_ptr<const Image> Image::stretchableImage(int leftCapWidth, int topCapHeight) const {
    auto copy = std::make_shared<Image>(*this);
    const Size points = size();
    // A cap that leaves no column (or row) to stretch is no cap.
    copy->leftCapWidth_ = leftCapWidth > 0 && leftCapWidth + 1 <= points.width ? leftCapWidth : 0;
    copy->topCapHeight_ = topCapHeight > 0 && topCapHeight + 1 <= points.height ? topCapHeight : 0;
    return copy;
}

}  // namespace kit
