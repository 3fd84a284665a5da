#include "kit/foundation/Compression.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace kit {

std::optional<std::string> inflateAuto(std::string_view data) {
    if (data.empty()) return std::string();
    z_stream z{};
    // 15 window bits + 32: detect a gzip or a zlib header.
    if (inflateInit2(&z, 15 + 32) != Z_OK) return std::nullopt;
    // zlib counts in 32 bits; hand it larger data in slices.
    constexpr size_t kSlice = size_t(1) << 30;
    const auto* input = reinterpret_cast<const Bytef*>(data.data());
    size_t handedIn = 0;
    std::string out(std::max<size_t>(data.size() * 2, 256), '\0');
    int status = Z_OK;
    while (status == Z_OK) {
        if (z.avail_in == 0) {
            if (handedIn == data.size()) break;  // the data ends before the stream does
            z.next_in = const_cast<Bytef*>(input + handedIn);
            z.avail_in = uInt(std::min(data.size() - handedIn, kSlice));
            handedIn += z.avail_in;
        }
        if (z.total_out == out.size()) out.resize(out.size() * 2);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + z.total_out);
        z.avail_out = uInt(std::min(out.size() - z.total_out, kSlice));
        status = inflate(&z, Z_SYNC_FLUSH);
        // No progress for want of input or room: the next round supplies one or stops.
        if (status == Z_BUF_ERROR) status = Z_OK;
    }
    size_t produced = z.total_out;
    inflateEnd(&z);
    if (status != Z_STREAM_END) return std::nullopt;
    out.resize(produced);
    return out;
}

std::string gzipCompress(std::string_view data) {
    z_stream z{};
    // 15 window bits + 16: write a gzip header and trailer.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace kit
