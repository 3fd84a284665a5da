#pragma once
// Digests and encodings of bytes.

#include <string>
#include <string_view>

namespace kit {

std::string md5Hex(std::string_view bytes);  // 32 lower-case hex digits
std::string base64Encode(std::string_view bytes);  // standard alphabet, padded, no line breaks

}  // namespace kit
