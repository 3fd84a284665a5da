#pragma once
// The callback URLs through which the share applications answer:
// "<scheme>://<host>?<name>=<value>&...", with percent-escaped values.

#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Value.h"

namespace kit::services {

struct CallbackUrl {
    std::string scheme;
    std::string host;  // "response" or "request" from the share applications
    Value query;       // dictionary of texts

    // Nothing when the text has no "scheme://".
    static std::optional<CallbackUrl> parse(std::string_view url);
    // Only a URL under the given scheme; nothing for an empty scheme (a client that
    // was never registered answers no URL).
    static std::optional<CallbackUrl> parse(std::string_view url, std::string_view scheme);
    std::string parameter(std::string_view name) const;  // "" when absent
};

}  // namespace kit::services
