#pragma once
// What the application computes over bytes: digests, the car-service password
// scramble, and inflating compressed data.

#include <optional>
#include <string>
#include <string_view>

namespace Public {

// 32 lower-case hexadecimal digits.
std::string md5FromData(std::string_view bytes);
// The car-service password as the server expects it: for each UTF-16 unit of the
// text, the UTF-8 byte at the same index, combined with the application's mask, as
// one character. Texts beyond ASCII thus use only their first bytes.
std::string encodeWithString(std::string_view text);
// Inflates gzip or zlib data; an empty input comes back empty, damaged data gives nothing.
std::optional<std::string> gzipUnpack(std::string_view data);

}  // namespace Public
