#pragma once
// gzip and zlib data.

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// Inflates gzip or zlib data, telling them apart by their header. Nothing when the
// data is damaged or truncated; empty input gives empty output.
std::optional<std::string> inflateAuto(std::string_view data);
std::string gzipCompress(std::string_view data);

}  // namespace kit
