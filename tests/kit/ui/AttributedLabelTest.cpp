/*
 * Tests AttributedLabel's colour and font ranges: positions count UTF-16 units, ranges are clamped
 * to the text, later ranges win, the label's own colour and font lie beneath them, a new text
 * drops them, a font range changes sizeThatFits, and LayoutLoader builds the class by name.
 * titleLabel makes a label whose station name is coloured red.
 */
#include "kit/ui/AttributedLabel.h"

#include <gtest/gtest.h>

#include "kit/foundation/Text.h"
#include "kit/ui/LayoutLoader.h"

using namespace kit;

namespace {

const Color red = Color::red(), black = Color::black();

// The title row of the arrival board: the station's name in red after a black prefix.
std::shared_ptr<AttributedLabel> titleLabel(const std::string& station) {
    auto label = make<AttributedLabel>(Rect(14, 0, 250, 44));
    label->setFont(Font::systemFont(14));
    std::string text = "候车站点：" + station;
    label->setText(text);
    // find gives a byte offset into UTF-8, so the prefix is converted to its UTF-16 length; its
    // five characters give a start of 5.
    size_t at = text.find(station);
    label->setTextColor(red, {text::utf16Length(text.substr(0, at)), text::utf16Length(station)});
    return label;
}

TEST(AttributedLabel, RangesCountUtf16UnitsAndAreClampedToTheText) {
    struct Case {
        const char* what;
        std::string text;
        TextRange range;
        std::vector<bool> red;  // per UTF-16 position
    } cases[] = {
        {"Chinese", "候车站点：北站", {5, 2}, {false, false, false, false, false, true, true}},
        {"a pair is two units", "😀K1", {2, 1}, {false, false, true, false}},
        {"past the end", "K101", {2, 10}, {false, false, true, true}},
        {"beyond the text", "K101", {4, 1}, {false, false, false, false}},
        {"empty", "K101", {1, 0}, {false, false, false, false}},
    };
    // The emoji is a surrogate pair, so "K" sits at unit 2; a range running past the end is cut to
    // it, and one starting at the end or of zero length colours nothing, leaving the default
    // black.
    for (const auto& c : cases) {
        auto label = make<AttributedLabel>();
        label->setText(c.text);
        label->setTextColor(red, c.range);
        for (size_t i = 0; i < c.red.size(); ++i)
            EXPECT_EQ(label->textColorAt(i), c.red[i] ? red : black) << c.what << " at " << i;
    }
}

TEST(AttributedLabel, ALaterRangeWinsAndANewTextStartsPlain) {
    auto label = titleLabel("北站");
    // Blue over units 0 to 5 overlaps the red range at 5 and wins there; unit 6 stays red.
    label->setTextColor(Color::blue(), {0, 6});
    EXPECT_EQ(label->textColorAt(0), Color::blue());
    EXPECT_EQ(label->textColorAt(5), Color::blue());
    EXPECT_EQ(label->textColorAt(6), red);

    // The label's own colour and font lie under the ranges, and stay for the next text.
    label->setTextColor(Color::gray());
    EXPECT_EQ(label->textColorAt(6), red);
    // Unit 7 is past the seven-unit text and reports the label's own colour.
    EXPECT_EQ(label->textColorAt(7), Color::gray());
    label->setText("候车站点：南站");
    // The new text drops all ranges, so unit 6 now shows gray.
    EXPECT_EQ(label->textColorAt(6), Color::gray());
    EXPECT_EQ(label->text(), "候车站点：南站");
    EXPECT_EQ(label->describeText(), "候车站点：南站");
}

TEST(AttributedLabel, AFontRangeIsMeasuredAsItIsDrawn) {
    auto plain = titleLabel("火车站");
    auto big = titleLabel("火车站");
    // Units 5 to 7 are the three characters of the station name.
    big->setFont(Font::boldSystemFont(24), {5, 3});
    EXPECT_EQ(big->fontAt(6), Font::boldSystemFont(24));
    EXPECT_EQ(big->fontAt(4), Font::systemFont(14));

    Size small = plain->sizeThatFits({}), large = big->sizeThatFits({});
    EXPECT_GT(large.width, small.width);
    EXPECT_GT(large.height, small.height);
    // Three characters of 24 points where there were three of 14.
    EXPECT_NEAR(large.width - small.width, Font::boldSystemFont(24).measure("火车站").width -
                                               Font::systemFont(14).measure("火车站").width, 1);
    // A colour changes no size.
    auto coloured = titleLabel("火车站");
    // A colour range over the whole text leaves the measured size as it was.
    coloured->setTextColor(Color::blue(), {0, 8});
    EXPECT_EQ(coloured->sizeThatFits({}), small);
}

TEST(AttributedLabel, LayoutFilesKnowItByName) {
    auto view = LayoutLoader::build(
        *Value::parseJSON(R"({"class": "AttributedLabel", "properties": {"text": "开往 火车站"}})"), "Test", nullptr);
    auto label = std::dynamic_pointer_cast<AttributedLabel>(view);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "开往 火车站");
}

}  // namespace
