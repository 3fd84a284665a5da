#include "util/DictionaryHelpers.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Text.h"
#include "util/ObjectHelpers.h"
#include "util/StringHelpers.h"

namespace {

const kit::Value* present(const kit::Value& dict, std::string_view key) {
    const kit::Value* v = dict.find(key);
    return v && !v->isNull() ? v : nullptr;
}

// Numbers and texts only: containers under a numeric key are outside the getters'
// contract and keep the default.
const kit::Value* scalar(const kit::Value& dict, std::string_view key) {
    const kit::Value* v = present(dict, key);
    return v && (v->isNumber() || v->isString()) ? v : nullptr;
}

}  // namespace

kit::Value getStringValueForKey(const kit::Value& dict, std::string_view key, kit::Value defaultValue) {
    const kit::Value* v = present(dict, key);
    return v ? *v : std::move(defaultValue);
}

int32_t getIntValueForKey(const kit::Value& dict, std::string_view key, int32_t defaultValue) {
    const kit::Value* v = scalar(dict, key);
    if (!v) return defaultValue;
    if (v->isString()) return kit::text::intValue(v->asString());
    return int32_t(std::clamp<int64_t>(v->asInt64(), std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

int64_t getLongLongValueValueForKey(const kit::Value& dict, std::string_view key, int64_t defaultValue) {
    const kit::Value* v = scalar(dict, key);
    if (!v) return defaultValue;
    return v->isString() ? kit::text::longLongValue(v->asString()) : v->asInt64();
}

double getDoubleValueForKey(const kit::Value& dict, std::string_view key, double defaultValue) {
    const kit::Value* v = scalar(dict, key);
    if (!v) return defaultValue;
    return v->isString() ? kit::text::doubleValue(v->asString()) : v->asDouble();
}

bool getBoolValueForKey(const kit::Value& dict, std::string_view key, bool defaultValue) {
    const kit::Value* v = scalar(dict, key);
    if (!v) return defaultValue;
    return v->isString() ? kit::text::boolValue(v->asString()) : v->asBool();
}

std::optional<kit::TimeInterval> getDateValueForKey(const kit::Value& dict, std::string_view key,
                                                    std::optional<kit::TimeInterval> defaultValue) {
    if (!scalar(dict, key)) return defaultValue;
    return getDoubleValueForKey(dict, key, 0);
}

const kit::Value* objectForTreeStyleKey(const kit::Value& dict, std::string_view path) {
    const kit::Value* node = &dict;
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
    for (std::string_view pattern : {"EEE MMM dd HH:mm:ss Z yyyy", "EEE, dd MMM yyyy HH:mm:ss Z"}) {
        if (auto t = kit::DateFormatter::parse(text, pattern)) return *t;
    }
    return 0;
}

// The phone's URL escaping with "[]." kept and ":/?&=;+!@#$()~" forced leaves only
// these besides letters and digits.
constexpr std::string_view kQueryKept = "-_.*',[]";

std::string buildUpWithParameters(const kit::Value& dict) {
    std::vector<std::string> pairs;
    if (dict.isDictionary()) {
        for (const auto& [key, value] : dict.asDictionary()) {
            pairs.push_back(percentEscape(key, kQueryKept) + "=" +
                            percentEscape(stringValueFromValue(value), kQueryKept));
        }
    }
    return kit::text::join(pairs, "&");
}

std::string textValueForKey(const kit::Value& dict, std::string_view key, std::string_view defaultValue) {
    const kit::Value* value = dict.find(key);
    if (!value || value->isNull()) return std::string(defaultValue);
    return value->isString() ? value->asString() : stringValueFromValue(*value);
}
