#include "kit/map/TileLoader.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "kit/map/TileDiskCache.h"
#include "kit/net/HttpEngine.h"
#include "kit/ui/Device.h"

namespace kit {

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Tile servers send PNG or JPEG; anything else is no tile.
ImagePtr decodeTile(const std::string& bytes, double scale, const ImageDecodeRules& rules) {
    if (bytes.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8))) return Image::fromPNG(bytes, scale, rules);
    if (bytes.starts_with("\xff\xd8")) return Image::fromJPEG(bytes, scale, rules);
    return nullptr;
}

// The loaders alive, on the main thread: the console waits for their work as it waits
// for requests. Never destroyed: the shared loader may go after it at exit.
std::set<const TileLoader*>& liveLoaders() {
    static auto* loaders = new std::set<const TileLoader*>;
    return *loaders;
}

template <class T>
T positiveSetting(std::string_view key, T fallback) {
    const int64_t value = Settings::shared().integer(key, int64_t(fallback));
    return value > 0 ? T(value) : fallback;
}

}  // namespace

TileLimits TileLimits::fromSettings() {
    const TileLimits defaults;
    TileLimits limits;
    limits.memoryBytes = positiveSetting("map.tileMemoryBytes", defaults.memoryBytes);
    limits.compressedBytes = positiveSetting("map.tileCompressedBytes", defaults.compressedBytes);
    limits.diskBytes = positiveSetting("map.tileDiskBytes", defaults.diskBytes);
    // Beyond this no tile server draws, and a header claiming more is refused anyway.
    limits.tilePoints = positiveSetting("map.tileSize", defaults.tilePoints);
    if (limits.tilePoints > 1024) limits.tilePoints = defaults.tilePoints;
    return limits;
}

// What a background job found, waiting for the main thread.
struct TileLoader::Result {
    TileKey key;
    Source source = Source::Network;
    ImagePtr image;                             // nothing: refused, or not on disk
    std::shared_ptr<const std::string> bytes;  // what was decoded
};

struct TileLoader::Finished {
    std::mutex mutex;
    std::vector<Result> results;
    std::atomic<bool> any{false};
};

struct TileLoader::Listeners {
    std::map<int, Listener> byId;
    int nextId = 0;
};

TileLoader::TileLoader(std::string urlTemplate, int scale, TileLimits limits)
    : urlTemplate_(std::move(urlTemplate)),
      scale_(scale == 2 ? 2 : 1),
      limits_(limits),
      engine_(std::make_unique<net::HttpEngine>()),
      finished_(std::make_shared<Finished>()),
      listeners_(std::make_shared<Listeners>()),
      self_(std::make_shared<TileLoader*>(this)) {
    liveLoaders().insert(this);
}

TileLoader::~TileLoader() {
    liveLoaders().erase(this);
    engine_->cancelAll();
}

TileLoader& TileLoader::shared() {
    static TileLoader loader(Settings::shared().string("map.tileURL"), Device::current().scale >= 2 ? 2 : 1,
                             TileLimits::fromSettings());
    return loader;
}

size_t TileLoader::concurrentDecodes() {
    static const size_t count = std::clamp<size_t>(std::thread::hardware_concurrency(), 2, 8);
    return count;
}

bool TileLoader::anyBusy() {
    for (const TileLoader* loader : liveLoaders())
        if (loader->busy()) return true;
    return false;
}

std::string TileLoader::urlFor(const TileKey& key) const {
    std::string url = urlTemplate_;
    replaceAll(url, "{z}", std::to_string(key.zoom));
    replaceAll(url, "{x}", std::to_string(key.x));
    replaceAll(url, "{y}", std::to_string(key.y));
    replaceAll(url, "{r}", scale_ == 2 ? "@2x" : "");
    return url;
}

TileDiskCache& TileLoader::diskCache() {
    // Keyed by the template too, so a tile server configured instead never serves
    // another's tiles from the disk. Found again each time: the sandbox may change.
    const std::string server = std::to_string(std::hash<std::string>()(urlTemplate_));
    const std::string folder = paths::join(paths::caches(), "tiles/" + server);
    if (!disk_ || disk_->folder() != folder) disk_ = std::make_shared<TileDiskCache>(folder, limits_.diskBytes);
    return *disk_;
}

std::string TileLoader::diskName(const TileKey& key) const {
    // The zoom is part of the name: the same x and y at another zoom is another tile.
    return std::to_string(key.zoom) + "/" + std::to_string(key.x) + "/" + std::to_string(key.y) + "@" +
           std::to_string(scale_) + "x.png";
}

ImagePtr TileLoader::cached(const TileKey& key) {
    auto it = decoded_.find(key);
    if (it == decoded_.end()) return nullptr;
    recent_.splice(recent_.begin(), recent_, it->second);
    return it->second->image;
}

ImagePtr TileLoader::tile(const TileKey& key) {
    collect();
    if (ImagePtr image = cached(key)) return image;
    if (loading_.count(key) || decoding_.count(key) || failed_.count(key)) return nullptr;
    if (auto it = compressed_.find(key); it != compressed_.end()) {
        decodeInBackground(key, Source::Memory, it->second->bytes);
    } else {
        diskCache();
        decodeInBackground(key, Source::Disk, nullptr);
    }
    return nullptr;
}

void TileLoader::decodeInBackground(const TileKey& key, Source source, std::shared_ptr<const std::string> bytes) {
    decoding_.insert(key);
    ++jobs_;
    waiting_.push_back({key, source, std::move(bytes)});
    startDecodes();
}

void TileLoader::startDecodes() {
    // One always runs; more only while their pixels fit the budget.
    auto roomForAnother = [&] {
        return running_ == 0 || (running_ < concurrentDecodes() && (running_ + 1) * tileBytes() <= limits_.memoryBytes);
    };
    while (!waiting_.empty() && roomForAnother()) {
        Decode next = std::move(waiting_.front());
        waiting_.pop_front();
        startDecode(std::move(next));
    }
}

void TileLoader::startDecode(Decode decode) {
    ++running_;
    mostRunning_ = std::max(mostRunning_, running_);
    ++decodesStarted_;
    // The pixels about to be written count against the budget from now on, so room is
    // made before they are taken, not after.
    trimDecoded();
    const ImageDecodeRules rules{tilePixels(), tilePixels(), true};
    std::weak_ptr<TileLoader*> weak = self_;
    dispatch::async(dispatch::Priority::Default, [key = decode.key, source = decode.source,
                                                  bytes = std::move(decode.bytes), rules, scale = scale_,
                                                  disk = disk_, name = diskName(decode.key), finished = finished_,
                                                  weak]() mutable {
        Result result{key, source, nullptr, nullptr};
        if (source == Source::Disk) {
            if (auto read = disk->read(name)) bytes = std::make_shared<const std::string>(std::move(*read));
        }
        if (bytes) result.image = decodeTile(*bytes, scale, rules);
        // Damaged on disk (or written by something else): fetched again.
        if (source == Source::Disk && bytes && !result.image) disk->remove(name);
        result.bytes = bytes;
        const bool decoded = result.image != nullptr;
        {
            std::lock_guard lock(finished->mutex);
            finished->results.push_back(std::move(result));
            finished->any = true;
        }
        dispatch::main([weak] {
            if (auto self = weak.lock()) (*self)->collect();
        });
        // Stored after the tile is on its way to the screen; only tiles that decoded.
        if (source == Source::Network && decoded && disk) disk->write(name, *bytes);
    });
}

void TileLoader::collect() {
    if (!finished_->any.exchange(false)) return;
    std::vector<Result> results;
    {
        std::lock_guard lock(finished_->mutex);
        results.swap(finished_->results);
    }
    for (Result& result : results) apply(std::move(result));
    startDecodes();
}

void TileLoader::apply(Result result) {
    const TileKey key = result.key;
    --jobs_;
    --running_;
    decoding_.erase(key);
    if (result.image) {
        remember(key, std::move(result.image), std::move(result.bytes));
        announce(key);
        return;
    }
    if (result.source == Source::Disk) {
        // Not on disk, or damaged there: fetched, if a map still shows it.
        if (!wanted_ || wanted_->count(key)) fetch(key);
        return;
    }
    if (auto it = compressed_.find(key); it != compressed_.end()) {
        compressedBytes_ -= it->second->bytes->size();
        recentCompressed_.erase(it->second);
        compressed_.erase(it);
    }
    failed_.insert(key);
    announce(key);
}

void TileLoader::fetch(const TileKey& key) {
    if (urlTemplate_.empty()) {
        failed_.insert(key);
        return;
    }
    auto operation = make<net::HttpOperation>(urlFor(key), Value(), "GET");
    operation->setTag("TileLoader");
    operation->onCompletion([this, key](net::HttpOperation& op) { arrived(key, op.responseData()); });
    operation->onError([this, key](net::HttpOperation&, const net::HttpError&) {
        loading_.erase(key);
        failed_.insert(key);
        announce(key);
    });
    loading_[key] = operation;
    ++requestsStarted_;
    engine_->enqueue(operation);
}

void TileLoader::arrived(const TileKey& key, std::string bytes) {
    loading_.erase(key);
    diskCache();
    decodeInBackground(key, Source::Network, std::make_shared<const std::string>(std::move(bytes)));
}

void TileLoader::remember(const TileKey& key, ImagePtr image, std::shared_ptr<const std::string> bytes) {
    if (auto it = compressed_.find(key); it != compressed_.end()) {
        compressedBytes_ -= it->second->bytes->size();
        recentCompressed_.erase(it->second);
        compressed_.erase(it);
    }
    if (auto it = decoded_.find(key); it != decoded_.end()) {
        decodedBytes_ -= it->second->image->byteCount();
        recent_.erase(it->second);
        decoded_.erase(it);
    }
    decodedBytes_ += image->byteCount();
    recent_.push_front({key, std::move(image), std::move(bytes)});
    decoded_[key] = recent_.begin();
    trimDecoded();
}

void TileLoader::trimDecoded() {
    // Least recently used first, but never a tile a map shows now. Tiles being decoded
    // hold their pixels already.
    const size_t budget = limits_.memoryBytes - std::min(limits_.memoryBytes, running_ * tileBytes());
    auto it = recent_.end();
    while (decodedBytes_ > budget && it != recent_.begin()) {
        --it;
        if (wanted_ && wanted_->count(it->key)) continue;
        decodedBytes_ -= it->image->byteCount();
        keepCompressed(it->key, std::move(it->bytes));
        decoded_.erase(it->key);
        it = recent_.erase(it);
    }
}

void TileLoader::keepCompressed(const TileKey& key, std::shared_ptr<const std::string> bytes) {
    if (!bytes || compressed_.count(key)) return;
    compressedBytes_ += bytes->size();
    recentCompressed_.push_front({key, std::move(bytes)});
    compressed_[key] = recentCompressed_.begin();
    while (compressedBytes_ > limits_.compressedBytes && !recentCompressed_.empty()) {
        compressedBytes_ -= recentCompressed_.back().bytes->size();
        compressed_.erase(recentCompressed_.back().key);
        recentCompressed_.pop_back();
    }
}

void TileLoader::keepOnly(const std::set<TileKey>& wanted) {
    collect();
    wanted_ = wanted;
    for (auto it = loading_.begin(); it != loading_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        it->second->cancel();
        it = loading_.erase(it);
    }
    // A tile that failed is tried again when it comes back into view.
    std::erase_if(failed_, [&](const TileKey& key) { return !wanted.count(key); });
    // A tile that left every map before its turn to be decoded waits no more: it is still
    // on disk or among the compressed bytes. Fetched bytes are decoded whatever happens,
    // as only a tile that decodes is stored.
    std::erase_if(waiting_, [&](const Decode& decode) {
        if (decode.source == Source::Network || wanted.count(decode.key)) return false;
        decoding_.erase(decode.key);
        --jobs_;
        return true;
    });
    trimDecoded();
}

std::shared_ptr<void> TileLoader::addListener(Listener listener) {
    const int id = listeners_->nextId++;
    listeners_->byId[id] = std::move(listener);
    std::weak_ptr<Listeners> weak = listeners_;
    return std::shared_ptr<void>(nullptr, [weak, id](void*) {
        if (auto listeners = weak.lock()) listeners->byId.erase(id);
    });
}

void TileLoader::announce(const TileKey& key) {
    // A copy: a listener may add or drop listeners.
    const auto listeners = listeners_->byId;
    for (const auto& [id, listener] : listeners) listener(key);
}

void TileLoader::clearMemory() {
    collect();
    recent_.clear();
    decoded_.clear();
    decodedBytes_ = 0;
    recentCompressed_.clear();
    compressed_.clear();
    compressedBytes_ = 0;
    failed_.clear();
}

}  // namespace kit
