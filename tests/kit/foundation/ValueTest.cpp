/*
 * Tests kit::Value, a value that holds null, bools, numbers, strings, arrays or dictionaries. A
 * copy shares its container's storage until one side writes, and a holder with no sharers writes
 * in place. Lookups that miss, or that go to the wrong kind, give null. The raw readers convert
 * numbers only, equality is deep and numeric, and compare orders values first by kind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kit/foundation/Value.h"

using namespace kit;

// Both values see the same dictionary at the same address. Writing "line" and setting back an
// appended stations array must leave the original's "M101" and two stations as they were, even
// though `stations` began as a shared copy of the nested array.
TEST(Value, CopiesShareUntilOneIsChanged) {
    Value original = Value::dictionary({{"line", "M101"}, {"stations", Value::array({"A", "B"})}});
    Value copy = original;
    EXPECT_EQ(&copy.asDictionary(), &original.asDictionary());  // cheap copy

    copy.set("line", "1路");
    Value stations = copy["stations"];
    stations.append("C");
    copy.set("stations", stations);

    EXPECT_EQ(original["line"].asString(), "M101");
    EXPECT_EQ(original["stations"].size(), 2u);
    EXPECT_EQ(copy["line"].asString(), "1路");
    EXPECT_EQ(copy["stations"].size(), 3u);
}

// A container with a single holder is changed in place, so the array's address stays the same
// after append.
TEST(Value, MutatingAnUnsharedContainerDoesNotCopy) {
    Value v = Value::array({1});
    const Array* before = &v.asArray();
    v.append(2);
    EXPECT_EQ(&v.asArray(), before);
}

// find gives a pointer: it is non-null for a key that holds null, and null for an absent key or a
// value that is not a dictionary. operator[] turns every miss into a null Value, whether an absent
// key, indexing a string, or index 5 of a one-element array.
TEST(Value, MissingKeyAndNullDiffer) {
    Value v = Value::dictionary({{"gone", nullptr}});
    ASSERT_NE(v.find("gone"), nullptr);
    EXPECT_TRUE(v.find("gone")->isNull());
    EXPECT_EQ(v.find("absent"), nullptr);
    EXPECT_TRUE(v["absent"].isNull());
    EXPECT_EQ(Value(3).find("x"), nullptr);
    EXPECT_TRUE(Value("text")[0].isNull());
    EXPECT_TRUE(Value::array({1})[5].isNull());
}

// set turns the number into a dictionary, and append then replaces that dictionary with an array
// of one element, dropping what was there.
TEST(Value, SetAndAppendConvertOtherKinds) {
    Value v = 5;
    v.set("k", 1);
    EXPECT_TRUE(v.isDictionary());
    v.append("x");
    EXPECT_TRUE(v.isArray());
    EXPECT_EQ(v.size(), 1u);
    Value d = Value::dictionary({{"a", 1}, {"b", 2}});
    d.set("a", 3);  // replaced in place, order kept
    d.remove("b");
    EXPECT_EQ(d.asDictionary().keys(), std::vector<std::string>{"a"});
    EXPECT_EQ(d["a"].asInt64(), 3);
}

// Doubles are cut toward zero (2.9 gives 2, -2.9 gives -2), are held at the int64 limits when out
// of range, and NaN gives 0. Strings never read as numbers or bools, so "12" gives 0 and "YES"
// gives false, while 0.5 is true. The wrong kind gives "" or an empty array.
TEST(Value, RawReadersConvertNumbersOnly) {
    EXPECT_EQ(Value(2.9).asInt64(), 2);
    EXPECT_EQ(Value(-2.9).asInt64(), -2);
    EXPECT_EQ(Value(1e30).asInt64(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(Value(-1e30).asInt64(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(Value(std::nan("")).asInt64(), 0);
    EXPECT_EQ(Value("12").asInt64(), 0);
    EXPECT_FALSE(Value("YES").asBool());
    EXPECT_TRUE(Value(0.5).asBool());
    EXPECT_EQ(Value(7).asString(), "");
    EXPECT_TRUE(Value(7).asArray().empty());
}

// Numbers compare by value across int, double and bool. A 64-bit integer still differs from a
// double that it would round to if converted. Dictionaries match whatever their key order, arrays
// need the same order, and null, 0 and "1" are all different kinds.
TEST(Value, EqualityIsDeepAndNumeric) {
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_EQ(Value(true), Value(1));
    EXPECT_NE(Value(9007199254740993LL), Value(9007199254740992.0));
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_NE(Value(), Value(0));
    EXPECT_EQ(Value::dictionary({{"a", 1}, {"b", 2}}), Value::dictionary({{"b", 2}, {"a", 1.0}}));
    EXPECT_NE(Value::dictionary({{"a", 1}}), Value::dictionary({{"a", 1}, {"b", 2}}));
    EXPECT_NE(Value::array({1, 2}), Value::array({2, 1}));
}

// Each case is checked both ways, so compare must return the negation when its arguments are
// swapped. Kinds order as null, then numbers (with bools among them), then strings, then arrays.
// Strings go by their characters, not by letter case, so "Z" comes before "a" and "ä" after "z".
TEST(Value, CompareOrdersNumbersTextsAndKinds) {
    struct Case {
        Value a, b;
        int expected;
    } cases[] = {
        {2, 10, -1},  {2.5, 2, 1},   {true, 2, -1},      {"b", "a", 1},     {"a", "a", 0},
        {"Z", "a", -1}, {"ä", "z", 1}, {nullptr, 0, -1}, {1, "1", -1},    {"x", Value::array(), -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.compare(c.b), c.expected) << c.a.toJSON() << " vs " << c.b.toJSON();
        EXPECT_EQ(c.b.compare(c.a), -c.expected) << c.b.toJSON() << " vs " << c.a.toJSON();
    }
}

// At the top level, strings print bare, doubles print shortest (1.0 as "1"), bools print as 1 and
// 0, and null prints as "<null>". Inside containers the output is JSON, with quoted strings and
// false.
TEST(Value, DescriptionAsPrinted) {
    struct Case {
        Value v;
        std::string expected;
    } cases[] = {
        {"公交", "公交"},   {42, "42"},         {-0.25, "-0.25"},     {1.0, "1"},
        {0.1, "0.1"},       {true, "1"},        {false, "0"},         {nullptr, "<null>"},
        {Value::array({1, "a"}), R"([1,"a"])"}, {Value::dictionary({{"k", false}}), R"({"k":false})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.description(), c.expected);
}
