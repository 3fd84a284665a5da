#include "kit/services/ImageCache.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <string_view>
#include <utility>

#include "kit/foundation/Crypto.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "kit/map/TileDiskCache.h"

namespace kit::services {

namespace {

template <class T>
T positiveSetting(std::string_view key, T fallback) {
    const int64_t value = Settings::shared().integer(key, int64_t(fallback));
    return value > 0 ? T(value) : fallback;
}

// The caches alive, on the main thread. Never destroyed: the shared cache may go after
// it at exit.
std::set<const ImageCache*>& liveCaches() {
    static auto* caches = new std::set<const ImageCache*>;
    return *caches;
}

// Photos are opaque and take a fraction of the room as JPEG; anything with alpha keeps it.
std::string encode(const Image& image) { return image.isOpaque() ? image.toJPEG(0.9) : image.toPNG(); }

}  // namespace

ImageCacheLimits ImageCacheLimits::fromSettings() {
    const ImageCacheLimits defaults;
    ImageCacheLimits limits;
    limits.memoryBytes = positiveSetting("imageCache.memoryBytes", defaults.memoryBytes);
    limits.diskBytes = positiveSetting("imageCache.diskBytes", defaults.diskBytes);
    limits.pendingWriteBytes = positiveSetting("imageCache.pendingWriteBytes", defaults.pendingWriteBytes);
    return limits;
}

ImageCache::ImageCache(ImageCacheLimits limits)
    : limits_(limits), self_(std::make_shared<ImageCache*>(this)) {
    liveCaches().insert(this);
}

ImageCache::~ImageCache() { liveCaches().erase(this); }

ImageCache& ImageCache::shared() {
    static ImageCache cache(ImageCacheLimits::fromSettings());
    return cache;
}

bool ImageCache::anyBusy() {
    for (const ImageCache* cache : liveCaches())
        if (cache->busy()) return true;
    return false;
}

TileDiskCache& ImageCache::diskCache() {
    const std::string folder = paths::join(paths::caches(), "images");
    // Owner-only files: some images are personal (a member's licence).
    if (!disk_ || disk_->folder() != folder)
        disk_ = std::make_shared<TileDiskCache>(folder, limits_.diskBytes, TileDiskCache::kOwnerOnly);
    return *disk_;
}

std::string ImageCache::diskName(const std::string& key) {
    // Addresses hold characters no file name may; the digest is a fixed-length name.
    return md5Hex(key);
}

ImagePtr ImageCache::decode(const std::string& bytes, Size fitPixels) {
    ImageDecodeRules rules{0, 0, true};
    rules.fitWidth = int(std::clamp(std::ceil(fitPixels.width), 0.0, double(INT32_MAX)));
    rules.fitHeight = int(std::clamp(std::ceil(fitPixels.height), 0.0, double(INT32_MAX)));
    if (bytes.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8))) return Image::fromPNG(bytes, 1, rules);
    if (bytes.starts_with("\xff\xd8")) return Image::fromJPEG(bytes, 1, rules);
    return nullptr;
}

void ImageCache::remember(const std::string& key, ImagePtr image) {
    if (auto it = memory_.find(key); it != memory_.end()) {
        memoryBytes_ -= it->second->image->byteCount();
        recent_.erase(it->second);
        memory_.erase(it);
    }
    // One image beyond the whole budget would push out everything else and still break
    // the bound: it stays on disk only.
    if (image->byteCount() > limits_.memoryBytes) return;
    memoryBytes_ += image->byteCount();
    recent_.push_front({key, std::move(image)});
    memory_[key] = recent_.begin();
    while (memoryBytes_ > limits_.memoryBytes && !recent_.empty()) {
        memoryBytes_ -= recent_.back().image->byteCount();
        memory_.erase(recent_.back().key);
        recent_.pop_back();
    }
}

void ImageCache::storeImage(ImagePtr image, const std::string& key) {
    if (!image) return;
    remember(key, image);
    writeInBackground(key, std::move(image), nullptr);
}

void ImageCache::storeImage(ImagePtr image, const std::string& key, std::string encodedBytes) {
    if (!image) return;
    remember(key, image);
    writeInBackground(key, std::move(image), std::make_shared<const std::string>(std::move(encodedBytes)));
}

void ImageCache::writeInBackground(const std::string& key, ImagePtr image,
                                   std::shared_ptr<const std::string> bytes) {
    // A download can be fetched again; a picture the application made (a photo just
    // taken) is always written.
    const size_t cost = image->byteCount() + (bytes ? bytes->size() : 0);
    if (bytes && pendingWriteBytes_ + cost > limits_.pendingWriteBytes) return;
    pendingWriteBytes_ += cost;
    auto& pending = pending_[key];
    pending.first = image;
    ++pending.second;
    jobStarted();
    diskCache();
    std::weak_ptr<ImageCache*> weak = self_;
    dispatch::async(dispatch::Priority::Low, [key, image, bytes, disk = disk_, weak, cost] {
        disk->write(diskName(key), bytes ? *bytes : encode(*image));
        dispatch::main([key, weak, cost] {
            auto self = weak.lock();
            if (!self) return;
            ImageCache& cache = **self;
            cache.pendingWriteBytes_ -= std::min(cost, cache.pendingWriteBytes_);
            if (auto it = cache.pending_.find(key); it != cache.pending_.end() && --it->second.second == 0) {
                // Removed while it was written: the file that just landed goes too.
                if (!it->second.first) cache.removeFromDisk(key);
                cache.pending_.erase(it);
            }
            cache.jobEnded();
        });
    });
}

ImagePtr ImageCache::imageFromMemory(const std::string& key) {
    if (auto it = memory_.find(key); it != memory_.end()) {
        recent_.splice(recent_.begin(), recent_, it->second);
        return it->second->image;
    }
    if (auto it = pending_.find(key); it != pending_.end()) return it->second.first;  // null once removed
    return nullptr;
}

void ImageCache::queryImage(const std::string& key, std::function<void(ImagePtr)> done, Size fitPixels) {
    if (ImagePtr image = imageFromMemory(key)) {
        dispatch::main([done = std::move(done), image] { done(image); });
        return;
    }
    jobStarted();
    diskCache();
    std::weak_ptr<ImageCache*> weak = self_;
    const uint64_t removals = removals_;
    dispatch::async(dispatch::Priority::Default, [key, disk = disk_, weak, removals, fitPixels,
                                                  done = std::move(done)]() mutable {
        ImagePtr image;
        if (auto bytes = disk->read(diskName(key))) {
            image = decode(*bytes, fitPixels);
            // Damaged on disk: fetched again next time.
            if (!image) disk->remove(diskName(key));
        }
        dispatch::main([key, image, weak, removals, done = std::move(done)] {
            if (auto self = weak.lock()) {
                // Read before a removal: not kept again.
                if (image && (*self)->removals_ == removals) (*self)->remember(key, image);
                (*self)->jobEnded();
            }
            done(image);
        });
    });
}

void ImageCache::removeImage(const std::string& key) {
    if (auto it = memory_.find(key); it != memory_.end()) {
        memoryBytes_ -= it->second->image->byteCount();
        recent_.erase(it->second);
        memory_.erase(it);
    }
    ++removals_;
    // A write under way would bring the file back: the entry stays, without its image,
    // until the write ends and takes the file with it.
    if (auto it = pending_.find(key); it != pending_.end()) it->second.first = nullptr;
    removeFromDisk(key);
}

void ImageCache::removeFromDisk(const std::string& key) { diskCache().remove(diskName(key)); }

void ImageCache::clearMemory() {
    recent_.clear();
    memory_.clear();
    memoryBytes_ = 0;
}

void ImageCache::resetForTests() {
    clearMemory();
    pending_.clear();
    pendingWriteBytes_ = 0;
    jobs_ = 0;
    // Work of the old generation finds its cache gone when it comes back.
    self_ = std::make_shared<ImageCache*>(this);
}

void ImageCache::jobStarted() { ++jobs_; }

void ImageCache::jobEnded() {
    if (jobs_ > 0) --jobs_;
}

}  // namespace kit::services
