#include <gtest/gtest.h>

#include "kit/foundation/Paths.h"
#include "kit/foundation/UserDefaults.h"

using namespace kit;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { defaults.resetForTests(); }
    void TearDown() override {
        defaults.resetForTests();
        for (const auto& name : preferences()) paths::removeItem(paths::join(folder(), name));
    }
    static std::string folder() { return paths::join(paths::library(), "Preferences"); }
    static std::vector<std::string> preferences() { return paths::contentsOfDirectory(folder()); }

    UserDefaults& defaults = UserDefaults::standard();
};

}  // namespace

TEST_F(UserDefaultsTest, SynchronizedValuesSurviveARestart) {
    defaults.setObject("深圳", "cityName");
    defaults.setInteger(860515, "cityNumber");
    defaults.setBool(true, "remind");
    defaults.setDouble(2.5, "ratio");
    defaults.setObject(Value::array({Value::dictionary({{"name", "1路"}, {"count", 3}})}), "history");
    ASSERT_TRUE(defaults.synchronize());
    defaults.setObject("lost", "unsaved");

    defaults.reload();
    EXPECT_EQ(defaults.stringForKey("cityName"), "深圳");
    EXPECT_EQ(defaults.integerForKey("cityNumber"), 860515);
    EXPECT_TRUE(defaults.boolForKey("remind"));
    EXPECT_TRUE(defaults.valueForKey("remind").isBool());
    EXPECT_EQ(defaults.doubleForKey("ratio"), 2.5);
    ASSERT_EQ(defaults.arrayForKey("history").size(), 1u);
    EXPECT_EQ(defaults.arrayForKey("history")[0]["name"].asString(), "1路");
    EXPECT_EQ(defaults.objectForKey("unsaved"), nullptr);
}

TEST_F(UserDefaultsTest, RemovedKeysStayRemoved) {
    defaults.setObject("x", "a");
    defaults.setObject("y", "b");
    defaults.setObject("z", "c");
    defaults.synchronize();
    defaults.removeObjectForKey("a");
    defaults.setObject(Value(), "c");  // storing null removes too
    defaults.synchronize();
    defaults.reload();
    EXPECT_EQ(defaults.dictionaryRepresentation().keys(), std::vector<std::string>{"b"});
}

TEST_F(UserDefaultsTest, TypedReadersFollowThePhonesRules) {
    struct Case {
        Value stored;
        std::string string;
        int64_t integer;
        bool boolean;
        double number;
    } cases[] = {
        {"42abc", "42abc", 42, true, 42},
        {"YES", "YES", 0, true, 0},
        {" 3.5", " 3.5", 3, true, 3.5},
        {"no", "no", 0, false, 0},
        {7, "", 7, true, 7},
        {0.75, "", 0, true, 0.75},
        {false, "", 0, false, 0},
        {Value::array({1}), "", 0, false, 0},
        {nullptr, "", 0, false, 0},
    };
    for (const auto& c : cases) {
        defaults.setObject(c.stored, "k");
        EXPECT_EQ(defaults.stringForKey("k"), c.string) << c.stored.toJSON();
        EXPECT_EQ(defaults.integerForKey("k"), c.integer) << c.stored.toJSON();
        EXPECT_EQ(defaults.boolForKey("k"), c.boolean) << c.stored.toJSON();
        EXPECT_EQ(defaults.doubleForKey("k"), c.number) << c.stored.toJSON();
    }
    EXPECT_TRUE(defaults.valueForKey("absent").isNull());
    EXPECT_EQ(defaults.integerForKey("absent"), 0);
    EXPECT_TRUE(defaults.dictionaryForKey("k").empty());
}

TEST_F(UserDefaultsTest, DamagedFileIsSetAsideAndTheNextWriteIsKept) {
    for (std::string damaged : {"not json {", "[1, 2]", "\"text\""}) {
        ASSERT_TRUE(paths::createDirectories(folder()));
        ASSERT_TRUE(paths::writeFileAtomically(UserDefaults::filePath(), damaged));
        defaults.reload();
        EXPECT_TRUE(defaults.dictionaryRepresentation().empty()) << damaged;

        auto files = preferences();
        ASSERT_EQ(files.size(), 1u) << damaged;
        EXPECT_TRUE(files[0].starts_with("defaults.json.corrupt-")) << files[0];
        EXPECT_EQ(paths::readFile(paths::join(folder(), files[0])), damaged);
        paths::removeItem(paths::join(folder(), files[0]));

        defaults.setObject(1, "fresh");
        ASSERT_TRUE(defaults.synchronize());
        defaults.reload();
        EXPECT_EQ(defaults.integerForKey("fresh"), 1) << damaged;
        defaults.resetForTests();
    }
}

TEST_F(UserDefaultsTest, WritingLeavesOnlyTheFile) {
    for (int i = 0; i < 3; ++i) {
        defaults.setInteger(i, "n");
        ASSERT_TRUE(defaults.synchronize());
    }
    EXPECT_EQ(preferences(), std::vector<std::string>{"defaults.json"});
    auto parsed = Value::parseJSON(paths::readFile(UserDefaults::filePath()).value_or(""));
    ASSERT_TRUE(parsed && parsed->isDictionary());
    EXPECT_EQ((*parsed)["n"].asInt64(), 2);
}

TEST_F(UserDefaultsTest, MissingFileIsAnEmptyStore) {
    defaults.setObject("v", "k");
    defaults.reload();  // never synchronized: nothing on disk
    EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
}
