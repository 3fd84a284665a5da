#pragma once
// What the application computes over bytes: digests, the car-service password
// scramble, and inflating compressed data.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Public {

// 32 lower-case hexadecimal digits.
std::string md5FromData(std::string_view bytes);
// A chunk's check value for the resumable uploads: the XOR of its whole little-endian
// 32-bit words (1 to 3 trailing bytes take no part), 0 for no bytes. Catches damage
// in transit, not tampering: it has no key.
int32_t transform(std::string_view bytes);
// The car-service password as the server expects it: for each UTF-16 unit of the
// text, the UTF-8 byte at the same index, combined with the application's mask, as
// one character. Texts beyond ASCII thus use only their first bytes.
std::string encodeWithString(std::string_view text);
// Inflates gzip or zlib data; an empty input comes back empty, damaged data gives nothing.
std::optional<std::string> gzipUnpack(std::string_view data);

}  // namespace Public
