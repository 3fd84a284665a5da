/*
 * Loads deployment settings from one JSON file into a single dictionary and answers dotted-key
 * lookups over it. The file is the one named by BUS_SETTINGS when that is set and non-empty,
 * otherwise settings.json among the main bundle's resources. value, string and integer all go
 * through lookup, which walks one nested dictionary per dot-separated part.
 */
#include "kit/foundation/Settings.h"

#include <cstdio>
#include <cstdlib>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"

namespace kit {

Settings& Settings::shared() {
    static Settings instance;
    return instance;
}

Settings::Settings() { reload(); }

void Settings::reload() {
    const char* env = std::getenv("BUS_SETTINGS");
    std::string path = env && *env ? env : paths::join(Bundle::main().resourcePath(), "settings.json");
    // Cleared first, so a failed reload leaves an empty dictionary rather than the previous
    // settings.
    all_ = Value::dictionary();
    // Holds the reason printed when readFile returns nothing, since parseJSON then never sets it.
    std::string error = "cannot be read";
    auto bytes = paths::readFile(path);
    auto parsed = bytes ? Value::parseJSON(*bytes, &error) : std::nullopt;
    if (parsed && parsed->isDictionary()) all_ = std::move(*parsed);
    else std::fprintf(stderr, "Settings: %s: %s\n", path.c_str(), parsed ? "not a JSON object" : error.c_str());
}

const Value* Settings::lookup(std::string_view dottedKey) const {
    const Value* node = &all_;
    // For "statistics.appKey", "statistics" is found in all_ and "appKey" inside it; the first
    // unresolved part yields null.
    for (const auto& part : text::split(dottedKey, "."))
        if (!(node = node->find(part))) return nullptr;
    return node;
}

Value Settings::value(std::string_view dottedKey) const {
    const Value* v = lookup(dottedKey);
    return v ? *v : Value();
}

std::string Settings::string(std::string_view dottedKey, std::string def) const {
    const Value* v = lookup(dottedKey);
    if (!v || !(v->isString() || v->isNumber())) return def;
    return v->description();
}

int64_t Settings::integer(std::string_view dottedKey, int64_t def) const {
    const Value* v = lookup(dottedKey);
    if (v && v->isNumber()) return v->asInt64();
    if (v && v->isString()) return text::longLongValue(v->asString());
    return def;
}

}  // namespace kit
