/*
 * Tests converting a location to and from its dictionary form: eight keys, each a double, that
 * read back to the same location both directly and after a JSON round trip. Missing or null keys
 * read as zero.
 */
#include <gtest/gtest.h>

#include "util/LocationHelpers.h"

using kit::Value;

TEST(LocationHelpers, DictionaryFormRoundTrips) {
    const kit::Location fix({22.54, 114.06}, 12.5, 65, 10, 90, 3.2, 1400000000.25);
    const Value dict = dictionaryValue(fix);
    EXPECT_EQ(dict.size(), 8u);
    for (const char* key : {"latitude", "longitude", "altitude", "horizontalAccuracy", "verticalAccuracy",
                            "course", "speed", "timestamp"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(dict[key].isDouble());
    }
    // The timestamp keeps its fraction of a second.
    EXPECT_EQ(dict["timestamp"], Value(1400000000.25));
    EXPECT_EQ(locationFromDictionary(dict), fix);
    // Through JSON, as user defaults keep it.
    EXPECT_EQ(locationFromDictionary(*Value::parseJSON(dict.toJSON())), fix);
}

TEST(LocationHelpers, MissingKeysReadAsZero) {
    // The latitude text "22.5" is read as a number, and the null speed and the missing keys read
    // as 0. A null value gives a default location.
    const kit::Location partial =
        locationFromDictionary(Value::dictionary({{"latitude", "22.5"}, {"speed", nullptr}}));
    EXPECT_EQ(partial, kit::Location({22.5, 0}, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(locationFromDictionary(Value()), kit::Location());
}
