// The image downloader's decoding of a JPEG reply, as it decodes every picture it
// fetches (a licence picture of 768 x 1024, a 12-megapixel photo), against Pillow's
// decoding of the same bytes in the same run (Debian's python3-pil, which the setup
// installs): `best_ms` and `pillow_ms` are the best times of each, `vs_pillow` Pillow's
// over ours (1 is even, above 1 we are faster). The image goes inside the timing, so a
// bitmap's memory coming back for the next decode is part of what is measured.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "BenchMain.h"
#include "kit/foundation/Paths.h"
#include "kit/services/ImageCache.h"
#include "kit/ui/Image.h"

namespace {

// A photo-like picture: gradients with grain, which JPEG neither finds trivially
// small nor pathologically large.
std::string photoJPEG(int width, int height) {
    auto image = std::make_shared<kit::Image>(width, height, 1);
    uint32_t state = 12345;
    uint32_t* pixels = image->data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const uint32_t grain = state >> 29;
            pixels[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u | ((x * 255 / width + grain) & 0xFF) << 16 |
                                                            ((y * 255 / height + grain) & 0xFF) << 8 |
                                                            (((x + y) / 8 + grain) & 0xFF);
        }
    return image->toJPEG(0.8);
}

// Pillow's best time in milliseconds over `runs` decodes of the file, or a negative
// number when Debian's Python has no Pillow.
double pillowMilliseconds(const std::string& path, int runs) {
    const std::string command =
        "/usr/bin/python3 -c \"import sys, io, time\n"
        "from PIL import Image\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "best = 1e9\n"
        "for _ in range(int(sys.argv[2])):\n"
        "    t = time.perf_counter(); im = Image.open(io.BytesIO(data)); im.load(); best = min(best, time.perf_counter() - t)\n"
        "print(best * 1000)\" " +
        path + " " + std::to_string(runs) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    double ms = -1;
    if (std::fscanf(pipe, "%lf", &ms) != 1) ms = -1;
    pclose(pipe);
    return ms;
}

void BM_DownloaderJpegDecode(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const std::string jpeg = photoJPEG(width, height);
    const std::string path = kit::paths::join(kit::paths::caches(), "decode-" + std::to_string(width) + ".jpg");
    kit::paths::createDirectories(kit::paths::caches());
    kit::paths::writeFileAtomically(path, jpeg);
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto image = kit::services::ImageCache::decode(jpeg);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!image) return state.SkipWithError("the JPEG did not decode");
        benchmark::DoNotOptimize(image->data());
        image.reset();  // given back inside the timing, as a shown picture is let go
        state.SetIterationTime(took);
        best = std::min(best, took);
    }
    const double pillow = pillowMilliseconds(path, width * height > 4000000 ? 10 : 50);
    state.counters["best_ms"] = best * 1000;
    state.counters["pillow_ms"] = pillow;
    if (pillow > 0) state.counters["vs_pillow"] = pillow / (best * 1000);
    state.counters["jpeg_bytes"] = double(jpeg.size());
}
BENCHMARK(BM_DownloaderJpegDecode)->Args({768, 1024})->Args({4000, 3000})->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv, "decode"); }
