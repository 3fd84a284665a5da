/*
 * Finds the app's read-only resources and reads their Info.json into a single instance, built on
 * first use. Lookups and version strings are then answered from that folder and dictionary.
 */
#include "kit/foundation/Bundle.h"

#include <cstdio>
#include <cstdlib>

#include "kit/foundation/Paths.h"

namespace kit {

Bundle& Bundle::main() {
    static Bundle instance;
    return instance;
}

Bundle::Bundle() { reload(); }

void Bundle::reload() {
    const char* env = std::getenv("BUS_RESOURCES");
    // An unset or empty BUS_RESOURCES both fall back to the built-in default folder.
    resourcePath_ = env && *env ? env : BUS_DEFAULT_RESOURCES;
    // Cleared first, so a failed reload leaves an empty dictionary instead of the previous values.
    info_ = Value::dictionary();
    std::string path = paths::join(resourcePath_, "Info.json");
    auto bytes = paths::readFile(path);
    auto parsed = bytes ? Value::parseJSON(*bytes) : std::nullopt;
    if (parsed && parsed->isDictionary()) info_ = std::move(*parsed);
    else std::fprintf(stderr, "Bundle: %s is missing or not a JSON object\n", path.c_str());
}

std::string Bundle::pathForResource(std::string_view name, std::string_view type) const {
    std::string file(name);
    // Adds the type only when it is not already there: ("icon", "png") gives icon.png, and
    // ("icon.png", "png") stays icon.png.
    if (!type.empty() && !file.ends_with("." + std::string(type))) file += "." + std::string(type);
    std::string path = paths::join(resourcePath_, file);
    return paths::fileExists(path) ? path : std::string();
}

std::string Bundle::shortVersionString() const { return info_["CFBundleShortVersionString"].asString(); }

std::string Bundle::bundleVersion() const { return info_["CFBundleVersion"].asString(); }

}  // namespace kit
