/*
 * Wraps OpenSSL's one-shot calls: MD5 turned into lower-case hex, and Base64 encoding of raw
 * bytes.
 */
#include "kit/foundation/Crypto.h"

#include <openssl/evp.h>

namespace kit {

std::string md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned i = 0; i < length; ++i) {
        // Each byte gives two digits, high nibble first.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0F];
    }
    return out;
}

std::string base64Encode(std::string_view bytes) {
    // Four characters for each started group of three bytes: 5 bytes give 4 * (7 / 3) = 8.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    // EVP_EncodeBlock also writes a terminating NUL, which std::string already has room for.
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    // The returned count leaves out the NUL.
    out.resize(size_t(n));
    return out;
}

}  // namespace kit
