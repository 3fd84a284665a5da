/*
 * Tests general helpers: the simulated device's model and display checks under a UI world, lenient
 * readings of any value as an integer, boolean, text or dictionary, an object stored in user
 * defaults across a reload, the bundle version, and the process list, which must include this test
 * process.
 */
#include <gtest/gtest.h>

#include <errno.h>
#include <unistd.h>

#include <string>

#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Device.h"
#include "support/TestWorld.h"
#include "support/UiState.h"
#include "util/ObjectHelpers.h"

using kit::Value;

TEST(ObjectHelpers, Device) {
    testing_support::TestWorld<testing_support::UiState> world;
    EXPECT_FALSE(device64bit());
    EXPECT_FALSE(padDeviceModel());
    EXPECT_EQ(deviceModel(), "iPhone");
    EXPECT_TRUE(retinaDisplaySupported());
    // Raising the scale to 3 turns the retina check false, so it does not hold for every scale
    // above 1.
    kit::Device::current().scale = 3;
    EXPECT_FALSE(retinaDisplaySupported());
}

TEST(ObjectHelpers, LenientReadingsOfAnyValue) {
    struct Case {
        Value value;
        int64_t integer;
        bool boolean;
        std::string text;
    };
    // "42abc" reads as 42 and true, and its text is kept as stored. 4.9 is cut to 4. Null, arrays
    // and dictionaries read as 0, false and an empty text.
    const Case cases[] = {
        {Value("42abc"), 42, true, "42abc"},
        {Value("NO"), 0, false, "NO"},
        {Value(4.9), 4, true, "4.9"},
        {Value(true), 1, true, "1"},
        {Value(0), 0, false, "0"},
        {Value(), 0, false, ""},
        {Value::array({1}), 0, false, ""},
        {Value::dictionary({{"a", 1}}), 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toJSON());
        EXPECT_EQ(integerValueFromValue(c.value), c.integer);
        EXPECT_EQ(boolValueFromValue(c.value), c.boolean);
        EXPECT_EQ(stringValueFromValue(c.value), c.text);
    }
    const Value dict = Value::dictionary({{"a", 1}});
    // A dictionary comes back as it is. Anything else, even an array holding a dictionary, gives
    // an empty dictionary.
    EXPECT_EQ(dictionaryValueFromValue(dict), dict);
    EXPECT_EQ(dictionaryValueFromValue(Value::array({dict})), Value::dictionary());
}

TEST(ObjectHelpers, StoredObjectSurvivesARestart) {
    testing_support::TestWorld<> world;
    standardUserDefaultsSetObject(Value::array({"1路", "M101"}), "history");
    // The reload rereads the stored defaults, so getting the value back shows it was written out,
    // not only held in memory.
    kit::UserDefaults::standard().reload();
    EXPECT_EQ(kit::UserDefaults::standard().valueForKey("history"), Value::array({"1路", "M101"}));
}

TEST(ObjectHelpers, BundleVersionAndProcesses) {
    EXPECT_EQ(bundleVersion(), "231");
    const Value processes = runningProcesses();
    bool foundSelf = false;
    for (const Value& p : processes.asArray()) {
        // ProcessID is compared as text against this process's id.
        if (p["ProcessID"].asString() == std::to_string(getpid())) {
            foundSelf = true;
            // The kernel keeps the first 15 bytes of the program name.
            EXPECT_EQ(p["ProcessName"].asString(), std::string(program_invocation_short_name).substr(0, 15));
        }
    }
    EXPECT_TRUE(foundSelf);
}
