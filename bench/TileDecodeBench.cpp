// Decoding the map's tiles, decoded as the tile loader does, and by Cairo's own PNG
// reader and libpng's simplified reader with a premultiplying pass (how tiles were
// decoded before) for comparison. Each run decodes every tile of a set once: /0 the
// simulator's own drawings of the city at 2x (512 x 512 PNG without alpha, as tile
// servers send them), /1 the map benchmarks' tile (512 x 512 with alpha, mostly flat).

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "BenchMain.h"
#include "MapTiles.h"
#include "kit/ui/Image.h"
#include "sim/City.h"
#include "sim/Geography.h"
#include "sim/TileRenderer.h"

namespace {

// Draws the city tiles once, on first call: for zooms 14, 15 and 16, the tile holding the first
// city's centre and its left and right neighbours in the same row, at scale 2. Tiles the renderer
// returns nothing for are left out, so the set holds at most nine.
const std::vector<std::string>& cityTiles() {
    static const std::vector<std::string> drawn = [] {
        const sim::City city;
        const sim::Geography geography(city);
        const sim::TileRenderer renderer(city, geography);
        const auto& centre = city.cities().front().center;
        std::vector<std::string> out;
        for (int zoom : {14, 15, 16}) {
            // n is the count of tiles per side at this zoom. x comes from longitude and y from the
            // Web Mercator latitude formula; at zoom 14 (n = 16384), longitude 0 gives x = 8192
            // and latitude 0 gives y = 8192.
            const double n = std::ldexp(1.0, zoom), rad = centre.lat * M_PI / 180;
            const int x = int((centre.lng + 180) / 360 * n);
            const int y = int((1 - std::asinh(std::tan(rad)) / M_PI) / 2 * n);
            for (int dx = -1; dx <= 1; ++dx)
                if (auto png = renderer.render(zoom, x + dx, y, 2)) out.push_back(std::move(*png));
        }
        return out;
    }();
    return drawn;
}

const std::vector<std::string>& benchTiles() {
    static const std::vector<std::string> one{tilePNG()};
    return one;
}

// Set by pick at the start of each benchmark. tiles() dereferences it without a check, so pick
// must run before any call to tiles() or report().
const std::vector<std::string>* current = nullptr;
const std::vector<std::string>& tiles() { return *current; }

// Argument 0 selects the city drawings; any other value selects the single map-benchmark tile.
void pick(benchmark::State& state) { current = state.range(0) == 0 ? &cityTiles() : &benchTiles(); }

void report(benchmark::State& state) {
    // Items are iterations times tiles per set, so items per second counts tiles decoded rather
    // than passes over the set.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(tiles().size()));
    state.counters["tiles"] = double(tiles().size());
}

void BM_TileDecodeOurs(benchmark::State& state) {
    pick(state);
    const kit::ImageDecodeRules rules{512, 512, true};
    for (auto _ : state)
        for (const std::string& png : tiles()) {
            auto image = kit::Image::fromPNG(png, 2, rules);
            if (!image) state.SkipWithError("a tile did not decode");
            benchmark::DoNotOptimize(image->data());
        }
    report(state);
}
BENCHMARK(BM_TileDecodeOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Cairo's stream callback. The closure is a view of the bytes not yet read, and each call takes
// length bytes from its front. A remainder shorter than length fails the whole read instead of
// filling part of the buffer.
cairo_status_t readFrom(void* closure, unsigned char* data, unsigned int length) {
    auto* rest = static_cast<std::string_view*>(closure);
    if (rest->size() < length) return CAIRO_STATUS_READ_ERROR;
    std::copy_n(rest->data(), length, data);
    rest->remove_prefix(length);
    return CAIRO_STATUS_SUCCESS;
}

void BM_TileDecodeCairo(benchmark::State& state) {
    pick(state);
    for (auto _ : state)
        for (const std::string& png : tiles()) {
            // A fresh view for each tile, so each decode starts from the tile's first byte.
            std::string_view rest = png;
            cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readFrom, &rest);
            if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) state.SkipWithError("Cairo refused a tile");
            benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
            // Destroyed inside the loop, so surfaces do not pile up across tiles or iterations.
            cairo_surface_destroy(surface);
        }
    report(state);
}
BENCHMARK(BM_TileDecodeCairo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// libpng's simplified reader into a zero-filled RGBA buffer, then premultiplied into a
// second zero-filled buffer of ARGB32 words.
void BM_TileDecodeSimplifiedLibpng(benchmark::State& state) {
    pick(state);
    for (auto _ : state)
        for (const std::string& png : tiles()) {
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) state.SkipWithError("refused");
            image.format = PNG_FORMAT_RGBA;
            // The format is set to RGBA before sizing, so PNG_IMAGE_SIZE yields 4 bytes per pixel;
            // the row stride of 0 passed below reads rows packed at that width.
            std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
            if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) state.SkipWithError("refused");
            std::vector<uint32_t> pixels(size_t(image.width) * image.height, 0);
            for (size_t i = 0; i < pixels.size(); ++i) {
                const uint8_t* p = &rgba[i * 4];
                // Multiplies a channel by alpha / 255, rounded to nearest: c = 200, a = 128 gives
                // (25600 + 127) / 255 = 100. At a = 255 a channel is unchanged.
                auto mul = [a = p[3]](uint8_t c) { return uint32_t((c * a + 127) / 255); };
                // Alpha goes in the top byte, with premultiplied red, green and blue below it,
                // giving one ARGB32 word.
                pixels[i] = uint32_t(p[3]) << 24 | mul(p[0]) << 16 | mul(p[1]) << 8 | mul(p[2]);
            }
            benchmark::DoNotOptimize(pixels.data());
        }
    report(state);
}
BENCHMARK(BM_TileDecodeSimplifiedLibpng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Both sets are built during setup, so drawing the city and loading the bench tile stay out of
    // the timed loops.
    return runBenchmarks(argc, argv, "tiledecode", [](auto&) {
        cityTiles();
        benchTiles();
    });
}
