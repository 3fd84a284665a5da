#pragma once
// Fetches the map service's raster tiles and keeps them: decoded in memory (bounded,
// least recently used first out) and as fetched on disk under the caches folder, as
// map SDKs do. A tile not at hand is asked for once; its arrival is announced so the
// maps showing it redraw. Tile bytes are outside input: a tile that does not decode
// is shown as missing and not kept, and nothing else is affected.

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "kit/map/TileKey.h"
#include "kit/ui/Image.h"

namespace kit {

namespace net {
class HttpEngine;
class HttpOperation;
}  // namespace net

class TileLoader {
public:
    // urlTemplate: "{z}", "{x}", "{y}" and "{r}" ("@2x" at scale 2, else "") are
    // filled in. scale: pixels per point of the tiles asked for (1 or 2).
    TileLoader(std::string urlTemplate, int scale, size_t memoryCapacity = kDefaultMemoryCapacity);
    ~TileLoader();
    TileLoader(const TileLoader&) = delete;
    TileLoader& operator=(const TileLoader&) = delete;

    // The loader of the map service's tiles from the settings ("map.tileURL") at the
    // device's scale; one for the process, as maps share their tiles.
    static TileLoader& shared();

    static constexpr size_t kDefaultMemoryCapacity = 96;  // tiles; a phone screen shows about 15
    // The deepest zoom level tile servers commonly draw; maps enlarge its tiles beyond.
    static constexpr int kMaximumZoom = 18;

    std::string urlFor(const TileKey& key) const;
    int scale() const { return scale_; }

    // The tile's image when it is at hand (memory, then disk); else nullptr, and a
    // request is started unless one is running or the tile failed before.
    ImagePtr tile(const TileKey& key);
    // The tile's image when it is in memory, else nullptr; asks for nothing. What a
    // map draws with, many times a second.
    ImagePtr cached(const TileKey& key);
    // Cancels the requests of tiles not wanted any more (scrolled out of view).
    void keepOnly(const std::set<TileKey>& wanted);

    // Called on the main thread when a tile arrives or fails; maps redraw then.
    using Listener = std::function<void(const TileKey&)>;
    // A token: the listener stays until the returned object is destroyed.
    std::shared_ptr<void> addListener(Listener listener);

    // What happened so far, for tests and the console.
    size_t requestsStarted() const { return requestsStarted_; }
    size_t memoryCount() const { return memory_.size(); }
    bool hasFailed(const TileKey& key) const { return failed_.count(key) != 0; }
    // Forgets the memory cache and failures (the disk cache stays).
    void clearMemory();

private:
    std::string diskPath(const TileKey& key) const;
    ImagePtr decode(const std::string& bytes) const;
    void remember(const TileKey& key, ImagePtr image);
    void arrived(const TileKey& key, int status, const std::string& bytes, bool ok);
    void announce(const TileKey& key);

    std::string urlTemplate_;
    int scale_;
    size_t memoryCapacity_;
    // Most recently used at the front.
    std::list<std::pair<TileKey, ImagePtr>> recent_;
    std::map<TileKey, std::list<std::pair<TileKey, ImagePtr>>::iterator> memory_;
    std::map<TileKey, std::shared_ptr<net::HttpOperation>> loading_;
    std::set<TileKey> failed_;
    std::unique_ptr<net::HttpEngine> engine_;
    size_t requestsStarted_ = 0;
    struct Listeners;
    std::shared_ptr<Listeners> listeners_;
};

}  // namespace kit
