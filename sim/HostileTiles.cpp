#include "sim/HostileTiles.h"

#include <zlib.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace sim::hostile {

namespace {

void putBig32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xff);
}

void chunk(std::string& png, std::string_view type, std::string_view data) {
    putBig32(png, uint32_t(data.size()));
    const size_t start = png.size();
    png += type;
    png += data;
    const auto* bytes = reinterpret_cast<const Bytef*>(png.data() + start);
    putBig32(png, uint32_t(crc32(0, bytes, uInt(png.size() - start))));
}

// zlib data of `count` zero bytes, made fast however large: after a full flush the
// compressor starts afresh, so a megabyte of zeros compresses to the same bytes every
// time, and those are repeated. The checksum is the one of all the zeros.
std::string zlibZeros(int64_t count) {
    constexpr size_t kPiece = size_t(1) << 20;
    const std::vector<Bytef> zeros(kPiece, 0);
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    std::string out;
    std::vector<Bytef> buffer(deflateBound(&z, kPiece) + 64);
    auto run = [&](size_t size, int flush) {
        std::string produced;
        z.next_in = const_cast<Bytef*>(zeros.data());
        z.avail_in = uInt(size);
        do {
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            produced.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
        return produced;
    };
    const uLong pieceAdler = adler32(adler32(0, nullptr, 0), zeros.data(), uInt(kPiece));
    uLong adler = adler32(0, nullptr, 0);
    int64_t left = count;
    bool first = true;
    std::string repeated;
    while (left > int64_t(kPiece)) {
        if (first) {
            out += run(kPiece, Z_FULL_FLUSH);  // with the zlib header
            first = false;
        } else {
            if (repeated.empty()) repeated = run(kPiece, Z_FULL_FLUSH);
            out += repeated;
        }
        adler = adler32_combine(adler, pieceAdler, kPiece);
        left -= int64_t(kPiece);
    }
    out += run(size_t(left), Z_FINISH);
    adler = adler32_combine(adler, adler32(adler32(0, nullptr, 0), zeros.data(), uInt(left)), z_off_t(left));
    deflateEnd(&z);
    // The trailer holds the checksum of what this stream saw; it saw every zero.
    out.resize(out.size() - 4);
    putBig32(out, uint32_t(adler));
    return out;
}

}  // namespace

std::string greyPng(int width, int height, int64_t inflated) {
    const int64_t pixels = int64_t(height) * (int64_t(width) + 1);  // a filter byte a row
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putBig32(header, uint32_t(width));
    putBig32(header, uint32_t(height));
    header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, not interlaced
    chunk(png, "IHDR", header);
    const std::string data = zlibZeros(std::max(inflated, pixels));
    for (size_t at = 0; at < data.size(); at += 65536) chunk(png, "IDAT", std::string_view(data).substr(at, 65536));
    chunk(png, "IEND", "");
    return png;
}

std::string greyJpeg(int width, int height) {
    std::string jpeg = "\xff\xd8";
    auto segment = [&jpeg](uint8_t marker, std::string_view body) {
        jpeg += char(0xff);
        jpeg += char(marker);
        const size_t length = body.size() + 2;
        jpeg += char(length >> 8);
        jpeg += char(length & 0xff);
        jpeg += body;
    };
    segment(0xdb, std::string(1, '\0') + std::string(64, '\x01'));  // every quantizer 1
    std::string frame("\x08", 1);                                   // 8-bit samples
    frame += char(height >> 8);
    frame += char(height & 0xff);
    frame += char(width >> 8);
    frame += char(width & 0xff);
    frame += std::string("\x01\x01\x11\x00", 4);  // one component, no subsampling, table 0
    segment(0xc0, frame);
    // One code of one bit in each table: "no change of DC", and "end of block".
    const std::string oneCode = std::string("\x01", 1) + std::string(15, '\0') + std::string(1, '\0');
    segment(0xc4, std::string(1, '\x00') + oneCode);
    segment(0xc4, std::string(1, '\x10') + oneCode);
    segment(0xda, std::string("\x01\x01\x00\x00\x3f\x00", 6));
    // Two zero bits a block: every block is mid-grey. Ones fill the last byte.
    const int64_t blocks = int64_t((width + 7) / 8) * ((height + 7) / 8);
    const int64_t bits = blocks * 2;
    jpeg += std::string(size_t(bits / 8), '\0');
    if (bits % 8) jpeg += char(0xff >> (bits % 8));
    jpeg += "\xff\xd9";
    return jpeg;
}

std::string truncatedJpeg(int width, int height) {
    const std::string whole = greyJpeg(width, height);
    const size_t scan = whole.find("\xff\xda") + 2 + 8;  // the image data starts after the scan header
    return whole.substr(0, scan + (whole.size() - 2 - scan) / 2);
}

PngSize pngSize(const std::string& png) {
    if (png.size() < 24 || png.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0 || png.compare(12, 4, "IHDR"))
        return {};
    auto big32 = [&png](size_t at) {
        return int(uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
                   uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3])));
    };
    return {big32(16), big32(20)};
}

}  // namespace sim::hostile
