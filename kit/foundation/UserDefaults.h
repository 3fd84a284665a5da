#pragma once
// Small persistent settings: a dictionary of Values kept in one JSON file,
// <sandbox>/Library/Preferences/defaults.json. Changes live in memory until
// synchronize() writes the file atomically. A damaged file is set aside and the
// store starts empty rather than failing the launch.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "kit/foundation/Value.h"

namespace kit {

class UserDefaults {
public:
    static UserDefaults& standard();

    // nullptr when absent. The pointer is valid until the next change of that key.
    const Value* objectForKey(std::string_view key) const;
    Value valueForKey(std::string_view key) const;  // null when absent
    std::string stringForKey(std::string_view key) const;  // texts only, else ""
    // Numbers, or texts read by the phone's text rules; 0 / false otherwise.
    int64_t integerForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    Array arrayForKey(std::string_view key) const;            // empty unless an array
    Dictionary dictionaryForKey(std::string_view key) const;  // empty unless a dictionary

    void setObject(Value value, std::string key);  // a null value removes the key
    void setBool(bool value, std::string key) { setObject(Value(value), std::move(key)); }
    void setInteger(int64_t value, std::string key) { setObject(Value(value), std::move(key)); }
    void setDouble(double value, std::string key) { setObject(Value(value), std::move(key)); }
    void removeObjectForKey(std::string_view key);

    // Writes the store to disk; false (old file kept) when it cannot.
    bool synchronize();
    Dictionary dictionaryRepresentation() const;
    // Re-reads the file, dropping unsaved changes: an application restart.
    void reload();
    // Empties the store and deletes its file, so that reload() also starts empty.
    void resetForTests();

    static std::string filePath();

private:
    UserDefaults();
    void load();

    mutable std::mutex mutex_;
    Dictionary store_;
};

}  // namespace kit
