#pragma once
// A failure the simulator plays on demand for one operation or path: a transport
// failure (delay, no answer, a dropped connection), an HTTP error, a redirect, or a
// reply that is empty, cut, not JSON, wrongly typed, an envelope failure or one that
// grows large when decompressed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Value.h"
#include "sim/Reply.h"

namespace sim {

struct Fault {
    enum class Kind {
        Delay,          // answer normally, only late
        Status,         // an HTTP error status
        Timeout,        // never answer; the connection is held until the faults are
                        // cleared or reset, or the server stops
        Hold,           // answer normally once let go (Simulator::releaseHeld, oldest
                        // first, or the faults cleared or reset); none if the server
                        // stops first. Orders answers without a race against the clock.
        Drop,           // close the connection without any answer
        Empty,          // 200 with an empty body
        Truncated,      // the normal JSON cut in half
        NotJson,        // an HTML error page with status 200
        DataAsText,     // every array or object at the reply's top level (the envelope's
                        // "data") sent as a JSON text
        NumbersAsText,  // every number in the reply sent as a text
        Envelope,       // {"success": false} with the chosen errcode and msg
        Body,           // exactly the given body
        Redirect,       // a redirect (status 0 means 302) to the given location
        Gzip,           // the normal reply gzip-encoded, padded with spaces to the given
                        // size once decoded
        // Hostile map tiles, each a valid image file but for what it is built to cost:
        OversizeTile,   // a small PNG whose header claims 6,900 x 6,900 pixels
        TileBomb,       // a PNG of the tile's size whose compressed data inflates to the
                        // given size (0 means 1 GiB)
        TruncatedJpeg,  // a JPEG of the tile's size cut off halfway
    };

    Kind kind = Kind::Status;
    int status = 0;      // Status: 0 means 500; Body: 0 means 200; Redirect: 0 means 302
    double delay = 0;    // real seconds before the fault (or the answer) happens
    int errcode = 0;     // Envelope
    std::string msg;     // Envelope
    std::string body;    // Body, and the text of a Status reply
    std::string location;  // Redirect
    int64_t size = 0;    // Gzip: bytes of the decoded reply (never less than the reply);
                         // TileBomb: bytes its image data inflates to
    bool sticky = false; // else only the next matching request

    // "delay", "status", "timeout", "hold", "drop", "empty", "truncated", "notjson",
    // "dataastext", "numbersastext", "envelope", "body", "redirect", "gzip",
    // "oversizetile", "tilebomb", "truncatedjpeg".
    static std::optional<Kind> kindNamed(std::string_view name);
    // The control path's form: {"kind", "status", "delay", "errcode", "msg", "body",
    // "location", "size", "sticky"}.
    static std::optional<Fault> fromValue(const kit::Value& value, std::string* error);

    // What the client gets instead of the normal reply. The connection-level kinds
    // (Delay, Timeout, Hold, Drop) are the server's to play and leave the reply as it is.
    Reply apply(Reply normal) const;
};

}  // namespace sim
