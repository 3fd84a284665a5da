#include <gtest/gtest.h>

#include <cstdlib>

#include <zlib.h>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Paths.h"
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

void expectColorNear(const Color& actual, const Color& expected, double tolerance = 1.5 / 255) {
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
    expectColorNear(image->pixel(1, 0), Color::rgb255(200, 100, 50, 128 / 255.0));
    EXPECT_EQ(image->pixel(2, 0), Color::clear());  // outside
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
    expectColorNear(back->pixel(5, 5), Color::rgb255(40, 120, 220), 4 / 255.0);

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
    expectColorNear(icon->pixel(0, 0), Color::red());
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
    expectColorNear(big->pixel(0, 0), Color::red());
    expectColorNear(big->pixel(15, 15), Color::green());
    expectColorNear(big->pixel(15, 0), Color::green());
}
