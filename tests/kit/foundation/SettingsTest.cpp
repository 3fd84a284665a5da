/*
 * Checks lookups on Settings::shared(). The fixture writes JSON to a temporary file, points
 * BUS_SETTINGS at it and reloads; TearDown unsets the variable, reloads again so later tests see
 * the shipped settings, and removes the file. The tests cover the shipped groups, dotted keys
 * through nested dictionaries, typed readers with their defaults, and files that are not a JSON
 * object.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"

using namespace kit;

namespace {

// Points BUS_SETTINGS at a file of the test's own while it runs.
class SettingsTest : public ::testing::Test {
protected:
    void use(std::string_view json) {
        paths::writeFileAtomically(file, json);
        setenv("BUS_SETTINGS", file.c_str(), 1);
        // The shared instance is reloaded so that it reads the new path and content.
        Settings::shared().reload();
    }
    void TearDown() override {
        unsetenv("BUS_SETTINGS");
        Settings::shared().reload();
        paths::removeItem(file);
    }
    std::string file = paths::join(paths::temporary(), "settings-test.json");
};

}  // namespace

TEST_F(SettingsTest, ShippedFileHasTheGroups) {
    for (const char* group : {"statistics", "weibo", "wechat", "store", "app"})
        EXPECT_TRUE(Settings::shared().value(group).isDictionary()) << group;
}

TEST_F(SettingsTest, DottedKeysWalkNestedDictionaries) {
    use(R"({"statistics": {"appKey": "abc", "port": 8080, "ratio": 0.5, "text": "12x",
                           "nested": {"deep": true}},
            "top": "t", "list": [1]})");
    Settings& s = Settings::shared();
    EXPECT_EQ(s.string("statistics.appKey"), "abc");
    EXPECT_EQ(s.string("statistics.port"), "8080");
    EXPECT_EQ(s.string("statistics.ratio"), "0.5");
    EXPECT_EQ(s.string("top"), "t");
    // A missing key, a dictionary read as a string and a key running on past a string all yield
    // the given default.
    EXPECT_EQ(s.string("statistics.missing", "def"), "def");
    EXPECT_EQ(s.string("statistics.nested", "def"), "def");
    EXPECT_EQ(s.string("statistics.appKey.more", "def"), "def");
    EXPECT_EQ(s.integer("statistics.port"), 8080);
    // integer reads the leading digits of text, so 12x gives 12, and a boolean true gives 1.
    EXPECT_EQ(s.integer("statistics.text"), 12);
    EXPECT_EQ(s.integer("statistics.nested.deep"), 1);
    EXPECT_EQ(s.integer("nothing", -1), -1);
    EXPECT_EQ(s.value("statistics.nested"), Value::dictionary({{"deep", true}}));
    // Dotted paths walk dictionaries only: list.0 does not index the array, and the empty key
    // yields null.
    EXPECT_TRUE(s.value("list.0").isNull());
    EXPECT_TRUE(s.value("").isNull());
}

TEST_F(SettingsTest, UnreadableFileGivesEmptySettings) {
    // A parse failure and a top-level array both leave an empty dictionary, so every reader falls
    // back to its default.
    for (const char* broken : {"{ not json", "[1]"}) {
        use(broken);
        EXPECT_TRUE(Settings::shared().all().isDictionary()) << broken;
        EXPECT_EQ(Settings::shared().all().size(), 0u) << broken;
        EXPECT_EQ(Settings::shared().string("app.host", "fallback"), "fallback") << broken;
    }
}
