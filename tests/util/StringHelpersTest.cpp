/*
 * Tests the string helpers: version comparison, measuring text with a font, small transforms
 * (tree-style strings, MD5, Base64, URI component and HTML escaping), parsing numbers in any base,
 * email and Chinese-character checks, date parsing, bundle texts, and the elapsed-time text of a
 * date string read against a TestWorld's clock.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestTime.h"
#include "support/TestWorld.h"
#include "util/StringHelpers.h"

TEST(StringHelpers, VersionComparison) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Versions are compared part by part as numbers: 2 < 10, so "2.2.2" comes first. Missing parts
    // count as zero, so "3" equals "3.0.0", and leading zeros are ignored, so "1.01" equals "1.1".
    // Each case also runs reversed, checking that the sign flips.
    const Case cases[] = {
        {"2.2.2", "2.2.10", -1}, {"3", "3.0.0", 0},        {"2.3", "2.2.9", 1}, {"2.10", "2.9", 1},
        {"2.2", "2.2.0", 0},     {"1.0", "1.0", 0},        {"1.01", "1.1", 0},  {"2.3.1", "2.4", -1},
        {"10", "9.9.9", 1},      {"2.2.1a", "2.2.1b", -1}, {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(compareToVersionString(c.a, c.b), c.expected);
        EXPECT_EQ(compareToVersionString(c.b, c.a), -c.expected);
    }
}

TEST(StringHelpers, MeasuringFollowsTheFont) {
    const kit::Font font(14);
    const std::string text = "实时公交查询，随时掌握车辆到站信息 real-time arrivals for every line";
    // A missing text measures zero in both directions.
    EXPECT_EQ(heightWithFont(std::nullopt, font, 100), 0);
    EXPECT_EQ(widthWithFont(std::nullopt, font, 100), 0);
    const double oneLine = heightWithFont("公交", font, 300);
    EXPECT_GT(oneLine, 0);
    EXPECT_GT(heightWithFont(text, font, 80), 2 * oneLine);  // wraps in a narrow column
    // A very wide column keeps the text on one line, the same height as the one-line sample.
    EXPECT_EQ(heightWithFont(text, font, 100000), oneLine);
    // Width is never wrapped; a height of one line counts only the first line.
    EXPECT_GT(widthWithFont(text, font, oneLine), 300);
    const std::string twoLines = "短\n" + text;
    // The short first line is narrower than the long second one, so allowing three lines widens
    // the result.
    EXPECT_LT(widthWithFont(twoLines, font, oneLine), widthWithFont(twoLines, font, 3 * oneLine));
}

TEST(StringHelpers, SmallTextTransforms) {
    std::string tree = "x";
    // The path's parts are appended without slashes, and the empty part between "//" adds nothing.
    appendTreeStyleString(tree, "a/b//c");
    EXPECT_EQ(tree, "xabc");

    EXPECT_EQ(md5HexDigest(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5HexDigest("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(base64encode(""), "");
    EXPECT_EQ(base64encode("ab"), "YWI=");
    // "ab" pads with one "=". "中" is three UTF-8 bytes, which fill four Base64 characters exactly.
    EXPECT_EQ(base64encode("中"), "5Lit");
    // "-" and "_" stay, but "." and "~" are escaped here.
    EXPECT_EQ(encodeAsURIComponent("a b-_.~中"), "a%20b-_%2E%7E%E4%B8%AD");

    EXPECT_EQ(escapeHTML("<a href=\"x\">&</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
    EXPECT_EQ(unescapeHTML("&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"), "<a href=\"x\">&</a>");
    EXPECT_EQ(unescapeHTML("&amp;lt;"), "&lt;");  // unescaped once, not twice
}

TEST(StringHelpers, NumberInAnyBase) {
    struct Case {
        const char* text;
        int base;
        int64_t expected;
    };
    // Digits are read until the first one invalid for the base: "12g" in base 16 is 0x12, which is
    // 18, and "9" in base 8 is 0. An empty text, or base 1, gives 0.
    const Case cases[] = {
        {"ff", 16, 255}, {"FF", 16, 255}, {"777", 8, 511}, {"1010", 2, 10}, {"z", 36, 35},
        {"12g", 16, 18}, {"9", 8, 0},     {"", 16, 0},     {"12", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hexConvertString(c.text, c.base), c.expected);
    }
}

TEST(StringHelpers, Checks) {
    // The local part may hold "." and "+", and the domain may hold hyphens and extra dots. The
    // checks below reject a missing dot, one-letter and five-letter endings, a digit in the
    // ending, a leading space, an empty label, a second "@", and an empty local part.
    EXPECT_TRUE(validateEmail("a.b+c@bus-city.com"));
    EXPECT_FALSE(validateEmail("a@b"));
    EXPECT_FALSE(validateEmail("a@b.c"));
    EXPECT_FALSE(validateEmail("a@b.comxx"));
    EXPECT_FALSE(validateEmail(" a@b.com"));
    EXPECT_TRUE(validateEmail("rider@mail.bus.cn"));
    EXPECT_FALSE(validateEmail("a@.com"));
    EXPECT_FALSE(validateEmail("a@b@c.com"));
    EXPECT_FALSE(validateEmail("a@b.c0m"));
    EXPECT_FALSE(validateEmail("@b.com"));

    EXPECT_FALSE(validateChinese("abc"));
    EXPECT_TRUE(validateChinese("abc中"));
    EXPECT_FALSE(validateChinese("一"));  // U+4E00 lies just below the range
    EXPECT_TRUE(validateChinese("丁"));   // U+4E01

    EXPECT_TRUE(containsString("公交车", "交"));
    EXPECT_FALSE(containsString("abc", "d"));
    // An empty search text never counts as contained.
    EXPECT_FALSE(containsString("abc", ""));
}

TEST(StringHelpers, DatesAndBundleTexts) {
    // Without a pattern, a date alone does not parse. The full text is the local time of
    // 1400000000.
    EXPECT_EQ(dateFromString("2014-05-14 00:53:20"), 1400000000.0);
    EXPECT_EQ(dateFromString("2014-05-14"), std::nullopt);
    // A key missing from the bundle gives an empty text, not the key.
    EXPECT_EQ(localizedString("CFBundleName"), "BusRider");
    EXPECT_EQ(localizedString("NoSuchKey"), "");
}

TEST(StringHelpers, ElapsedTimeOfADateText) {
    testing_support::TestWorld<> world(localTime("2014-05-14 12:00:00"));
    struct Case {
        double secondsAgo;
        const char* expected;
    };
    // The units switch at 60 s, 3600 s, 86400 s, 604800 s (7 days), 2592000 s (30 days) and
    // 31536000 s (365 days). Each count is cut down, so 86399 s is 23 hours, and a future date
    // gives "0秒前".
    const Case cases[] = {
        {-100, "0秒前"},     {30, "30秒前"},     {3599, "59分钟前"},   {3600, "1小时前"},
        {86399, "23小时前"}, {86400, "1天前"},   {604799, "6天前"},    {604800, "1周前"},
        {2591999, "4周前"},  {2592000, "1月前"}, {31535999, "12月前"}, {31536000, "1年前"},
    };
    for (const Case& c : cases) {
        // "Now" minus the offset is written as a date text, which timestamps parses back against
        // the world's clock.
        const std::string text =
            kit::DateFormatter::format(kit::Clock::currentTime() - c.secondsAgo, "yyyy-MM-dd HH:mm:ss");
        SCOPED_TRACE(text);
        EXPECT_EQ(timestamps(text), c.expected);
    }
    // Text that does not parse as a date gives an empty result.
    EXPECT_EQ(timestamps("not a date"), "");
}
