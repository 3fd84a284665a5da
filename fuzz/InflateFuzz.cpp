// Compressed reply bodies (gzip or zlib) through inflateAuto. Besides crashes, leaks
// and undefined behaviour, it aborts when what it inflates, compressed again, does not
// inflate back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Compression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> inflated = kit::inflateAuto(bytes);
    if (!inflated) return 0;
    if (kit::inflateAuto(kit::gzipCompress(*inflated)) != inflated) {
        std::fprintf(stderr, "InflateFuzz: %zu inflated bytes do not survive compressing again\n", inflated->size());
        std::abort();
    }
    return 0;
}
