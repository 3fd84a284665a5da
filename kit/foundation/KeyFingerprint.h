#pragma once
// The JSON readers' cheap look for repeated keys in an object: one bit of 64 per key,
// from its length and last byte. Equal keys take the same bit, so an object of at most
// kFingerprintedKeys keys none of whose bits was taken twice has no repeat, and most
// objects of a reply are cleared without comparing any two keys.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kit::json {

constexpr size_t kFingerprintedKeys = 64;

inline uint64_t keyFingerprint(std::string_view key) {
    return uint64_t(1) << ((key.size() * 7 + (key.empty() ? 0 : unsigned(key.back()))) & 63);
}

}  // namespace kit::json
