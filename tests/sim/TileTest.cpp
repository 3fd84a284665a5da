// The map tiles: real PNGs of the city in the XYZ scheme, the same bytes every time,
// with cache headers, and 404 for what is not a tile.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "kit/foundation/Compression.h"
#include "sim/HostileTiles.h"
#include "sim/TileRenderer.h"
#include "sim/SimFixture.h"

namespace {

using simtest::SimFixture;

struct Decoded {
    int width = 0, height = 0;
    std::string pixels;  // ARGB32 rows
    int distinctColours = 0;
};

// Cairo's read callback: the closure is a string_view over the PNG bytes not yet read, and each
// call copies exactly length bytes from its front and drops them. If fewer bytes remain than cairo
// asks for, it reports a read error instead of a short read, so a cut-off body gives a failed
// surface.
cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* rest = static_cast<std::string_view*>(closure);
    if (rest->size() < length) return CAIRO_STATUS_READ_ERROR;
    std::copy_n(rest->data(), length, data);
    rest->remove_prefix(length);
    return CAIRO_STATUS_SUCCESS;
}

Decoded decode(const std::string& png) {
    std::string_view rest = png;
    // On bad input cairo hands back an error surface rather than no surface, so the status is
    // checked below and the surface is destroyed on both paths.
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readBytes, &rest);
    Decoded d;
    // A failed decode leaves every field at zero or empty, so the tests spot an undecodable body
    // by its width being 0.
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        d.width = cairo_image_surface_get_width(s);
        d.height = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        // The copy is stride times height bytes, so any row padding beyond width times four comes
        // along with the pixels.
        d.pixels.assign(reinterpret_cast<const char*>(cairo_image_surface_get_data(s)), size_t(stride * d.height));
        std::set<uint32_t> colours;
        // Only every seventh four-byte pixel is sampled, a 28-byte step, so distinctColours is a
        // lower bound. On a 256-wide tile a row is 1024 bytes, which 28 does not divide, so the
        // sampled columns shift from row to row.
        for (int i = 0; i + 4 <= int(d.pixels.size()); i += 4 * 7) {
            uint32_t c;
            std::memcpy(&c, d.pixels.data() + i, 4);
            colours.insert(c);
        }
        d.distinctColours = int(colours.size());
    }
    cairo_surface_destroy(s);
    return d;
}

// The XYZ tile holding a position.
std::tuple<int, int> tileOf(double lat, double lng, int zoom) {
    // n is the number of tiles along each axis, 2 to the zoom. At zoom 15, n is 32768, and
    // longitude 114 gives (294 / 360) * 32768 ≈ 26760.5, truncated to x = 26760. The y value comes
    // from the Mercator formula on the latitude.
    const double n = std::ldexp(1.0, zoom);
    const double rad = lat * M_PI / 180;
    return {int((lng + 180) / 360 * n), int((1 - std::asinh(std::tan(rad)) / M_PI) / 2 * n)};
}

// The suffix carries the density, so passing "@2x.png" instead of the default asks for the
// double-density tile at the same z/x/y.
std::string tilePath(int z, int x, int y, const std::string& suffix = ".png") {
    return "/tiles/" + std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y) + suffix;
}

class TileTest : public SimFixture {
protected:
    // The centre is that of the first city the simulator lists.
    std::string centreTile(int zoom, const std::string& suffix = ".png") {
        const auto& centre = sim.city().cities().front().center;
        auto [x, y] = tileOf(centre.lat, centre.lng, zoom);
        return tilePath(zoom, x, y, suffix);
    }
};

TEST_F(TileTest, CityCentreIsADrawnPngWithCacheHeaders) {
    // The "mapTiles" host key sends the request to the tile server's address, with that host's
    // configured name in the Host header.
    auto res = get(centreTile(15), {}, "mapTiles");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(res->get_header_value("Cache-Control"), "public, max-age=86400");
    EXPECT_FALSE(res->get_header_value("ETag").empty());
    Decoded tile = decode(res->body);
    EXPECT_EQ(tile.width, 256);
    EXPECT_EQ(tile.height, 256);
    // Land, streets with their casings, stations: far more than a blank square.
    EXPECT_GT(tile.distinctColours, 4);
}

TEST_F(TileTest, SameTileSameBytesAndDoubleDensityIsTwiceTheSize) {
    auto first = get(centreTile(16), {}, "mapTiles");
    auto second = get(centreTile(16), {}, "mapTiles");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->body, second->body);
    EXPECT_EQ(first->get_header_value("ETag"), second->get_header_value("ETag"));

    // A fresh renderer draws the same bytes as the server did: no state leaks between tiles.
    sim::Geography geography(sim.city());
    // The renderer is given scale 1, the density a plain ".png" path asks for. value_or("") turns
    // a failed render into a mismatch rather than an exception.
    sim::TileRenderer renderer(sim.city(), geography);
    const auto& centre = sim.city().cities().front().center;
    auto [x, y] = tileOf(centre.lat, centre.lng, 16);
    EXPECT_EQ(renderer.render(16, x, y, 1).value_or(""), first->body);

    auto retina = get(centreTile(16, "@2x.png"), {}, "mapTiles");
    ASSERT_TRUE(retina);
    Decoded big = decode(retina->body);
    EXPECT_EQ(big.width, 512);
    EXPECT_EQ(big.height, 512);
}

TEST_F(TileTest, FarFromAnyCityIsPlainLand) {
    // Zoom 14 over this position gives a tile with no city drawn on it, so a single sampled colour
    // is expected.
    auto [x, y] = tileOf(30.0, 100.0, 14);
    auto res = get(tilePath(14, x, y), {}, "mapTiles");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(decode(res->body).distinctColours, 1);
}

TEST_F(TileTest, WhatIsNotATileIsNotFound) {
    // At zoom 12 the valid x values run from 0 to 4095, so edge is the first x past the end. Every
    // path in the list, including those with too few or too many segments, must still get an
    // answer, and that answer must be 404.
    const int edge = 1 << 12;
    for (const std::string& path : {tilePath(9, 0, 0), tilePath(19, 0, 0), tilePath(12, edge, 0),
                                    tilePath(12, 0, -1), tilePath(12, 1, 1, ".jpg"), tilePath(12, 1, 1, "@3x.png"),
                                    std::string("/tiles/12/1"), std::string("/tiles/12/1/1.png/x")}) {
        auto res = get(path, {}, "mapTiles");
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path;
    }
}

TEST_F(TileTest, AFaultOnTheTilePrefixReachesEveryTile) {
    sim::Fault fault;
    fault.kind = sim::Fault::Kind::Truncated;
    fault.sticky = true;
    // The fault is registered on the "/tiles/" prefix and marked sticky, and it takes effect on a
    // tile path beneath that prefix.
    sim.setFault("/tiles/", fault);
    auto whole = get(centreTile(15), {}, "mapTiles");
    ASSERT_TRUE(whole);
    EXPECT_EQ(decode(whole->body).width, 0) << "a truncated PNG does not decode";
}

// The image data of a PNG: its IDAT chunks' contents, joined.
std::string imageData(const std::string& png) {
    std::string data;
    // The loop skips the 8-byte PNG signature and then walks the chunks. Each chunk is a 4-byte
    // big-endian length, a 4-byte type, the data and a 4-byte CRC, hence the step of 12 plus
    // length. For example, length bytes 00 00 01 00 give 256, and the next chunk starts 268 bytes
    // on. The loop stops once fewer than 12 bytes remain.
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length = size_t(uint8_t(png[at])) << 24 | size_t(uint8_t(png[at + 1])) << 16 |
                              size_t(uint8_t(png[at + 2])) << 8 | size_t(uint8_t(png[at + 3]));
        // The zlib stream may be split across several IDAT chunks, so the contents of each one are
        // appended in order.
        if (png.compare(at + 4, 4, "IDAT") == 0) data += png.substr(at + 8, length);
        at += 12 + length;
    }
    return data;
}

// Each hostile tile passes for a tile until it is decoded: a PNG or JPEG of the size
// asked for, except the one whose header lies about its size.
TEST_F(TileTest, HostileTilesAreWhatTheyClaimToBe) {
    using Kind = sim::Fault::Kind;
    sim::Fault fault;
    fault.sticky = true;

    fault.kind = Kind::OversizeTile;
    sim.setFault("/tiles/", fault);
    auto oversize = get(centreTile(15, "@2x.png"), {}, "mapTiles");
    ASSERT_TRUE(oversize);
    EXPECT_EQ(oversize->status, 200);
    // pngSize reads the dimensions from the header, so this checks what the file claims, not what
    // it holds.
    EXPECT_EQ(sim::hostile::pngSize(oversize->body).width, 6900);
    EXPECT_EQ(sim::hostile::pngSize(oversize->body).height, 6900);
    EXPECT_LT(oversize->body.size(), 100'000u) << "a small file";

    fault.kind = Kind::TileBomb;
    // The inflated stream must come out exactly this many bytes, all zeros, with a valid zlib
    // checksum.
    fault.size = (5 << 20) + 3;
    sim.setFault("/tiles/", fault);
    auto bomb = get(centreTile(15, "@2x.png"), {}, "mapTiles");
    ASSERT_TRUE(bomb);
    EXPECT_EQ(sim::hostile::pngSize(bomb->body).width, 512) << "the size of the tile asked for";
    auto inflated = kit::inflateAuto(imageData(bomb->body));
    ASSERT_TRUE(inflated) << "sound zlib data, checksum included";
    EXPECT_EQ(inflated->size(), size_t(fault.size));
    EXPECT_EQ(inflated->find_first_not_of('\0'), std::string::npos);
    // The @2x requests above give width 512; this plain request must give 256.
    fault.size = 0;
    sim.setFault("/tiles/", fault);
    auto gigabyte = get(centreTile(15), {}, "mapTiles");
    ASSERT_TRUE(gigabyte);
    EXPECT_EQ(sim::hostile::pngSize(gigabyte->body).width, 256);
    EXPECT_LT(gigabyte->body.size(), 1'200'000u) << "1 GiB of zeros in about a megabyte";

    fault.kind = Kind::TruncatedJpeg;
    sim.setFault("/tiles/", fault);
    auto jpeg = get(centreTile(15, "@2x.png"), {}, "mapTiles");
    ASSERT_TRUE(jpeg);
    // FF D8 is the JPEG start-of-image marker and FF D9 the end-of-image marker, so the body opens
    // like a JPEG but never closes.
    EXPECT_TRUE(jpeg->body.starts_with("\xff\xd8"));
    EXPECT_FALSE(jpeg->body.ends_with("\xff\xd9")) << "cut before its end";
    const std::string whole = sim::hostile::greyJpeg(512, 512);
    // The body must be a byte-for-byte prefix of a grey 512-by-512 JPEG, and shorter than three
    // quarters of it.
    EXPECT_EQ(jpeg->body, whole.substr(0, jpeg->body.size())) << "the start of a whole JPEG of the tile's size";
    EXPECT_LT(jpeg->body.size(), whole.size() * 3 / 4);
}

}  // namespace
