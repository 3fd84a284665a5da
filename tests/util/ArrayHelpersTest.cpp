/*
 * Tests the array helpers on small rows of name and count dictionaries: index lookups that give
 * null instead of failing, copies sorted by one key, and in-place sorts driven by a list of
 * key-to-direction entries. row builds each record, and names reads back the name column so that
 * an order can be compared as plain strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/ArrayHelpers.h"

using kit::Value;

namespace {

Value row(Value name, Value count) { return Value::dictionary({{"name", name}, {"count", count}}); }

// Reads each name through description, so the expected orders are plain string vectors.
std::vector<std::string> names(const kit::Array& rows) {
    std::vector<std::string> out;
    for (const Value& r : rows) out.push_back(r["name"].description());
    return out;
}

}  // namespace

TEST(ArrayHelpers, IndexAccessIsBoundsSafe) {
    const Value array = Value::array({1, 2, 3});
    ASSERT_NE(objectAtTheIndex(array, 2), nullptr);
    EXPECT_EQ(*objectAtTheIndex(array, 2), Value(3));
    // Index 3 is one past the last of three elements. A dictionary, even one with the key "0", and
    // a null value also give null rather than an element.
    EXPECT_EQ(objectAtTheIndex(array, 3), nullptr);
    EXPECT_EQ(objectAtTheIndex(Value::dictionary({{"0", 1}}), 0), nullptr);
    EXPECT_EQ(objectAtTheIndex(Value(), 0), nullptr);
    EXPECT_EQ(firstObject(Value::array()), nullptr);
    ASSERT_NE(firstObject(array), nullptr);
    EXPECT_EQ(*firstObject(array), Value(1));
}

TEST(ArrayHelpers, SortedCopyComparesValuesByTheirOwnKind) {
    // The fourth row has no count, so it shows where a missing key lands in both directions.
    const kit::Array rows = {row("b", 10), row("B", 9), row("a", 2), Value::dictionary({{"name", "none"}})};
    // Numbers numerically (10 after 9); a missing key sorts first.
    EXPECT_EQ(names(sortedArrayUsingDescriptorWithKey(rows, "count", true)),
              (std::vector<std::string>{"none", "a", "B", "b"}));
    // Descending reverses the whole order, so the row without a count moves to the end.
    EXPECT_EQ(names(sortedArrayUsingDescriptorWithKey(rows, "count", false)),
              (std::vector<std::string>{"b", "B", "a", "none"}));
    // Texts by code points: upper case before lower case.
    EXPECT_EQ(names(sortedArrayUsingDescriptorWithKey(rows, "name", true)),
              (std::vector<std::string>{"B", "a", "b", "none"}));
    EXPECT_EQ(names(rows), (std::vector<std::string>{"b", "B", "a", "none"}));  // the receiver is untouched
}

TEST(ArrayHelpers, SortByKeysAppliesTheEntriesInOrder) {
    kit::Array rows = {row("c", 1), row("b", 3), row("a", 1), row("d", 3), row("e", 2)};
    sortUsingSortDescriptorWithKeys(
        rows, Value::array({Value::dictionary({{"count", false}}), Value::dictionary({{"name", true}})}));
    // Count descending puts b and d (3) first, then e (2), then a and c (1). Within each tie, the
    // second entry orders the rows by name ascending.
    EXPECT_EQ(names(rows), (std::vector<std::string>{"b", "d", "e", "a", "c"}));

    // The flag is read like a stored boolean: the text "NO" means descending.
    sortUsingSortDescriptorWithKeys(rows, Value::array({Value::dictionary({{"name", "NO"}})}));
    // One entry sorts by name alone, so the order is fully reversed.
    EXPECT_EQ(names(rows), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
}

TEST(ArrayHelpers, SortIsStableAndEmptyEntriesKeepTheOrder) {
    kit::Array rows = {row("x", 2), row("y", 1), row("z", 2), row("w", 1)};
    // With no entries there is nothing to compare, and the rows keep their order.
    sortUsingSortDescriptorWithKeys(rows, Value::array());
    EXPECT_EQ(names(rows), (std::vector<std::string>{"x", "y", "z", "w"}));
    // Ascending by count gives y and w (1) and then x and z (2), each pair in its prior order,
    // which shows the sort is stable.
    sortUsingSortDescriptorWithKey(rows, "count", true);
    EXPECT_EQ(names(rows), (std::vector<std::string>{"y", "w", "x", "z"}));
}
