// Tiles from the simulator's tile server through the loader: fetched once, kept in
// memory and on disk, dropped when out of view, and damaged tiles left out.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/map/TileLoader.h"
#include "kit/net/HttpEngine.h"
#include "sim/Simulator.h"
#include "support/NetState.h"
#include "support/TestWorld.h"

namespace {

using kit::TileKey;

TileKey tileAt(double lat, double lng, int zoom) {
    const double n = std::ldexp(1.0, zoom);
    const double rad = lat * M_PI / 180;
    return {zoom, int((lng + 180) / 360 * n), int((1 - std::asinh(std::tan(rad)) / M_PI) / 2 * n)};
}

class TileLoaderTest : public testing_support::WorldTest<testing_support::NetState> {
protected:
    TileLoaderTest() : WorldTest(1715299200.0) {}

    void SetUp() override {
        ASSERT_TRUE(simulator.start());
        for (const auto& [hostAndPort, address] : simulator.hostMappings())
            kit::net::HttpEngine::setHostMapping(hostAndPort, address);
        centre = tileAt(22.5431, 114.0579, 15);
    }
    // Requests still under way end before the simulator does.
    void TearDown() override { loader.reset(); }

    kit::TileLoader& make(size_t capacity = kit::TileLoader::kDefaultMemoryCapacity) {
        loader = std::make_unique<kit::TileLoader>("http://tiles.sim.local/tiles/{z}/{x}/{y}{r}.png", 2, capacity);
        token = loader->addListener([this](const TileKey& key) { announced.insert(key); });
        return *loader;
    }
    // Asks for the tile and lets the reply arrive.
    kit::ImagePtr fetch(const TileKey& key) {
        if (auto image = loader->tile(key)) return image;
        kit::RunLoop::main().runUntil([&] { return announced.count(key) != 0; });
        return loader->tile(key);
    }
    size_t tileRequests() const {
        size_t n = 0;
        for (const auto& call : simulator.requests()) n += call.path.starts_with("/tiles/");
        return n;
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
    EXPECT_EQ(tileRequests(), 1u) << "asking twice while in flight asks the server once";

    EXPECT_EQ(loader->tile(centre), image);
    loader->clearMemory();
    EXPECT_NE(loader->tile(centre), nullptr) << "the disk cache answers at once";
    EXPECT_EQ(tileRequests(), 1u);
}

TEST_F(TileLoaderTest, MemoryKeepsTheMostRecentlyUsedTiles) {
    make(2);
    const TileKey a = centre, b{15, centre.x + 1, centre.y}, c{15, centre.x + 2, centre.y};
    ASSERT_NE(fetch(a), nullptr);
    ASSERT_NE(fetch(b), nullptr);
    ASSERT_NE(loader->tile(a), nullptr);  // a is now the most recent
    ASSERT_NE(fetch(c), nullptr);
    EXPECT_EQ(loader->memoryCount(), 2u);
    const size_t before = tileRequests();
    EXPECT_NE(loader->tile(a), nullptr);
    EXPECT_EQ(tileRequests(), before) << "b went out of memory, a stayed";
}

TEST_F(TileLoaderTest, TilesOutOfViewAreCancelled) {
    make();
    const TileKey away{15, centre.x + 5, centre.y};
    EXPECT_EQ(loader->tile(centre), nullptr);
    EXPECT_EQ(loader->tile(away), nullptr);
    loader->keepOnly({centre});
    ASSERT_NE(fetch(centre), nullptr);
    kit::RunLoop::main().runUntil([] { return !kit::net::HttpEngine::anyInFlight(); });
    EXPECT_FALSE(announced.count(away)) << "a cancelled tile is never announced";
    EXPECT_EQ(loader->tile(away), nullptr) << "asked again when back in view";
    EXPECT_EQ(loader->requestsStarted(), 3u);
}

TEST_F(TileLoaderTest, DamagedTilesStayEmptyAndBreakNothingElse) {
    const TileKey other{15, centre.x + 1, centre.y};
    for (auto kind : {sim::Fault::Kind::Truncated, sim::Fault::Kind::NotJson, sim::Fault::Kind::Empty,
                      sim::Fault::Kind::Status}) {
        SCOPED_TRACE(int(kind));
        kit::paths::removeItem(kit::paths::caches());
        make();
        announced.clear();
        sim::Fault fault;
        fault.kind = kind;
        fault.status = 500;
        simulator.setFault(loader->urlFor(centre).substr(std::string("http://tiles.sim.local").size()), fault);
        EXPECT_EQ(fetch(centre), nullptr);
        EXPECT_TRUE(announced.count(centre)) << "a failure is announced, so the map stops waiting";
        EXPECT_TRUE(loader->hasFailed(centre));
        EXPECT_EQ(loader->tile(centre), nullptr) << "and is not asked for again while in view";
        EXPECT_NE(fetch(other), nullptr);
        loader->clearMemory();
        EXPECT_NE(loader->tile(other), nullptr) << "the good tile is on disk";
        simulator.clearFaults();
    }
}

}  // namespace
