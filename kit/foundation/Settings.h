#pragma once
// Deployment values (hosts, ports, app keys, store id, masks) that must not be
// compiled in: <resources>/settings.json, or the file named by env BUS_SETTINGS.
// Keys are dotted paths through nested dictionaries ("statistics.appKey").

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/foundation/Value.h"

namespace kit {

class Settings {
public:
    static Settings& shared();

    const Value& all() const { return all_; }
    // Null when any step of the path is missing.
    Value value(std::string_view dottedKey) const;
    // Texts as they are, numbers in decimal; def when absent or not a scalar.
    std::string string(std::string_view dottedKey, std::string def = {}) const;
    // Numbers, or texts read by the phone's text rules; def when absent.
    int64_t integer(std::string_view dottedKey, int64_t def = 0) const;

    // Re-reads the file (BUS_SETTINGS may have changed).
    void reload();

private:
    Settings();
    const Value* lookup(std::string_view dottedKey) const;
    Value all_;
};

}  // namespace kit
