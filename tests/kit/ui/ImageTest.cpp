#include <gtest/gtest.h>

#include <algorithm>

#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Paths.h"
#include "kit/ui/Drawing.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/Image.h"

using namespace kit;

namespace {

std::shared_ptr<Image> sample() {
    // Opaque, half-transparent and fully transparent pixels of different colours.
    auto image = std::make_shared<Image>(3, 2);
    const Color colors[] = {Color::red(), Color::rgb255(10, 200, 30, 0.5), Color::clear(),
                            Color::rgb255(255, 255, 255, 0.2), Color::blue(), Color::rgb255(1, 2, 3)};
    for (int i = 0; i < 6; ++i) {
        auto one = Image::filled({1, 1}, colors[i]);
        image->data()[i] = one->data()[0];
    }
    return image;
}

void expectImageColorNear(const Color& actual, const Color& expected, double tolerance = 1.5 / 255) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << actual.toString() << " vs " << expected.toString();
    EXPECT_NEAR(actual.g, expected.g, tolerance) << actual.toString() << " vs " << expected.toString();
    EXPECT_NEAR(actual.b, expected.b, tolerance) << actual.toString() << " vs " << expected.toString();
    EXPECT_NEAR(actual.a, expected.a, tolerance) << actual.toString() << " vs " << expected.toString();
}

// The bytes of a JPEG with an EXIF block saying how the camera was held.
std::string withExifOrientation(const std::string& jpeg, uint8_t orientation) {
    const char exif[] = "Exif\0\0"
                        "MM\0\x2a\0\0\0\x08"   // big-endian TIFF header, first IFD at 8
                        "\0\x01"               // one entry
                        "\x01\x12\0\x03\0\0\0\x01"  // orientation, SHORT, one value
                        "\0";
    std::string segment(exif, sizeof exif - 1);
    segment += char(orientation);
    segment += std::string("\0\0\0\0\0\0", 6);  // padding and no next IFD
    size_t length = segment.size() + 2;
    std::string app1 = "\xff\xe1";
    app1 += char(length >> 8);
    app1 += char(length & 0xff);
    return jpeg.substr(0, 2) + app1 + segment + jpeg.substr(2);
}

}  // namespace

TEST(Image, PixelsArePremultipliedAndReadBackStraight) {
    auto image = Image::filled({2, 1}, Color::rgb255(200, 100, 50, 0.5));
    EXPECT_EQ(image->data()[0] >> 24, 128u);
    EXPECT_EQ((image->data()[0] >> 16) & 0xff, 100u);  // 200 at half coverage
    expectImageColorNear(image->pixel(1, 0), Color::rgb255(200, 100, 50, 128 / 255.0));
    EXPECT_EQ(image->pixel(2, 0), Color::clear());  // outside
}

// Large bitmaps given back are kept for the next of their size: what a new image
// shows never comes from the one whose memory it took over.
TEST(Image, ALargeBitmapTakenOverStartsClearOrAsDecoded) {
    struct Case {
        const char* name;
        int width, height;
        bool jpeg;
    } cases[] = {
        {"a tile at 2x, a megabyte of pixels", 512, 512, false},
        {"a photo, kept on its own", 2000, 1500, false},
        {"a photo's JPEG", 2000, 1500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t count = size_t(c.width) * size_t(c.height);
        auto opaque = Image::filled({double(c.width), double(c.height)}, Color::rgb255(10, 200, 30));
        const std::string bytes = c.jpeg ? opaque->toJPEG(0.9) : opaque->toPNG();
        opaque.reset();
        std::optional<uint32_t> decodedPixel;
        for (int round = 0; round < 3; ++round) {
            auto decoded = c.jpeg ? Image::fromJPEG(bytes) : Image::fromPNG(bytes);
            ASSERT_TRUE(decoded);
            // A flat colour decodes to one pixel value everywhere, the same each time.
            if (!decodedPixel) decodedPixel = decoded->data()[0];
            expectImageColorNear(decoded->pixel(0, 0), Color::rgb255(10, 200, 30), 3.0 / 255);
            EXPECT_TRUE(std::all_of(decoded->data(), decoded->data() + count,
                                    [&](uint32_t p) { return p == *decodedPixel; }));
            decoded.reset();
            Image blank(c.width, c.height);
            EXPECT_TRUE(std::all_of(blank.data(), blank.data() + count, [](uint32_t p) { return p == 0; }))
                << "a new image is clear, whatever its memory held before";
            std::fill(blank.data(), blank.data() + count, 0xff123456u);
        }
    }
}

namespace {

// Bytes of the process in memory now.
size_t residentBytes() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

constexpr size_t kMB = 1024 * 1024;

}  // namespace

// A photo's bitmap given back is kept for the next photo of its size, but memory kept
// so stays bounded: it goes back to the system when a photo of another size comes (so
// the two never stand side by side), and one larger than the bound is not kept at all.
TEST(Image, AKeptPhotoBitmapNeverAddsToTheNextOneOfAnotherSize) {
    const size_t before = residentBytes();
    ASSERT_GT(before, 0u);
    std::optional<Image> photo(std::in_place, 2000, 1500);  // 12 MB, zero-filled: resident
    photo.reset();
    Image another(2400, 1700);  // 16 MB
    EXPECT_LT(residentBytes(), before + another.byteCount() + 6 * kMB)
        << "the 12 MB kept went back before the 16 MB were mapped";

    const size_t settled = residentBytes();
    std::optional<Image> huge(std::in_place, 4000, 3500);  // 56 MB: beyond the bound
    EXPECT_GT(residentBytes(), settled + 50 * kMB);
    huge.reset();
    EXPECT_LT(residentBytes(), settled + 6 * kMB) << "a bitmap beyond the bound goes back at once";
}

TEST(Image, PngRoundTripKeepsEveryPixel) {
    auto image = sample();
    auto back = Image::fromPNG(image->toPNG(), 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 3);
    EXPECT_EQ(back->pixelHeight(), 2);
    EXPECT_EQ(back->scale(), 2);
    EXPECT_EQ(back->size(), (Size{1.5, 1}));
    EXPECT_TRUE(std::equal(image->data(), image->data() + 6, back->data()));
}

TEST(Image, JpegRoundTripIsCloseAndKeepsTheCameraOrientation) {
    auto image = Image::filled({16, 8}, Color::rgb255(40, 120, 220));
    std::string jpeg = image->toJPEG(0.9);
    auto back = Image::fromJPEG(jpeg);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), (Size{16, 8}));
    EXPECT_EQ(back->orientation(), ImageOrientation::Up);
    expectImageColorNear(back->pixel(5, 5), Color::rgb255(40, 120, 220), 4 / 255.0);

    auto portrait = Image::fromJPEG(withExifOrientation(jpeg, 6));
    ASSERT_TRUE(portrait);
    EXPECT_EQ(portrait->orientation(), ImageOrientation::Right);
    EXPECT_EQ(portrait->size(), (Size{8, 16}));  // points are upright; pixels are as stored
    EXPECT_EQ(portrait->pixelWidth(), 16);
}

TEST(Image, BadBytesGiveNothing) {
    EXPECT_EQ(Image::fromPNG("not a png"), nullptr);
    EXPECT_EQ(Image::fromJPEG("\xff\xd8 not really"), nullptr);
    EXPECT_EQ(Image::fromJPEG(""), nullptr);
    std::string png = sample()->toPNG();
    EXPECT_EQ(Image::fromPNG(png.substr(0, png.size() / 2)), nullptr);
    EXPECT_EQ(Image::fromFile("/nonexistent/picture.png"), nullptr);
}

// A header that claims a picture far beyond any real one: nothing is allocated for it.
TEST(Image, PicturesClaimingTooManyPixelsGiveNothing) {
    std::string png = sample()->toPNG();
    // IHDR's width and height follow the signature, the chunk length and "IHDR".
    auto putBig = [](std::string& bytes, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(v >> (24 - 8 * i));
    };
    putBig(png, 16, 60000);
    putBig(png, 20, 60000);
    putBig(png, 29, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
    EXPECT_EQ(Image::fromPNG(png), nullptr);

    // A JPEG's frame header (SOF0) holds height then width after the precision byte.
    std::string jpeg = sample()->toJPEG(0.9);
    size_t sof = jpeg.find("\xff\xc0");
    ASSERT_NE(sof, std::string::npos);
    jpeg[sof + 5] = jpeg[sof + 7] = char(0xc0);  // 49152 x 49152
    jpeg[sof + 6] = jpeg[sof + 8] = 0;
    EXPECT_EQ(Image::fromJPEG(jpeg), nullptr);
}

TEST(Image, FilesAndBundleImagesPreferTheDoubleScaleVariant) {
    std::string resources = paths::join(paths::temporary(), "image-test-resources");
    std::string images = paths::join(resources, "images");
    ASSERT_TRUE(paths::createDirectories(images));
    ASSERT_TRUE(Image::filled({4, 3}, Color::red(), 2)->writePNG(paths::join(images, "icon@2x.png")));
    ASSERT_TRUE(Image::filled({4, 3}, Color::blue())->writePNG(paths::join(images, "icon.png")));
    ASSERT_TRUE(Image::filled({5, 5}, Color::green())->writePNG(paths::join(images, "plain.png")));

    std::string previous = Bundle::main().resourcePath();
    setenv("BUS_RESOURCES", resources.c_str(), 1);
    Bundle::main().reload();

    auto icon = Image::named("icon.png");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->scale(), 2);
    EXPECT_EQ(icon->size(), (Size{4, 3}));
    EXPECT_EQ(icon->name(), "icon.png");
    expectImageColorNear(icon->pixel(0, 0), Color::red());
    EXPECT_EQ(Image::named("icon.png"), icon);  // cached

    auto plain = Image::named("plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->scale(), 1);
    EXPECT_EQ(Image::named("missing.png"), nullptr);

    auto file = Image::fromFile(paths::join(images, "icon@2x.png"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->scale(), 2);

    setenv("BUS_RESOURCES", previous.c_str(), 1);
    Bundle::main().reload();
}

// A full-screen picture shown once (a guide) is megabytes decoded: the bundle's cache
// shares it while something shows it and lets it go after; icons stay cached for good.
TEST(Image, BundleImagesTooLargeToKeepAreSharedOnlyWhileInUse) {
    std::string resources = paths::join(paths::temporary(), "image-test-large-resources");
    std::string images = paths::join(resources, "images");
    ASSERT_TRUE(paths::createDirectories(images));
    ASSERT_TRUE(Image::filled({320, 568}, Color::black().withAlpha(0.7), 2)->writePNG(paths::join(images, "guide@2x.png")));
    ASSERT_TRUE(Image::filled({4, 3}, Color::red(), 2)->writePNG(paths::join(images, "small@2x.png")));
    std::string previous = Bundle::main().resourcePath();
    setenv("BUS_RESOURCES", resources.c_str(), 1);
    Bundle::main().reload();

    auto guide = Image::named("guide.png");
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->byteCount(), size_t(640 * 1136 * 4));
    EXPECT_EQ(Image::named("guide.png"), guide) << "one copy while shown";
    std::weak_ptr<const Image> shown = guide;
    guide.reset();
    EXPECT_TRUE(shown.expired()) << "nothing shows it, so nothing keeps its pixels";
    auto again = Image::named("guide.png");
    ASSERT_TRUE(again) << "read again when shown again";
    expectImageColorNear(again->pixel(10, 10), Color::black().withAlpha(0.7));

    std::weak_ptr<const Image> small = Image::named("small.png");
    EXPECT_FALSE(small.expired()) << "small images stay cached";

    setenv("BUS_RESOURCES", previous.c_str(), 1);
    Bundle::main().reload();
}

TEST(Image, SizeFollowsScaleAndOrientation) {
    struct Case {
        ImageOrientation orientation;
        Size expected;
    };
    const Case cases[] = {{ImageOrientation::Up, {20, 10}},         {ImageOrientation::Down, {20, 10}},
                          {ImageOrientation::Left, {10, 20}},       {ImageOrientation::Right, {10, 20}},
                          {ImageOrientation::UpMirrored, {20, 10}}, {ImageOrientation::LeftMirrored, {10, 20}},
                          {ImageOrientation::RightMirrored, {10, 20}}};
    for (const auto& c : cases) {
        Image image(40, 20, 2, c.orientation);
        EXPECT_EQ(image.size(), c.expected);
    }
}

TEST(Image, ScaledToRedrawsAtTheNewSize) {
    auto image = Image::filled({2, 2}, Color::green());
    image->data()[0] = Image::filled({1, 1}, Color::red())->data()[0];  // top left red
    auto big = image->scaledTo({8, 8}, 2);
    EXPECT_EQ(big->pixelWidth(), 16);
    EXPECT_EQ(big->scale(), 2);
    expectImageColorNear(big->pixel(0, 0), Color::red());
    expectImageColorNear(big->pixel(15, 15), Color::green());
    expectImageColorNear(big->pixel(15, 0), Color::green());
}

TEST(Image, AStretchableImageGrowsOnlyBetweenItsCaps) {
    // Two red columns, the green one that stretches, two blue ones.
    auto image = Image::filled({5, 3}, Color::green());
    const uint32_t red = Image::filled({1, 1}, Color::red())->data()[0];
    const uint32_t blue = Image::filled({1, 1}, Color::blue())->data()[0];
    for (int y = 0; y < 3; ++y)
        for (int x : {0, 1, 3, 4}) image->data()[y * 5 + x] = x < 2 ? red : blue;
    auto stretchable = image->stretchableImage(2, 0);
    EXPECT_EQ(stretchable->leftCapWidth(), 2);
    EXPECT_EQ(stretchable->topCapHeight(), 0);
    EXPECT_EQ(image->leftCapWidth(), 0) << "the original stays as it was";
    EXPECT_EQ(image->stretchableImage(5, 3)->leftCapWidth(), 0) << "a cap that leaves nothing to stretch is none";

    struct Case {
        std::shared_ptr<const Image> image;
        Color at1, at10, at30, at38;
    };
    // A plain stretch spreads each column; the stretchable one keeps its caps 2 points wide.
    const Case cases[] = {
        {image, Color::red(), Color::red(), Color::blue(), Color::blue()},
        {stretchable, Color::red(), Color::green(), Color::green(), Color::blue()},
    };
    for (const Case& c : cases) {
        auto drawn = GraphicsContext::render({40, 6}, 1, [&](GraphicsContext& g) {
            drawing::drawImage(g, c.image, {0, 0, 40, 6});
        });
        expectImageColorNear(drawn->pixel(1, 3), c.at1);
        expectImageColorNear(drawn->pixel(10, 3), c.at10);
        expectImageColorNear(drawn->pixel(30, 3), c.at30);
        expectImageColorNear(drawn->pixel(38, 3), c.at38);
    }
}

namespace {

// The pixel every decoding test draws: straight RGBA that varies along both axes.
struct Rgba {
    uint8_t r, g, b, a;
};
Rgba testPixel(int x, int y) {
    return {uint8_t(x * 25), uint8_t(y * 31), uint8_t(200 - x * 9), uint8_t(255 - (x + y) * 13)};
}
uint32_t premultipliedWord(Rgba p) {
    auto mul = [a = p.a](uint8_t c) { return uint32_t((c * a + 127) / 255); };
    return uint32_t(p.a) << 24 | mul(p.r) << 16 | mul(p.g) << 8 | mul(p.b);
}

// A PNG of any colour type written by libpng's own writer, from what `samples` gives
// for each pixel (already in that type's channels and depth).
std::string writePng(int width, int height, int colorType, int depth, bool interlaced,
                     const std::function<std::vector<uint16_t>(int, int)>& samples,
                     const std::vector<png_color>& palette = {}, const std::vector<png_byte>& alphas = {}) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out, [](png_structp p, png_bytep data, size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!alphas.empty()) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    png_write_info(png, info);
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::vector<png_byte>& row = rows[size_t(y)];
        int bits = 0;
        uint32_t pending = 0;
        for (int x = 0; x < width; ++x)
            for (uint16_t sample : samples(x, y)) {
                if (depth == 16) {
                    row.push_back(png_byte(sample >> 8));
                    row.push_back(png_byte(sample));
                } else {
                    pending = pending << depth | sample;
                    bits += depth;
                    if (bits == 8) row.push_back(png_byte(pending)), bits = 0, pending = 0;
                }
            }
        if (bits) row.push_back(png_byte(pending << (8 - bits)));
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A PNG of 8-bit grey written chunk by chunk, its image data compressed as given.
std::string greyPngWithData(int width, int height, const std::string& compressed, bool withEnd = true) {
    auto big32 = [](std::string& s, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) s += char(v >> shift);
    };
    auto chunk = [&](std::string& png, const std::string& type, const std::string& data) {
        big32(png, uint32_t(data.size()));
        const std::string body = type + data;
        png += body;
        big32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string png("\x89PNG\r\n\x1a\n", 8), header;
    big32(header, uint32_t(width));
    big32(header, uint32_t(height));
    header += std::string("\x08\0\0\0\0", 5);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", compressed);
    if (withEnd) chunk(png, "IEND", "");
    return png;
}

std::string zlibOf(const std::string& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()),
              9);
    out.resize(size);
    return out;
}

}  // namespace

// Every kind of PNG, interlaced or not, becomes Cairo's premultiplied words; only an
// image with alpha is premultiplied and marked as not opaque.
TEST(ImageDecoding, EveryKindOfPngBecomesPremultipliedWords) {
    const std::vector<png_color> palette = {{255, 0, 0}, {0, 128, 255}, {10, 20, 30}, {250, 250, 250}};
    const std::vector<png_byte> paletteAlpha = {255, 128, 0};  // the last entry is opaque
    auto paletteIndex = [](int x, int y) { return (x + 2 * y) % 4; };
    struct Case {
        const char* name;
        int colorType, depth;
        std::function<std::vector<uint16_t>(int, int)> samples;
        std::function<Rgba(int, int)> expected;
        bool opaque;
        std::vector<png_color> palette = {};
        std::vector<png_byte> alphas = {};
    };
    const Case cases[] = {
        {"RGB", PNG_COLOR_TYPE_RGB, 8,
         [](int x, int y) { auto p = testPixel(x, y); return std::vector<uint16_t>{p.r, p.g, p.b}; },
         [](int x, int y) { auto p = testPixel(x, y); return Rgba{p.r, p.g, p.b, 255}; }, true},
        {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8,
         [](int x, int y) { auto p = testPixel(x, y); return std::vector<uint16_t>{p.r, p.g, p.b, p.a}; },
         testPixel, false},
        {"16-bit RGB", PNG_COLOR_TYPE_RGB, 16,
         [](int x, int y) {
             auto p = testPixel(x, y);
             return std::vector<uint16_t>{uint16_t(p.r << 8 | 0x5a), uint16_t(p.g << 8 | 0x5a), uint16_t(p.b << 8 | 0x5a)};
         },
         [](int x, int y) { auto p = testPixel(x, y); return Rgba{p.r, p.g, p.b, 255}; }, true},
        {"grey", PNG_COLOR_TYPE_GRAY, 8, [](int x, int y) { return std::vector<uint16_t>{testPixel(x, y).g}; },
         [](int x, int y) { auto g = testPixel(x, y).g; return Rgba{g, g, g, 255}; }, true},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8,
         [](int x, int y) { auto p = testPixel(x, y); return std::vector<uint16_t>{p.g, p.a}; },
         [](int x, int y) { auto p = testPixel(x, y); return Rgba{p.g, p.g, p.g, p.a}; }, false},
        {"1-bit grey", PNG_COLOR_TYPE_GRAY, 1, [](int x, int y) { return std::vector<uint16_t>{uint16_t((x + y) & 1)}; },
         [](int x, int y) { uint8_t v = (x + y) & 1 ? 255 : 0; return Rgba{v, v, v, 255}; }, true},
        {"palette with transparency", PNG_COLOR_TYPE_PALETTE, 8,
         [&](int x, int y) { return std::vector<uint16_t>{uint16_t(paletteIndex(x, y))}; },
         [&](int x, int y) {
             const int i = paletteIndex(x, y);
             const png_color c = palette[size_t(i)];
             return Rgba{c.red, c.green, c.blue, i < 3 ? paletteAlpha[size_t(i)] : uint8_t(255)};
         },
         false, palette, paletteAlpha},
    };
    // Odd sizes leave Adam7's passes with partial blocks at the edges.
    constexpr int width = 9, height = 7;
    for (const Case& c : cases)
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (interlaced ? ", interlaced" : ""));
            auto image = Image::fromPNG(writePng(width, height, c.colorType, c.depth, interlaced, c.samples, c.palette,
                                                 c.alphas),
                                        2, {width, height, true});
            ASSERT_TRUE(image);
            EXPECT_EQ(image->isOpaque(), c.opaque);
            EXPECT_EQ(image->scale(), 2);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(image->data()[y * width + x], premultipliedWord(c.expected(x, y))) << x << "," << y;
        }
}

// The size is checked against what was asked for before a pixel is decoded.
TEST(ImageDecoding, AnImageOfAnotherSizeThanAskedForGivesNothing) {
    const std::string png = sample()->toPNG(), jpeg = sample()->toJPEG(0.9);
    struct Case {
        ImageDecodeRules rules;
        bool decodes;
    };
    const Case cases[] = {{{3, 2, true}, true}, {{0, 0, false}, true}, {{2, 3, true}, false},
                          {{3, 0, false}, true}, {{6, 4, false}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rules.width) + "x" + std::to_string(c.rules.height));
        EXPECT_EQ(Image::fromPNG(png, 1, c.rules) != nullptr, c.decodes);
        EXPECT_EQ(Image::fromJPEG(jpeg, 1, c.rules) != nullptr, c.decodes);
    }
}

// What libpng and libjpeg only warn about: taken as it comes by default (as before,
// where the pixels are all there), refused by a strict reading.
TEST(ImageDecoding, AStrictReadingRefusesDataThatIsCutShortCorruptOrRunsOn) {
    const std::string rows(7 * 10, '\0');  // 9 x 7 grey, a filter byte a row
    std::string badChecksum = zlibOf(rows);
    badChecksum.back() ^= 1;
    // Enough image data that a cut falls in it, not in the tables before it.
    Image gradient(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) gradient.data()[y * 64 + x] = premultipliedWord({uint8_t(x * 4), uint8_t(y * 4), 90, 255});
    const std::string jpeg = gradient.toJPEG(0.9);
    struct Case {
        const char* name;
        std::string bytes;
        bool lenientDecodes;
    };
    const Case cases[] = {
        {"compressed data running on past the pixels", greyPngWithData(9, 7, zlibOf(rows + std::string(1 << 20, '\0'))),
         true},
        {"no end", greyPngWithData(9, 7, zlibOf(rows), false), true},
        // The checksum ends the last row's data: that row never arrives.
        {"a wrong checksum of the image data", greyPngWithData(9, 7, badChecksum), false},
        {"a JPEG cut short", jpeg.substr(0, jpeg.size() * 2 / 3), true},
        {"a JPEG without its end", jpeg.substr(0, jpeg.size() - 2), true},
    };
    ASSERT_TRUE(Image::fromPNG(greyPngWithData(9, 7, zlibOf(rows)), 1, {9, 7, true})) << "the sound one decodes";
    ASSERT_TRUE(Image::fromJPEG(jpeg, 1, {64, 64, true}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool png = c.bytes.starts_with("\x89PNG");
        auto decode = [&](bool strict) {
            return png ? Image::fromPNG(c.bytes, 1, {0, 0, strict}) : Image::fromJPEG(c.bytes, 1, {0, 0, strict});
        };
        EXPECT_EQ(decode(false) != nullptr, c.lenientDecodes);
        EXPECT_EQ(decode(true), nullptr);
    }
}

// Pixels that are not there are never made up: a PNG whose data ends before its last
// row gives nothing however lenient the reading.
TEST(ImageDecoding, APngWithRowsMissingGivesNothing) {
    const std::string rows(7 * 10, '\0');
    const std::string whole = zlibOf(rows);
    EXPECT_EQ(Image::fromPNG(greyPngWithData(9, 7, zlibOf(rows.substr(0, 50)))), nullptr);
    EXPECT_EQ(Image::fromPNG(greyPngWithData(9, 7, whole.substr(0, whole.size() / 2))), nullptr);
}

namespace {

// A picture far larger than the box it is shown in is decoded reduced by a whole factor
// to what the box shows, each pixel the average of those it stands for (premultiplied,
// so that clear pixels lend no colour); one that covers the box less than twice over
// is decoded whole.
TEST(Image, APictureFarLargerThanItsBoxIsDecodedReduced) {
    // 64 x 30: the left 44 columns opaque red, the rest clear green.
    auto samples = [](int x, int) {
        return x < 44 ? std::vector<uint16_t>{255, 0, 0, 255} : std::vector<uint16_t>{0, 255, 0, 0};
    };
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "plain");
        const std::string png = writePng(64, 30, PNG_COLOR_TYPE_RGBA, 8, interlaced, samples);
        ImageDecodeRules rules;
        rules.fitWidth = 8;
        rules.fitHeight = 3;
        auto image = Image::fromPNG(png, 1, rules);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), 8);
        EXPECT_EQ(image->pixelHeight(), 4) << "the last band has six rows";
        for (int y : {0, 3}) {
            expectImageColorNear(image->pixel(0, y), Color(1, 0, 0, 1));
            expectImageColorNear(image->pixel(7, y), Color(0, 0, 0, 0));
            // Columns 40 to 47: four red, four clear.
            expectImageColorNear(image->pixel(5, y), Color(1, 0, 0, 0.5), 2.0 / 255);
        }
        rules.fitWidth = 40;
        rules.fitHeight = 20;
        auto whole = Image::fromPNG(png, 1, rules);
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->pixelWidth(), 64) << "less than twice the box: whole";
    }

    // The JPEG decoder's own scaling: by 2, 4 or 8, rounded up.
    auto jpegSource = std::make_shared<Image>(100, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) jpegSource->data()[y * 100 + x] = x < 50 ? 0xffff0000u : 0xff0000ffu;
    const std::string jpeg = jpegSource->toJPEG(0.9);
    struct Case {
        int fitWidth, fitHeight, width, height;
    } cases[] = {{10, 5, 13, 5}, {25, 10, 25, 10}, {50, 20, 50, 20}, {60, 20, 100, 40}, {1, 1, 13, 5}};
    for (const Case& c : cases) {
        ImageDecodeRules rules;
        rules.fitWidth = c.fitWidth;
        rules.fitHeight = c.fitHeight;
        auto image = Image::fromJPEG(jpeg, 1, rules);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.width) << c.fitWidth;
        EXPECT_EQ(image->pixelHeight(), c.height) << c.fitWidth;
        expectImageColorNear(image->pixel(0, 0), Color(1, 0, 0, 1), 12.0 / 255);
        expectImageColorNear(image->pixel(image->pixelWidth() - 1, image->pixelHeight() - 1), Color(0, 0, 1, 1),
                             12.0 / 255);
    }
}

}  // namespace
