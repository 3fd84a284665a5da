#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "kit/ui/GraphicsContext.h"
#include "kit/ui/Image.h"
#include "kit/ui/TextLayout.h"
#include "kit/ui/TextRun.h"

using namespace kit;

namespace {

double alphaAt(const Image& image, int x, int y) { return image.pixel(x, y).a; }

void expectColorNear(const Color& actual, const Color& expected, double tolerance = 1.5 / 255) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << actual.toString() << " vs " << expected.toString();
    EXPECT_NEAR(actual.g, expected.g, tolerance) << actual.toString() << " vs " << expected.toString();
    EXPECT_NEAR(actual.b, expected.b, tolerance) << actual.toString() << " vs " << expected.toString();
    EXPECT_NEAR(actual.a, expected.a, tolerance) << actual.toString() << " vs " << expected.toString();
}

// 2 x 2 pixels: red green / blue white.
std::shared_ptr<Image> quad(ImageOrientation orientation) {
    auto image = std::make_shared<Image>(2, 2, 1, orientation);
    const Color colors[] = {Color::red(), Color::green(), Color::blue(), Color::white()};
    for (int i = 0; i < 4; ++i) image->data()[i] = Image::filled({1, 1}, colors[i])->data()[0];
    return image;
}

std::vector<Color> pixels(const Image& image) {
    std::vector<Color> out;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) out.push_back(image.pixel(x, y));
    return out;
}

}  // namespace

TEST(GraphicsContext, FillsRectanglesInPointsAtTheScale) {
    auto image = GraphicsContext::render({10, 10}, 2, [](GraphicsContext& g) {
        g.setFillColor(Color::red());
        g.fillRect({2, 2, 4, 4});
    });
    EXPECT_EQ(image->pixelWidth(), 20);
    expectColorNear(image->pixel(4, 4), Color::red());
    expectColorNear(image->pixel(11, 11), Color::red());
    EXPECT_EQ(alphaAt(*image, 3, 3), 0);
    EXPECT_EQ(alphaAt(*image, 12, 12), 0);
}

TEST(GraphicsContext, RoundedRectanglesLeaveTheCornersOut) {
    auto image = GraphicsContext::render({20, 20}, 1, [](GraphicsContext& g) {
        g.setFillColor(Color::blue());
        g.addPath(Path::roundedRect({0, 0, 20, 20}, 8));
        g.fillPath();
    });
    EXPECT_EQ(alphaAt(*image, 0, 0), 0);
    EXPECT_EQ(alphaAt(*image, 1, 1), 0);  // 9.2 from the corner arc's centre
    EXPECT_GT(alphaAt(*image, 2, 2), 0);
    EXPECT_EQ(alphaAt(*image, 19, 19), 0);
    expectColorNear(image->pixel(0, 10), Color::blue());
    expectColorNear(image->pixel(10, 0), Color::blue());
    expectColorNear(image->pixel(10, 10), Color::blue());
}

TEST(GraphicsContext, FillAndStrokeClearAndClip) {
    auto image = GraphicsContext::render({20, 20}, 1, [](GraphicsContext& g) {
        g.setFillColor(Color::blue());
        g.setStrokeColor(Color::white());
        g.setLineWidth(2);
        g.addPath(Path::rect({2, 2, 16, 16}));
        g.drawPath(PathDrawingMode::FillStroke);
        g.clearRect({9, 9, 2, 2});
        g.saveState();
        g.clipToRect({0, 0, 5, 20});
        g.setFillColor(Color::red());
        g.fillRect({0, 0, 20, 1});
        g.restoreState();
        g.fillRect({0, 19, 20, 1});  // clip and colour are back to before the save
    });
    expectColorNear(image->pixel(1, 10), Color::white());  // the stroke straddles the edge
    expectColorNear(image->pixel(2, 10), Color::white());
    expectColorNear(image->pixel(5, 10), Color::blue());
    EXPECT_EQ(alphaAt(*image, 10, 10), 0);
    expectColorNear(image->pixel(4, 0), Color::red());
    EXPECT_EQ(alphaAt(*image, 5, 0), 0);
    expectColorNear(image->pixel(15, 19), Color::blue());
}

TEST(GraphicsContext, AlphaAndAntialiasing) {
    auto image = GraphicsContext::render({4, 4}, 1, [](GraphicsContext& g) {
        g.setAlpha(0.5);
        g.setFillColor(Color::red());
        g.fillRect({0, 0, 4, 2});
        g.setAlpha(1);
        g.setAntialias(false);
        g.fillRect({0.5, 2.5, 2, 1});  // half pixels: each pixel is all in or all out
    });
    EXPECT_NEAR(alphaAt(*image, 1, 1), 0.5, 0.01);
    for (int x = 0; x < 4; ++x)
        for (int y = 2; y < 4; ++y) EXPECT_TRUE(alphaAt(*image, x, y) == 0 || alphaAt(*image, x, y) == 1);
}

TEST(GraphicsContext, ShadowsFallBelowTheShape) {
    auto draw = [](double blur) {
        return GraphicsContext::render({40, 40}, 2, [blur](GraphicsContext& g) {
            g.setShadow({0, 3}, blur, Color::blue());
            g.setFillColor(Color::white());
            g.fillRect({10, 10, 10, 10});
        });
    };
    auto sharp = draw(0);
    expectColorNear(sharp->pixel(30, 30), Color::white());
    expectColorNear(sharp->pixel(30, 44), Color::blue());  // y 22 in points: under the shape
    EXPECT_EQ(alphaAt(*sharp, 30, 47), 0);
    EXPECT_EQ(alphaAt(*sharp, 30, 18), 0);  // nothing above

    auto soft = draw(2);
    EXPECT_GT(alphaAt(*soft, 30, 47), 0);
    EXPECT_LT(alphaAt(*soft, 30, 47), 1);
    expectColorNear(soft->pixel(30, 30), Color::white());
}

// A view that casts the same shadow in every frame keeps it blurred. Drawn from the
// cache it must be the shadow drawn afresh: moved by whole pixels, by part of a pixel,
// and partly off the target, where the fresh one blurs only what can show.
TEST(GraphicsContext, ACachedPathShadowIsTheShadowDrawnAfresh) {
    const Path bubble = Path::roundedRect({0, 0, 30, 16}, 6);
    struct Case {
        const char* name;
        Point at;
    } cases[] = {
        {"inside", {10, 10}},
        {"moved by whole pixels", {13.5, 7}},
        {"moved by part of a pixel", {10.3, 10.2}},
        {"partly off the left and top", {-12, -9}},
        {"partly off the right and bottom", {45, 38}},
    };
    ShadowCache cache;
    for (bool primed : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (primed ? ", the cache made elsewhere" : ""));
            auto draw = [&](bool cached) {
                return GraphicsContext::render({60, 50}, 2, [&](GraphicsContext& g) {
                    g.translate(c.at.x, c.at.y);
                    if (cached) g.drawPathShadow(bubble, {0, 1}, 4, Color(0, 0, 0, 0.35), cache);
                    else g.drawPathShadow(bubble, {0, 1}, 4, Color(0, 0, 0, 0.35));
                });
            };
            auto fresh = draw(false);
            auto cached = draw(true);
            ASSERT_EQ(pixels(*cached).size(), pixels(*fresh).size());
            const auto want = pixels(*fresh), got = pixels(*cached);
            int differing = 0;
            for (size_t i = 0; i < want.size(); ++i)
                if (std::abs(want[i].a - got[i].a) > 0.5 / 255) ++differing;
            EXPECT_EQ(differing, 0);
            EXPECT_GT(std::count_if(got.begin(), got.end(), [](const Color& p) { return p.a > 0; }), 0);
        }
    }
    // Another outline is blurred anew, not drawn from the old one.
    auto other = GraphicsContext::render({60, 50}, 2, [&](GraphicsContext& g) {
        g.drawPathShadow(Path::rect({0, 0, 4, 4}), {0, 0}, 0, Color::black(), cache);
    });
    EXPECT_GT(alphaAt(*other, 2, 2), 0.9);
    EXPECT_EQ(alphaAt(*other, 20, 20), 0);
}

TEST(GraphicsContext, LinearGradientFillsOnlyBetweenItsEnds) {
    auto image = GraphicsContext::render({4, 20}, 1, [](GraphicsContext& g) {
        g.drawLinearGradient({{0, Color::white()}, {1, Color::white(1, 0)}}, {0, 0}, {0, 10});
    });
    EXPECT_GT(alphaAt(*image, 1, 0), 0.9);
    EXPECT_NEAR(alphaAt(*image, 1, 5), 0.45, 0.05);
    EXPECT_GT(alphaAt(*image, 1, 2), alphaAt(*image, 1, 7));
    EXPECT_EQ(alphaAt(*image, 1, 15), 0);
}

TEST(GraphicsContext, ImagesAreDrawnUprightWhateverTheirOrientation) {
    const Color R = Color::red(), G = Color::green(), B = Color::blue(), W = Color::white();
    struct Case {
        ImageOrientation orientation;
        std::vector<Color> upright;  // row by row
    };
    const Case cases[] = {
        {ImageOrientation::Up, {R, G, B, W}},
        {ImageOrientation::Down, {W, B, G, R}},
        {ImageOrientation::Right, {B, R, W, G}},  // a quarter turn clockwise
        {ImageOrientation::Left, {G, W, R, B}},
        {ImageOrientation::UpMirrored, {G, R, W, B}},
        {ImageOrientation::DownMirrored, {B, W, R, G}},
        {ImageOrientation::LeftMirrored, {R, B, G, W}},
        {ImageOrientation::RightMirrored, {W, G, B, R}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        auto image = quad(c.orientation);
        auto drawn = GraphicsContext::render({2, 2}, 1, [&](GraphicsContext& g) { g.drawImage(*image, {0, 0, 2, 2}); });
        auto got = pixels(*drawn);
        for (size_t i = 0; i < 4; ++i) expectColorNear(got[i], c.upright[i]);
    }
}

TEST(GraphicsContext, BitmapContextsDrawPixelsAsThePhoneDoes) {
    // Drawing code written for the phone's bitmap contexts: a photo taken upright
    // (stored turned, orientation right) comes out upright with the transform it
    // gives for that orientation.
    auto photo = quad(ImageOrientation::Right);
    auto transform = AffineTransform::identity().translated(0, 2).rotated(-M_PI / 2);
    auto fixed = GraphicsContext::renderBitmap({2, 2}, 1, [&](GraphicsContext& g) {
        g.concat(transform);
        g.drawImagePixels(*photo, {0, 0, 2, 2});
    });
    auto upright = GraphicsContext::render({2, 2}, 1, [&](GraphicsContext& g) { g.drawImage(*photo, {0, 0, 2, 2}); });
    auto a = pixels(*fixed), b = pixels(*upright);
    for (size_t i = 0; i < 4; ++i) expectColorNear(a[i], b[i]);

    // Without a flip the same call shows the pixels upside down, as on the phone.
    auto flipped = GraphicsContext::render({2, 2}, 1, [&](GraphicsContext& g) {
        g.drawImagePixels(*quad(ImageOrientation::Up), {0, 0, 2, 2});
    });
    expectColorNear(flipped->pixel(0, 0), Color::blue());
}

TEST(GraphicsContext, PatternColoursTile) {
    auto tile = quad(ImageOrientation::Up);
    auto image = GraphicsContext::render({6, 2}, 1, [&](GraphicsContext& g) {
        g.setFillColor(Color::patternImage(tile));
        g.fillRect({0, 0, 6, 2});
    });
    expectColorNear(image->pixel(2, 0), Color::red());
    expectColorNear(image->pixel(5, 1), Color::white());
}

TEST(GraphicsContext, TextIsDrawnInsideItsRectangle) {
    Font font(14);
    Size drawn;
    auto image = GraphicsContext::render({100, 40}, 2, [&](GraphicsContext& g) {
        g.setFillColor(Color::black());
        drawn = g.drawText("实时公交", {0, 0, 100, 20}, font, TextAlignment::Center);
    });
    EXPECT_EQ(drawn, font.measure("实时公交"));
    int left = 200, right = -1, bottom = -1;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x)
            if (alphaAt(*image, x, y) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    // About 56 points of ink centred in 100: 22 points either side, in pixels.
    EXPECT_NEAR(left, 44, 6);
    EXPECT_NEAR(right, 156, 6);
    EXPECT_LT(bottom, 40);

    // Cut at the rectangle: two lines do not fit in one line's height.
    auto cut = GraphicsContext::render({60, 60}, 1, [&](GraphicsContext& g) {
        drawn = g.drawText("实时公交实时公交", {0, 0, 40, 20}, font, TextAlignment::Left, LineBreakMode::TruncateTail);
    });
    EXPECT_LE(drawn.width, 40);
    EXPECT_EQ(drawn.height, std::ceil(font.lineHeight()));
    for (int y = 21; y < 60; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(alphaAt(*cut, x, y), 0) << x << "," << y;
}

// A frame draws mostly what the frame before drew: the same text in the same font,
// width and alignment is shaped once and drawn the same from then on, while any of
// those changing lays the text out anew.
TEST(GraphicsContext, TextIsShapedOnceUntilWhatItDependsOnChanges) {
    Font font(15);
    auto draw = [&](std::string_view text, double width, TextAlignment alignment) {
        return GraphicsContext::render({120, 30}, 2, [&](GraphicsContext& g) {
            g.setFillColor(Color::black());
            g.drawText(text, {0, 0, width, 20}, font, alignment, LineBreakMode::TruncateTail);
        });
    };
    // Of its own in this process, which may have drawn other texts before.
    const std::string text = "约2分5秒 " + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    auto first = draw(text, 110, TextAlignment::Left);
    const uint64_t setUp = TextLayout::layoutsSetUp();
    auto again = draw(text, 110, TextAlignment::Left);
    EXPECT_EQ(TextLayout::layoutsSetUp(), setUp) << "drawn again without shaping";
    EXPECT_EQ(pixels(*again), pixels(*first));

    struct Change {
        const char* name;
        std::string text;
        double width;
        TextAlignment alignment;
    } changes[] = {
        {"text", text + "!", 110, TextAlignment::Left},
        {"width", text, 40, TextAlignment::Left},
        {"alignment", text, 110, TextAlignment::Right},
    };
    for (const Change& c : changes) {
        const uint64_t before = TextLayout::layoutsSetUp();
        auto changed = draw(c.text, c.width, c.alignment);
        EXPECT_EQ(TextLayout::layoutsSetUp(), before + 1) << c.name;
        EXPECT_NE(pixels(*changed), pixels(*first)) << c.name;
    }
    EXPECT_EQ(pixels(*draw(text, 110, TextAlignment::Left)), pixels(*first)) << "the first layout is still right";
}

// A list measures all its rows to lay itself out: measuring them again (the next
// layout, the rows coming into view) shapes none of them, however many the list has;
// nor does measuring again texts with ranges of their own colour and font.
TEST(GraphicsContext, MeasuringALongListAgainShapesNothing) {
    Font font(15);
    const std::string seed = std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    auto title = [&](int i) { return "M" + std::to_string(i) + "路 换乘 B" + std::to_string(i * 7) + "路 " + seed; };
    struct Case {
        const char* name;
        TextRuns runs;
        int texts;
    };
    const Case cases[] = {
        {"plain", {}, 3000},
        {"with ranges", {{0, 4, Color::red(), Font(15, true)}}, 300},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.texts; ++i) font.measure(title(i), c.runs, 250, LineBreakMode::WordWrap, 0);
        const uint64_t setUp = TextLayout::layoutsSetUp();
        for (int i = 0; i < c.texts; ++i) font.measure(title(i), c.runs, 250, LineBreakMode::WordWrap, 0);
        EXPECT_EQ(TextLayout::layoutsSetUp(), setUp) << c.name;
    }
}

// What is kept of texts measured is bounded: measuring ever more texts lets go of
// those measured least lately, so one measured long ago is shaped again while one
// measured again all along is still known.
TEST(GraphicsContext, MeasuringKeepsTheTextsMeasuredLately) {
    Font font(15);
    const std::string seed = std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    const std::string filler(750, 'a');
    auto text = [&](int i) { return std::to_string(i) + " " + seed + " " + filler; };
    font.measure(text(0));
    const uint64_t setUp = TextLayout::layoutsSetUp();
    // More than the two megabytes of texts that are kept.
    const int texts = 3000;
    for (int i = 1; i < texts; ++i) {
        font.measure(text(i));
        font.measure(text(1));
    }
    EXPECT_EQ(TextLayout::layoutsSetUp(), setUp + texts - 1) << "the text measured all along was shaped once";
    font.measure(text(0));
    EXPECT_EQ(TextLayout::layoutsSetUp(), setUp + texts) << "measured long ago";
}

TEST(GraphicsContext, EmptyImagesAreHarmless) {
    auto image = GraphicsContext::render({0, 0}, 2, [](GraphicsContext& g) {
        g.setFillColor(Color::red());
        g.fillRect({0, 0, 10, 10});
        g.drawImage(Image(0, 0), {0, 0, 5, 5});
    });
    EXPECT_EQ(image->pixelWidth(), 0);
}
