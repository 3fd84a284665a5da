/*
 * Covers three custom widgets: a strip with a downward notch drawn as layer paths, a text view
 * that paints a placeholder while it is empty, and an alert view that restyles its own subviews
 * when drawn. The strip tests read back path points after forcing a layout, because the paths are
 * rebuilt at layout time. The placeholder tests render drawRect into an offscreen image and
 * measure the painted area, and they count redraw requests through the global display generation.
 * The alert tests show a real alert, change its style setters and call drawRect, whose side
 * effects move and restyle the parts found among the box view's subviews.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextView.h"
#include "support/TestWorld.h"
#include "support/UiState.h"
#include "util/ASAlertView.h"
#include "util/ASMaskdView.h"
#include "util/ASPlaceholderTextView.h"

namespace {

using Points = std::vector<kit::Point>;

// ---- The notched strip.

class MaskdViewTest : public ::testing::Test {
protected:
    // The strip is marked for layout first, so the layout runs even if no setter asked for one.
    void layOut() {
        strip->setNeedsLayout();
        strip->layoutIfNeeded();
    }
    // The three outlines are read back as point lists: the fill path, the edge stroke on the
    // separate bottom-border layer, and the shadow path.
    Points fillPoints() const { return strip->layer().path->points(); }
    Points edgePoints() const { return strip->borderBottomLayer()->path->points(); }
    Points shadowPoints() const { return strip->layer().shadowPath->points(); }

    std::shared_ptr<ASMaskdView> strip = kit::make<ASMaskdView>(kit::Rect(0, 0, 320, 49));
};

TEST_F(MaskdViewTest, DefaultsPutTheNotchInTheMiddle) {
    // Before any layout the notch sits at 160, the strip's middle, and the edge layer does not
    // exist yet; it is made at the first layout.
    EXPECT_EQ(strip->selectedMaskPosition(), 160);
    EXPECT_EQ(strip->borderBottomLayer(), nullptr);
    strip->layoutIfNeeded();

    // With the default arrow of 6 and line width of 1, the outline runs round the rectangle and
    // back along the top, dipping to (160, 6) between 166 and 154.
    EXPECT_EQ(fillPoints(), (Points{{0, 0}, {0, 49}, {320, 49}, {320, 0}, {166, 0}, {160, 6}, {154, 0}, {0, 0}}));
    ASSERT_NE(strip->borderBottomLayer(), nullptr);
    // The edge stroke sits half a line width above the top, at y -0.5. Its notch starts at 160 - 6
    // + 1 = 155, reaches 6 + 0.5 = 6.5, and rises again at 160 + 6 = 166.
    EXPECT_EQ(edgePoints(), (Points{{0, -0.5}, {155, -0.5}, {160, 6.5}, {166, -0.5}, {320, -0.5}}));
    // The shadow outline ends at 49 - 6 - 2 x 1.
    EXPECT_EQ(shadowPoints(), (Points{{0, 41}, {320, 41}, {320, 0}, {166, 0}, {160, 6}, {154, 0}, {0, 0}}));

    const auto& layer = strip->layer();
    EXPECT_EQ(layer.fillColor, kit::Color(0.961, 0.961, 0.961));
    EXPECT_EQ(layer.shadowColor, kit::Color::black());
    EXPECT_EQ(layer.shadowRadius, 2);
    EXPECT_EQ(layer.shadowOpacity, 0.3);
    EXPECT_EQ(layer.shadowOffset, kit::Size(0, 1));
    const auto& edge = *strip->borderBottomLayer();
    EXPECT_EQ(edge.strokeColor, kit::Color::white());
    EXPECT_EQ(edge.lineWidth, 1);
    EXPECT_TRUE(edge.fillColor.isClear());
    EXPECT_EQ(edge.frame, strip->bounds());
    EXPECT_EQ(layer.sublayers, std::vector{strip->borderBottomLayer()});
}

TEST_F(MaskdViewTest, NotchFollowsItsSettingsAtTheNextLayout) {
    struct Case {
        double position, arrow, lineWidth;
        Points fill, edge;
    };
    // A position of -1 leaves the notch out of both paths, while 0 still draws one that reaches 6
    // past the left edge. Position 40, arrow 10 and width 2 give an edge at y -1 with a notch from
    // 40 - 10 + 2 = 32, down to 10 + 1 = 11, and back up at 40 + 10 = 50.
    const Case cases[] = {
        {-1, 6, 1, {{0, 0}, {0, 49}, {320, 49}, {320, 0}, {0, 0}}, {{0, -0.5}, {320, -0.5}}},
        {0, 6, 1, {{0, 0}, {0, 49}, {320, 49}, {320, 0}, {6, 0}, {0, 6}, {-6, 0}, {0, 0}},
         {{0, -0.5}, {-5, -0.5}, {0, 6.5}, {6, -0.5}, {320, -0.5}}},
        {40, 10, 2, {{0, 0}, {0, 49}, {320, 49}, {320, 0}, {50, 0}, {40, 10}, {30, 0}, {0, 0}},
         {{0, -1}, {32, -1}, {40, 11}, {50, -1}, {320, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // The strip is laid out first, so the settings below are what trigger the next layout.
        strip->layoutIfNeeded();
        strip->setSelectedMaskPosition(c.position);
        strip->setArrowSize(c.arrow);
        strip->setLineWidth(c.lineWidth);
        strip->layoutIfNeeded();
        EXPECT_EQ(fillPoints(), c.fill);
        EXPECT_EQ(edgePoints(), c.edge);
    }
}

TEST_F(MaskdViewTest, FillChangesAtTheNextLayoutAndStrokeAtOnce) {
    strip->layoutIfNeeded();
    auto before = kit::View::displayGeneration();
    strip->setFillColor(kit::Color::red());
    // The fill setter neither changes the layer nor asks for a redraw on its own; the new colour
    // arrives only at the next layout.
    EXPECT_EQ(strip->layer().fillColor, kit::Color(0.961, 0.961, 0.961));
    EXPECT_EQ(kit::View::displayGeneration(), before);
    layOut();
    EXPECT_EQ(strip->layer().fillColor, kit::Color::red());

    strip->setStrokeColor(kit::Color::blue());
    strip->setLineWidth(3);
    // Stroke colour and line width go straight to the existing edge layer, with no layout needed.
    EXPECT_EQ(strip->borderBottomLayer()->strokeColor, kit::Color::blue());
    EXPECT_EQ(strip->borderBottomLayer()->lineWidth, 3);
}

TEST_F(MaskdViewTest, EdgeLayerIsMadeOnce) {
    strip->layoutIfNeeded();
    auto edge = strip->borderBottomLayer();
    // A new frame reuses the edge layer, adds no sublayer, and resizes the edge layer to the new
    // bounds.
    strip->setFrame(kit::Rect(0, 0, 200, 40));
    strip->layoutIfNeeded();
    EXPECT_EQ(strip->borderBottomLayer(), edge);
    EXPECT_EQ(strip->layer().sublayers.size(), 1u);
    EXPECT_EQ(edge->frame, kit::Rect(0, 0, 200, 40));
}

// ---- The text view with a placeholder.

class PlaceholderTextViewTest : public ::testing::Test {
protected:
    // The box of what drawRect paints over the view's bounds, if anything.
    std::optional<kit::Rect> paintedArea() {
        // The bounds are placed at the origin, so drawRect paints into an image exactly the view's
        // size, at one pixel per point.
        kit::Rect bounds({}, textView->bounds().size);
        auto image = kit::GraphicsContext::render(bounds.size, 1, [&](kit::GraphicsContext& context) {
            textView->drawRect(context, bounds);
        });
        // The minimums start past the image and the maximums at -1, so a blank render leaves maxX
        // at -1.
        int minX = image->pixelWidth(), minY = image->pixelHeight(), maxX = -1, maxY = -1;
        for (int y = 0; y < image->pixelHeight(); ++y)
            for (int x = 0; x < image->pixelWidth(); ++x)
                if (image->pixel(x, y).a > 0) {
                    minX = std::min(minX, x), minY = std::min(minY, y);
                    maxX = std::max(maxX, x), maxY = std::max(maxY, y);
                }
        if (maxX < 0) return std::nullopt;
        return kit::Rect(minX, minY, maxX - minX + 1, maxY - minY + 1);
    }

    std::shared_ptr<ASPlaceholderTextView> textView = kit::make<ASPlaceholderTextView>(kit::Rect(0, 0, 280, 120));
};

TEST_F(PlaceholderTextViewTest, EmptyViewDrawsThePlaceholderEightPointsIn) {
    textView->setPlaceholder("请输入您的意见");
    // The placeholder colour defaults to white at 0.702 alpha.
    EXPECT_EQ(textView->placeholderColor(), kit::Color::white(0.702));
    auto area = paintedArea();
    ASSERT_TRUE(area);
    // Glyphs start a little inside their line box.
    EXPECT_GE(area->x(), 8);
    EXPECT_LT(area->x(), 10);
    EXPECT_GE(area->y(), 8);
    EXPECT_LT(area->y(), 8 + textView->font().lineHeight() / 2);

    auto before = kit::View::displayGeneration();
    textView->setContentInset({10, 20, 0, 0});
    // Changing the content inset asks for a redraw.
    EXPECT_GT(kit::View::displayGeneration(), before);
    auto inset = paintedArea();
    ASSERT_TRUE(inset);
    // With top 10 and left 20, the text moves 12 right and 10 down: the left inset takes the place
    // of the 8-point left offset, while the top inset adds to the 8-point top one.
    EXPECT_EQ(inset->x(), area->x() + 20 - 8);
    EXPECT_EQ(inset->y(), area->y() + 10);
}

TEST_F(PlaceholderTextViewTest, TypingHidesThePlaceholderAndDeletingEverythingBringsItBack) {
    textView->setPlaceholder("请输入您的意见");
    textView->insertText("好");
    EXPECT_FALSE(paintedArea());
    auto before = kit::View::displayGeneration();
    // Deleting back to empty requests a redraw, and the placeholder reappears.
    textView->deleteBackward();
    EXPECT_GT(kit::View::displayGeneration(), before);
    EXPECT_TRUE(paintedArea());

    // setText behaves like typing in both directions.
    textView->setText("code");
    EXPECT_FALSE(paintedArea());
    textView->setText("");
    EXPECT_TRUE(paintedArea());
}

TEST_F(PlaceholderTextViewTest, NoPlaceholderDrawsNothing) { EXPECT_FALSE(paintedArea()); }

TEST_F(PlaceholderTextViewTest, SamePlaceholderAgainCausesNoRedraw) {
    textView->setPlaceholder("意见");
    auto before = kit::View::displayGeneration();
    textView->setPlaceholder("意见");
    // An equal string is ignored; only a different one redraws.
    EXPECT_EQ(kit::View::displayGeneration(), before);
    textView->setPlaceholder("建议");
    EXPECT_GT(kit::View::displayGeneration(), before);
}

TEST_F(PlaceholderTextViewTest, RedrawsOnlyForItsOwnTextChanges) {
    auto other = kit::make<kit::TextView>();
    auto before = kit::View::displayGeneration();
    other->insertText("x");
    auto afterOther = kit::View::displayGeneration();
    // The other view's own redraw is all there is.
    kit::NotificationCenter::defaultCenter().post(kit::TextView::textDidChangeNotification, {}, {}, other.get());
    // A change notification sent for another text view draws nothing here, although that view's
    // own typing did redraw.
    EXPECT_EQ(kit::View::displayGeneration(), afterOther);
    kit::NotificationCenter::defaultCenter().post(kit::TextView::textDidChangeNotification, {}, {},
                                                  static_cast<const kit::TextView*>(textView.get()));
    EXPECT_GT(kit::View::displayGeneration(), afterOther);
    EXPECT_GT(afterOther, before);
}

// ---- The restyled alert.

TEST(ASAlertViewTest, DefaultsAreWhiteHelveticaCentredWithoutMargins) {
    auto alert = kit::make<ASAlertView>("标题", "内容");
    EXPECT_EQ(alert->titleFont(), kit::Font::named("Helvetica", kit::Font::buttonFontSize()));
    EXPECT_EQ(alert->subtitleFont(), kit::Font::named("Helvetica", kit::Font::labelFontSize() - 1));
    EXPECT_EQ(alert->textViewFont(), kit::Font::named("Helvetica", kit::Font::labelFontSize() - 1));
    EXPECT_EQ(alert->titleTextColor(), kit::Color::white());
    EXPECT_EQ(alert->subtitleTextColor(), kit::Color::white());
    EXPECT_EQ(alert->buttonTextColor(), kit::Color::white());
    EXPECT_EQ(alert->textViewTextColor(), kit::Color::black());
    EXPECT_EQ(alert->titleTextAlignment(), kit::TextAlignment::Center);
    EXPECT_EQ(alert->subtitleTextAlignment(), kit::TextAlignment::Center);
    // Every margin getter starts at 0.
    for (unsigned margin : {alert->titleMarginHorizontalBounds(), alert->titleMarginTopBounds(),
                            alert->subtitleMarginHorizontalBounds(), alert->subtitleMarginTopBounds(),
                            alert->buttonMarginHorizontalBounds(), alert->buttonMarginBottomBounds(),
                            alert->textViewMarginHorizontalBounds(), alert->textViewMarginTopBounds()})
        EXPECT_EQ(margin, 0u);
    EXPECT_EQ(alert->backgroundImage(), nullptr);
    EXPECT_EQ(alert->buttonBackgroundImageStateNormal(), nullptr);
}

class ASAlertViewRestyleTest : public testing_support::WorldTest<testing_support::UiState> {
protected:
    void SetUp() override {
        // One cancel button and one other button, so the box holds two buttons.
        alert = kit::make<ASAlertView>("标题", "内容", nullptr, "取消", std::vector<std::string>{"确定"});
        alert->show();
        box = alert->boxView();
        ASSERT_NE(box, nullptr);
    }

    // The alert is dismissed without animation after each test, taking the shown alert down again.
    void TearDown() override { alert->dismissWithClickedButtonIndex(0, false); }

    void draw() {
        // The 10 x 10 image is discarded; only drawRect's side effects on the alert's subviews
        // matter.
        kit::GraphicsContext::render({10, 10}, 1, [&](kit::GraphicsContext& c) { alert->drawRect(c, alert->bounds()); });
    }

    template <class T>
    std::vector<std::shared_ptr<T>> partsOf() const {
        // Only the box's direct subviews are searched, and matches are kept in subview order.
        std::vector<std::shared_ptr<T>> found;
        for (const auto& view : box->subviews())
            if (auto part = std::dynamic_pointer_cast<T>(view)) found.push_back(part);
        return found;
    }

    std::shared_ptr<ASAlertView> alert;
    std::shared_ptr<kit::View> box;
};

TEST_F(ASAlertViewRestyleTest, LabelsAndButtonsTakeTheStyleAndMoveByTheMargins) {
    auto labels = partsOf<kit::Label>();
    ASSERT_GE(labels.size(), 2u);
    auto buttons = partsOf<kit::Button>();
    ASSERT_EQ(buttons.size(), 2u);
    // The first two labels in subview order are taken as title and subtitle; their frames are read
    // before restyling so the shifts can be measured.
    kit::Rect title = labels[0]->frame(), subtitle = labels[1]->frame();
    std::vector<kit::Rect> buttonFrames;
    for (const auto& b : buttons) buttonFrames.push_back(b->frame());

    alert->setTitleTextAlignment(kit::TextAlignment::Left);
    alert->setTitleMarginHorizontalBounds(5);
    alert->setTitleMarginTopBounds(3);
    alert->setSubtitleTextAlignment(kit::TextAlignment::Right);
    alert->setSubtitleMarginHorizontalBounds(4);
    alert->setButtonMarginHorizontalBounds(6);
    alert->setButtonMarginBottomBounds(2);
    alert->setButtonTextColor(kit::Color::red());
    draw();

    EXPECT_EQ(labels[0]->frame(), title.offsetBy(5, 3));
    EXPECT_EQ(labels[0]->font(), alert->titleFont());
    EXPECT_EQ(labels[0]->textColor(), kit::Color::white());
    EXPECT_EQ(labels[0]->textAlignment(), kit::TextAlignment::Left);
    EXPECT_FALSE(labels[0]->shadowColor());
    // The right-aligned subtitle moves 4 to the left, while the left-aligned title moved 5 right
    // and 3 down.
    EXPECT_EQ(labels[1]->frame(), subtitle.offsetBy(-4, 0));
    EXPECT_EQ(labels[1]->font(), alert->subtitleFont());
    for (size_t i = 0; i < buttons.size(); ++i) {
        kit::Rect f = buttonFrames[i];
        // Each button moves 6 right and 2 up, and its width shrinks by 2 x 6.
        EXPECT_EQ(buttons[i]->frame(), kit::Rect(f.x() + 6, f.y() - 2, f.width() - 12, f.height()));
        EXPECT_EQ(buttons[i]->titleColor(kit::ControlStateNormal), kit::Color::red());
        EXPECT_EQ(buttons[i]->titleColor(kit::ControlStateHighlighted), kit::Color::red());
    }
}

TEST_F(ASAlertViewRestyleTest, ImagesGoToTheFirstImageViewAndFurtherOnesAreRemoved) {
    auto first = kit::make<kit::ImageView>(), second = kit::make<kit::ImageView>();
    box->addSubview(first);
    box->addSubview(second);
    auto background = kit::Image::filled({4, 4}, kit::Color::green());
    alert->setBackgroundImage(background);
    draw();
    // The background image goes to the first image view found, and the later one is removed from
    // the box.
    EXPECT_EQ(first->image(), background);
    EXPECT_EQ(second->superview(), nullptr);
}

TEST_F(ASAlertViewRestyleTest, TextViewShrinksByItsMarginsAndTheButtonMargin) {
    auto textView = kit::make<kit::TextView>(kit::Rect(10, 50, 250, 60));
    box->addSubview(textView);
    alert->setTextViewMarginHorizontalBounds(5);
    alert->setTextViewMarginTopBounds(4);
    alert->setButtonMarginBottomBounds(3);
    draw();
    // Starting from (10, 50, 250, 60): x is 10 + 5 = 15, y is 50 + 4 = 54, width is 250 - 2 x 5 =
    // 240, and height is 60 - 4 - 3 = 53, with the button's bottom margin taken off as well.
    EXPECT_EQ(textView->frame(), kit::Rect(15, 54, 240, 53));
    EXPECT_EQ(textView->font(), alert->textViewFont());
    EXPECT_EQ(textView->textColor(), kit::Color::black());
}

}  // namespace
