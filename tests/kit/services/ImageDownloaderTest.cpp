/*
 * Tests the shared image downloader and the image cache with a stub responder in place of the
 * network: each request's path is counted in asked and answered from replies, or with 404 when
 * absent. Loads go through the downloader with a callback, which loadNow waits for on the main run
 * loop, or by setting an ImageView. Tests then read the failure marks, memory and disk. A load is
 * served from memory, then disk, and only then the network, with one request serving every waiter;
 * a failed address is not asked again unless the load asks to retry. The ImageCacheBounds tests
 * build their own caches to check their byte limits.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/RunLoop.h"
#include "kit/map/TileDiskCache.h"
#include "kit/net/HttpEngine.h"
#include "kit/services/ImageCache.h"
#include "kit/services/ImageDownloader.h"
#include "kit/ui/ImageView.h"
#include "support/NetState.h"
#include "support/Patience.h"
#include "support/ServicesState.h"
#include "support/TestWorld.h"

using namespace kit;
using namespace kit::services;

namespace {

// Solid-colour PNG bytes, for replies and for the damaged-header cases.
std::string pngOf(int width, int height, Color color) { return Image::filled({double(width), double(height)}, color)->toPNG(); }

// Serves images by path in place of the network and counts what is asked.
class ImageDownloads : public testing_support::WorldTest<testing_support::NetState, testing_support::ServicesState> {
protected:
    void SetUp() override {
        net::HttpEngine::setResponder([this](const net::HttpOperation& op) -> std::optional<net::HttpEngine::StubResponse> {
            // The path is everything from the first '/' after the scheme prefix, so url("/a.png")
            // gives "/a.png".
            const std::string path = op.url().substr(op.url().find('/', std::string("http://").size()));
            // Counted before the lookup, so requests for missing paths count too.
            ++asked[path];
            auto it = replies.find(path);
            if (it == replies.end()) return net::HttpEngine::StubResponse{404, "missing"};
            return it->second;
        });
    }
    // The responder refers to this fixture's maps, so it is removed before the fixture goes.
    void TearDown() override { net::HttpEngine::setResponder(nullptr); }

    static std::string url(const std::string& path) { return "http://images.example" + path; }

    // Loads and waits for the answer.
    ImageLoad loadNow(const std::string& path, unsigned options = 0) {
        std::optional<ImageLoad> answer;
        // The callback may run inside load, on a memory hit, or later; either way it fills answer.
        ImageDownloader::shared().load(url(path), options, [&](const ImageLoad& load) { answer = load; });
        waitFor([&] { return answer.has_value(); });
        return *answer;
    }
    void waitFor(const std::function<bool()>& done) {
        ASSERT_TRUE(RunLoop::main().runUntil(done, testing_support::kPatience));
    }
    void waitForQuiet() {
        // Quiet means no HTTP request in flight and the downloader idle, reached before a test
        // reads the caches or counts requests.
        waitFor([] { return !net::HttpEngine::anyInFlight() && !ImageDownloader::anyBusy(); });
    }

    std::map<std::string, net::HttpEngine::StubResponse> replies;
    std::map<std::string, int> asked;
};

TEST_F(ImageDownloads, FaultsGiveNoImageAndAreNotKept) {
    // Encoded once so that one case can serve its first half.
    const std::string jpeg = Image::filled({40, 30}, Color::rgb255(200, 10, 10))->toJPEG(0.8);
    struct Case {
        const char* name;
        int status;
        std::string body;
    };
    const std::vector<Case> cases{
        {"not found", 404, "missing"},
        {"server error", 500, "oops"},
        {"empty body", 200, ""},
        {"not an image", 200, "<html>hello</html>"},
        {"JPEG cut short", 200, jpeg.substr(0, jpeg.size() / 2)},
        {"PNG with a damaged header", 200, std::string("\x89PNG\r\n\x1a\n", 8) + "garbage"},
        {"a header claiming a huge image", 200, [] {
             std::string png = pngOf(1, 1, Color::white());
             // IHDR's width at bytes 16-19: 100000 x 1 fits no phone photo budget.
             png[16] = 0, png[17] = 0x01, png[18] = char(0x86), png[19] = char(0xa0);
             png[20] = 0, png[21] = 0x01, png[22] = char(0x86), png[23] = char(0xa0);
             return png;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("/faults/") + c.name;
        // Each case has its own path, so one case's failure mark cannot answer another.
        replies[path] = {c.status, c.body};
        const ImageLoad load = loadNow(path);
        EXPECT_EQ(load.image, nullptr);
        EXPECT_FALSE(load.error.empty());
        // The address is marked failed even for a 200 whose body is no usable image.
        EXPECT_TRUE(ImageDownloader::shared().hasFailed(url(path)));
        waitForQuiet();
        EXPECT_EQ(ImageCache::shared().imageFromMemory(url(path)), nullptr);
        EXPECT_EQ(ImageCache::shared().diskCache().read(ImageCache::diskName(url(path))), std::nullopt);
    }
}

TEST_F(ImageDownloads, RefusedConnectionFailsOnce) {
    // With the responder gone, the engine makes a real connection.
    net::HttpEngine::setResponder(nullptr);
    // Port 1 on loopback: nothing listens there.
    std::optional<ImageLoad> answer;
    ImageDownloader::shared().load("http://127.0.0.1:1/licence.jpg", 0, [&](const ImageLoad& l) { answer = l; });
    waitFor([&] { return answer.has_value(); });
    EXPECT_EQ(answer->image, nullptr);
    EXPECT_TRUE(ImageDownloader::shared().hasFailed("http://127.0.0.1:1/licence.jpg"));
}

TEST_F(ImageDownloads, AFailedAddressIsAskedAgainOnlyWithTheRetryOption) {
    // requestsStarted counts network requests begun; the three loads below must add exactly two.
    const size_t before = ImageDownloader::shared().requestsStarted();
    // No reply is set yet, so the stub answers 404.
    EXPECT_EQ(loadNow("/later.png").image, nullptr);
    EXPECT_EQ(asked["/later.png"], 1);

    // From now on the stub would answer well, yet the next plain load must not ask for it.
    replies["/later.png"] = {200, pngOf(4, 3, Color::white())};
    EXPECT_EQ(loadNow("/later.png").image, nullptr) << "failed before, and no retry asked";
    EXPECT_EQ(asked["/later.png"], 1);

    // ImageOptionRetryFailed asks again and, once the answer decodes, clears the failed mark.
    const ImageLoad retried = loadNow("/later.png", ImageOptionRetryFailed);
    ASSERT_NE(retried.image, nullptr);
    EXPECT_EQ(retried.image->pixelWidth(), 4);
    EXPECT_EQ(asked["/later.png"], 2);
    EXPECT_EQ(ImageDownloader::shared().requestsStarted(), before + 2);
    EXPECT_FALSE(ImageDownloader::shared().hasFailed(url("/later.png")));
}

TEST_F(ImageDownloads, OneRequestServesEveryWaiterThenMemoryThenDisk) {
    replies["/car.png"] = {200, pngOf(8, 6, Color::rgb255(10, 200, 10))};
    std::vector<ImageLoad> answers;
    // Three loads before any answer share one request, and each hears that the image came from no
    // cache.
    for (int i = 0; i < 3; ++i)
        ImageDownloader::shared().load(url("/car.png"), 0, [&](const ImageLoad& l) { answers.push_back(l); });
    waitFor([&] { return answers.size() == 3; });
    EXPECT_EQ(asked["/car.png"], 1);
    for (const ImageLoad& l : answers) {
        ASSERT_NE(l.image, nullptr);
        EXPECT_EQ(l.cacheType, ImageCacheType::None);
    }

    // From memory, answered at once.
    bool answered = false;
    // Answered synchronously inside load, so answered is already true on return.
    ImageDownloader::shared().load(url("/car.png"), 0, [&](const ImageLoad& l) {
        answered = true;
        EXPECT_EQ(l.cacheType, ImageCacheType::Memory);
    });
    EXPECT_TRUE(answered);

    // From disk once memory has gone, still without a request.
    waitForQuiet();
    ImageCache::shared().clearMemory();
    const ImageLoad fromDisk = loadNow("/car.png");
    ASSERT_NE(fromDisk.image, nullptr);
    EXPECT_EQ(fromDisk.cacheType, ImageCacheType::Disk);
    // The pixel shows the disk copy decodes to the served colour.
    EXPECT_EQ(fromDisk.image->pixel(2, 2), Color::rgb255(10, 200, 10));
    EXPECT_EQ(asked["/car.png"], 1);
}

TEST_F(ImageDownloads, AStoredPhotoShowsWithoutARequestBeforeAndAfterItsFileIsWritten) {
    auto photo = Image::filled({64, 48}, Color::rgb255(30, 60, 90));
    // Stored by the application, not downloaded, so the stub is never asked for it.
    ImageCache::shared().storeImage(photo, url("/licence/57.jpg"));
    auto view = make<ImageView>(Rect(0, 0, 100, 100));
    // Found in memory, so setImage sets it at once, with no placeholder.
    ImageDownloader::shared().setImage(*view, url("/licence/57.jpg"), nullptr);
    EXPECT_EQ(view->image(), photo);

    // Memory is cleared while the file may still be on its way: the pending write holds it.
    ImageCache::shared().clearMemory();
    EXPECT_EQ(ImageCache::shared().imageFromMemory(url("/licence/57.jpg")), photo);
    waitForQuiet();
    // After the write, clearing memory does drop it, and the load below is served from disk.
    ImageCache::shared().clearMemory();
    const ImageLoad load = loadNow("/licence/57.jpg");
    ASSERT_NE(load.image, nullptr);
    EXPECT_EQ(load.image->pixelWidth(), 64);
    EXPECT_TRUE(asked.empty());
}

TEST_F(ImageDownloads, TheViewShowsThePlaceholderThenTheImageAndIsNotKeptAlive) {
    replies["/a.png"] = {200, pngOf(5, 5, Color::white())};
    auto placeholder = Image::filled({1, 1}, Color::black());
    auto view = make<ImageView>(Rect(0, 0, 10, 10));
    int completions = 0;
    // The placeholder shows at once; completions counts runs of setImage's callback.
    ImageDownloader::shared().setImage(*view, url("/a.png"), placeholder, 0, [&](const ImageLoad&) { ++completions; });
    EXPECT_EQ(view->image(), placeholder);
    waitFor([&] { return completions == 1; });
    ASSERT_NE(view->image(), nullptr);
    EXPECT_EQ(view->image()->pixelWidth(), 5);

    // A view that goes before its image arrives is not kept and hears nothing; the
    // image is still kept for the next view.
    replies["/b.png"] = {200, pngOf(6, 6, Color::white())};
    // A weak pointer shows whether the downloader kept the view alive.
    std::weak_ptr<ImageView> gone;
    {
        auto shortLived = make<ImageView>(Rect(0, 0, 10, 10));
        gone = shortLived;
        ImageDownloader::shared().setImage(*shortLived, url("/b.png"), placeholder, 0,
                                           [&](const ImageLoad&) { ++completions; });
    }
    EXPECT_TRUE(gone.expired());
    waitForQuiet();
    // Still one: the gone view's callback never ran.
    EXPECT_EQ(completions, 1);
    EXPECT_NE(ImageCache::shared().imageFromMemory(url("/b.png")), nullptr);
}

TEST_F(ImageDownloads, ANewAddressForAViewReplacesTheLoadItWaitedFor) {
    replies["/first.png"] = {200, pngOf(3, 3, Color::white())};
    replies["/second.png"] = {200, pngOf(7, 7, Color::white())};
    auto view = make<ImageView>(Rect(0, 0, 10, 10));
    std::vector<std::string> heard;
    ImageDownloader::shared().setImage(*view, url("/first.png"), nullptr, 0, [&](const ImageLoad&) { heard.push_back("first"); });
    // The second address for the same view replaces the first wait, so only its callback runs and
    // the view shows the 7-pixel image.
    ImageDownloader::shared().setImage(*view, url("/second.png"), nullptr, 0, [&](const ImageLoad&) { heard.push_back("second"); });
    waitForQuiet();
    EXPECT_EQ(heard, std::vector<std::string>{"second"});
    ASSERT_NE(view->image(), nullptr);
    EXPECT_EQ(view->image()->pixelWidth(), 7);
}

TEST(ImageCacheBounds, MemoryStaysWithinItsBudgetAndAnOversizedImageGoesToDiskOnly) {
    testing_support::TestWorld world;
    // 10 x 10 pixels of 4 bytes: 400 bytes each; the budget holds two.
    ImageCache cache({1000, 1u << 20});
    for (int i = 0; i < 3; ++i) cache.storeImage(Image::filled({10, 10}, Color::white()), "k" + std::to_string(i));
    EXPECT_EQ(cache.memoryCount(), 2u);
    EXPECT_LE(cache.memoryBytes(), 1000u);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !cache.busy(); }, testing_support::kPatience));
    EXPECT_EQ(cache.imageFromMemory("k0"), nullptr) << "least recently used out";
    EXPECT_NE(cache.imageFromMemory("k2"), nullptr);

    // 20 x 20 x 4 = 1600 bytes exceed the whole 1000-byte budget, so it goes to disk only and the
    // two held images stay.
    cache.storeImage(Image::filled({20, 20}, Color::white()), "big");
    EXPECT_EQ(cache.memoryCount(), 2u);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !cache.busy(); }, testing_support::kPatience));
    EXPECT_EQ(cache.imageFromMemory("big"), nullptr);
    EXPECT_TRUE(cache.diskCache().read(ImageCache::diskName("big")).has_value());
}

// Downloads stored faster than the disk takes them: what waits for the disk stays
// within its bound, those beyond it are not written (they are fetched again another
// time), and a picture the application made is written whatever waits.
TEST(ImageCacheBounds, DownloadsWaitingForTheDiskStayWithinTheirBound) {
    testing_support::TestWorld world;
    ImageCacheLimits limits;
    limits.memoryBytes = 1000;
    limits.pendingWriteBytes = 3000;
    ImageCache cache(limits);
    // 400 bytes of pixels and 500 of encoded bytes each: three fit the bound.
    for (int i = 0; i < 10; ++i)
        cache.storeImage(Image::filled({10, 10}, Color::white()), "d" + std::to_string(i), std::string(500, 'x'));
    // Each waiting download counts 900 bytes, 400 of pixels and 500 encoded: three make 2700, a
    // fourth would make 3600, so the last seven are not written.
    EXPECT_LE(cache.pendingWriteBytes(), 3000u);
    EXPECT_EQ(cache.pendingWriteBytes(), 2700u);
    // The application's picture is given no encoded bytes and adds its 400 pixel bytes: 2700 + 400
    // = 3100, over the bound.
    cache.storeImage(Image::filled({10, 10}, Color::white()), "photo");
    EXPECT_EQ(cache.pendingWriteBytes(), 3100u) << "the application's own picture is written all the same";
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !cache.busy(); }, testing_support::kPatience));
    // Once idle, nothing waits for the disk.
    EXPECT_EQ(cache.pendingWriteBytes(), 0u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(cache.diskCache().read(ImageCache::diskName("d" + std::to_string(i))).has_value(), i < 3) << i;
    EXPECT_TRUE(cache.diskCache().read(ImageCache::diskName("photo")).has_value());
}

}  // namespace
