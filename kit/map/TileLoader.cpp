#include "kit/map/TileLoader.h"

#include <cassert>
#include <utility>

#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "kit/net/HttpEngine.h"
#include "kit/ui/Device.h"

namespace kit {

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

struct TileLoader::Listeners {
    std::map<int, Listener> byId;
    int nextId = 0;
};

TileLoader::TileLoader(std::string urlTemplate, int scale, size_t memoryCapacity)
    : urlTemplate_(std::move(urlTemplate)),
      scale_(scale == 2 ? 2 : 1),
      memoryCapacity_(memoryCapacity ? memoryCapacity : 1),
      engine_(std::make_unique<net::HttpEngine>()),
      listeners_(std::make_shared<Listeners>()) {}

TileLoader::~TileLoader() { engine_->cancelAll(); }

TileLoader& TileLoader::shared() {
    static TileLoader loader(Settings::shared().string("map.tileURL"), Device::current().scale >= 2 ? 2 : 1);
    return loader;
}

std::string TileLoader::urlFor(const TileKey& key) const {
    std::string url = urlTemplate_;
    replaceAll(url, "{z}", std::to_string(key.zoom));
    replaceAll(url, "{x}", std::to_string(key.x));
    replaceAll(url, "{y}", std::to_string(key.y));
    replaceAll(url, "{r}", scale_ == 2 ? "@2x" : "");
    return url;
}

std::string TileLoader::diskPath(const TileKey& key) const {
    // Keyed by the template too, so a tile server configured instead never serves
    // another's tiles from the disk.
    const std::string server = std::to_string(std::hash<std::string>()(urlTemplate_));
    return paths::join(paths::caches(), "tiles/" + server + "/" + std::to_string(key.zoom) + "/" +
                                            std::to_string(key.x) + "/" + std::to_string(key.y) + "@" +
                                            std::to_string(scale_) + "x.png");
}

ImagePtr TileLoader::decode(const std::string& bytes) const {
    auto image = Image::fromPNG(bytes, scale_);
    if (!image) image = Image::fromJPEG(bytes, scale_);
    return image;
}

ImagePtr TileLoader::cached(const TileKey& key) {
    auto it = memory_.find(key);
    if (it == memory_.end()) return nullptr;
    recent_.splice(recent_.begin(), recent_, it->second);
    return it->second->second;
}

ImagePtr TileLoader::tile(const TileKey& key) {
    if (ImagePtr image = cached(key)) return image;
    if (loading_.count(key) || failed_.count(key)) return nullptr;
    if (auto bytes = paths::readFile(diskPath(key))) {
        if (ImagePtr image = decode(*bytes)) {
            remember(key, image);
            return image;
        }
        paths::removeItem(diskPath(key));  // damaged on disk: fetch it again
    }
    if (urlTemplate_.empty()) return nullptr;

    auto operation = make<net::HttpOperation>(urlFor(key), Value(), "GET");
    operation->setTag("TileLoader");
    operation->onCompletion([this, key](net::HttpOperation& op) { arrived(key, op.statusCode(), op.responseData(), true); });
    operation->onError([this, key](net::HttpOperation& op, const net::HttpError&) { arrived(key, op.statusCode(), {}, false); });
    loading_[key] = operation;
    ++requestsStarted_;
    engine_->enqueue(operation);
    return nullptr;
}

void TileLoader::arrived(const TileKey& key, int, const std::string& bytes, bool ok) {
    loading_.erase(key);
    ImagePtr image = ok ? decode(bytes) : nullptr;
    if (image) {
        const std::string path = diskPath(key);
        const std::string folder = path.substr(0, path.rfind('/'));
        // A cache that cannot be written only costs a fetch next time.
        if (paths::createDirectories(folder)) paths::writeFileAtomically(path, bytes);
        remember(key, std::move(image));
    } else {
        failed_.insert(key);
    }
    announce(key);
}

void TileLoader::remember(const TileKey& key, ImagePtr image) {
    recent_.emplace_front(key, std::move(image));
    memory_[key] = recent_.begin();
    while (recent_.size() > memoryCapacity_) {
        memory_.erase(recent_.back().first);
        recent_.pop_back();
    }
}

void TileLoader::keepOnly(const std::set<TileKey>& wanted) {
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
    recent_.clear();
    memory_.clear();
    failed_.clear();
}

}  // namespace kit
