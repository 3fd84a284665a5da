#pragma once
// Tiles a broken or hostile tile server sends, which cost a careless map gigabytes or
// seconds: a small PNG whose header claims a huge picture, a PNG with the right header
// whose compressed data inflates to far more than its pixels (a compression bomb), and
// a JPEG cut short. The fault kinds serve them; tests build them directly.

#include <cstdint>
#include <string>

namespace sim::hostile {

// The edge in pixels an oversized tile claims: 6,900 x 6,900 of grey, whole.
inline constexpr int kOversizeEdge = 6900;
// What a compression bomb inflates to unless told otherwise: 1 GiB.
inline constexpr int64_t kBombBytes = int64_t(1) << 30;

// An 8-bit grey PNG of width x height black pixels whose compressed image data
// inflates to `inflated` bytes (at least what the pixels need).
std::string greyPng(int width, int height, int64_t inflated = 0);
// A baseline JPEG of width x height mid-grey pixels, whole.
std::string greyJpeg(int width, int height);
// The same JPEG cut off halfway through its image data, without its end marker.
std::string truncatedJpeg(int width, int height);
// The width and height in a PNG's header, or 0 x 0 when the bytes are no PNG.
struct PngSize {
    int width = 0, height = 0;
};
PngSize pngSize(const std::string& png);

}  // namespace sim::hostile
