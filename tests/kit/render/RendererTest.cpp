/*
 * Tests the Renderer by drawing view trees into images with GraphicsContext::render and reading
 * pixels back through the render_testing helpers. Each test builds views, draws them on a
 * transparent canvas and checks colour or alpha at chosen pixels, or counts matching pixels over a
 * region. With scale 2 a point at (20, 30) is read as pixel (40, 60). The fixture's virtual clock,
 * shared with the world, is advanced to move animations on. The last test checks when a view's
 * custom drawing is re-run.
 */
#include "kit/render/Renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <cmath>
#include <memory>

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/render/StatusBar.h"
#include "kit/ui/Button.h"
#include "kit/ui/Drawing.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "RenderTesting.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

namespace {

using render_testing::alphaAt;
using render_testing::countPixels;
using render_testing::isNear;
using render_testing::Rgb;
using render_testing::rgbAt;

// Reference colours in 0..255 components, compared with isNear's tolerance rather than exactly.
const Rgb red{255, 0, 0}, blue{0, 0, 255}, white{255, 255, 255}, black{0, 0, 0};

class RendererTest : public testing_support::WorldTest<testing_support::UiState> {
protected:
    RendererTest() : WorldTest(1000) {}

    // The tree drawn on a transparent canvas, the root at its frame.
    std::shared_ptr<kit::Image> draw(kit::View& root, kit::Size canvas, double scale = 1) {
        // The canvas is sized in points and multiplied by scale in pixels; the renderer draws root
        // at its frame from the canvas origin.
        return kit::GraphicsContext::render(canvas, scale, [&](kit::GraphicsContext& g) { renderer.drawView(root, g); });
    }

    static std::shared_ptr<kit::View> filled(kit::Rect frame, const kit::Color& color) {
        auto view = kit::make<kit::View>(frame);
        view->setBackgroundColor(color);
        return view;
    }

    // Columns and rows holding dark pixels: where the text's ink lies.
    struct Ink {
        // The starting values lose to any real pixel, so the first dark pixel sets all four; right
        // still at -1 after the scan means no ink was found.
        int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    };
    static Ink inkOf(const kit::Image& image) {
        Ink ink;
        for (int y = 0; y < image.pixelHeight(); ++y)
            for (int x = 0; x < image.pixelWidth(); ++x)
                if (alphaAt(image, x, y) > 0.5 && rgbAt(image, x, y).r < 128) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
        return ink;
    }

    // Advancing this clock is what moves animations started with View::animate.
    std::shared_ptr<kit::VirtualClock> clock = world.sharedClock();
    kit::render::Renderer renderer;
};

TEST_F(RendererTest, RoundedCornersClipSubviewsOnlyWhenTheViewClips) {
    for (bool clips : {false, true}) {
        SCOPED_TRACE(clips ? "clips" : "does not clip");
        auto card = filled({0, 0, 40, 40}, kit::Color::red());
        card->layer().cornerRadius = 10;
        card->setClipsToBounds(clips);
        auto inner = filled({0, 0, 40, 20}, kit::Color::blue());
        card->addSubview(inner);
        // At scale 2 the 40-point card is 80 pixels square and its 10-point corner radius is 20
        // pixels.
        auto image = draw(*card, {40, 40}, 2);

        // The background itself is always rounded.
        EXPECT_EQ(alphaAt(*image, 1, 78), 0);
        EXPECT_TRUE(isNear(rgbAt(*image, 40, 60), red));
        EXPECT_TRUE(isNear(rgbAt(*image, 40, 10), blue));
        if (clips) {
            // The blue subview covers the top-left corner, so that corner is empty only when
            // clipping follows the rounded shape.
            EXPECT_EQ(alphaAt(*image, 1, 1), 0);
        } else {
            EXPECT_TRUE(isNear(rgbAt(*image, 1, 1), blue));
        }
    }
}

TEST_F(RendererTest, MasksToBoundsClipsLikeClipsToBounds) {
    // The background is clear, so any colour comes from the subview, and masksToBounds on the
    // layer alone must round it.
    auto card = filled({0, 0, 40, 40}, kit::Color::clear());
    card->layer().cornerRadius = 10;
    card->layer().masksToBounds = true;
    card->addSubview(filled({0, 0, 40, 40}, kit::Color::blue()));
    auto image = draw(*card, {40, 40});
    EXPECT_EQ(alphaAt(*image, 0, 0), 0);
    EXPECT_TRUE(isNear(rgbAt(*image, 20, 20), blue));
}

TEST_F(RendererTest, AlphaFadesAViewAndItsSubviewsAsOnePicture) {
    auto parent = filled({0, 0, 40, 20}, kit::Color::red());
    parent->setAlpha(0.5);
    // Overlaps the parent's red: after compositing only the blue should show there.
    parent->addSubview(filled({0, 0, 20, 20}, kit::Color::blue()));
    // Had each view been faded alone, the overlap would be 0.5 + 0.5 × 0.5 = 0.75 opaque with red
    // showing through; as one picture it is 0.5 opaque and pure blue.
    auto image = draw(*parent, {40, 20});
    EXPECT_NEAR(alphaAt(*image, 5, 10), 0.5, 0.01);
    EXPECT_TRUE(isNear(rgbAt(*image, 5, 10), blue));
    EXPECT_NEAR(alphaAt(*image, 30, 10), 0.5, 0.01);
    EXPECT_TRUE(isNear(rgbAt(*image, 30, 10), red));
}

TEST_F(RendererTest, HiddenAndTransparentViewsDrawNothing) {
    struct Case {
        const char* name;
        std::function<void(kit::View&)> hide;
    };
    const Case cases[] = {
        {"hidden", [](kit::View& v) { v.setHidden(true); }},
        {"alpha 0", [](kit::View& v) { v.setAlpha(0); }},
        {"hidden layer", [](kit::View& v) { v.layer().hidden = true; }},
        {"layer opacity 0", [](kit::View& v) { v.layer().opacity = 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = kit::make<kit::View>(kit::Rect(0, 0, 20, 20));
        auto child = filled({0, 0, 20, 20}, kit::Color::red());
        child->addSubview(filled({5, 5, 10, 10}, kit::Color::blue()));
        root->addSubview(child);
        c.hide(*child);
        auto image = draw(*root, {20, 20});
        // The root has no background, so any red or blue pixel would come from the hidden child or
        // from its subview.
        EXPECT_EQ(countPixels(*image, 0, 0, 20, 20, [](const Rgb& p) { return p.r > 0 || p.b > 0; }), 0);
    }
}

TEST_F(RendererTest, ViewsInFlightAreDrawnAtTheirPresentPoint) {
    auto root = kit::make<kit::View>(kit::Rect(0, 0, 100, 10));
    auto mover = filled({0, 0, 10, 10}, kit::Color::red());
    root->addSubview(mover);
    kit::View::animate(1.0, 0, kit::AnimationOptionCurveLinear, [&] {
        mover->setFrame({80, 0, 10, 10});
        mover->setAlpha(0.5);
    });
    // Half-way through the linear second, the frame is at x 40 and alpha is 0.75, so pixel 45 is
    // inside it while the start and the end spots stay empty.
    clock->advance(0.5);
    auto image = draw(*root, {100, 10});
    EXPECT_EQ(alphaAt(*image, 5, 5), 0);
    EXPECT_NEAR(alphaAt(*image, 45, 5), 0.75, 0.01);
    EXPECT_EQ(alphaAt(*image, 85, 5), 0);

    // At 1.1 s the animation is over: the view rests at x 80 with alpha 0.5.
    clock->advance(0.6);
    image = draw(*root, {100, 10});
    EXPECT_EQ(alphaAt(*image, 45, 5), 0);
    EXPECT_NEAR(alphaAt(*image, 85, 5), 0.5, 0.01);
}

TEST_F(RendererTest, TransformScalesAboutTheCentre) {
    auto root = kit::make<kit::View>(kit::Rect(0, 0, 40, 40));
    auto box = filled({15, 15, 10, 10}, kit::Color::red());
    // The 10-point box centred at (20, 20) doubled about its centre covers 10..30, so pixels 11
    // and 28 are red and pixel 8 stays empty.
    box->setTransform(kit::AffineTransform::scale(2, 2));
    root->addSubview(box);
    auto image = draw(*root, {40, 40});
    EXPECT_TRUE(isNear(rgbAt(*image, 11, 11), red));
    EXPECT_TRUE(isNear(rgbAt(*image, 28, 28), red));
    EXPECT_EQ(alphaAt(*image, 8, 20), 0);
}

// A view whose place cannot be drawn shows nothing, and must not take the rest of the
// frame with it: the sibling drawn after it still appears.
TEST_F(RendererTest, AViewThatCannotBePlacedLeavesTheRestOfTheFrameDrawn) {
    struct Case {
        const char* name;
        std::function<void(kit::View&)> misplace;
    };
    const Case cases[] = {
        {"scaled to nothing", [](kit::View& v) { v.setTransform(kit::AffineTransform::scale(0, 0)); }},
        {"half way through a flip",
         [this](kit::View& v) {
             kit::View::animate(1.0, 0, kit::AnimationOptionCurveLinear,
                                [&] { v.setTransform(kit::AffineTransform::scale(-1, 1)); });
             clock->advance(0.5);
         }},
        {"frame not a number", [](kit::View& v) { v.setFrame({std::nan(""), 0, 20, 20}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = kit::make<kit::View>(kit::Rect(0, 0, 40, 40));
        auto misplaced = filled({0, 0, 20, 20}, kit::Color::red());
        // The subview is red too, so the count of red pixels below also proves nothing under the
        // misplaced view was drawn.
        misplaced->addSubview(filled({0, 0, 10, 10}, kit::Color::red()));
        root->addSubview(misplaced);
        root->addSubview(filled({20, 20, 20, 20}, kit::Color::blue()));
        c.misplace(*misplaced);
        auto image = draw(*root, {40, 40});
        // The blue sibling is added after the misplaced view, so its colour here shows drawing
        // went on past it.
        EXPECT_TRUE(isNear(rgbAt(*image, 30, 30), blue)) << rgbAt(*image, 30, 30);
        EXPECT_EQ(countPixels(*image, 0, 0, 40, 40, [](const Rgb& p) { return p.r > 0; }), 0);
    }
}

TEST_F(RendererTest, ImagesFollowTheContentMode) {
    // A 20 x 10 picture in a 40 x 40 view at (10, 10) of a 60 x 60 canvas.
    struct Case {
        kit::ContentMode mode;
        bool clips;
        kit::Point inside, outside;
    };
    using M = kit::ContentMode;
    const Case cases[] = {
        {M::ScaleToFill, false, {12, 12}, {5, 30}},
        {M::ScaleToFill, false, {48, 48}, {55, 30}},
        {M::ScaleAspectFit, false, {30, 30}, {30, 15}},
        {M::ScaleAspectFill, false, {5, 30}, {30, 5}},
        {M::ScaleAspectFill, true, {12, 30}, {5, 30}},
        {M::Center, false, {30, 30}, {15, 30}},
        {M::Top, false, {30, 12}, {30, 25}},
        {M::Bottom, false, {30, 48}, {30, 35}},
        {M::Left, false, {12, 30}, {35, 30}},
        {M::Right, false, {48, 30}, {25, 30}},
        {M::TopLeft, false, {12, 12}, {35, 12}},
        {M::TopRight, false, {48, 12}, {25, 12}},
        {M::BottomLeft, false, {12, 48}, {12, 35}},
        {M::BottomRight, false, {48, 48}, {48, 35}},
    };
    auto picture = kit::Image::filled({20, 10}, kit::Color::red());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << (c.clips ? " clipped" : ""));
        auto view = kit::make<kit::ImageView>(kit::Rect(10, 10, 40, 40));
        view->setImage(picture);
        view->setContentMode(c.mode);
        view->setClipsToBounds(c.clips);
        auto root = kit::make<kit::View>(kit::Rect(0, 0, 60, 60));
        root->addSubview(view);
        auto image = draw(*root, {60, 60});
        EXPECT_TRUE(isNear(rgbAt(*image, int(c.inside.x), int(c.inside.y)), red));
        EXPECT_EQ(alphaAt(*image, int(c.outside.x), int(c.outside.y)), 0);
    }
}

TEST_F(RendererTest, ImageRectsKeepTheAspectWhenAsked) {
    kit::Rect bounds(0, 0, 40, 40);
    // Fit: scale 2 gives 40 × 20, moved down (40 - 20) / 2 = 10; fill: scale 4 gives 80 × 40,
    // moved left (40 - 80) / 2 = -20.
    EXPECT_EQ(kit::drawing::imageRect(kit::ContentMode::ScaleAspectFit, {20, 10}, bounds), kit::Rect(0, 10, 40, 20));
    EXPECT_EQ(kit::drawing::imageRect(kit::ContentMode::ScaleAspectFill, {20, 10}, bounds), kit::Rect(-20, 0, 80, 40));
}

TEST_F(RendererTest, LabelTextIsAlignedAndCentredVertically) {
    struct Case {
        kit::TextAlignment alignment;
        std::function<void(const Ink&)> check;  // across a 200-point label
    };
    const Case cases[] = {
        {kit::TextAlignment::Left, [](const Ink& ink) { EXPECT_LT(ink.left, 4); }},
        {kit::TextAlignment::Center, [](const Ink& ink) { EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 3); }},
        {kit::TextAlignment::Right, [](const Ink& ink) { EXPECT_GT(ink.right, 195); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.alignment));
        auto label = kit::make<kit::Label>(kit::Rect(0, 0, 200, 60));
        label->setText("MMMM");
        label->setFont(kit::Font::systemFont(20));
        label->setTextAlignment(c.alignment);
        auto ink = inkOf(*draw(*label, {200, 60}));
        // Without ink the alignment checks would compare sentinels, so the test stops here.
        ASSERT_GE(ink.right, 0);
        c.check(ink);
        // Capitals sit a little below the line's middle; their block stays near the label's.
        EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30, 4);
    }
}

TEST_F(RendererTest, LabelUsesItsHighlightedColourAndCutsLongTextWithAnEllipsis) {
    auto label = kit::make<kit::Label>(kit::Rect(0, 0, 60, 30));
    label->setText("WWWWWWWWWWWWWWWW");
    label->setTextColor(kit::Color::black());
    label->setHighlightedTextColor(kit::Color::blue());
    label->setHighlighted(true);
    auto image = draw(*label, {60, 30});
    // Highlighted, the label must draw in the highlighted blue rather than black; more than 20
    // near-blue pixels proves it.
    EXPECT_GT(countPixels(*image, 0, 0, 60, 30, [](const Rgb& p) { return isNear(p, blue, 40); }), 20);
    // The last few points hold the ellipsis's dots, lighter than the wide letters.
    int inkAtEnd = countPixels(*image, 54, 0, 60, 30, [](const Rgb& p) { return p.b > 128; });
    int inkAtStart = countPixels(*image, 0, 0, 6, 30, [](const Rgb& p) { return p.b > 128; });
    EXPECT_LT(inkAtEnd, inkAtStart);
}

TEST_F(RendererTest, ScrollOffsetShiftsTheContentAndTheViewClipsIt) {
    auto root = kit::make<kit::View>(kit::Rect(0, 0, 40, 60));
    auto scroll = kit::make<kit::ScrollView>(kit::Rect(0, 0, 40, 40));
    scroll->addSubview(filled({0, 0, 40, 40}, kit::Color::red()));
    scroll->addSubview(filled({0, 40, 40, 40}, kit::Color::blue()));
    scroll->setContentSize({40, 80});
    root->addSubview(scroll);

    // Root is 60 tall but the scroll view only 40, so row 50 is empty because the scroll view
    // clips its content.
    auto image = draw(*root, {40, 60});
    EXPECT_TRUE(isNear(rgbAt(*image, 20, 20), red));
    EXPECT_EQ(alphaAt(*image, 20, 50), 0);

    // Offset 30 moves red to -30..10 and blue to 10..50, clipped at 40: row 5 red, row 15 blue,
    // row 50 still empty.
    scroll->setContentOffset({0, 30});
    image = draw(*root, {40, 60});
    EXPECT_TRUE(isNear(rgbAt(*image, 20, 5), red));
    EXPECT_TRUE(isNear(rgbAt(*image, 20, 15), blue));
    EXPECT_EQ(alphaAt(*image, 20, 50), 0);
}

TEST_F(RendererTest, BorderLiesOverSubviewsAndShadowOutsideTheBounds) {
    auto root = kit::make<kit::View>(kit::Rect(0, 0, 60, 60));
    auto card = filled({10, 10, 40, 40}, kit::Color::white());
    card->layer().borderWidth = 2;
    card->layer().borderColor = kit::Color::blue();
    card->layer().shadowOpacity = 1;
    card->layer().shadowOffset = {0, 4};
    card->layer().shadowRadius = 2;
    card->addSubview(filled({0, 0, 40, 40}, kit::Color::red()));
    root->addSubview(card);
    auto image = draw(*root, {60, 60});
    // The card spans 10..50, so point 11 lies in the 2-point border; blue there over the red
    // subview shows the border is drawn last.
    EXPECT_TRUE(isNear(rgbAt(*image, 11, 30), blue));
    EXPECT_TRUE(isNear(rgbAt(*image, 30, 30), red));
    // The shadow moved 4 down with radius 2 reaches about 56, so row 52 below the card is shaded
    // while row 6 above is not.
    EXPECT_GT(alphaAt(*image, 30, 52), 0.3);  // below: the shadow
    EXPECT_LT(alphaAt(*image, 30, 6), 0.1);   // above: moved away by the offset

    // Clipping to the bounds takes the shadow with it.
    card->setClipsToBounds(true);
    EXPECT_EQ(alphaAt(*draw(*root, {60, 60}), 30, 52), 0);
}

TEST_F(RendererTest, ShapeLayersFillAndStrokeTheirPath) {
    auto view = kit::make<kit::View>(kit::Rect(0, 0, 40, 40));
    // Paths are in the layer's own coordinates: the view fills x 0..20 and the sublayer x 30..40,
    // leaving 20..30 empty.
    view->layer().path = kit::Path::rect({0, 0, 20, 40});
    view->layer().fillColor = kit::Color::red();
    auto line = std::make_shared<kit::Layer>();
    line->frame = {0, 0, 40, 40};
    line->path = kit::Path::rect({30, 0, 10, 40});
    line->fillColor = kit::Color::blue();
    view->layer().addSublayer(line);
    auto image = draw(*view, {40, 40});
    EXPECT_TRUE(isNear(rgbAt(*image, 10, 20), red));
    EXPECT_EQ(alphaAt(*image, 25, 20), 0);
    EXPECT_TRUE(isNear(rgbAt(*image, 35, 20), blue));
}

// A data source giving every section three rows, each with a disclosure indicator, so cell content
// stays the same from test to test.
class Rows : public kit::TableViewDataSource {
public:
    int numberOfRowsInSection(kit::TableView&, int) override { return 3; }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
        auto cell = kit::make<kit::TableViewCell>();
        cell->setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
};

TEST_F(RendererTest, TablesDrawSeparatorsBetweenRowsAndCellsTheirAccessory) {
    auto rows = std::make_shared<Rows>();
    auto table = kit::make<kit::TableView>(kit::Rect(0, 0, 100, 150));
    table->setDataSource(rows);
    table->setSeparatorColor(kit::Color::blue());
    table->layoutIfNeeded();
    // Drawn at scale 2, so the first 44-point row ends at pixel 88 and its separator falls on
    // pixel row 87.
    auto image = draw(*table, {100, 150}, 2);
    // One device pixel at the bottom of each row, from the inset on.
    EXPECT_TRUE(isNear(rgbAt(*image, 60, 87), blue));
    EXPECT_TRUE(isNear(rgbAt(*image, 60, 86), white));
    // Pixel 20 is 10 points from the left, inside the inset where no separator is drawn; pixel 60
    // (30 points) is past it.
    EXPECT_TRUE(isNear(rgbAt(*image, 20, 87), white));
    // The chevron at the right edge of the first row.
    kit::Rect accessory = table->visibleCells()[0]->accessoryRect();
    // The accessory rect is in points, so each edge is doubled to find its pixels.
    int grey = countPixels(*image, int(accessory.minX() * 2), int(accessory.minY() * 2), int(accessory.maxX() * 2),
                           int(accessory.maxY() * 2), [](const Rgb& p) { return p.r < 230; });
    EXPECT_GT(grey, 10);

    table->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    EXPECT_TRUE(isNear(rgbAt(*draw(*table, {100, 150}, 2), 60, 87), white));
}

// Below three 44-point rows a plain table rules empty rows at 176 and 220 points, the
// last pixel row of each, unless a footer view ends it or the table is grouped.
TEST_F(RendererTest, PlainTablesWithoutAFooterRuleEmptyRowsBelowTheirContent) {
    struct Case {
        const char* name;
        kit::TableViewStyle style;
        bool footer;
        bool ruled;
    };
    const Case cases[] = {
        {"plain", kit::TableViewStyle::Plain, false, true},
        {"plain with a footer view", kit::TableViewStyle::Plain, true, false},
        {"grouped", kit::TableViewStyle::Grouped, false, false},
    };
    auto rows = std::make_shared<Rows>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = kit::make<kit::TableView>(kit::Rect(0, 0, 100, 250), c.style);
        table->setBackgroundColor(kit::Color::white());
        table->setDataSource(rows);
        table->setSeparatorColor(kit::Color::blue());
        if (c.footer) table->setTableFooterView(kit::make<kit::View>(kit::Rect(0, 0, 100, 0)));
        table->layoutIfNeeded();
        // At scale 2 the 176- and 220-point bottoms are pixel rows 352 and 440, so their rules sit
        // on rows 351 and 439; row 350 lies just above and row 300 in the middle of an empty row.
        auto image = draw(*table, {100, 250}, 2);
        auto blueRows = [&](int y) { return countPixels(*image, 40, y, 200, y + 1, [](const Rgb& p) { return isNear(p, blue); }); };
        EXPECT_EQ(blueRows(351) > 0, c.ruled);
        EXPECT_EQ(blueRows(439) > 0, c.ruled);
        EXPECT_EQ(blueRows(350), 0);
        EXPECT_EQ(blueRows(300), 0);
    }
}

TEST_F(RendererTest, TextFieldShowsItsPlaceholderInGreyUntilItHasText) {
    // The grey the placeholder is expected in, matched within a tolerance of 10.
    const Rgb placeholderGrey{199, 199, 205};
    auto field = kit::make<kit::TextField>(kit::Rect(0, 0, 120, 30));
    field->setPlaceholder("输入线路");
    field->setTextColor(kit::Color::blue());
    auto inkIn = [&](const Rgb& color) {
        auto image = draw(*field, {120, 30}, 2);
        // At scale 2 the 120 × 30 field is 240 × 60 pixels, so the count covers the whole image.
        return countPixels(*image, 0, 0, 240, 60, [&](const Rgb& p) { return isNear(p, color, 10); });
    };
    EXPECT_GT(inkIn(placeholderGrey), 20);
    EXPECT_EQ(inkIn(blue), 0);

    field->setText("M101");
    EXPECT_EQ(inkIn(placeholderGrey), 0);
    EXPECT_GT(inkIn(blue), 20);
}

TEST_F(RendererTest, StatusBarTimeTakesTheStyleColour) {
    struct Case {
        kit::StatusBarStyle style;
        Rgb ink;
    };
    for (const auto& c : {Case{kit::StatusBarStyle::Default, black}, Case{kit::StatusBarStyle::LightContent, white}}) {
        SCOPED_TRACE(int(c.style));
        kit::render::StatusBar bar;
        auto image = kit::GraphicsContext::render({320, 20}, 2, [&](kit::GraphicsContext& g) {
            bar.draw(g, {320, 20}, c.style);
        });
        // The time in the middle, transparent around it.
        auto inked = [&](const Rgb& p) { return isNear(p, c.ink, 10); };
        // At scale 2 the 320 × 20 bar is 640 × 40 pixels; columns 280..360 are points 140..180
        // around the middle.
        EXPECT_GT(countPixels(*image, 280, 0, 360, 40, inked), 20);
        EXPECT_EQ(alphaAt(*image, 200, 20), 0);
    }
}

TEST_F(RendererTest, ShapesDrawnAfterTextStartAfresh) {
    // An info button right after a label: nothing of the button's circle may reach back
    // to where the text ended.
    auto root = filled({0, 0, 120, 30}, kit::Color::white());
    auto label = kit::make<kit::Label>(kit::Rect(0, 0, 80, 30));
    label->setText("详情");
    root->addSubview(label);
    auto info = kit::Button::button(kit::ButtonType::InfoDark);
    info->setFrame({90, 4, 22, 22});
    root->addSubview(info);
    auto image = draw(*root, {120, 30}, 2);
    auto tinted = [](const Rgb& p) { return p.b > p.r + 60; };
    // The button spans points 90..112, pixels 180..224; columns below 178 hold the label, where no
    // tinted pixel may appear.
    EXPECT_GT(countPixels(*image, 180, 0, 240, 60, tinted), 20);
    EXPECT_EQ(countPixels(*image, 0, 0, 178, 60, tinted), 0);
}

TEST_F(RendererTest, SystemTabBarMarksTheSelectedItemsTitle) {
    auto bar = kit::make<kit::TabBar>(kit::Rect(0, 0, 240, 49));
    std::vector<std::shared_ptr<kit::TabBarItem>> items;
    for (const char* title : {"线路", "站点", "换乘"}) items.push_back(kit::make<kit::TabBarItem>(title, nullptr));
    bar->setItems(items);
    bar->setSelectedItem(items[1]);
    auto image = draw(*bar, {240, 49}, 2);
    auto tinted = [](const Rgb& p) { return p.b > p.r + 60; };
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        // Three items share 240 points, 80 each, so each slot is 160 pixels wide and 98 tall at
        // scale 2.
        int ink = countPixels(*image, slot * 160, 0, slot * 160 + 160, 98, tinted);
        if (slot == 1) {
            EXPECT_GT(ink, 20);
        } else {
            EXPECT_EQ(ink, 0);
        }
    }
}

// Fills its bounds in red and moves its first subview a point down every time it
// draws, as screens that lay out in their drawing code do.
class DrawingView : public kit::View {
public:
    using View::View;
    // Returning true makes the renderer call drawRect instead of relying only on the background.
    bool hasCustomDrawing() const override { return true; }
    void drawRect(kit::GraphicsContext& context, const kit::Rect& rect) override {
        ++draws;
        context.setFillColor(kit::Color::red());
        context.fillRect(rect);
        // Moving the first subview on each call lets a test see how many times drawing ran from
        // that subview's frame.
        if (!subviews().empty()) subviews()[0]->setFrame(subviews()[0]->frame().offsetBy(0, 1));
    }
    int draws = 0;
};

TEST_F(RendererTest, CustomDrawingRunsAgainOnlyWhenTheViewNeedsDisplay) {
    auto view = kit::make<DrawingView>(kit::Rect(0, 0, 20, 20));
    auto moved = kit::make<kit::View>(kit::Rect(0, 0, 5, 5));
    view->addSubview(moved);
    draw(*view, {20, 20});
    auto image = draw(*view, {20, 20});
    // The second draw reuses the contents from the first, so drawRect ran once and the subview
    // moved one point.
    EXPECT_EQ(view->draws, 1);
    EXPECT_EQ(moved->frame().y(), 1);
    EXPECT_TRUE(isNear(rgbAt(*image, 10, 10), red));
    // Another renderer shows the same contents.
    kit::render::Renderer other;
    kit::GraphicsContext::render({20, 20}, 1, [&](kit::GraphicsContext& g) { other.drawView(*view, g); });
    // A separate Renderer still does not re-run drawRect, so the kept contents belong to the view,
    // not to one renderer.
    EXPECT_EQ(view->draws, 1);

    view->setNeedsDisplay();
    draw(*view, {20, 20});
    EXPECT_EQ(view->draws, 2);
    // A new size forces a redraw; the 30-point width is then red at x 25.
    view->setFrame({0, 0, 30, 20});
    EXPECT_TRUE(isNear(rgbAt(*draw(*view, {30, 20}), 25, 10), red));
    EXPECT_EQ(view->draws, 3);
    // The same view at scale 2 needs new pixels, so drawing runs a fourth time.
    draw(*view, {30, 20}, 2);
    EXPECT_EQ(view->draws, 4);
}

}  // namespace
