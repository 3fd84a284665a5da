#pragma once
// A span of text in UTF-16 code units, as the phone counts text positions.

#include <cstddef>

namespace kit {

struct TextRange {
    size_t location = 0;
    size_t length = 0;
    size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

}  // namespace kit
