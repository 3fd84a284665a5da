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
    if (text.empty() || *end != '\0') return std::nullopt;
    return value;
}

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
