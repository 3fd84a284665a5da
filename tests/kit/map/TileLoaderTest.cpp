// Tiles from the simulator's tile server through the loader: fetched once, decoded off
// the main thread, kept in memory within a budget of bytes and on disk within a bound,
// dropped when out of view, and damaged or hostile tiles refused and never kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/map/TileDiskCache.h"
#include "kit/map/TileLoader.h"
#include "kit/net/HttpEngine.h"
#include "sim/HostileTiles.h"
#include "sim/Simulator.h"
#include "support/NetState.h"
#include "support/TestWorld.h"

namespace {

using kit::TileKey;
namespace fs = std::filesystem;

constexpr size_t kTileBytes = 512 * 512 * 4;  // one decoded tile at 2x

TileKey tileAt(double lat, double lng, int zoom) {
    const double n = std::ldexp(1.0, zoom);
    const double rad = lat * M_PI / 180;
    return {zoom, int((lng + 180) / 360 * n), int((1 - std::asinh(std::tan(rad)) / M_PI) / 2 * n)};
}

// What is really in a folder, whatever anyone's count says.
uint64_t bytesIn(const std::string& folder) {
    uint64_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) total += it->file_size();
    return total;
}

class TileLoaderTest : public testing_support::WorldTest<testing_support::NetState> {
protected:
    static constexpr const char* kTemplate = "http://tiles.sim.local/tiles/{z}/{x}/{y}{r}.png";

    TileLoaderTest() : WorldTest(1715299200.0) {}

    void SetUp() override {
        ASSERT_TRUE(simulator.start());
        for (const auto& [hostAndPort, address] : simulator.hostMappings())
            kit::net::HttpEngine::setHostMapping(hostAndPort, address);
        centre = tileAt(22.5431, 114.0579, 15);
    }
    // Requests still under way end before the simulator does.
    void TearDown() override { loader.reset(); }

    kit::TileLoader& make(kit::TileLimits limits = {}, const char* urlTemplate = kTemplate) {
        loader = std::make_unique<kit::TileLoader>(urlTemplate, 2, limits);
        token = loader->addListener([this](const TileKey& key) {
            EXPECT_TRUE(kit::RunLoop::main().isMainThread());
            announced.insert(key);
        });
        return *loader;
    }
    // Asks for the tile and lets it arrive, decoded (or refused).
    kit::ImagePtr fetch(const TileKey& key) {
        announced.erase(key);
        if (auto image = loader->tile(key)) return image;
        kit::RunLoop::main().runUntil([&] { return announced.count(key) != 0; });
        return loader->cached(key);
    }
    // Every tile's file written, every decoding back on the main thread.
    void settle() {
        kit::dispatch::waitForBackgroundWork();
        kit::RunLoop::main().runUntil([&] { return !loader->busy(); });
    }
    size_t tileRequests() const {
        size_t n = 0;
        for (const auto& call : simulator.requests()) n += call.path.starts_with("/tiles/");
        return n;
    }
    std::string path(const TileKey& key) const {
        return loader->urlFor(key).substr(std::string("http://tiles.sim.local").size());
    }
    std::string fileOf(const TileKey& key) {
        return kit::paths::join(loader->diskCache().folder(), std::to_string(key.zoom) + "/" + std::to_string(key.x) +
                                                                  "/" + std::to_string(key.y) + "@2x.png");
    }

    sim::Simulator simulator;
    std::unique_ptr<kit::TileLoader> loader;
    std::shared_ptr<void> token;
    std::set<TileKey> announced;
    TileKey centre;
};

TEST_F(TileLoaderTest, UrlTemplateTakesTheTileAndTheScale) {
    EXPECT_EQ(kit::TileLoader("http://h/{z}/{x}/{y}{r}.png", 2).urlFor({15, 26700, 14260}),
              "http://h/15/26700/14260@2x.png");
    EXPECT_EQ(kit::TileLoader("http://h/t?z={z}&x={x}&y={y}", 1).urlFor({3, 1, 2}), "http://h/t?z=3&x=1&y=2");
}

TEST_F(TileLoaderTest, ATileIsFetchedOnceThenServedFromMemoryThenFromDisk) {
    make();
    EXPECT_EQ(loader->tile(centre), nullptr) << "nothing at hand before the reply";
    EXPECT_EQ(loader->tile(centre), nullptr);
    kit::ImagePtr image = fetch(centre);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 512);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_TRUE(image->isOpaque()) << "the tiles have no alpha, so they are drawn without blending";
    EXPECT_EQ(tileRequests(), 1u) << "asking twice while in flight asks the server once";

    EXPECT_EQ(loader->tile(centre), image);
    settle();
    loader->clearMemory();
    EXPECT_EQ(loader->tile(centre), nullptr) << "the disk is read off the main thread";
    kit::ImagePtr again = fetch(centre);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(std::equal(image->data(), image->data() + kTileBytes / 4, again->data()));
    EXPECT_EQ(tileRequests(), 1u) << "the disk cache answered";
}

// The disk cache's names carry the zoom: the same x and y one level deeper are another
// tile, fetched, never the shallower one's file.
TEST_F(TileLoaderTest, ATileOfAnotherZoomIsNeverServedFromTheDisk) {
    make();
    ASSERT_NE(fetch(centre), nullptr);
    settle();
    loader->clearMemory();
    const TileKey deeper{centre.zoom + 1, centre.x, centre.y};
    ASSERT_NE(fetch(deeper), nullptr);
    EXPECT_EQ(tileRequests(), 2u);
    EXPECT_EQ(simulator.requests().back().path, path(deeper));
}

// Decoded tiles stay within their budget of bytes; a tile that leaves keeps its
// compressed bytes in memory and is decoded again from them, without the disk or the
// server, when it is wanted again.
TEST_F(TileLoaderTest, DecodedTilesStayWithinTheirBytesAndComeBackFromCompressedBytes) {
    make({.memoryBytes = 2 * kTileBytes});
    const TileKey a = centre, b{15, centre.x + 1, centre.y}, c{15, centre.x + 2, centre.y};
    ASSERT_NE(fetch(a), nullptr);
    ASSERT_NE(fetch(b), nullptr);
    ASSERT_NE(loader->tile(a), nullptr);  // a is now the most recent
    ASSERT_NE(fetch(c), nullptr);
    EXPECT_EQ(loader->memoryCount(), 2u);
    EXPECT_EQ(loader->memoryBytes(), 2 * kTileBytes);
    EXPECT_EQ(loader->compressedCount(), 1u);
    EXPECT_NE(loader->cached(a), nullptr);
    EXPECT_EQ(loader->cached(b), nullptr) << "b went out of the decoded tiles, a stayed";

    settle();
    kit::paths::removeItem(loader->diskCache().folder());
    const size_t decodes = loader->decodesStarted();
    EXPECT_EQ(loader->tile(b), nullptr) << "decoded off the main thread";
    ASSERT_NE(fetch(b), nullptr);
    EXPECT_EQ(loader->decodesStarted(), decodes + 1);
    EXPECT_EQ(tileRequests(), 3u) << "decoded from the bytes in memory";
    EXPECT_EQ(loader->memoryBytes(), 2 * kTileBytes);
}

// The budget holds the tiles being decoded too: their pixels are taken before they
// arrive, so room is made first; and only a few are decoded at once, however many are
// asked for in one pan.
TEST_F(TileLoaderTest, TilesBeingDecodedCountAgainstTheBudget) {
    constexpr size_t kBudget = 3 * kTileBytes;
    make({.memoryBytes = kBudget});
    size_t worst = 0;
    auto check = loader->addListener([&](const TileKey&) {
        worst = std::max(worst, loader->memoryBytes() + loader->decodesRunning() * kTileBytes);
    });
    std::set<TileKey> row;
    for (int i = 0; i < 8; ++i) row.insert({15, centre.x + i, centre.y});
    for (const TileKey& key : row) EXPECT_EQ(loader->tile(key), nullptr);
    kit::RunLoop::main().runUntil([&] { return announced.size() == row.size(); });
    settle();
    for (const TileKey& key : row) EXPECT_FALSE(loader->hasFailed(key));
    EXPECT_LE(loader->mostDecodesAtOnce(), kit::TileLoader::concurrentDecodes());
    EXPECT_LE(worst, kBudget) << "decoded and being decoded, never more than the budget";
    EXPECT_EQ(loader->memoryBytes(), kBudget);
}

// A tile that leaves the view while waiting its turn is not decoded at all.
TEST_F(TileLoaderTest, TilesWaitingToBeDecodedAreDroppedWhenTheyLeaveTheView) {
    make();
    // The background workers held busy, so that nothing the loader starts finishes early.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    for (int i = 0; i < 64; ++i) kit::dispatch::async(kit::dispatch::Priority::High, [released] { released.wait(); });
    std::set<TileKey> row;
    for (int i = 0; i < int(kit::TileLoader::concurrentDecodes()) + 3; ++i) row.insert({15, centre.x + i, centre.y});
    loader->keepOnly(row);
    for (const TileKey& key : row) EXPECT_EQ(loader->tile(key), nullptr);
    loader->keepOnly({centre});
    release.set_value();
    EXPECT_EQ(loader->decodesStarted(), kit::TileLoader::concurrentDecodes()) << "only those already under way";
    ASSERT_NE(fetch(centre), nullptr);
    settle();
    EXPECT_EQ(tileRequests(), 1u) << "only the tile still in view was fetched";
    EXPECT_FALSE(loader->busy());
}

// What maps show stays decoded, whatever the budget: otherwise every frame would decode
// its tiles again.
TEST_F(TileLoaderTest, TilesInViewStayDecodedBeyondTheBudget) {
    make({.memoryBytes = kTileBytes});
    const std::set<TileKey> view{centre, {15, centre.x + 1, centre.y}, {15, centre.x + 2, centre.y}};
    loader->keepOnly(view);
    for (const TileKey& key : view) ASSERT_NE(fetch(key), nullptr);
    for (const TileKey& key : view) EXPECT_NE(loader->cached(key), nullptr);
    EXPECT_EQ(loader->memoryBytes(), 3 * kTileBytes);

    loader->keepOnly({centre});
    EXPECT_EQ(loader->memoryCount(), 1u) << "out of view, the budget holds again";
    EXPECT_NE(loader->cached(centre), nullptr);
}

TEST_F(TileLoaderTest, TilesOutOfViewAreCancelled) {
    make();
    const TileKey away{15, centre.x + 5, centre.y};
    EXPECT_EQ(loader->tile(centre), nullptr);
    EXPECT_EQ(loader->tile(away), nullptr);
    // Both wait for the disk first; their requests start once it has answered.
    kit::RunLoop::main().runUntil([&] { return loader->requestsStarted() == 2; });
    loader->keepOnly({centre});
    ASSERT_NE(fetch(centre), nullptr);
    kit::RunLoop::main().runUntil([] { return !kit::net::HttpEngine::anyInFlight(); });
    EXPECT_FALSE(announced.count(away)) << "a cancelled tile is never announced";
    loader->keepOnly({centre, away});
    EXPECT_EQ(loader->tile(away), nullptr) << "asked again when back in view";
    kit::RunLoop::main().runUntil([&] { return loader->requestsStarted() == 3; });
    EXPECT_EQ(loader->requestsStarted(), 3u);
}

// Damaged and hostile tiles alike: refused, announced (so the map stops waiting), not
// kept on disk, not asked for again while in view; the tiles beside them still show.
TEST_F(TileLoaderTest, DamagedAndHostileTilesAreRefusedAndNeverKept) {
    using Kind = sim::Fault::Kind;
    const TileKey other{15, centre.x + 1, centre.y};
    struct Case {
        const char* name;
        Kind kind;
        const char* urlTemplate = kTemplate;
    };
    const Case cases[] = {
        {"cut in half", Kind::Truncated},
        {"an error page", Kind::NotJson},
        {"empty", Kind::Empty},
        {"an HTTP error", Kind::Status},
        {"a header claiming 6,900 x 6,900 pixels", Kind::OversizeTile},
        {"1 GiB of compressed data behind a tile's header", Kind::TileBomb},
        {"a JPEG cut short", Kind::TruncatedJpeg},
        // Asked at 2x from a server that only draws 256-pixel tiles: every one refused.
        {"a whole tile of half the size asked for", Kind::Delay, "http://tiles.sim.local/tiles/{z}/{x}/{y}.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::paths::removeItem(kit::paths::caches());
        make({}, c.urlTemplate);
        announced.clear();
        simulator.clearRequests();
        sim::Fault fault;
        fault.kind = c.kind;
        simulator.setFault(path(centre), fault);
        EXPECT_EQ(fetch(centre), nullptr);
        EXPECT_TRUE(announced.count(centre)) << "a failure is announced, so the map stops waiting";
        EXPECT_TRUE(loader->hasFailed(centre));
        EXPECT_EQ(loader->tile(centre), nullptr) << "and is not asked for again while in view";
        settle();
        EXPECT_EQ(tileRequests(), 1u);
        EXPECT_FALSE(kit::paths::fileExists(fileOf(centre))) << "nothing refused is stored";
        if (c.urlTemplate == kTemplate) {
            EXPECT_NE(fetch(other), nullptr);
            settle();
            EXPECT_TRUE(kit::paths::fileExists(fileOf(other))) << "the good tile is on disk";
        }
        simulator.clearFaults();
    }
}

// Each hostile tile is refused for what makes it hostile, not for anything else: the
// same files made sound decode.
TEST(HostileTiles, AreSoundButForWhatMakesThemHostile) {
    const kit::ImageDecodeRules tile{512, 512, true};
    auto grey = kit::Image::fromJPEG(sim::hostile::greyJpeg(512, 512), 2, tile);
    ASSERT_TRUE(grey);
    EXPECT_NEAR(grey->pixel(300, 300).r * 255, 128, 1);
    EXPECT_FALSE(kit::Image::fromJPEG(sim::hostile::truncatedJpeg(512, 512), 2, tile));

    EXPECT_TRUE(kit::Image::fromPNG(sim::hostile::greyPng(512, 512), 2, tile));
    EXPECT_FALSE(kit::Image::fromPNG(sim::hostile::greyPng(512, 512, 64 << 20), 2, tile));
    EXPECT_FALSE(kit::Image::fromPNG(sim::hostile::greyPng(6900, 6900), 2, tile));
}

TEST_F(TileLoaderTest, ADamagedFileOnDiskIsFetchedAgain) {
    make();
    ASSERT_NE(fetch(centre), nullptr);
    settle();
    ASSERT_TRUE(kit::paths::writeFileAtomically(fileOf(centre), "\x89PNG\r\n\x1a\n not really"));
    loader->clearMemory();
    ASSERT_NE(fetch(centre), nullptr);
    EXPECT_EQ(tileRequests(), 2u);
}

// Panning far fills the disk with tiles; the oldest go as new ones come, and the folder
// never holds more than its bound.
TEST_F(TileLoaderTest, TheDiskStaysWithinItsBoundAfterPanningFar) {
    make();
    ASSERT_NE(fetch(centre), nullptr);
    settle();
    const uint64_t oneTile = loader->diskCache().totalBytes();
    ASSERT_GT(oneTile, 0u);
    const uint64_t bound = oneTile * 4;
    make({.memoryBytes = kTileBytes, .diskBytes = bound});
    const std::string folder = loader->diskCache().folder();
    for (int step = 1; step <= 16; ++step) {
        ASSERT_NE(fetch({15, centre.x + step, centre.y + step / 2}), nullptr);
        settle();
        EXPECT_LE(bytesIn(folder), bound) << "after " << step << " tiles";
    }
    EXPECT_TRUE(kit::paths::fileExists(fileOf({15, centre.x + 16, centre.y + 8}))) << "the newest stays";
    EXPECT_FALSE(kit::paths::fileExists(fileOf(centre))) << "the oldest went first";
}

TEST_F(TileLoaderTest, NoTemporaryTileFileSurvivesARestart) {
    make();
    ASSERT_NE(fetch(centre), nullptr);
    settle();
    // What a kill in the middle of writing a tile leaves beside it.
    const std::string left = fileOf(centre) + ".tmp-Ab12Cd";
    const std::string deeper = fileOf({16, 1, 2}) + ".tmp-xYz789";
    for (const auto& file : {left, deeper}) {
        ASSERT_TRUE(kit::paths::createDirectories(fs::path(file).parent_path().string()));
        ASSERT_TRUE(kit::paths::writeFileAtomically(file, "half a tile"));
    }
    make();  // the next launch
    ASSERT_NE(fetch({15, centre.x + 1, centre.y}), nullptr);
    settle();
    EXPECT_FALSE(kit::paths::fileExists(left));
    EXPECT_FALSE(kit::paths::fileExists(deeper));
    EXPECT_TRUE(kit::paths::fileExists(fileOf(centre))) << "the tiles stay";
    EXPECT_EQ(loader->diskCache().fileCount(), 2u);
}

}  // namespace
