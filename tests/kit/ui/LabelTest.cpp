/*
 * Tests Label defaults, hit testing, sizing, font fitting, redraw requests and colour choice, plus
 * ImageView sizing and highlighting. Sizes are compared with Font::measure of the same text rather
 * than fixed numbers, so the tests hold for whatever metrics the font reports. The measured height
 * of a single character serves as the height of one line.
 */
#include <gtest/gtest.h>

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

using namespace kit;

namespace {

// The tests need this to be wider than 100 points on one line at 17 points, and to need shrinking
// to fit 200 points.
const char* const longText = "开往火车站方向的公交车将在五分钟后到达本站，请提前做好上车准备";

TEST(LabelDefaults, AsOnThePhone) {
    auto label = make<Label>();
    EXPECT_EQ(label->font(), Font::systemFont(17));
    EXPECT_EQ(label->textColor(), Color::black());
    EXPECT_TRUE(label->backgroundColor().isClear());
    EXPECT_EQ(label->numberOfLines(), 1);
    EXPECT_EQ(label->lineBreakMode(), LineBreakMode::TruncateTail);
    EXPECT_EQ(label->textAlignment(), TextAlignment::Left);
    EXPECT_FALSE(label->isUserInteractionEnabled());
}

// Labels start with user interaction off, so hitTest passes over the label and returns the root
// behind it.
TEST(LabelHitTesting, ATapOnALabelReachesTheViewBehindIt) {
    auto root = make<View>(Rect{0, 0, 100, 100});
    auto label = make<Label>(Rect{0, 0, 100, 100});
    root->addSubview(label);
    EXPECT_EQ(root->hitTest({50, 50}), root);
}

// With numberOfLines at its default of 1, the offered width of 100 is ignored and the size equals
// the unwrapped measurement.
TEST(LabelSizing, OneLineIgnoresTheWidthOffered) {
    auto label = make<Label>();
    label->setText(longText);
    Size size = label->sizeThatFits({100, 0});
    Size oneLine = label->font().measure(longText);
    EXPECT_EQ(size, oneLine);
    EXPECT_GT(size.width, 100);
    EXPECT_EQ(size.height, label->font().measure("站").height);
}

TEST(LabelSizing, ManyLinesWrapWithinTheWidthAndStopAtTheLimit) {
    auto label = make<Label>();
    label->setFont(Font::systemFont(14));
    label->setText(longText);
    double line = label->font().measure("站").height;

    // Zero lifts the line limit, so the text wraps within the offered width.
    label->setNumberOfLines(0);
    Size wrapped = label->sizeThatFits({100, 0});
    EXPECT_LE(wrapped.width, 100);
    EXPECT_GE(wrapped.height, 4 * line);  // about 30 characters of 14 points in 100

    // A limit of two lines caps the height between one and three line heights.
    label->setNumberOfLines(2);
    Size twoLines = label->sizeThatFits({100, 0});
    EXPECT_GT(twoLines.height, line);
    EXPECT_LT(twoLines.height, 3 * line);

    label->sizeToFit();  // a label without a width has nothing to wrap in
    EXPECT_EQ(label->frame().size.height, line);
}

TEST(LabelSizing, EmptyTextHasNoSize) {
    auto label = make<Label>();
    EXPECT_EQ(label->sizeThatFits({100, 100}), Size());
}

TEST(LabelSizing, TextRectStaysInsideTheBounds) {
    auto label = make<Label>(Rect{0, 0, 120, 30});
    label->setText(longText);
    // A line limit of 0 lets the text wrap within 120 points, and the rectangle stays at the
    // origin of the bounds.
    Rect r = label->textRectForBounds(label->bounds(), 0);
    EXPECT_EQ(r.origin, Point());
    EXPECT_LE(r.size.width, 120);
    EXPECT_EQ(r.size.height, 30);  // wrapped text taller than the bounds is cut

    label->setText("站");
    // A single character on one line gets exactly its measured size, not the size of the bounds.
    r = label->textRectForBounds(label->bounds(), 1);
    EXPECT_EQ(r.size, label->font().measure("站"));
}

TEST(LabelSizing, AdjustingTheFontShrinksItToFitButNotBelowTheMinimum) {
    auto label = make<Label>(Rect{0, 0, 200, 30});
    label->setText(longText);
    EXPECT_EQ(label->fittingFont(), label->font());  // not asked to adjust

    // Once adjusting is on, the fitted size lies between the minimum and the label's 17 points and
    // makes the one-line text fit 200 points.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(6);
    Font fitted = label->fittingFont();
    EXPECT_LT(fitted.pointSize(), 17);
    EXPECT_GE(fitted.pointSize(), 6);
    EXPECT_LE(fitted.measure(longText).width, 200);

    // The text needed a size below 14 to fit, so a minimum of 14 stops the shrinking there even
    // though the text then overflows.
    label->setMinimumFontSize(14);
    EXPECT_EQ(label->fittingFont().pointSize(), 14);

    // Text that already fits keeps the label's own font.
    label->setText("站");
    EXPECT_EQ(label->fittingFont(), label->font());
}

TEST(LabelAppearance, ChangesAskForARedraw) {
    auto label = make<Label>();
    // displayGeneration is a shared counter, so the test compares before and after rather than
    // fixed values.
    auto before = View::displayGeneration();
    label->setText("1路");
    EXPECT_GT(View::displayGeneration(), before);
    before = View::displayGeneration();
    label->setTextColor(Color::red());
    EXPECT_GT(View::displayGeneration(), before);
    EXPECT_EQ(label->describeText(), "1路");
}

TEST(LabelAppearance, CurrentColourFollowsHighlightAndEnabled) {
    auto label = make<Label>();
    label->setTextColor(Color::red());
    label->setHighlighted(true);
    EXPECT_EQ(label->currentTextColor(), Color::red());  // no highlighted colour set
    label->setHighlightedTextColor(Color::white());
    EXPECT_EQ(label->currentTextColor(), Color::white());
    label->setEnabled(false);
    // Disabling takes precedence over the highlighted colour: the colour comes back with alpha
    // below 1.
    EXPECT_LT(label->currentTextColor().a, 1);
}

TEST(ImageViews, SizedByTheImageAndTakingNoTouches) {
    auto image = Image::filled({44, 30}, Color::red());
    auto highlighted = Image::filled({10, 10}, Color::blue());
    auto view = make<ImageView>(image, highlighted);
    // The frame takes the size of the normal image, 44 by 30, not the highlighted one.
    EXPECT_EQ(view->frame(), Rect(0, 0, 44, 30));
    EXPECT_FALSE(view->isUserInteractionEnabled());
    EXPECT_EQ(view->contentMode(), ContentMode::ScaleToFill);
    EXPECT_EQ(view->currentImage(), image);

    view->setHighlighted(true);
    EXPECT_EQ(view->currentImage(), highlighted);
    // sizeThatFits follows the current image, now the 10 by 10 highlighted one.
    EXPECT_EQ(view->sizeThatFits({}), Size(10, 10));

    view->setHighlightedImage(nullptr);
    EXPECT_EQ(view->currentImage(), image);
    // A view with no image reports zero size whatever size is offered.
    EXPECT_EQ(make<ImageView>()->sizeThatFits({5, 5}), Size());
}

}  // namespace
