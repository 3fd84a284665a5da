#pragma once
// Images kept by key (an image's address): decoded in memory within a budget of bytes,
// least recently used out, and as encoded files on disk under the caches folder within
// a bound of their own (the map tiles' disk cache), readable by the owner only. An image stored from the
// application (a photo just taken) is held until its file is written, so a look-up in
// between never misses it. Memory and the pending writes belong to the main thread;
// the disk is read, decoded and written on background queues.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "kit/ui/Image.h"

namespace kit {
class TileDiskCache;
}

namespace kit::services {

struct ImageCacheLimits {
    size_t memoryBytes = 8u << 20;  // decoded pixels: two large photos
    uint64_t diskBytes = 32u << 20;
    // Downloaded images waiting for their files to be written (their pixels and bytes):
    // beyond this, a download is kept in memory only and fetched again another time,
    // so that many downloads at once do not hold all their pictures until the disk
    // catches up.
    size_t pendingWriteBytes = 16u << 20;

    // "imageCache.memoryBytes", "imageCache.diskBytes" and
    // "imageCache.pendingWriteBytes", defaulting to the above.
    static ImageCacheLimits fromSettings();
};

class ImageCache {
public:
    explicit ImageCache(ImageCacheLimits limits = ImageCacheLimits());
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The cache of the application, in the sandbox's caches folder.
    static ImageCache& shared();

    // Decoded and kept (memory, then disk); an image bigger than the whole memory budget
    // goes to disk only. Main thread.
    void storeImage(ImagePtr image, const std::string& key);
    // Bytes as fetched: the image decoded from them goes to memory, the bytes to disk
    // as they are. Main thread.
    void storeImage(ImagePtr image, const std::string& key, std::string encodedBytes);
    // In memory, or waiting to be written; else nullptr. Counts as a use. Main thread.
    ImagePtr imageFromMemory(const std::string& key);
    // Memory first, else the disk read and decoded on a background queue; done runs on
    // the main thread with the image or nullptr (not kept, or no longer an image).
    // fitPixels: the box the image is shown in, in pixels (decode()).
    void queryImage(const std::string& key, std::function<void(ImagePtr)> done, Size fitPixels = {});
    // From memory and disk, also when its file is still being written. Main thread.
    void removeImage(const std::string& key);
    void clearMemory();

    const ImageCacheLimits& limits() const { return limits_; }
    size_t memoryBytes() const { return memoryBytes_; }
    size_t memoryCount() const { return memory_.size(); }
    // What the writes under way hold, by the count above.
    size_t pendingWriteBytes() const { return pendingWriteBytes_; }
    // Disk reads, decodes and writes still to come back (the console waits for them).
    bool busy() const { return jobs_ != 0; }
    static bool anyBusy();
    // The files now, for tests: the folder is found again when the sandbox changes.
    TileDiskCache& diskCache();
    static std::string diskName(const std::string& key);
    // Forgets memory, pending writes and the work under way, whose answers are then
    // ignored: a new process's cache, for tests.
    void resetForTests();

    // What a file or a reply holds, decoded with strict rules (PNG or JPEG, whole,
    // within the decoder's pixel limit); nullptr otherwise. A picture far larger than
    // the box it is shown in (fitPixels, pixels; empty: none) is decoded reduced to what
    // the box shows (ImageDecodeRules). Any thread.
    static ImagePtr decode(const std::string& bytes, Size fitPixels = {});

private:
    struct Entry {
        std::string key;
        ImagePtr image;
    };
    void remember(const std::string& key, ImagePtr image);
    void writeInBackground(const std::string& key, ImagePtr image, std::shared_ptr<const std::string> bytes);
    void removeFromDisk(const std::string& key);
    void jobStarted();
    void jobEnded();

    ImageCacheLimits limits_;
    std::list<Entry> recent_;  // most recently used first
    std::map<std::string, std::list<Entry>::iterator> memory_;
    size_t memoryBytes_ = 0;
    // Stored and not yet on disk, with the number of writes under way for each key; the
    // image is null when it was removed meanwhile.
    std::map<std::string, std::pair<ImagePtr, int>> pending_;
    // Removals so far: a disk read that began before one is not remembered.
    uint64_t removals_ = 0;
    size_t pendingWriteBytes_ = 0;
    std::shared_ptr<TileDiskCache> disk_;
    size_t jobs_ = 0;
    std::shared_ptr<ImageCache*> self_;
};

}  // namespace kit::services
