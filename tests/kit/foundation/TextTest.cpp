/*
 * Table-driven checks of the text helpers: UTF-16 length, conversion and substring, UTF-8
 * validation and repair, numeric and boolean parsing, natural-order comparison, trimming,
 * splitting, searching, uppercasing, accent-blind matching and printf-style formatting. Each row
 * pairs an input with the expected result, and each failure prints the input so the row can be
 * found.
 */
#include <gtest/gtest.h>

#include <limits>

#include "kit/foundation/Text.h"

using namespace kit;

// Lengths are in UTF-16 code units: a character outside the Basic Multilingual Plane counts 2, so
// a😀b is 4, while CJK characters count 1. Invalid bytes count as replacement units.
TEST(Text, Utf16LengthsCountAsThePhoneDoes) {
    struct Case {
        std::string s;
        size_t units;
    } cases[] = {
        {"", 0}, {"abc", 3}, {"公交站", 3}, {"😀", 2}, {"a😀b", 4}, {"é", 1}, {"\xff\xfe", 2}, {"\xe4\xb8", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::utf16Length(c.s), c.units) << c.s;
        EXPECT_EQ(text::toUtf16(c.s).size(), c.units) << c.s;
    }
}

TEST(Text, SubstringByUtf16Range) {
    struct Case {
        std::string s;
        size_t location, length;
        std::string expected;
    } cases[] = {
        {"a😀b", 1, 2, "😀"},
        {"a😀b", 1, 1, "\uFFFD"},  // half a pair
        {"a😀b", 2, 2, "\uFFFDb"},
        {"公交站", 1, 1, "交"},
        {"abc", 2, 10, "c"},
        {"abc", 5, 1, ""},
    };
    // location and length are in UTF-16 units. A range that splits a surrogate pair turns the half
    // into U+FFFD, a length past the end is clipped, and a start past the end gives an empty
    // string.
    for (const auto& c : cases)
        EXPECT_EQ(text::substringUtf16(c.s, c.location, c.length), c.expected) << c.s << " " << c.location;
}

TEST(Text, Utf16ConversionReplacesBrokenUnits) {
    // An unpaired high or low surrogate each becomes one U+FFFD, and a round trip through toUtf16
    // gives back the same text.
    EXPECT_EQ(text::fromUtf16(u"a\xD800" u"b"), "a\uFFFDb");
    EXPECT_EQ(text::fromUtf16(u"\xDC00\xD83D\xDE00"), "\uFFFD😀");
    EXPECT_EQ(text::fromUtf16(text::toUtf16("公交😀")), "公交😀");
    EXPECT_EQ(text::toUtf16("a\xff"), u"a\uFFFD");
}

TEST(Text, SanitizeReplacesEachBrokenSequenceOnce) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"ok 公交", "ok 公交"},
        {"a\xff" "b", "a\uFFFDb"},
        {"\xe4\xb8", "\uFFFD"},                       // truncated three-byte sequence
        {"\xe4\xb8" "A", "\uFFFDA"},
        {"\xc0\xaf", "\uFFFD\uFFFD"},                 // overlong '/'
        {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},       // encoded surrogate
        {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::sanitizeUtf8(c.in), c.out);
        // isValidUtf8 must agree with sanitizeUtf8: an input is valid exactly when sanitizing
        // leaves it unchanged.
        EXPECT_EQ(text::isValidUtf8(c.in), c.in == c.out);
    }
}

TEST(Text, NumericReadings) {
    constexpr int32_t i32max = std::numeric_limits<int32_t>::max(), i32min = std::numeric_limits<int32_t>::min();
    constexpr int64_t i64max = std::numeric_limits<int64_t>::max(), i64min = std::numeric_limits<int64_t>::min();
    // Each row gives what intValue, longLongValue, doubleValue and boolValue return for one
    // string. Leading whitespace and a sign are accepted, reading stops at the first character
    // that does not fit, and nothing readable gives 0. Integers out of range clamp, so 99999999999
    // gives the int32 maximum but its full value as 64-bit. boolValue follows a nonzero leading
    // integer, so 3.9 reads true while 0.9 and .5 read false; the YES, yes, true and T rows read
    // true.
    struct Case {
        const char* s;
        int32_t i;
        int64_t ll;
        double d;
        bool b;
    } cases[] = {
        {"42", 42, 42, 42, true},
        {"  42abc", 42, 42, 42, true},
        {"\t\n -17", -17, -17, -17, true},
        {"+5", 5, 5, 5, true},
        {"", 0, 0, 0, false},
        {"abc", 0, 0, 0, false},
        {"- 5", 0, 0, 0, false},
        {"3.9", 3, 3, 3.9, true},
        {".5", 0, 0, 0.5, false},
        {"-.5e1x", 0, 0, -5, false},
        {"1e3", 1, 1, 1000, true},
        {"1e", 1, 1, 1, true},
        {"2.5E-1", 2, 2, 0.25, true},
        {"0x1A", 0, 0, 0, false},
        {"inf", 0, 0, 0, false},
        {"nan", 0, 0, 0, false},
        {"00012", 12, 12, 12, true},
        {"0", 0, 0, 0, false},
        {"-0", 0, 0, 0, false},
        {"0.9", 0, 0, 0.9, false},
        {"YES", 0, 0, 0, true},
        {"yes", 0, 0, 0, true},
        {"true", 0, 0, 0, true},
        {"T", 0, 0, 0, true},
        {"NO", 0, 0, 0, false},
        {"99999999999", i32max, 99999999999, 99999999999, true},
        {"-99999999999", i32min, -99999999999, -99999999999, true},
        {"9223372036854775807", i32max, i64max, 9223372036854775807.0, true},
        {"9223372036854775808", i32max, i64max, 9223372036854775808.0, true},
        {"-9223372036854775808", i32min, i64min, -9223372036854775808.0, true},
        {"-99999999999999999999", i32min, i64min, -1e20, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::intValue(c.s), c.i) << '"' << c.s << '"';
        EXPECT_EQ(text::longLongValue(c.s), c.ll) << '"' << c.s << '"';
        EXPECT_DOUBLE_EQ(text::doubleValue(c.s), c.d) << '"' << c.s << '"';
        EXPECT_EQ(text::boolValue(c.s), c.b) << '"' << c.s << '"';
    }
}

TEST(Text, CompareNumericTakesDigitRunsByValue) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"a2", "a10", -1},  {"file007", "file7", 0}, {"abc", "abd", -1}, {"10", "9", 1},
        {"a", "a1", -1},    {"b", "a9", 1},          {"公交2", "公交10", -1}, {"2路", "2路", 0},
        {"x9y", "x09z", -1}, {"", "", 0},
    };
    for (const auto& c : cases) {
        // Each pair is checked both ways, so the order must be antisymmetric. Digit runs compare
        // by value: a2 precedes a10 and file007 equals file7. In x9y against x09z the numbers tie,
        // so y before z decides.
        EXPECT_EQ(text::compareNumeric(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(text::compareNumeric(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(Text, TrimWorksOnWholeCharacters) {
    EXPECT_EQ(text::trim("  a b \t"), "a b");
    EXPECT_EQ(text::trim("   "), "");
    // The second argument is a set of characters, not bytes, so the multibyte brackets are trimmed
    // whole.
    EXPECT_EQ(text::trim("【公交】", "【】"), "公交");
    // The last byte of 交 is not a character of its own.
    EXPECT_EQ(text::trim("交", "\xa4"), "交");
}

TEST(Text, SplitJoinReplaceAndSearch) {
    using V = std::vector<std::string>;
    // split keeps empty fields. It returns one empty field for empty input and the whole string
    // for an empty separator. replaceAll scans left to right without overlap, so aaa with aa
    // becomes ba.
    EXPECT_EQ(text::split("a,b,,c", ","), (V{"a", "b", "", "c"}));
    EXPECT_EQ(text::split("", ","), (V{""}));
    EXPECT_EQ(text::split("a--b", "--"), (V{"a", "b"}));
    EXPECT_EQ(text::split("ab", ""), (V{"ab"}));
    EXPECT_EQ(text::join({"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(text::join({}, ","), "");
    EXPECT_EQ(text::replaceAll("a.b.c", ".", "::"), "a::b::c");
    EXPECT_EQ(text::replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(text::replaceAll("abc", "", "x"), "abc");
    EXPECT_TRUE(text::contains("深圳公交", "公交"));
    // An empty needle, prefix or suffix is never found.
    EXPECT_FALSE(text::contains("abc", ""));
    EXPECT_TRUE(text::startsWith("http://x", "http"));
    EXPECT_FALSE(text::startsWith("abc", ""));
    EXPECT_TRUE(text::endsWith("a.json", ".json"));
    EXPECT_FALSE(text::endsWith("json", "a.json"));
}

TEST(Text, UppercaseChangesLettersOnly) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"k101路", "K101路"},  // Chinese and digits stay
        {"ａｂｃＺ", "ＡＢＣＺ"},  // full-width Latin stays full-width
        {"éàçÿ", "ÉÀÇŸ"},  // Latin-1, ÿ beyond it
        {"ǎǐǒǔǚ", "ǍǏǑǓǙ"},  // pinyin's third tone
        {"łńśź", "ŁŃŚŹ"},  // pairs of both parities in Latin Extended-A
        {"ας мир", "ΑΣ МИР"},  // Greek, final sigma, Cyrillic
        {"ß÷", "ß÷"},  // no one-letter capital; not a letter
        {"a\xff" "b", "A\uFFFDB"},  // broken UTF-8
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(text::uppercase(c.in), c.out) << c.in;
}

TEST(Text, ContainsIgnoringCaseAndDiacritics) {
    struct Case {
        std::string haystack, needle;
        bool found;
    } cases[] = {
        {"K101路", "k1", true},
        {"k101路", "K101路", true},
        {"高峰专线1", "专线", true},
        {"Café", "CAFE", true},  // accent on the haystack
        {"cafe", "café", true},  // on the needle
        {"Cafe\u0301", "CAFÉ", true},  // a combining accent
        {"lǜ", "LU", true},  // pinyin tone marks
        {"ＡＢＣ", "ａｂ", true},  // full-width letters have case too
        {"ＡＢＣ", "ab", false},  // but are not ASCII
        {"abc", "", false},  // the empty text is never found
        {"abc", "\u0301", false},  // nor one that is only an accent
        {"abc", "abcd", false},
        {"公交", "交通", false},
    };
    // Both sides are compared after folding case and dropping accents, so a precomposed é on one
    // side matches e plus a combining accent on the other.
    for (const auto& c : cases)
        EXPECT_EQ(text::containsIgnoringCaseAndDiacritics(c.haystack, c.needle), c.found)
            << c.haystack << " / " << c.needle;
}

TEST(Text, Format) {
    // %.1f of 2.25 gives 2.2 because printf rounds the exact binary value half to even. The
    // 1000-character case checks that a long result comes back whole.
    EXPECT_EQ(text::format("%d路 %.1f %s", 12, 2.25, "站"), "12路 2.2 站");
    EXPECT_EQ(text::format("%s", ""), "");
    EXPECT_EQ(text::format("%s", std::string(1000, 'x').c_str()).size(), 1000u);
}
