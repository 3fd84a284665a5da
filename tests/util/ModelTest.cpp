/*
 * Tests buildUpWithValue, which turns an array into one shared model per element through the model
 * type's initWithDict. Stop reads its fields with the dictionary getters and keeps its member
 * defaults where a key is missing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "util/DictionaryHelpers.h"
#include "util/Model.h"

namespace {

// A model as the application's records are written.
struct Stop {
    std::string name;
    int32_t sequence = 0;
    bool open = true;

    // A non-dictionary still yields a Stop with default members, so every element gives a model.
    static std::shared_ptr<Stop> initWithDict(const kit::Value& dict) {
        auto stop = std::make_shared<Stop>();
        if (!dict.isDictionary()) return stop;
        // The string getter returns the stored value unconverted, so description is what turns it
        // into text.
        stop->name = getStringValueForKey(dict, "name", stop->name).description();
        stop->sequence = getIntValueForKey(dict, "seq", stop->sequence);
        stop->open = getBoolValueForKey(dict, "open", stop->open);
        return stop;
    }
};

}  // namespace

TEST(Model, BuildUpMakesOneModelPerElement) {
    const auto stops =
        buildUpWithValue<Stop>(*kit::Value::parseJSON(R"([{"name":"市民中心","seq":"3","open":0},5])"));
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0]->name, "市民中心");
    EXPECT_EQ(stops[0]->sequence, 3);
    EXPECT_FALSE(stops[0]->open);
    // Not a dictionary: all defaults rather than a gap.
    EXPECT_EQ(stops[1]->name, "");
    EXPECT_EQ(stops[1]->sequence, 0);
    EXPECT_TRUE(stops[1]->open);
}

TEST(Model, BuildUpOfANonArrayIsEmpty) {
    // A dictionary, a null value and an empty array all give no models.
    EXPECT_TRUE(buildUpWithValue<Stop>(kit::Value::dictionary({{"name", "x"}})).empty());
    EXPECT_TRUE(buildUpWithValue<Stop>(kit::Value()).empty());
    EXPECT_TRUE(buildUpWithValue<Stop>(kit::Value::array()).empty());
}
