/*
 * Tests the dictionary getters, which read key "k" with a default. Each case stores one value, or
 * none, through dictWith and checks what the getter returns. Numbers, booleans and texts are read
 * leniently: leading digits are parsed, and results saturate at the type's limits. Absent or null
 * keys give the default. Further tests cover non-dictionary receivers, slash-separated paths,
 * share service date texts, seconds-since-1970 dates, and escaping parameters into a query string.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "util/DictionaryHelpers.h"

using kit::Value;

namespace {

// The dictionary under test holds the value under "k", or nothing at all.
Value dictWith(const std::optional<Value>& value) {
    // Leaving the dictionary empty for nullopt keeps "absent" and "stored null" as separate cases.
    Value dict = Value::dictionary();
    if (value) dict.set("k", *value);
    return dict;
}

// These are the limits that the saturating cases expect.
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

}  // namespace

TEST(DictionaryHelpers, IntGetterReadsNumbersAndTextsAndDefaultsOnlyForAbsentOrNull) {
    struct Case {
        std::optional<Value> stored;
        int32_t expected;
    };
    // Leading whitespace and one sign are accepted, and the digits are read up to the first other
    // character: "12abc" is 12, "3.7" is 3, and "1e3" is 1. Values beyond int32 clamp to its
    // limits. Doubles are cut toward zero, so -12.9 gives -12. An array or dictionary gives the
    // default 7.
    const Case cases[] = {
        {std::nullopt, 7},
        {Value(), 7},
        {Value("abc"), 0},  // unreadable text is 0, not the default
        {Value(""), 0},
        {Value("12abc"), 12},
        {Value("3.7"), 3},
        {Value("  42"), 42},
        {Value("\t-5"), -5},
        {Value("+8"), 8},
        {Value("007"), 7},
        {Value("1e3"), 1},
        {Value("-12.5x"), -12},
        {Value("99999999999"), kInt32Max},
        {Value("-99999999999"), kInt32Min},
        {Value(12.9), 12},
        {Value(-12.9), -12},
        {Value(true), 1},
        {Value(false), 0},
        {Value(int64_t(5000000000)), kInt32Max},
        {Value(-1e20), kInt32Min},
        {Value::array({1}), 7},
        {Value::dictionary({{"a", 1}}), 7},
    };
    // The trace shows the stored value as JSON, or "absent", to name a failing case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored->toJSON() : "absent");
        EXPECT_EQ(getIntValueForKey(dictWith(c.stored), "k", 7), c.expected);
    }
}

TEST(DictionaryHelpers, LongLongGetterKeepsSixtyFourBitsAndSaturates) {
    struct Case {
        std::optional<Value> stored;
        int64_t expected;
    };
    // 9007199254740993 is 2^53+1, which no double can hold exactly. Getting it back exactly, from
    // a number and from a text, shows the 64-bit reading never passes through a double.
    // Twenty-digit texts clamp to the int64 limits.
    const Case cases[] = {
        {std::nullopt, -3},
        {Value(), -3},
        {Value("99999999999"), 99999999999},
        {Value("99999999999999999999"), kInt64Max},
        {Value("-99999999999999999999"), kInt64Min},
        {Value(int64_t(9007199254740993)), 9007199254740993},
        {Value("9007199254740993"), 9007199254740993},
        {Value(" -12.5x"), -12},
        {Value(true), 1},
        {Value("x"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored->toJSON() : "absent");
        EXPECT_EQ(getLongLongValueValueForKey(dictWith(c.stored), "k", -3), c.expected);
    }
}

TEST(DictionaryHelpers, DoubleGetterReadsTheLeadingDecimalNumber) {
    struct Case {
        std::optional<Value> stored;
        double expected;
    };
    // Unlike the int getter, this one reads exponents and a leading dot: "1e3" is 1000 and ".5" is
    // 0.5. "0x1A" stops at the x and gives 0. An empty array gives the default.
    const Case cases[] = {
        {std::nullopt, 9.5},
        {Value(), 9.5},
        {Value("1e3"), 1000},
        {Value("-12.5x"), -12.5},
        {Value(" 3.25"), 3.25},
        {Value(".5"), 0.5},
        {Value("abc"), 0},
        {Value("0x1A"), 0},  // never hexadecimal
        {Value(7), 7},
        {Value(true), 1},
        {Value::array(), 9.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored->toJSON() : "absent");
        EXPECT_DOUBLE_EQ(getDoubleValueForKey(dictWith(c.stored), "k", 9.5), c.expected);
    }
}

TEST(DictionaryHelpers, BoolGetterReadsTextsByTheirFirstSignificantCharacter) {
    struct Case {
        std::optional<Value> stored;
        bool defaultValue;
        bool expected;
    };
    // Leading whitespace and one optional sign are skipped, then leading zeros. A nonzero digit,
    // or y, Y, t or T, reads true: "007" and "-007" are true, while "00", "+-1" and "0+1" are
    // false. "", "abc" and "false" read false even with a true default. Any nonzero number is
    // true, including 0.5.
    const Case cases[] = {
        {std::nullopt, true, true},
        {Value(), true, true},
        {Value(), false, false},
        {Value("NO"), true, false},
        {Value("YES"), false, true},
        {Value("yes"), false, true},
        {Value("true"), false, true},
        {Value("T"), false, true},
        {Value("1"), false, true},
        {Value("9"), false, true},
        {Value("007"), false, true},
        {Value(" +y"), false, true},
        {Value("-1"), false, true},
        {Value("-007"), false, true},
        {Value("+-1"), false, false},  // one sign at most
        {Value("0+1"), false, false},  // and only before the zeros
        {Value("00"), true, false},
        {Value("0"), true, false},
        {Value("false"), true, false},
        {Value(""), true, false},
        {Value("abc"), true, false},
        {Value(0), true, false},
        {Value(2), false, true},
        {Value(0.5), false, true},
        {Value::dictionary(), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored->toJSON() : "absent");
        EXPECT_EQ(getBoolValueForKey(dictWith(c.stored), "k", c.defaultValue), c.expected);
    }
}

TEST(DictionaryHelpers, StringGetterHandsBackTheStoredValueUnconverted) {
    // The stored value comes back with its own type, so 123 stays an Int and an array stays an
    // array. Only an absent or null key gives the default, and a null default comes back null.
    EXPECT_EQ(getStringValueForKey(dictWith(Value(123)), "k", Value("d")).type(), Value::Type::Int);
    EXPECT_EQ(getStringValueForKey(dictWith(Value(123)), "k", Value("d")), Value(123));
    EXPECT_EQ(getStringValueForKey(dictWith(Value("x")), "k", Value("d")), Value("x"));
    EXPECT_EQ(getStringValueForKey(dictWith(Value::array({1})), "k", Value("d")), Value::array({1}));
    EXPECT_EQ(getStringValueForKey(dictWith(Value()), "k", Value("d")), Value("d"));
    EXPECT_EQ(getStringValueForKey(dictWith(std::nullopt), "k", Value("d")), Value("d"));
    EXPECT_TRUE(getStringValueForKey(dictWith(std::nullopt), "k", Value()).isNull());
}

TEST(DictionaryHelpers, TextOfAValueIsWhatAFormatPlaceholderWouldShow) {
    struct Case {
        std::optional<Value> stored;
        const char* expected;
    };
    // Numbers are shown without a trailing ".0" (2.0 is "2"), and true is "1". An array gives an
    // empty text, not the default; only null or absent gives "d".
    const Case cases[] = {
        {Value("1路"), "1路"},  {Value(123), "123"}, {Value(2.5), "2.5"}, {Value(2.0), "2"},
        {Value(true), "1"},     {Value(""), ""},      {Value(), "d"},      {std::nullopt, "d"},
        {Value::array({1}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored->toJSON() : "absent");
        EXPECT_EQ(textValueForKey(dictWith(c.stored), "k", "d"), c.expected);
    }
}

TEST(DictionaryHelpers, DateGetterReadsSecondsSince1970) {
    // Both a numeric text and a fractional number are read as seconds. Unreadable text gives 0,
    // not the default 5. A stored null gives the default, here nullopt, as does an absent key.
    EXPECT_EQ(getDateValueForKey(dictWith(Value("1400000000")), "k", std::nullopt), 1400000000.0);
    EXPECT_EQ(getDateValueForKey(dictWith(Value(1400000000.5)), "k", std::nullopt), 1400000000.5);
    EXPECT_EQ(getDateValueForKey(dictWith(Value("abc")), "k", 5.0), 0.0);
    EXPECT_EQ(getDateValueForKey(dictWith(Value()), "k", std::nullopt), std::nullopt);
    EXPECT_EQ(getDateValueForKey(dictWith(std::nullopt), "k", 5.0), 5.0);
}

TEST(DictionaryHelpers, GettersOnANonDictionaryGiveTheDefault) {
    // An array, a text or a null receiver makes each getter give its default.
    EXPECT_EQ(getIntValueForKey(Value::array({1, 2}), "k", 7), 7);
    EXPECT_EQ(getBoolValueForKey(Value("k"), "k", true), true);
    EXPECT_EQ(getStringValueForKey(Value(), "k", Value("d")), Value("d"));
}

TEST(DictionaryHelpers, TreeStyleKeyWalksNestedDictionaries) {
    const Value tree = Value::dictionary({{"a", Value::dictionary({{"b", Value::dictionary({{"c", 1}})}})}});
    // The path is split on "/" and walked one dictionary at a time; "a/b" stops at the inner
    // dictionary. A missing key gives null, and so does stepping past the number stored under c.
    ASSERT_NE(objectForTreeStyleKey(tree, "a/b/c"), nullptr);
    EXPECT_EQ(*objectForTreeStyleKey(tree, "a/b/c"), Value(1));
    EXPECT_TRUE(objectForTreeStyleKey(tree, "a/b")->isDictionary());
    EXPECT_EQ(objectForTreeStyleKey(tree, "a/x"), nullptr);
    EXPECT_EQ(objectForTreeStyleKey(tree, "a/b/c/d"), nullptr);
}

TEST(DictionaryHelpers, TimeValueReadsBothShareServiceDateForms) {
    struct Case {
        std::optional<Value> stored;
        double expected;
    };
    // All three forms name the same instant, 1400000000; the +0800 form is eight hours ahead on
    // the clock. A text that parses as neither form gives 0, while absent or null gives the
    // default 42.
    const Case cases[] = {
        {Value("Tue May 13 16:53:20 +0000 2014"), 1400000000},
        {Value("Wed May 14 00:53:20 +0800 2014"), 1400000000},
        {Value("Tue, 13 May 2014 16:53:20 +0000"), 1400000000},
        {Value("yesterday"), 0},
        {std::nullopt, 42},
        {Value(), 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored->toJSON() : "absent");
        EXPECT_EQ(getTimeValueForKey(dictWith(c.stored), "k", 42), c.expected);
    }
}

TEST(DictionaryHelpers, ParametersBecomeAnEscapedQuery) {
    const Value params = Value::dictionary({
        {"a", "b c"},
        {"q", "x/y?z=1&w"},
        {"n", 5},
        {"cn", "中"},
        {"k[]", "a.b*'(),~!"},
    });
    // Pairs keep the dictionary's insertion order and are joined with "&". Keys are not escaped,
    // so "k[]" stays. In values, the space and / ? = & are escaped, "中" becomes its three UTF-8
    // bytes, and . * ' , stay while ( ) ~ ! are escaped.
    EXPECT_EQ(buildUpWithParameters(params),
              "a=b%20c&q=x%2Fy%3Fz%3D1%26w&n=5&cn=%E4%B8%AD&k[]=a.b*'%28%29,%7E%21");
    // An empty dictionary and a non-dictionary both give an empty query.
    EXPECT_EQ(buildUpWithParameters(Value::dictionary()), "");
    EXPECT_EQ(buildUpWithParameters(Value("x")), "");
}
