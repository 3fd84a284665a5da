// A 12-megapixel camera photo on its way to the report platform: turned upright, fitted
// to 1024 points and encoded as JPEG at 0.6 (what the form stores), and uploaded in
// chunks against a platform that takes every chunk at once (the client's own cost:
// reading, check value, request, answer, saving the queue after each chunk). The
// upload of the unscaled camera JPEG shows that memory does not grow with the file:
// it reads one chunk at a time. Peak RSS growth is reported per benchmark; run one
// benchmark per process (--benchmark_filter) to read it alone.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <memory>
#include <string>

#include "BenchMain.h"
#include "core/PublicChecksums.h"
#include "core/PublicMigration.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpEngine.h"
#include "kit/ui/Image.h"
#include "report/ImageHTTPUploadManager.h"
#include "report/PMImage.h"
#include "util/ImageHelpers.h"

namespace {

long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::shared_ptr<kit::Image> cameraPhoto() {
    auto image = std::make_shared<kit::Image>(4000, 3000, 1, kit::ImageOrientation::Right);
    uint32_t state = 12345;
    uint32_t* pixels = image->data();
    for (size_t i = 0; i < size_t(4000) * 3000; ++i) {
        state = state * 1664525u + 1013904223u;
        const uint32_t x = uint32_t(i % 4000), y = uint32_t(i / 4000);
        pixels[i] = 0xFF000000u | ((x / 16 + (state >> 29)) & 0xFF) << 16 | ((y / 12) & 0xFF) << 8 | (state >> 24);
    }
    return image;
}

// As the form does it: turned upright and fitted in one drawing.
std::string prepare(const kit::Image& photo) { return image(photo, {1024, 1024})->toJPEG(0.6); }

void BM_PreparePhoto12MP(benchmark::State& state) {
    const auto photo = cameraPhoto();
    const long before = peakRssKb();
    std::string jpeg;
    for (auto _ : state) {
        jpeg = prepare(*photo);
        benchmark::DoNotOptimize(Public::md5FromData(jpeg));
    }
    state.counters["jpeg_bytes"] = double(jpeg.size());
    state.counters["peak_rss_growth_kb"] = double(peakRssKb() - before);
}

// The platform's answers, without a network: every chunk taken.
void answerEveryChunk() {
    kit::net::HttpEngine::setResponder([](const kit::net::HttpOperation& request) {
        const auto& fields = request.parameters();
        const int64_t next = std::stoll(fields["offset"].asString()) + std::stoll(fields["size"].asString());
        return kit::net::HttpEngine::StubResponse{
            200, "{\"success\":true,\"data\":{\"offset\":" + std::to_string(next) + "}}"};
    });
}

void upload(benchmark::State& state, const std::string& jpeg) {
    const std::string folder = kit::paths::join(kit::paths::documents(), "photos");
    kit::paths::createDirectories(folder);
    const std::string path = kit::paths::join(folder, "IMG-bench.jpg");
    kit::paths::writeFileAtomically(path, jpeg);
    auto record = std::make_shared<PMImage>();
    record->setPath(path);
    record->setSize(int64_t(jpeg.size()));
    record->setMd5(Public::md5FromData(jpeg));
    answerEveryChunk();
    const long before = peakRssKb();
    for (auto _ : state) {
        auto copy = std::make_shared<PMImage>(*record);
        auto uploader = ImageHTTPUploadManager::sharedManager();
        uploader->sendImages({copy});
        kit::RunLoop::main().runUntil([&] { return uploader->isFinish(); }, 600);
        if (!uploader->datas().empty()) state.SkipWithError("the upload did not finish");
    }
    state.counters["file_bytes"] = double(jpeg.size());
    state.counters["chunks"] = double((jpeg.size() + ImageHTTPUploadManager::kChunkSize - 1) /
                                      ImageHTTPUploadManager::kChunkSize);
    state.counters["peak_rss_growth_kb"] = double(peakRssKb() - before);
    kit::net::HttpEngine::setResponder(nullptr);
}

void BM_UploadPreparedPhoto(benchmark::State& state) { upload(state, prepare(*cameraPhoto())); }

void BM_UploadUnscaledCameraJpeg(benchmark::State& state) { upload(state, cameraPhoto()->toJPEG(0.6)); }

BENCHMARK(BM_PreparePhoto12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadPreparedPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadUnscaledCameraJpeg)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv, "report", [](const std::shared_ptr<kit::VirtualClock>&) {
        kit::paths::resetForTests();
        Public::initApp();
    });
}
