/*
 * Tests Button's per-state titles, colours and images, the imageView and titleLabel subviews that
 * show the current ones, its accessibility label, the layout of image and title under insets and
 * alignments, and a tap found by hitTest. namedImage makes a solid red image whose name is what
 * the accessibility label reports. ButtonLayout lays out one custom button at a chosen frame;
 * titleWidth measures the current title in the 15-point system font the title label uses.
 */
#include <gtest/gtest.h>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

using namespace kit;

namespace {

std::shared_ptr<Image> namedImage(Size size, const std::string& name) {
    auto image = Image::filled(size, Color::red());
    image->setName(name);
    return image;
}

TEST(ButtonStates, AStateWithoutItsOwnValueShowsTheNormalOne) {
    auto button = Button::button(ButtonType::Custom);
    button->setTitle("正常");
    button->setTitle("按下", ControlStateHighlighted);
    button->setTitle("选中", ControlStateSelected);
    struct Case {
        unsigned state;
        const char* title;
    };
    // Disabled has no title of its own either, so it shows the normal one.
    for (const Case& c : {Case{ControlStateNormal, "正常"}, Case{ControlStateHighlighted, "按下"},
                          Case{ControlStateSelected, "选中"}, Case{ControlStateDisabled, "正常"},
                          // No value for the combination: Normal, not Selected (the phone's rule).
                          Case{ControlStateSelected | ControlStateHighlighted, "正常"}})
        EXPECT_EQ(button->title(c.state), c.title) << c.state;
}

TEST(ButtonStates, CurrentValuesAndSubviewsFollowTheState) {
    auto normal = namedImage({20, 20}, "star.png");
    auto selected = namedImage({20, 20}, "star_on.png");
    auto button = make<Button>(ButtonType::Custom, Rect{0, 0, 100, 40});
    button->setTitle("收藏");
    button->setTitleColor(Color::black());
    button->setTitleColor(Color::red(), ControlStateSelected);
    button->setImage(normal);
    button->setImage(selected, ControlStateSelected);

    // Selecting pushes the selected image and colour into the subviews at once, with no layout
    // pass.
    button->setSelected(true);
    EXPECT_EQ(button->currentImage(), selected);
    EXPECT_EQ(button->currentTitleColor(), Color::red());
    EXPECT_EQ(button->imageView()->image(), selected);
    EXPECT_EQ(button->titleLabel()->textColor(), Color::red());
    EXPECT_EQ(button->describeState(), "selected");

    button->setSelected(false);
    EXPECT_EQ(button->titleLabel()->textColor(), Color::black());
    EXPECT_EQ(button->imageView()->image(), normal);
    EXPECT_EQ(button->describeText(), "收藏");
}

TEST(ButtonStates, DefaultTitleColoursByType) {
    EXPECT_EQ(Button::button(ButtonType::Custom)->currentTitleColor(), Color::white());
    // Only Custom defaults to white; InfoLight buttons get a fixed 22 by 22 frame.
    EXPECT_EQ(Button::button(ButtonType::System)->currentTitleColor(), Color::rgb255(0, 122, 255));
    EXPECT_EQ(Button::button(ButtonType::InfoLight)->frame(), Rect(0, 0, 22, 22));
}

TEST(ButtonSubviews, MadeOnlyForWhatThereIsToShow) {
    auto button = Button::button(ButtonType::Custom);
    // A new custom button has no subviews; each is added when it first has content.
    EXPECT_TRUE(button->subviews().empty());
    button->setImage(namedImage({10, 10}, "a.png"));
    ASSERT_EQ(button->subviews().size(), 1u);
    EXPECT_EQ(button->subviews()[0], button->imageView());

    // The label exists but stays hidden until the state with a title is entered.
    button->setTitle("A", ControlStateHighlighted);  // nothing to show while normal
    EXPECT_TRUE(button->titleLabel()->isHidden());
    button->setHighlighted(true);
    EXPECT_FALSE(button->titleLabel()->isHidden());
    // The image lies under the title, whatever was made first.
    EXPECT_EQ(button->subviews().back(), button->titleLabel());
    EXPECT_EQ(button->titleLabel()->font(), Font::systemFont(15));
}

TEST(ButtonSubviews, ATitlelessButtonIsKnownByItsImageName) {
    auto button = Button::button(ButtonType::Custom);
    button->setImage(namedImage({10, 10}, "nav_back.png"));
    // With no title, the accessibility label is the current image's name and follows the state.
    EXPECT_EQ(button->accessibilityLabel(), "nav_back.png");
    button->setImage(namedImage({10, 10}, "nav_back_on.png"), ControlStateHighlighted);
    button->setHighlighted(true);
    EXPECT_EQ(button->accessibilityLabel(), "nav_back_on.png");

    button->setAccessibilityLabel("返回");
    button->setHighlighted(false);
    EXPECT_EQ(button->accessibilityLabel(), "返回");  // a label of its own wins
}

class ButtonLayout : public ::testing::Test {
protected:
    std::shared_ptr<Button> laidOut(Rect frame) {
        button->setFrame(frame);
        button->layoutIfNeeded();
        return button;
    }
    Rect imageFrame() { return button->imageView()->frame(); }
    Rect titleFrame() { return button->titleLabel()->frame(); }
    double titleWidth() { return Font::systemFont(15).measure(button->currentTitle()).width; }

    std::shared_ptr<Button> button = Button::button(ButtonType::Custom);
};

TEST_F(ButtonLayout, AnImageAloneFillsAButtonSizedToIt) {
    // A zero frame grown to the image's size, as the view helpers do.
    button->setImage(namedImage({44, 30}, "nav_back.png"));
    // The image view is not grown past a zero frame.
    laidOut({});
    EXPECT_EQ(imageFrame().size, Size());
    laidOut({0, 0, 44, 30});
    EXPECT_EQ(imageFrame(), Rect(0, 0, 44, 30));
    // With no title the fitting size is exactly the image's.
    EXPECT_EQ(button->sizeThatFits({}), Size(44, 30));
}

TEST_F(ButtonLayout, ImageAndTitleAreCentredSideBySide) {
    button->setImage(namedImage({20, 20}, "bus.png"));
    button->setTitle("1路");
    laidOut({0, 0, 200, 40});
    // The group is the 20-point image plus the title, centred in 200; the image sits (40 - 20) / 2
    // = 10 from the top, and the title starts where the image ends.
    double group = 20 + titleWidth();
    EXPECT_DOUBLE_EQ(imageFrame().x(), (200 - group) / 2);
    EXPECT_DOUBLE_EQ(imageFrame().y(), 10);
    EXPECT_DOUBLE_EQ(titleFrame().x(), imageFrame().maxX());
    EXPECT_DOUBLE_EQ(titleFrame().midY(), 20);
}

TEST_F(ButtonLayout, ImageInsetsPutTheImageAtTheLeft) {
    // The helper's image-and-title button: insets (h - ih) / 2 above and below, and the
    // width less the image's on the right.
    button->setImage(namedImage({20, 20}, "bus.png"));
    button->setTitle("附近站点");
    // 200 - 0 - 180 leaves 20 points of width and 44 - 12 - 12 leaves 20 of height, so the image
    // fills exactly that space at (0, 12).
    button->setImageEdgeInsets({12, 0, 12, 180});
    laidOut({0, 0, 200, 44});
    EXPECT_EQ(imageFrame(), Rect(0, 12, 20, 20));
    double group = 20 + titleWidth();
    EXPECT_DOUBLE_EQ(titleFrame().x(), (200 - group) / 2 + 20);  // the title keeps its place
}

TEST_F(ButtonLayout, ContentInsetsAndAlignment) {
    button->setTitle("OK");
    // A left inset of 10 moves the left-aligned title to x 10; the right and fill cases show the
    // right edge stays at 100.
    button->setContentEdgeInsets({0, 10, 0, 0});
    button->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    button->setContentVerticalAlignment(ContentVerticalAlignment::Top);
    laidOut({0, 0, 100, 40});
    EXPECT_EQ(titleFrame().origin, Point(10, 0));

    button->setContentHorizontalAlignment(ContentHorizontalAlignment::Right);
    laidOut({0, 0, 100, 40});
    EXPECT_DOUBLE_EQ(titleFrame().maxX(), 100);

    button->setContentHorizontalAlignment(ContentHorizontalAlignment::Fill);
    laidOut({0, 0, 100, 40});
    // Fill stretches the title over the inset content, 100 - 10 = 90 wide.
    EXPECT_EQ(titleFrame().x(), 10);
    EXPECT_EQ(titleFrame().width(), 90);
}

TEST_F(ButtonLayout, ALongTitleGivesWayToTheImage) {
    button->setImage(namedImage({30, 30}, "bus.png"));
    button->setTitle("开往火车站方向的公交车");
    // The title is wider than the button; the image keeps its full 30 points, centred at (40 - 30)
    // / 2 = 5, and the title is cut to the remaining 100 - 30 = 70.
    laidOut({0, 0, 100, 40});
    EXPECT_EQ(imageFrame(), Rect(0, 5, 30, 30));
    EXPECT_EQ(titleFrame().x(), 30);
    EXPECT_EQ(titleFrame().width(), 70);
}

TEST(ButtonTouches, ATapOnTheTitleReachesTheButton) {
    auto root = make<View>(Rect{0, 0, 320, 480});
    auto button = make<Button>(ButtonType::Custom, Rect{10, 10, 100, 40});
    button->setTitle("确定");
    root->addSubview(button);
    root->layoutIfNeeded();
    int taps = 0;
    // Kept alive for the whole test, since the control does not hold its targets alive and a
    // target that is gone skips its action.
    auto screen = make<Object>();
    button->addTarget(screen, [&](Control&) { ++taps; }, ControlEventTouchUpInside);

    auto hit = root->hitTest({60, 30});
    ASSERT_EQ(hit, button);  // the label takes no touches
    std::vector<Touch> touch{Touch{{60, 30}, hit}};
    // The hit view's handlers are called directly: began highlights the button, and ended inside
    // it sends TouchUpInside once.
    hit->touchesBegan(touch);
    EXPECT_EQ(button->describeState(), "highlighted");
    hit->touchesEnded(touch);
    EXPECT_EQ(taps, 1);
}

}  // namespace
