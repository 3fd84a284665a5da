/*
 * Typed reads from JSON dictionaries. Each getter looks the key up with find and hands the pointer
 * to a converter, which treats a missing or null value as absent and returns the caller's default.
 * The numeric and boolean converters accept only numbers and texts, parsing texts with kit::text,
 * so a container under the key also yields the default. Text reads stringify any other value.
 * buildUpWithParameters joins a dictionary into an escaped query string.
 */
#include "util/DictionaryHelpers.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Text.h"
#include "util/ObjectHelpers.h"
#include "util/StringHelpers.h"

namespace {

// A null pointer and a JSON null both count as absent.
const kit::Value* present(const kit::Value* v) { return v && !v->isNull() ? v : nullptr; }

const kit::Value* present(const kit::Value& dict, std::string_view key) { return present(dict.find(key)); }

// Numbers and texts only: containers under a numeric key are outside the getters'
// contract and keep the default.
const kit::Value* scalar(const kit::Value* found) {
    const kit::Value* v = present(found);
    return v && (v->isNumber() || v->isString()) ? v : nullptr;
}

}  // namespace

kit::Value getStringValueForKey(const kit::Value& dict, std::string_view key, kit::Value defaultValue) {
    const kit::Value* v = present(dict, key);
    // The found value is returned as is, whatever its type; only an absent or null value falls
    // back.
    return v ? *v : std::move(defaultValue);
}

int32_t intFromValue(const kit::Value* found, int32_t defaultValue) {
    const kit::Value* v = scalar(found);
    if (!v) return defaultValue;
    // Texts go to kit::text::intValue; numbers are clamped to the int32 range, so 3e9 gives
    // 2147483647.
    if (v->isString()) return kit::text::intValue(v->asString());
    return int32_t(std::clamp<int64_t>(v->asInt64(), std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

int64_t longLongFromValue(const kit::Value* found, int64_t defaultValue) {
    const kit::Value* v = scalar(found);
    if (!v) return defaultValue;
    return v->isString() ? kit::text::longLongValue(v->asString()) : v->asInt64();
}

double doubleFromValue(const kit::Value* found, double defaultValue) {
    const kit::Value* v = scalar(found);
    if (!v) return defaultValue;
    return v->isString() ? kit::text::doubleValue(v->asString()) : v->asDouble();
}

bool boolFromValue(const kit::Value* found, bool defaultValue) {
    const kit::Value* v = scalar(found);
    if (!v) return defaultValue;
    return v->isString() ? kit::text::boolValue(v->asString()) : v->asBool();
}

std::optional<kit::TimeInterval> dateFromValue(const kit::Value* found,
                                               std::optional<kit::TimeInterval> defaultValue) {
    // Once the value is known to be a number or text, the 0 passed below is never used.
    if (!scalar(found)) return defaultValue;
    return doubleFromValue(found, 0);
}

std::string textFromValue(const kit::Value* value, std::string_view defaultValue) {
    if (!value || value->isNull()) return std::string(defaultValue);
    // Texts are copied as they are; numbers and containers go through stringValueFromValue.
    return value->isString() ? value->asString() : stringValueFromValue(*value);
}

int32_t getIntValueForKey(const kit::Value& dict, std::string_view key, int32_t defaultValue) {
    return intFromValue(dict.find(key), defaultValue);
}

int64_t getLongLongValueValueForKey(const kit::Value& dict, std::string_view key, int64_t defaultValue) {
    return longLongFromValue(dict.find(key), defaultValue);
}

double getDoubleValueForKey(const kit::Value& dict, std::string_view key, double defaultValue) {
    return doubleFromValue(dict.find(key), defaultValue);
}

bool getBoolValueForKey(const kit::Value& dict, std::string_view key, bool defaultValue) {
    return boolFromValue(dict.find(key), defaultValue);
}

std::optional<kit::TimeInterval> getDateValueForKey(const kit::Value& dict, std::string_view key,
                                                    std::optional<kit::TimeInterval> defaultValue) {
    return dateFromValue(dict.find(key), defaultValue);
}

const kit::Value* objectForTreeStyleKey(const kit::Value& dict, std::string_view path) {
    const kit::Value* node = &dict;
    // A path a/b reads dict[a][b]; the first missing step returns nullptr.
    for (const std::string& part : kit::text::split(path, "/")) {
        node = node->find(part);
        if (!node) return nullptr;
    }
    return node;
}

kit::TimeInterval getTimeValueForKey(const kit::Value& dict, std::string_view key,
                                     kit::TimeInterval defaultValue) {
    const kit::Value* v = present(dict, key);
    if (!v) return defaultValue;
    const std::string text = stringValueFromValue(*v);
    // Tried in order, so the first pattern wins when both could parse.
    for (std::string_view pattern : {"EEE MMM dd HH:mm:ss Z yyyy", "EEE, dd MMM yyyy HH:mm:ss Z"}) {
        if (auto t = kit::DateFormatter::parse(text, pattern)) return *t;
    }
    // An absent or null value gives defaultValue, but a present value that neither pattern parses
    // gives 0.
    return 0;
}

// The phone's URL escaping with "[]." kept and ":/?&=;+!@#$()~" forced leaves only
// these besides letters and digits.
constexpr std::string_view kQueryKept = "-_.*',[]";

std::string buildUpWithParameters(const kit::Value& dict) {
    std::vector<std::string> pairs;
    // Anything but a dictionary yields an empty string; pairs follow the dictionary's iteration
    // order.
    if (dict.isDictionary()) {
        for (const auto& [key, value] : dict.asDictionary()) {
            // Keys and values are escaped separately, and = and & are not among the kept
            // characters, so neither can split a pair.
            pairs.push_back(percentEscape(key, kQueryKept) + "=" +
                            percentEscape(stringValueFromValue(value), kQueryKept));
        }
    }
    return kit::text::join(pairs, "&");
}

std::string textValueForKey(const kit::Value& dict, std::string_view key, std::string_view defaultValue) {
    return textFromValue(dict.find(key), defaultValue);
}
