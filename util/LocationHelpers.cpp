/*
 * Converts a location to and from a dictionary of eight doubles, with both directions using the
 * same key names.
 */
#include "util/LocationHelpers.h"

#include "util/DictionaryHelpers.h"

kit::Value dictionaryValue(const kit::Location& location) {
    return kit::Value::dictionary({
        {"latitude", location.coordinate().latitude},
        {"longitude", location.coordinate().longitude},
        {"altitude", location.altitude()},
        {"horizontalAccuracy", location.horizontalAccuracy()},
        {"verticalAccuracy", location.verticalAccuracy()},
        {"course", location.course()},
        {"speed", location.speed()},
        {"timestamp", location.timestamp()},
    });
}

kit::Location locationFromDictionary(const kit::Value& dict) {
    // Each field reads as a double with default 0, so a dictionary without coordinates yields (0,
    // 0).
    auto read = [&dict](const char* key) { return getDoubleValueForKey(dict, key, 0); };
    return kit::Location({read("latitude"), read("longitude")}, read("altitude"), read("horizontalAccuracy"),
                         read("verticalAccuracy"), read("course"), read("speed"), read("timestamp"));
}
