/*
 * Tests Font's metrics and text measurement: line height against point size, ascender and
 * descender, the width of Chinese characters, wrapping within a width into whole lines, line
 * limits and truncating modes, paragraphs, empty text, bold and named fonts, and invalid UTF-8.
 * Line counts come from measured heights through linesIn, which also checks that each height is a
 * whole number of lines rounded up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kit/ui/Font.h"

using namespace kit;

namespace {

// Heights are whole lines: n line heights rounded up.
int linesIn(const Size& size, const Font& font) {
    // With a line height of 16.4, three lines measure ceil(49.2) = 50; 50 / 16.4 is about 3.05,
    // which rounds back to 3.
    double lines = size.height / font.lineHeight();
    // A failed check here is reported in the calling test, since EXPECT_NEAR does not stop it.
    EXPECT_NEAR(size.height, std::ceil(std::round(lines) * font.lineHeight()), 1e-9);
    return int(std::round(lines));
}

const char* const kLongText =
    "公交车实时到站查询，方便您的出行。The next bus arrives in about five minutes at the stop on the corner.";

}  // namespace

TEST(Font, MetricsAreSane) {
    Font font(14);
    EXPECT_EQ(font.family(), "WenQuanYi Micro Hei");
    EXPECT_GT(font.lineHeight(), 14);
    EXPECT_LT(font.lineHeight(), 14 * 1.5);
    EXPECT_GT(font.ascender(), font.descender());
    EXPECT_GT(font.descender(), 0);
    EXPECT_DOUBLE_EQ(font.ascender() + font.descender(), font.lineHeight());
    // Line height scales with size: a 28-point font's line is within half a point of twice the
    // 14-point one.
    EXPECT_NEAR(Font(28).lineHeight(), 2 * font.lineHeight(), 0.5);
}

TEST(Font, ChineseCharactersAreOneEmWide) {
    // Four characters at 14 points come to about 56 points wide, with the height of one line
    // rounded up.
    Size s = Font(14).measure("实时公交");
    EXPECT_NEAR(s.width, 56, 1);
    EXPECT_EQ(s.height, std::ceil(Font(14).lineHeight()));
}

TEST(Font, WrapsWithinTheWidthInWholeLines) {
    Font font(14);
    Size oneLine = font.measure(kLongText);
    EXPECT_EQ(linesIn(oneLine, font), 1);

    Size wrapped = font.measure(kLongText, 240);
    EXPECT_LE(wrapped.width, 240);
    int lines = linesIn(wrapped, font);
    // Wrapping cannot take fewer lines than the unwrapped width divided by 240, rounded up.
    EXPECT_GE(lines, int(std::ceil(oneLine.width / 240)));
    EXPECT_GE(lines, 3);

    // A line limit of 2 caps a text that would otherwise take 3 or more lines.
    Size limited = font.measure(kLongText, 240, LineBreakMode::WordWrap, 2);
    EXPECT_EQ(linesIn(limited, font), 2);
    Size truncated = font.measure(kLongText, 240, LineBreakMode::TruncateTail, 1);
    EXPECT_EQ(linesIn(truncated, font), 1);
    EXPECT_LE(truncated.width, 240);

    // A word longer than the line still breaks.
    Size longWord = font.measure(std::string(200, 'w'), 100);
    EXPECT_LE(longWord.width, 100);
    EXPECT_GT(linesIn(longWord, font), 5);
}

TEST(Font, TruncatingModesWithoutALineLimitWrapLikeWordWrap) {
    Font font(14);
    // A line limit of 0 means no limit.
    Size wrapped = font.measure(kLongText, 240, LineBreakMode::WordWrap, 0);
    ASSERT_GE(linesIn(wrapped, font), 3);
    for (LineBreakMode mode : {LineBreakMode::TruncateHead, LineBreakMode::TruncateMiddle, LineBreakMode::TruncateTail})
        EXPECT_EQ(font.measure(kLongText, 240, mode, 0), wrapped) << int(mode);
}

TEST(Font, ParagraphsAndEmptyText) {
    Font font(14);
    EXPECT_EQ(linesIn(font.measure("第一行\n第二行\n第三行"), font), 3);
    EXPECT_EQ(font.measure(""), Size());
    // A width of 0 measures like an unbounded one.
    EXPECT_EQ(font.measure("abc", 0), font.measure("abc", 1e9));  // no width: no wrapping
}

TEST(Font, BoldAndNamedFonts) {
    const char* text = "Route 10 到 火车站";
    EXPECT_GE(Font::boldSystemFont(14).measure(text).width, Font::systemFont(14).measure(text).width);

    // Any named family maps to the one family, and only the Bold suffix carries over.
    Font helvetica = Font::named("Helvetica-Bold", 15);
    EXPECT_TRUE(helvetica.isBold());
    EXPECT_EQ(helvetica.family(), "WenQuanYi Micro Hei");
    EXPECT_EQ(helvetica.toString(), "WenQuanYi Micro Hei Bold 15");
    EXPECT_FALSE(Font::named("Helvetica", 15).isBold());
    EXPECT_EQ(Font::named("Helvetica", 15), Font::systemFont(15));
    EXPECT_EQ(Font().pointSize(), Font::systemFontSize());
}

TEST(Font, InvalidUtf8IsMeasuredNotRejected) {
    // The literal is split so that \xfe is not read together with the following "cd" as one longer
    // hex escape; the bad bytes add width rather than being dropped.
    Size s = Font(14).measure("ab\xff\xfe" "cd");
    EXPECT_GT(s.width, Font(14).measure("abcd").width);
}
