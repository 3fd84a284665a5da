#pragma once
// The callback URLs through which the share applications answer:
// "<scheme>://<host>?<name>=<value>&...", with percent-escaped values.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Text.h"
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

    // What both share clients do with a URL opened in the application: a callback under
    // their scheme goes to the delegate, when it still exists, as a response (whether
    // it answers a send-message request, "type=send", and the status under statusName)
    // or as a request (its query). True when the URL is such a callback.
    template <class Delegate, class Response>
    static bool deliver(std::string_view url, std::string_view scheme, std::string_view statusName,
                        const std::weak_ptr<Delegate>& delegate, void (Delegate::*onRequest)(const Value&),
                        void (Delegate::*onResponse)(const Response&));
};

template <class Delegate, class Response>
bool CallbackUrl::deliver(std::string_view url, std::string_view scheme, std::string_view statusName,
                          const std::weak_ptr<Delegate>& delegate, void (Delegate::*onRequest)(const Value&),
                          void (Delegate::*onResponse)(const Response&)) {
    std::optional<CallbackUrl> callback = parse(url, scheme);
    if (!callback) return false;
    if (auto target = delegate.lock()) {
        if (callback->host == "response") {
            ((*target).*onResponse)(
                Response{callback->parameter("type") == "send", text::intValue(callback->parameter(statusName))});
        } else if (callback->host == "request") {
            ((*target).*onRequest)(callback->query);
        }
    }
    return true;
}

}  // namespace kit::services
