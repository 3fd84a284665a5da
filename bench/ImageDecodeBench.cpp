// The image downloader's decoding of a JPEG reply, as it decodes every picture it
// fetches (a licence picture of 768 x 1024, a 12-megapixel photo), against Pillow's
// decoding of the same bytes in the same run (Debian's python3-pil, which the setup
// installs): `best_ms` and `pillow_ms` are the best times of each, `vs_pillow` Pillow's
// over ours (1 is even, above 1 we are faster).
//
// The two take turns, one decode each per iteration, so both get the same number of
// tries and the same moments of a machine shared with other work; a burst of load
// that lands on one side alone would otherwise decide the ratio. Each side's time runs
// from the bytes in memory to the picture let go: ours through the reset of the image,
// Pillow's through `close()`, which drops its pixels. Pillow decodes to RGB, which it
// keeps at four bytes a pixel as we keep ARGB, with libjpeg-turbo's default (slow
// integer) DCT and fancy upsampling, as ours does.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Pillow in a process of its own that decodes the file once for each line it is sent
// and answers with the milliseconds that took; it first answers with the mode and size
// it decodes to, or not at all when Debian's Python has no Pillow.
class Pillow {
public:
    explicit Pillow(const std::string& path) {
        static const char* script =
            "import sys, io, time\n"
            "from PIL import Image\n"
            "data = open(sys.argv[1], 'rb').read()\n"
            "im = Image.open(io.BytesIO(data)); im.load()\n"
            "print(im.mode, im.size[0], im.size[1], flush=True); im.close()\n"
            "for _ in sys.stdin:\n"
            "    t = time.perf_counter()\n"
            "    im = Image.open(io.BytesIO(data)); im.load(); im.close()\n"
            "    print((time.perf_counter() - t) * 1000, flush=True)\n";
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0) return;
        if (::pipe(fromChild) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) posix_spawn_file_actions_addclose(&actions, fd);
        std::string python = "/usr/bin/python3", dashC = "-c", code = script, file = path;
        char* argv[] = {python.data(), dashC.data(), code.data(), file.data(), nullptr};
        if (posix_spawn(&pid_, python.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in_ = ::fdopen(toChild[1], "w");
        out_ = ::fdopen(fromChild[0], "r");
        char mode[16] = {};
        if (pid_ < 0 || !in_ || !out_ || std::fscanf(out_, "%15s %d %d", mode, &width_, &height_) != 3) width_ = height_ = 0;
        mode_ = mode;
    }
    ~Pillow() {
        if (in_) std::fclose(in_);  // its loop ends at the end of its input
        if (out_) std::fclose(out_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    Pillow(const Pillow&) = delete;
    Pillow& operator=(const Pillow&) = delete;

    // Decodes to RGB at the size asked for.
    bool decodes(int width, int height) const { return mode_ == "RGB" && width_ == width && height_ == height; }
    // One decode's milliseconds, or a negative number when it did not answer.
    double decodeMilliseconds() {
        double ms = -1;
        if (std::fputs("go\n", in_) < 0 || std::fflush(in_) != 0 || std::fscanf(out_, "%lf", &ms) != 1) return -1;
        return ms;
    }

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
    std::string mode_;
    int width_ = 0, height_ = 0;
};

void BM_DownloaderJpegDecode(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const std::string jpeg = photoJPEG(width, height);
    const std::string path = kit::paths::join(kit::paths::caches(), "decode-" + std::to_string(width) + ".jpg");
    kit::paths::createDirectories(kit::paths::caches());
    kit::paths::writeFileAtomically(path, jpeg);
    Pillow pillow(path);
    const bool withPillow = pillow.decodes(width, height);
    double best = 1e9, pillowBest = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto image = kit::services::ImageCache::decode(jpeg);
        if (!image) return state.SkipWithError("the JPEG did not decode");
        benchmark::DoNotOptimize(image->data());
        image.reset();  // given back inside the timing, as a shown picture is let go
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        best = std::min(best, took);
        if (withPillow) {
            const double ms = pillow.decodeMilliseconds();
            if (ms < 0) return state.SkipWithError("Pillow stopped answering");
            pillowBest = std::min(pillowBest, ms);
        }
    }
    state.counters["best_ms"] = best * 1000;
    state.counters["pillow_ms"] = withPillow ? pillowBest : -1;
    if (withPillow) state.counters["vs_pillow"] = pillowBest / (best * 1000);
    state.counters["jpeg_bytes"] = double(jpeg.size());
}
BENCHMARK(BM_DownloaderJpegDecode)->Args({768, 1024})->Args({4000, 3000})->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv, "decode"); }
