/*
 * Tests that inflateAuto recovers gzip and zlib streams of the same data, from one byte to three
 * million, and that damaged input gives no value rather than partial output.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "kit/foundation/Compression.h"

using namespace kit;

namespace {

// Builds a zlib stream with zlib itself at best compression, independent of the code under test;
// compressBound sizes the buffer and resize trims it to what was written.
std::string zlibCompress(const std::string& data) {
    uLongf size = compressBound(uLong(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              uLong(data.size()), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

std::string sample(size_t size) {
    std::string s;
    // Records cycle through 97 numbers around a multi-byte UTF-8 character, then are cut to
    // exactly size bytes, possibly mid-character.
    for (size_t i = 0; s.size() < size; ++i) s += "{\"line\":\"" + std::to_string(i % 97) + "路\"},";
    return s.substr(0, size);
}

}  // namespace

TEST(Compression, InflatesGzipAndZlib) {
    // Highly compressible data makes the output buffer grow many times.
    for (size_t size : {size_t(1), size_t(1000), size_t(3'000'000)}) {
        std::string data = sample(size);
        EXPECT_EQ(inflateAuto(gzipCompress(data)), data) << size;
        EXPECT_EQ(inflateAuto(zlibCompress(data)), data) << size;
    }
    // Empty data round-trips, and empty input gives an empty string rather than no value.
    EXPECT_EQ(inflateAuto(gzipCompress("")), "");
    EXPECT_EQ(inflateAuto(""), "");
}

TEST(Compression, DamagedDataGivesNothing) {
    std::string gz = gzipCompress(sample(5000));
    std::string flipped = gz;
    flipped[gz.size() / 2] ^= 0x55;
    const std::string damaged[] = {
        "not compressed at all",
        gz.substr(0, gz.size() / 2),   // truncated
        gz.substr(0, gz.size() - 4),   // trailer cut
        flipped,
        std::string("\x1f\x8b", 2),
    };
    for (const auto& d : damaged) EXPECT_FALSE(inflateAuto(d).has_value()) << d.size();
}
