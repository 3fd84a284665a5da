#pragma once
// Typed reading of JSON replies and stored dictionaries. Every getter gives its
// default when the key is absent or holds null; any other number or text is read by
// the phone's rules, so a text that is not a number reads as 0, never as the default.
// Arrays and dictionaries under a numeric or boolean key give the default.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"

// The stored value itself, unconverted: a number stays a number.
kit::Value getStringValueForKey(const kit::Value& dict, std::string_view key, kit::Value defaultValue);
// The string getter's value as the text a "%@" would make of it (numbers in decimal,
// other kinds ""): what models keep in their text fields.
std::string textValueForKey(const kit::Value& dict, std::string_view key, std::string_view defaultValue = {});
int32_t getIntValueForKey(const kit::Value& dict, std::string_view key, int32_t defaultValue);
int64_t getLongLongValueValueForKey(const kit::Value& dict, std::string_view key, int64_t defaultValue);
double getDoubleValueForKey(const kit::Value& dict, std::string_view key, double defaultValue);
bool getBoolValueForKey(const kit::Value& dict, std::string_view key, bool defaultValue);
// The value read as seconds since 1970.
std::optional<kit::TimeInterval> getDateValueForKey(const kit::Value& dict, std::string_view key,
                                                    std::optional<kit::TimeInterval> defaultValue);

// The same rules for a value already found (nullptr: the key is absent), for models
// that find all their keys in one pass with findValues.
std::string textFromValue(const kit::Value* value, std::string_view defaultValue = {});
int32_t intFromValue(const kit::Value* value, int32_t defaultValue);
int64_t longLongFromValue(const kit::Value* value, int64_t defaultValue);
double doubleFromValue(const kit::Value* value, double defaultValue);
bool boolFromValue(const kit::Value* value, bool defaultValue);
std::optional<kit::TimeInterval> dateFromValue(const kit::Value* value, std::optional<kit::TimeInterval> defaultValue);

// The values under each of the keys, in one pass over the dictionary's members (a
// getter per key looks through them all for each): found[i] is the value under
// keys[i], or nullptr when the key is absent or this is not a dictionary.
template <size_t N>
std::array<const kit::Value*, N> findValues(const kit::Value& dict, const std::array<std::string_view, N>& keys) {
    std::array<const kit::Value*, N> found{};
    for (const auto& [key, value] : dict.asDictionary()) {
        for (size_t i = 0; i < N; ++i) {
            if (key.size() == keys[i].size() && key == keys[i]) {
                found[i] = &value;
                break;
            }
        }
    }
    return found;
}

// A "/"-separated path through nested dictionaries; nullptr when a step is missing.
const kit::Value* objectForTreeStyleKey(const kit::Value& dict, std::string_view path);
// Seconds since 1970 of a date text as the share services write it
// ("Tue May 13 16:53:20 +0800 2014" or "Tue, 13 May 2014 16:53:20 +0800");
// the default when the key is absent or null, 0 for a text in neither form.
kit::TimeInterval getTimeValueForKey(const kit::Value& dict, std::string_view key,
                                     kit::TimeInterval defaultValue);
// "key=value&..." with keys and values percent-escaped in UTF-8.
std::string buildUpWithParameters(const kit::Value& dict);
