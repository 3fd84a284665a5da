/*
 * Splits a callback URL into its scheme, its host and a dictionary of percent-decoded query
 * parameters. The scheme-checking parse builds on the plain one, and parameter reads that
 * dictionary back as text.
 */
#include "kit/services/CallbackUrl.h"

#include "kit/foundation/Text.h"

namespace kit::services {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A "%" not followed by two hex digits is kept as it is.
std::string percentDecode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // "a%20b" decodes to "a b", and "+" is left as it is.
        if (s[i] == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
            out += char(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

std::optional<CallbackUrl> CallbackUrl::parse(std::string_view url) {
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos || schemeEnd == 0) return std::nullopt;
    CallbackUrl parsed;
    parsed.scheme = std::string(url.substr(0, schemeEnd));
    std::string_view rest = url.substr(schemeEnd + 3);
    const size_t queryStart = rest.find('?');
    parsed.host = std::string(rest.substr(0, queryStart));
    parsed.query = Value::dictionary();
    if (queryStart != std::string_view::npos) {
        for (const std::string& pair : text::split(rest.substr(queryStart + 1), "&")) {
            // Empty pairs, as in "a=1&&b=2", are skipped; a name without "=" gets an empty value,
            // and names are decoded as well as values.
            if (pair.empty()) continue;
            const size_t equals = pair.find('=');
            std::string value =
                equals == std::string::npos ? std::string() : percentDecode(pair.substr(equals + 1));
            parsed.query.set(percentDecode(pair.substr(0, equals)), std::move(value));
        }
    }
    return parsed;
}

std::optional<CallbackUrl> CallbackUrl::parse(std::string_view url, std::string_view scheme) {
    std::optional<CallbackUrl> parsed = parse(url);
    if (scheme.empty() || !parsed || parsed->scheme != scheme) return std::nullopt;
    return parsed;
}

std::string CallbackUrl::parameter(std::string_view name) const {
    const Value* value = query.find(name);
    return value ? value->asString() : std::string();
}

}  // namespace kit::services
