#pragma once
// The application's read-only resources (images, layouts, settings, Info.json):
// env BUS_RESOURCES, else the resources folder of the source tree.

#include <string>
#include <string_view>

#include "kit/foundation/Value.h"

namespace kit {

class Bundle {
public:
    static Bundle& main();

    const std::string& resourcePath() const { return resourcePath_; }
    // <resources>/<name>.<type> (type may be empty or already part of name);
    // "" when there is no such file.
    std::string pathForResource(std::string_view name, std::string_view type = {}) const;
    const Value& infoDictionary() const { return info_; }
    // nullptr when absent.
    const Value* objectForInfoDictionaryKey(std::string_view key) const { return info_.find(key); }
    std::string shortVersionString() const;  // CFBundleShortVersionString
    std::string bundleVersion() const;       // CFBundleVersion

    // Re-reads BUS_RESOURCES and Info.json.
    void reload();

private:
    Bundle();
    std::string resourcePath_;
    Value info_;
};

}  // namespace kit
