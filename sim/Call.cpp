/*
 * Reads a received request. Each lookup takes the first match in the order sent, number and
 * wholeNumber parse on top of param, and isCurrent compares "lastmodi" through number.
 * partCheckValue computes the upload check, and toValue gives the request-log form.
 */
#include "sim/Call.h"

#include <cstdlib>

namespace sim {

bool Call::has(std::string_view key) const {
    for (const auto& [k, v] : params)
        if (k == key) return true;
    return false;
}

std::string Call::param(std::string_view key) const {
    for (const auto& [k, v] : params)
        if (k == key) return v;
    return {};
}

std::optional<double> Call::number(std::string_view key) const {
    std::string text = param(key);
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The empty test is needed because strtod on "" leaves end at the terminator. A trailing
    // character such as "12a" fails too. strtod also accepts leading spaces and exponents, so
    // "1e3" gives 1000.
    if (text.empty() || *end != '\0') return std::nullopt;
    return value;
}

std::optional<int64_t> Call::wholeNumber(std::string_view key) const {
    auto value = number(key);
    // The range check comes first: converting a double outside it is undefined.
    if (!value || !(*value >= -0x1p63 && *value < 0x1p63) || *value != double(int64_t(*value))) return std::nullopt;
    return int64_t(*value);
}

const Upload* Call::upload(std::string_view field) const {
    for (const auto& part : uploads)
        if (part.field == field) return &part;
    return nullptr;
}

int32_t partCheckValue(const std::string& bytes) {
    uint32_t value = 0;
    // Stops before a tail of one to three bytes: the bytes 01 02 03 04 05 give 0x04030201 and
    // ignore 05.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        uint32_t word = 0;
        for (size_t b = 0; b < 4; ++b) word |= uint32_t(uint8_t(bytes[i + b])) << (8 * b);
        value ^= word;
    }
    // The value is read as signed, so a word with its top bit set gives a negative result.
    return int32_t(value);
}

// A missing or non-numeric "lastmodi" gives no value, which never equals a version.
bool Call::isCurrent(int64_t version) const { return number("lastmodi") == double(version); }

std::string Call::operation() const { return has("method") ? param("method") : path; }

kit::Value Call::toValue() const {
    kit::Value ps = kit::Value::dictionary();
    for (const auto& [k, v] : params)
        if (!ps.find(k)) ps.set(k, v);
    kit::Value files = kit::Value::array();
    for (const auto& u : uploads)
        files.append(kit::Value::dictionary({{"field", u.field},
                                             {"fileName", u.fileName},
                                             {"contentType", u.contentType},
                                             {"size", u.data.size()}}));
    return kit::Value::dictionary({{"method", method},
                                   {"path", path},
                                   {"host", host},
                                   {"address", address},
                                   {"params", ps},
                                   {"body", body},
                                   {"uploads", files},
                                   {"time", time}});
}

}  // namespace sim
