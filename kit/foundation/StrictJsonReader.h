#pragma once
// Reads exactly JSON into a Value, fast (simdjson's parser, then its tree turned into
// Values). It refuses everything else, invalid UTF-8 and unpaired \u surrogates
// included; Value::parseJSON then hands the bytes to LenientJsonReader.

#include <optional>
#include <string_view>

#include "kit/foundation/Value.h"

namespace kit {

class StrictJsonReader {
public:
    // Nothing when the bytes are not JSON, or nested deeper than 1024 levels.
    static std::optional<Value> read(std::string_view bytes);
};

}  // namespace kit
