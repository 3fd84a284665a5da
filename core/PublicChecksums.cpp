/*
 * Byte-level helpers: an MD5 hex digest, the transform check value, the masked password text and
 * inflating with auto-detected format. Each makes one pass over its input and keeps no state.
 */
#include "core/PublicChecksums.h"

#include <cstdint>

#include "kit/foundation/Compression.h"
#include "kit/foundation/Crypto.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"

std::string Public::md5FromData(std::string_view bytes) { return kit::md5Hex(bytes); }

int32_t Public::transform(std::string_view bytes) {
    uint32_t value = 0;
    // With 7 bytes, only bytes 0 to 3 are used; with 0 bytes, the loop never runs and 0 is
    // returned.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        value ^= uint32_t(uint8_t(bytes[i])) | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                 uint32_t(uint8_t(bytes[i + 2])) << 16 | uint32_t(uint8_t(bytes[i + 3])) << 24;
    return static_cast<int32_t>(value);
}

std::string Public::encodeWithString(std::string_view text) {
    // The mask is read from settings on each call; only its low 8 bits are used.
    const auto mask = static_cast<uint8_t>(kit::Settings::shared().integer("app.scrambleMask"));
    std::u16string scrambled;
    for (size_t i = 0; i < kit::text::utf16Length(text); ++i)
        scrambled.push_back(char16_t(static_cast<uint8_t>(text[i]) ^ mask));
    return kit::text::fromUtf16(scrambled);
}

std::optional<std::string> Public::gzipUnpack(std::string_view data) { return kit::inflateAuto(data); }
