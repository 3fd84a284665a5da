/*
 * Turns a Fault into the reply a client gets in place of the normal one, and reads faults by name
 * or from the control path's JSON. apply handles only reply-level kinds; the connection-level ones
 * come back unchanged for the server to play. The JSON rewrites parse the normal body and
 * serialise it again. The image kinds build hostile PNG or JPEG files the size of the tile the
 * normal reply held.
 */
#include "sim/Fault.h"

#include <array>
#include <utility>

#include "kit/foundation/Compression.h"
#include "sim/HostileTiles.h"

namespace sim {

namespace {

using kit::Value;

// Names match exactly and case-sensitively by a linear scan. A new Kind needs an entry here, and
// the array's size must grow with it, or no control request can name it.
constexpr std::array<std::pair<std::string_view, Fault::Kind>, 17> kFaultNames = {{
    {"delay", Fault::Kind::Delay},
    {"status", Fault::Kind::Status},
    {"timeout", Fault::Kind::Timeout},
    {"hold", Fault::Kind::Hold},
    {"drop", Fault::Kind::Drop},
    {"empty", Fault::Kind::Empty},
    {"truncated", Fault::Kind::Truncated},
    {"notjson", Fault::Kind::NotJson},
    {"dataastext", Fault::Kind::DataAsText},
    {"numbersastext", Fault::Kind::NumbersAsText},
    {"envelope", Fault::Kind::Envelope},
    {"body", Fault::Kind::Body},
    {"redirect", Fault::Kind::Redirect},
    {"gzip", Fault::Kind::Gzip},
    {"oversizetile", Fault::Kind::OversizeTile},
    {"tilebomb", Fault::Kind::TileBomb},
    {"truncatedjpeg", Fault::Kind::TruncatedJpeg},
}};

// Recurses through arrays and dictionaries, turning each Int or Double into its description text;
// strings, booleans and null pass unchanged.
Value numbersAsText(const Value& v) {
    switch (v.type()) {
        case Value::Type::Int:
        case Value::Type::Double:
            return v.description();
        case Value::Type::Array: {
            Value out = Value::array();
            for (const Value& item : v.asArray()) out.append(numbersAsText(item));
            return out;
        }
        case Value::Type::Dictionary: {
            Value out = Value::dictionary();
            for (const auto& [key, item] : v.asDictionary()) out.set(key, numbersAsText(item));
            return out;
        }
        default:
            return v;
    }
}

// Goes only one level deep. Each array or dictionary value of a top-level dictionary becomes its
// JSON text, so an envelope keeps "success" a boolean while "data" becomes a string. A top-level
// value that is not a dictionary becomes its own JSON text.
Value containersAsText(const Value& v) {
    if (!v.isDictionary()) return v.toJSON();
    Value out = Value::dictionary();
    for (const auto& [key, item] : v.asDictionary())
        out.set(key, item.isArray() || item.isDictionary() ? Value(item.toJSON()) : item);
    return out;
}

// The size of the tile the normal reply holds (256 pixels when it holds none), so a
// hostile tile passes for one until it is decoded.
hostile::PngSize tileSize(const Reply& normal) {
    hostile::PngSize size = hostile::pngSize(normal.body);
    if (size.width <= 0 || size.height <= 0) size = {256, 256};
    return size;
}

// Rewrites a JSON reply; a reply that is not JSON stays as it is.
template <class Rewrite>
Reply rewritten(Reply reply, Rewrite rewrite) {
    // A body that does not parse leaves the reply untouched; otherwise status and headers stay and
    // only the body is replaced.
    if (auto parsed = Value::parseJSON(reply.body)) reply.body = rewrite(*parsed).toJSON();
    return reply;
}

}  // namespace

std::optional<Fault::Kind> Fault::kindNamed(std::string_view name) {
    for (const auto& [n, kind] : kFaultNames)
        if (n == name) return kind;
    return std::nullopt;
}

std::optional<Fault> Fault::fromValue(const Value& value, std::string* error) {
    // Only the kind is checked; the other fields are copied without range checks, and apply reads
    // a status of 0 as its kind's default.
    auto kind = kindNamed(value["kind"].asString());
    if (!kind) {
        if (error) *error = "unknown fault kind \"" + value["kind"].asString() + "\"";
        return std::nullopt;
    }
    Fault f;
    f.kind = *kind;
    f.status = int(value["status"].asInt64());
    f.delay = value["delay"].asDouble();
    f.errcode = int(value["errcode"].asInt64());
    f.msg = value["msg"].asString();
    f.body = value["body"].asString();
    f.location = value["location"].asString();
    f.size = value["size"].asInt64();
    f.sticky = value["sticky"].asBool();
    return f;
}

Reply Fault::apply(Reply normal) const {
    switch (kind) {
        case Kind::Delay:
        case Kind::Timeout:
        case Kind::Hold:
        case Kind::Drop:
            return normal;
        case Kind::Status:
            return text(status ? status : 500, body.empty() ? "simulated failure" : body);
        case Kind::Empty:
            normal.body.clear();
            return normal;
        case Kind::Truncated:
            // Cut by bytes, so a multi-byte UTF-8 character may be split; status and content type
            // stay those of the normal reply.
            normal.body.resize(normal.body.size() / 2);
            return normal;
        case Kind::NotJson:
            // With status 200 only the body and content type show the failure.
            return {200, "<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html; charset=utf-8", {}};
        case Kind::DataAsText:
            return rewritten(std::move(normal), containersAsText);
        case Kind::NumbersAsText:
            return rewritten(std::move(normal), numbersAsText);
        case Kind::Envelope:
            // Builds a fresh envelope and drops the normal reply entirely.
            return envelopeFailure(errcode, msg);
        case Kind::Body:
            // Keeps the normal content type, so a JSON route labels the given body as JSON
            // whatever it holds.
            return {status ? status : 200, body, normal.contentType, {}};
        case Kind::Redirect: {
            Reply redirect = text(status ? status : 302, "moved");
            redirect.headers.emplace_back("Location", location);
            return redirect;
        }
        case Kind::Gzip:
            // Spaces after JSON leave it the same JSON, however many there are.
            if (size > int64_t(normal.body.size())) normal.body.resize(size_t(size), ' ');
            normal.body = kit::gzipCompress(normal.body);
            normal.headers.emplace_back("Content-Encoding", "gzip");
            return normal;
        case Kind::OversizeTile: {
            // Built once: the pixels it claims take a moment to compress.
            static const std::string png = hostile::greyPng(hostile::kOversizeEdge, hostile::kOversizeEdge);
            // Keeps the normal reply's headers but not its content type.
            return {200, png, "image/png", normal.headers};
        }
        case Kind::TileBomb: {
            const hostile::PngSize tile = tileSize(normal);
            // Any size of 0 or less, negative included, uses hostile::kBombBytes.
            return {200, hostile::greyPng(tile.width, tile.height, size > 0 ? size : hostile::kBombBytes), "image/png",
                    normal.headers};
        }
        case Kind::TruncatedJpeg: {
            const hostile::PngSize tile = tileSize(normal);
            return {200, hostile::truncatedJpeg(tile.width, tile.height), "image/jpeg", normal.headers};
        }
    }
    return normal;
}

}  // namespace sim
