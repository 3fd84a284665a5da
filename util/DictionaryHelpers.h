#pragma once
// Typed reading of JSON replies and stored dictionaries. Every getter gives its
// default when the key is absent or holds null; any other number or text is read by
// the phone's rules, so a text that is not a number reads as 0, never as the default.
// Arrays and dictionaries under a numeric or boolean key give the default.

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

// A "/"-separated path through nested dictionaries; nullptr when a step is missing.
const kit::Value* objectForTreeStyleKey(const kit::Value& dict, std::string_view path);
// Seconds since 1970 of a date text as the share services write it
// ("Tue May 13 16:53:20 +0800 2014" or "Tue, 13 May 2014 16:53:20 +0800");
// the default when the key is absent or null, 0 for a text in neither form.
kit::TimeInterval getTimeValueForKey(const kit::Value& dict, std::string_view key,
                                     kit::TimeInterval defaultValue);
// "key=value&..." with keys and values percent-escaped in UTF-8.
std::string buildUpWithParameters(const kit::Value& dict);
