#pragma once
// One request as the simulator received it: what handlers answer and what the
// request log keeps for tests to check.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/foundation/Value.h"

namespace sim {

// A file part of a multipart body.
struct Upload {
    std::string field;
    std::string fileName;
    std::string contentType;
    std::string data;
};

// The check the application sends with an uploaded part: its bytes XORed four at a
// time as little-endian words (a short tail is left out).
int32_t partCheckValue(const std::string& bytes);

struct Call {
    std::string method;   // GET, POST
    std::string path;
    std::string host;     // the Host header
    std::string address;  // "127.0.0.3:18620": where it arrived
    // Query, form and multipart text fields, decoded, in the order sent.
    std::vector<std::pair<std::string, std::string>> params;
    std::string body;
    std::vector<Upload> uploads;
    double time = 0;      // the simulator's clock when it arrived

    bool has(std::string_view key) const;
    std::string param(std::string_view key) const;  // the first value, "" when absent
    // The first value when it is a whole decimal number, else nothing.
    std::optional<double> number(std::string_view key) const;
    // The same when it is also an integer that a 64-bit integer holds.
    std::optional<int64_t> wholeNumber(std::string_view key) const;
    // The first uploaded file part of that field, or null.
    const Upload* upload(std::string_view field) const;
    // Whether the client's copy of a data set, whose version it sends as "lastmodi",
    // is this version: then the static data can be left out of the reply.
    bool isCurrent(int64_t version) const;
    // Operation endpoints name the operation in "method"; other paths are their own name.
    std::string operation() const;
    // The log entry form: uploads by name, type and size.
    kit::Value toValue() const;
};

}  // namespace sim
