#pragma once
// Fetches the map service's raster tiles and keeps them, as map SDKs do: decoded in
// memory within a budget of bytes, the compressed bytes of tiles that leave it a while
// longer (decoded again when they come back into view), and as fetched on disk under
// the caches folder within a bound of its own. A tile not at hand is asked for once;
// its arrival is announced so the maps showing it redraw.
//
// Tile bytes are outside input with a size: a tile whose header is not the size asked
// for, or whose data is cut short, corrupt or runs on past its pixels, is refused before
// it costs memory or time, shown as missing, neither kept nor asked for again while in
// view; nothing else is affected. Decoding and the disk work on background queues; a
// tile reaches the main thread decoded, ready to draw.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "kit/map/TileKey.h"
#include "kit/ui/Image.h"

namespace kit {

namespace net {
class HttpEngine;
class HttpOperation;
}  // namespace net

class TileDiskCache;

// What a tile loader may spend. A phone screen shows about fifteen tiles of 1 MiB each
// at 2x while the zoom is between levels; tiles in view are kept whatever the budget.
struct TileLimits {
    size_t memoryBytes = 16u << 20;     // decoded pixels
    size_t compressedBytes = 4u << 20;  // bytes of tiles that left the decoded ones
    uint64_t diskBytes = 64u << 20;     // files on disk
    int tilePoints = 256;               // a tile's edge; in pixels, times the scale

    // "map.tileMemoryBytes", "map.tileCompressedBytes", "map.tileDiskBytes",
    // "map.tileSize" (points), each defaulting to the values above.
    static TileLimits fromSettings();
};

class TileLoader {
public:
    // urlTemplate: "{z}", "{x}", "{y}" and "{r}" ("@2x" at scale 2, else "") are
    // filled in. scale: pixels per point of the tiles asked for (1 or 2).
    TileLoader(std::string urlTemplate, int scale, TileLimits limits = TileLimits());
    ~TileLoader();
    TileLoader(const TileLoader&) = delete;
    TileLoader& operator=(const TileLoader&) = delete;

    // The loader of the map service's tiles from the settings ("map.tileURL") at the
    // device's scale; one for the process, as maps share their tiles.
    static TileLoader& shared();

    // The deepest zoom level tile servers commonly draw; maps enlarge its tiles beyond.
    static constexpr int kMaximumZoom = 18;

    std::string urlFor(const TileKey& key) const;
    int scale() const { return scale_; }
    // The edge in pixels every tile must have.
    int tilePixels() const { return limits_.tilePoints * scale_; }
    // What one decoded tile takes.
    size_t tileBytes() const { return size_t(tilePixels()) * tilePixels() * 4; }
    // Tiles decoded at once: one per core (at least two, at most eight), as many as the
    // background queues run side by side. Each holds a tile's pixels while it is written
    // and counts against the budget from its start, so more would only take room from
    // the tiles kept; the rest wait their turn, and leave the queue if their tile leaves
    // the view first.
    static size_t concurrentDecodes();
    const TileLimits& limits() const { return limits_; }

    // The tile's image when it is decoded in memory; else nullptr, and unless it is
    // already under way or failed while in view, it is decoded from the bytes kept in
    // memory or on disk, or else fetched, and announced when it is ready.
    ImagePtr tile(const TileKey& key);
    // The tile's image when it is in memory, else nullptr; asks for nothing. What a
    // map draws with, many times a second.
    ImagePtr cached(const TileKey& key);
    // The tiles maps show now: requests of the others are cancelled, their failures
    // forgotten (they are tried again when back in view), and these stay decoded in
    // memory even beyond the budget.
    void keepOnly(const std::set<TileKey>& wanted);

    // Called on the main thread when a tile arrives or fails; maps redraw then.
    using Listener = std::function<void(const TileKey&)>;
    // A token: the listener stays until the returned object is destroyed.
    std::shared_ptr<void> addListener(Listener listener);

    // What happened so far, for tests, benchmarks and the console.
    size_t requestsStarted() const { return requestsStarted_; }
    size_t memoryCount() const { return decoded_.size(); }
    size_t memoryBytes() const { return decodedBytes_; }
    size_t compressedCount() const { return compressed_.size(); }
    size_t decodesStarted() const { return decodesStarted_; }
    // Decodes under way now, and the most there were at once.
    size_t decodesRunning() const { return running_; }
    size_t mostDecodesAtOnce() const { return mostRunning_; }
    bool hasFailed(const TileKey& key) const { return failed_.count(key) != 0; }
    // Whether decoding or disk work of this loader, or of any, is still to arrive.
    bool busy() const { return jobs_ != 0; }
    static bool anyBusy();
    // The disk cache of the sandbox's caches folder now.
    TileDiskCache& diskCache();
    // Forgets the memory caches and failures (the disk cache stays).
    void clearMemory();

private:
    struct Decoded {
        TileKey key;
        ImagePtr image;
        std::shared_ptr<const std::string> bytes;
    };
    struct Compressed {
        TileKey key;
        std::shared_ptr<const std::string> bytes;
    };
    enum class Source { Memory, Disk, Network };
    struct Decode {
        TileKey key;
        Source source;
        std::shared_ptr<const std::string> bytes;
    };
    struct Result;
    struct Finished;

    std::string diskName(const TileKey& key) const;
    void fetch(const TileKey& key);
    void arrived(const TileKey& key, std::string bytes);
    // Reads (from disk, unless bytes are given) and decodes on a background queue, in
    // turn: at most concurrentDecodes() at once.
    void decodeInBackground(const TileKey& key, Source source, std::shared_ptr<const std::string> bytes);
    void startDecodes();
    void startDecode(Decode decode);
    // Applies what background work finished; called when it posts back and whenever
    // the loader is asked for tiles, so nothing is lost if a posted call never runs.
    void collect();
    void apply(Result result);
    void remember(const TileKey& key, ImagePtr image, std::shared_ptr<const std::string> bytes);
    void keepCompressed(const TileKey& key, std::shared_ptr<const std::string> bytes);
    void trimDecoded();
    void announce(const TileKey& key);

    std::string urlTemplate_;
    int scale_;
    TileLimits limits_;
    // Most recently used at the front.
    std::list<Decoded> recent_;
    std::map<TileKey, std::list<Decoded>::iterator> decoded_;
    size_t decodedBytes_ = 0;
    std::list<Compressed> recentCompressed_;
    std::map<TileKey, std::list<Compressed>::iterator> compressed_;
    size_t compressedBytes_ = 0;
    std::optional<std::set<TileKey>> wanted_;  // none until a map says what it shows
    std::map<TileKey, std::shared_ptr<net::HttpOperation>> loading_;
    std::set<TileKey> decoding_;  // waiting their turn or under way
    std::deque<Decode> waiting_;
    size_t running_ = 0;
    size_t mostRunning_ = 0;
    std::set<TileKey> failed_;
    std::unique_ptr<net::HttpEngine> engine_;
    std::shared_ptr<TileDiskCache> disk_;
    std::shared_ptr<Finished> finished_;
    size_t jobs_ = 0;
    size_t requestsStarted_ = 0;
    size_t decodesStarted_ = 0;
    struct Listeners;
    std::shared_ptr<Listeners> listeners_;
    std::shared_ptr<TileLoader*> self_;
};

}  // namespace kit
