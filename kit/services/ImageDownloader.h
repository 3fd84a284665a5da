#pragma once
// Images from addresses, as phone image libraries fill image views: the cache first
// (memory, then disk), else one request per address however many views wait for it;
// the bytes are checked and decoded off the main thread, kept under the address, and
// every waiter hears on the main thread. An address that failed is not asked for again
// unless the caller says to retry. An image view is held weakly: a view that has gone
// by the time the image arrives is not kept alive and nothing is called for it; a new
// address for a view replaces the load it was waiting for.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kit/ui/Image.h"

namespace kit {
class ImageView;
namespace net {
class HttpEngine;
class HttpOperation;
}  // namespace net
}  // namespace kit

namespace kit::services {

class ImageCache;

enum ImageOptions : unsigned {
    ImageOptionNone = 0,
    // Ask again for an address that failed before (by default it fails at once).
    ImageOptionRetryFailed = 1 << 0,
};

enum class ImageCacheType { None, Memory, Disk };

// The outcome of one load: the image, or nullptr and why not.
struct ImageLoad {
    ImagePtr image;
    ImageCacheType cacheType = ImageCacheType::None;
    std::string error;  // empty when there is an image
};

class ImageDownloader {
public:
    using Completion = std::function<void(const ImageLoad& load)>;

    explicit ImageDownloader(ImageCache& cache);
    ~ImageDownloader();
    ImageDownloader(const ImageDownloader&) = delete;
    ImageDownloader& operator=(const ImageDownloader&) = delete;

    // The application's downloader, over the shared cache.
    static ImageDownloader& shared();

    // Main thread. The completion runs once on the main thread (at once for an image in
    // memory), unless cancelled. Returns an id for cancel(). fitPixels: the box the
    // image is shown in, in pixels; a far larger picture is decoded reduced to it (the
    // largest box of the callers waiting for one address when it is decoded; none when
    // any of them gives none).
    uint64_t load(const std::string& url, unsigned options, Completion completion, Size fitPixels = {});
    void cancel(uint64_t id);

    // The view shows the placeholder (when given) until the image arrives, then the
    // image; the completion runs after the view is filled, only while the view lives.
    // The image is decoded for the view's size when it is set, at the device's scale.
    void setImage(ImageView& view, const std::string& url, ImagePtr placeholder, unsigned options = 0,
                  Completion completion = {});
    void cancelImageLoad(const ImageView& view);
    // The image of the address is not kept anywhere any more: a load of it under way
    // ends without running its completions and stores nothing, and the cache lets it
    // go from memory and disk. Main thread.
    void forget(const std::string& url);

    ImageCache& cache() { return cache_; }
    size_t requestsStarted() const { return requestsStarted_; }
    bool hasFailed(const std::string& url) const { return failed_.count(url) != 0; }
    // Decoding still to come back (requests are the engine's to report).
    bool busy() const { return decoding_ != 0; }
    static bool anyBusy();
    // Forgets failures, waiters, the work under way and the shared cache's memory (the
    // disk is the sandbox's): a new process's downloader, for tests.
    static void resetForTests();

private:
    struct Waiter {
        uint64_t id;
        Completion completion;
    };
    struct Pending {
        std::vector<Waiter> waiters;
        std::shared_ptr<net::HttpOperation> operation;  // none while the disk is asked
        Size fit;  // the box to decode for: the largest asked for, empty for the whole
    };
    struct ViewLoad {
        std::weak_ptr<ImageView> view;
        uint64_t id;
    };
    void lookOnDisk(const std::string& url);
    void fetch(const std::string& url);
    void arrived(const std::string& url, std::string bytes);
    void finish(const std::string& url, const ImageLoad& load);

    ImageCache& cache_;
    std::unique_ptr<net::HttpEngine> engine_;
    std::map<std::string, Pending> pending_;
    std::set<std::string> failed_;
    std::map<const ImageView*, ViewLoad> views_;
    uint64_t nextId_ = 1;
    size_t requestsStarted_ = 0;
    size_t decoding_ = 0;
    std::shared_ptr<ImageDownloader*> self_;
};

}  // namespace kit::services
