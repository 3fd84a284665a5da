#pragma once
// Reads exactly JSON into a Value, fast (simdjson's parser, then its tree turned into
// Values). It refuses everything else, invalid UTF-8 and unpaired \u surrogates
// included; Value::parseJSON then hands the bytes to LenientJsonReader.

#include <cstddef>
#include <optional>
#include <string_view>

#include "kit/foundation/Value.h"

namespace kit {

class StrictJsonReader {
public:
    // The reader looks this far past the text's end; text without that room after it
    // is copied first.
    static constexpr size_t padding = 64;

    // Nothing when the bytes are not JSON, or nested deeper than 1024 levels.
    static std::optional<Value> read(std::string_view bytes);
    // The same, in place, for bytes followed by at least `padding` more bytes that
    // belong to the same buffer (their content does not matter).
    static std::optional<Value> readPadded(std::string_view bytes);
};

}  // namespace kit
