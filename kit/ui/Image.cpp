#include "kit/ui/Image.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cmath>
#include <cstdio>
#include <map>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Paths.h"
#include "kit/ui/GraphicsContext.h"

namespace kit {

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
};

void jpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

}  // namespace

Image::Image(int pixelWidth, int pixelHeight, double scale, ImageOrientation orientation)
    : width_(std::max(0, pixelWidth)),
      height_(std::max(0, pixelHeight)),
      scale_(scale),
      orientation_(orientation),
      pixels_(size_t(width_) * height_, 0) {}

std::shared_ptr<const Image> Image::named(const std::string& name) {
    static std::map<std::string, std::shared_ptr<const Image>> cache;
    auto hit = cache.find(name);
    if (hit != cache.end()) return hit->second;
    std::string dir = paths::join(Bundle::main().resourcePath(), "images");
    std::string base = endsWith(name, ".png") ? name.substr(0, name.size() - 4) : name;
    std::shared_ptr<Image> image;
    for (const auto& file : {base + "@2x.png", base + ".png", name})
        if ((image = fromFile(paths::join(dir, file)))) break;
    if (!image) return nullptr;  // not cached: a missing image costs a look, not a crash
    image->setName(name);
    return cache[name] = image;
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

std::shared_ptr<Image> Image::fromPNG(const std::string& bytes, double scale) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return nullptr;
    if (uint64_t(png.width) * png.height > Image::kMaxPixels) {
        png_image_free(&png);
        return nullptr;
    }
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return nullptr;
    }
    auto image = std::make_shared<Image>(int(png.width), int(png.height), scale);
    for (size_t i = 0; i < image->pixels_.size(); ++i) {
        const uint8_t* p = &rgba[i * 4];
        image->pixels_[i] = premultiplied(p[0], p[1], p[2], p[3]);
    }
    return image;
}

std::shared_ptr<Image> Image::fromJPEG(const std::string& bytes, double scale) {
    // Everything with a destructor lives outside the part a decoding error jumps out of.
    std::shared_ptr<Image> image;
    std::vector<uint8_t> row;
    jpeg_decompress_struct info{};
    JpegError error;
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpegErrorExit;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(&info, TRUE);
    if (uint64_t(info.image_width) * info.image_height > Image::kMaxPixels) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image = std::make_shared<Image>(int(info.output_width), int(info.output_height), scale,
                                    exifOrientation(info.marker_list));
    row.resize(size_t(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        uint32_t* out = image->pixels_.data() + size_t(info.output_scanline) * image->width_;
        unsigned char* rows[] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (size_t x = 0; x < info.output_width; ++x) out[x] = premultiplied(row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 255);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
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

}  // namespace kit
