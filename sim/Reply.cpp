/*
 * Builds handler replies: JSON or plain text, and the bus API envelope; a failure envelope carries
 * null data, tm 0 and the given error code.
 */
#include "sim/Reply.h"

#include <utility>

namespace sim {

// Reply().contentType supplies the default JSON content type declared on Reply.
Reply json(const kit::Value& value, int status) { return {status, value.toJSON(), Reply().contentType, {}}; }

Reply text(int status, std::string body) { return {status, std::move(body), "text/plain; charset=utf-8", {}}; }

Reply envelope(kit::Value data, int64_t tm) {
    return json(kit::Value::dictionary(
        {{"success", true}, {"data", std::move(data)}, {"tm", tm}, {"errcode", 0}, {"msg", ""}}));
}

Reply envelopeFailure(int errcode, std::string msg) {
    return json(kit::Value::dictionary(
        {{"success", false}, {"data", nullptr}, {"tm", 0}, {"errcode", errcode}, {"msg", std::move(msg)}}));
}

}  // namespace sim
