/*
 * Checks that an ImageView given a deferred decoding function runs it once, at whichever of
 * image(), currentImage(), sizeThatFits or drawing first needs the picture, and that a setImage
 * made before then drops the pending decoding. CountedDecode supplies the function together with a
 * shared run counter. Each case builds a fresh counter and view, so counts always start at zero.
 */
#include <gtest/gtest.h>

#include "kit/render/Renderer.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/ImageView.h"

using namespace kit;

namespace {

// Counts its decodings, each giving the same picture.
struct CountedDecode {
    // Shared so that every closure returned by function() counts into the same integer the test
    // reads, even after the view keeps its own copy of the closure.
    std::shared_ptr<int> runs = std::make_shared<int>(0);
    // Filled at scale 2 but sized 32 by 48, which is the size the tests expect sizeThatFits to
    // report.
    ImagePtr picture = Image::filled({32, 48}, Color::red(), 2);

    std::function<ImagePtr()> function() const {
        // Captures the pointers by value, so the closure does not depend on this CountedDecode
        // staying alive.
        return [runs = runs, picture = picture] {
            ++*runs;
            return picture;
        };
    }
};

TEST(ImageViewDecoding, DecodedOnceAtTheFirstQuestionWhicheverItIs) {
    struct Case {
        const char* name;
        std::function<void(const ImageView&)> ask;
    };
    const Case cases[] = {
        {"image", [](const ImageView& v) { (void)v.image(); }},
        {"currentImage", [](const ImageView& v) { (void)v.currentImage(); }},
        {"sizeThatFits", [](const ImageView& v) { (void)v.sizeThatFits({}); }},
    };
    // A fresh decode and view per case means the count of 0 before asking and 1 after can only
    // come from that one question.
    for (const Case& c : cases) {
        CountedDecode decode;
        auto view = make<ImageView>(Rect{0, 0, 10, 10});
        view->setImageDecodedBy(decode.function());
        EXPECT_EQ(*decode.runs, 0) << c.name;
        c.ask(*view);
        EXPECT_EQ(*decode.runs, 1) << c.name;
        EXPECT_EQ(view->image(), decode.picture) << c.name;
        EXPECT_EQ(view->currentImage(), decode.picture) << c.name;
        EXPECT_EQ(view->sizeThatFits({}), (Size{32, 48})) << c.name;
        // Still one run after every question has been asked again, so the decoded picture is kept
        // and reused rather than decoded a second time.
        EXPECT_EQ(*decode.runs, 1) << c.name;
    }
}

TEST(ImageViewDecoding, DrawingShowsWhatTheDecodingGives) {
    CountedDecode decode;
    auto deferred = make<ImageView>(Rect{0, 0, 32, 48});
    deferred->setImageDecodedBy(decode.function());
    auto direct = make<ImageView>(Rect{0, 0, 32, 48});
    direct->setImage(decode.picture);
    auto draw = [](View& view) {
        render::Renderer renderer;
        return GraphicsContext::render({32, 48}, 2, [&](GraphicsContext& g) { renderer.drawView(view, g); });
    };
    // Drawing the deferred view must trigger the decoding; identical PNG bytes show it draws
    // exactly like a view given the picture directly.
    const auto drawn = draw(*deferred);
    EXPECT_EQ(*decode.runs, 1);
    EXPECT_EQ(drawn->toPNG(), draw(*direct)->toPNG());
    // Pixel 10,10 lies inside the red fill, so the red channel is full.
    EXPECT_EQ(drawn->pixel(10, 10).r, 1.0);
}

TEST(ImageViewDecoding, AnImageSetBeforeTheQuestionReplacesTheDecoding) {
    // Both a real image and a null ImagePtr count as setting an image and must cancel the pending
    // decoding.
    for (ImagePtr later : {ImagePtr(Image::filled({4, 4}, Color::black())), ImagePtr()}) {
        CountedDecode decode;
        auto view = make<ImageView>(Rect{0, 0, 10, 10});
        view->setImageDecodedBy(decode.function());
        view->setImage(later);
        EXPECT_EQ(view->image(), later);
        EXPECT_EQ(*decode.runs, 0);
    }
}

}  // namespace
