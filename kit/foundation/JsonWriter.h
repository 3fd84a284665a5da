#pragma once
// Writes Values as JSON text, compact or indented by two spaces. Dictionaries keep
// their order; texts that are not valid UTF-8 are repaired (U+FFFD) and doubles that
// are not finite are written as null, so the output is always JSON.

#include <climits>
#include <string>
#include <string_view>

#include "kit/foundation/Value.h"

namespace kit {

class JsonWriter {
public:
    static std::string write(const Value& value, bool pretty = false);
    // A dictionary with each of its keys on a line of its own and every value compact:
    // readable at a glance, and as long as the compact form plus a line a key, where
    // indenting costs the square of a value's depth. Anything else is written compact.
    static std::string writeKeyPerLine(const Value& value);
    // The shortest decimal form that reads back as the same double ("0.1", "1e+21").
    static std::string shortestDouble(double d);

private:
    explicit JsonWriter(int indent, int indentedDepth = INT_MAX) : indent_(indent), indentedDepth_(indentedDepth) {}
    void writeValue(const Value& v, int depth);
    void writeString(std::string_view s);
    void newline(int depth);

    int indent_;  // negative: compact
    int indentedDepth_;  // containers this deep or deeper are written compact
    std::string out_;
};

}  // namespace kit
