/*
 * Serves map tiles under the /tiles/ prefix. Each path is parsed into zoom, column, row and scale.
 * The PNG comes from an in-memory cache or is drawn by TileRenderer and then cached. The reply
 * carries a one-day Cache-Control and an ETag built from the city's seed and the key. The mutex is
 * held only for cache lookups and inserts, never while drawing, so concurrent requests for a new
 * tile may each draw it.
 */
#include "sim/TileOperations.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "sim/Geography.h"
#include "sim/TileRenderer.h"

namespace sim {

namespace {

constexpr const char* kPrefix = "/tiles/";
// Enough for every tile of a session at street level; past it the cache starts over.
constexpr size_t kCachedTiles = 4096;

struct TileKey {
    int zoom = 0, x = 0, y = 0, scale = 1;
    // The defaulted ordering compares zoom, x, y and scale in turn, which the std::map key needs.
    auto operator<=>(const TileKey&) const = default;
};

// "/tiles/15/26700/14260.png" or ".../14260@2x.png"; nothing for any other form.
std::optional<TileKey> parseTilePath(const std::string& path) {
    TileKey key;
    char tail[8] = {};
    int consumed = 0;
    if (std::sscanf(path.c_str(), "/tiles/%d/%d/%d%7s%n", &key.zoom, &key.x, &key.y, tail, &consumed) != 4 ||
        size_t(consumed) != path.size())
        return std::nullopt;
    const std::string suffix = tail;
    if (suffix == "@2x.png") key.scale = 2;
    else if (suffix != ".png") return std::nullopt;
    return key;
}

class TileServer {
public:
    explicit TileServer(const City& city) : geography_(city), renderer_(city, geography_), seed_(city.seed()) {}

    Reply serve(const Call& call) {
        auto key = parseTilePath(call.path);
        if (!key) return text(404, "not a tile path: " + call.path);
        std::shared_ptr<const std::string> png = cached(*key);
        if (!png) {
            auto drawn = renderer_.render(key->zoom, key->x, key->y, key->scale);
            if (!drawn) return text(404, "no such tile: " + call.path);
            png = keep(*key, std::move(*drawn));
        }
        Reply reply{200, *png, "image/png", {}};
        reply.headers = {{"Cache-Control", "public, max-age=86400"},
                         {"ETag", "\"" + std::to_string(seed_) + "-" + std::to_string(key->zoom) + "-" +
                                      std::to_string(key->x) + "-" + std::to_string(key->y) + "-" +
                                      std::to_string(key->scale) + "\""}};
        return reply;
    }

private:
    std::shared_ptr<const std::string> cached(const TileKey& key) {
        std::lock_guard lock(mutex_);
        auto it = tiles_.find(key);
        return it == tiles_.end() ? nullptr : it->second;
    }

    std::shared_ptr<const std::string> keep(const TileKey& key, std::string png) {
        auto shared = std::make_shared<const std::string>(std::move(png));
        std::lock_guard lock(mutex_);
        // At capacity the whole cache is dropped, not one entry; callers already holding a pointer
        // keep their bytes alive.
        if (tiles_.size() >= kCachedTiles) tiles_.clear();
        tiles_.emplace(key, shared);
        return shared;
    }

    Geography geography_;
    TileRenderer renderer_;
    uint64_t seed_;
    std::mutex mutex_;
    std::map<TileKey, std::shared_ptr<const std::string>> tiles_;
};

}  // namespace

void installTileOperations(Routes& routes, const City& city) {
    auto server = std::make_shared<TileServer>(city);
    // The lambda shares ownership of the server, so the cache lives as long as the installed
    // handler is kept.
    routes.addPrefix(kPrefix, [server](const Call& call, World&) { return server->serve(call); });
}

}  // namespace sim
