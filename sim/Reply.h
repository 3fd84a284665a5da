#pragma once
// What a handler answers: status, body and content type, and the builders of the
// bus API's envelope {"success", "data", "tm", "errcode", "msg"}.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/Value.h"

namespace sim {

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;  // more header fields
};

// Error codes of the bus API that the application tells riders about.
constexpr int kBadParameters = 10000;
constexpr int kNoSuchLine = 10001;
constexpr int kNoSuchStation = 10002;

Reply json(const kit::Value& value, int status = 200);
Reply text(int status, std::string body);
Reply envelope(kit::Value data, int64_t tm = 0);
Reply envelopeFailure(int errcode, std::string msg = {});

}  // namespace sim
