/*
 * Loads images by address for callers and image views. A load is answered at once from memory or
 * an earlier failure; otherwise it joins a per-address Pending entry that goes through lookOnDisk,
 * then fetch, then arrived, and ends in finish, which answers every waiter. Each callback holds
 * self_ only weakly, so a destroyed or reset downloader ignores late answers. A pending entry may
 * vanish at any step (cancel, forget, reset), and each step looks it up again before going on.
 * setImage keeps a views_ entry per view so that a new address for the view cancels the old
 * waiter.
 */
#include "kit/services/ImageDownloader.h"

#include <algorithm>
#include <utility>

#include "kit/foundation/Dispatch.h"
#include "kit/net/HttpEngine.h"
#include "kit/services/ImageCache.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"

namespace kit::services {

namespace {

// Allocated once and never destroyed, so a downloader destroyed during program exit, such as the
// one from shared(), can still erase itself from it.
std::set<const ImageDownloader*>& liveDownloaders() {
    static auto* downloaders = new std::set<const ImageDownloader*>;
    return *downloaders;
}

}  // namespace

ImageDownloader::ImageDownloader(ImageCache& cache)
    : cache_(cache), engine_(std::make_unique<net::HttpEngine>()), self_(std::make_shared<ImageDownloader*>(this)) {
    liveDownloaders().insert(this);
}

ImageDownloader::~ImageDownloader() {
    liveDownloaders().erase(this);
    // Queued requests are cancelled; a callback that still arrives finds self_ expired and does
    // nothing.
    engine_->cancelAll();
}

ImageDownloader& ImageDownloader::shared() {
    static ImageDownloader downloader(ImageCache::shared());
    return downloader;
}

// True while any live downloader has a decode to come back or any cache has disk work; requests in
// flight are not counted.
bool ImageDownloader::anyBusy() {
    for (const ImageDownloader* downloader : liveDownloaders())
        if (downloader->busy()) return true;
    return ImageCache::anyBusy();
}

// decoding_ is zeroed because answers from the old generation cannot lock self_ and so never
// decrement it.
void ImageDownloader::resetForTests() {
    ImageDownloader& downloader = shared();
    downloader.engine_->cancelAll();
    downloader.pending_.clear();
    downloader.failed_.clear();
    downloader.views_.clear();
    downloader.requestsStarted_ = 0;
    downloader.decoding_ = 0;
    // Answers of the old generation find their downloader gone when they come back.
    downloader.self_ = std::make_shared<ImageDownloader*>(&downloader);
    downloader.cache_.resetForTests();
}

// An id is taken even when the completion runs at once (empty address, memory hit, earlier
// failure); cancelling that id finds no waiter and does nothing. Only the first waiter for an
// address starts the disk look-up.
uint64_t ImageDownloader::load(const std::string& url, unsigned options, Completion completion, Size fitPixels) {
    const uint64_t id = nextId_++;
    if (url.empty()) {
        if (completion) completion({nullptr, ImageCacheType::None, "no address"});
        return id;
    }
    if (ImagePtr image = cache_.imageFromMemory(url)) {
        if (completion) completion({image, ImageCacheType::Memory, ""});
        return id;
    }
    if (failed_.count(url)) {
        if (!(options & ImageOptionRetryFailed)) {
            if (completion) completion({nullptr, ImageCacheType::None, "failed before"});
            return id;
        }
        // A retry clears the mark and goes on as a fresh load.
        failed_.erase(url);
    }
    auto [it, isNew] = pending_.try_emplace(url);
    it->second.waiters.push_back({id, std::move(completion)});
    // One decoding serves every waiter: it covers the largest box, and a waiter without
    // one has the whole picture.
    Size& fit = it->second.fit;
    const bool whole = fitPixels.width <= 0 || fitPixels.height <= 0;
    // Example: a first waiter with 100×80 and a second with 60×120 give 100×120; a third with no
    // box makes it whole, and later boxes leave it whole because fit.width is then 0.
    if (isNew) fit = whole ? Size() : fitPixels;
    else if (whole || fit.width <= 0) fit = Size();
    else fit = Size(std::max(fit.width, fitPixels.width), std::max(fit.height, fitPixels.height));
    if (isNew) lookOnDisk(url);
    return id;
}

void ImageDownloader::cancel(uint64_t id) {
    // Ids are not indexed, so every pending address is scanned.
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        auto& waiters = it->second.waiters;
        std::erase_if(waiters, [id](const Waiter& w) { return w.id == id; });
        // Nobody waits: the request goes. A disk look-up under way finds the entry empty
        // and stops there.
        if (waiters.empty() && it->second.operation) {
            it->second.operation->cancel();
            pending_.erase(it);
            return;
        }
    }
}

void ImageDownloader::lookOnDisk(const std::string& url) {
    std::weak_ptr<ImageDownloader*> weak = self_;
    // Precondition: load has just created the entry, so this reads it instead of inserting one.
    const Size fit = pending_[url].fit;
    cache_.queryImage(url, [weak, url](ImagePtr image) {
        auto self = weak.lock();
        if (!self) return;
        ImageDownloader& downloader = **self;
        auto it = downloader.pending_.find(url);
        if (it == downloader.pending_.end()) return;
        if (it->second.waiters.empty()) {
            downloader.pending_.erase(it);
            return;
        }
        if (image) {
            downloader.finish(url, {image, ImageCacheType::Disk, ""});
        } else {
            downloader.fetch(url);
        }
    }, fit);
}

void ImageDownloader::fetch(const std::string& url) {
    // The operation is kept in the entry so cancel and forget can stop it.
    auto operation = make<net::HttpOperation>(url, Value(), "GET");
    operation->setTag("ImageDownloader");
    std::weak_ptr<ImageDownloader*> weak = self_;
    operation->onCompletion([weak, url](net::HttpOperation& op) {
        if (auto self = weak.lock()) (*self)->arrived(url, op.responseData());
    });
    operation->onError([weak, url](net::HttpOperation&, const net::HttpError& error) {
        auto self = weak.lock();
        if (!self) return;
        (*self)->failed_.insert(url);
        (*self)->finish(url, {nullptr, ImageCacheType::None, error.description});
    });
    pending_[url].operation = operation;
    ++requestsStarted_;
    engine_->enqueue(operation);
}

void ImageDownloader::arrived(const std::string& url, std::string bytes) {
    Size fit;
    // The entry may be gone (forget) when bytes arrive; fit then stays empty.
    if (auto it = pending_.find(url); it != pending_.end()) {
        // Without an operation, cancel can no longer drop the entry while it decodes.
        it->second.operation = nullptr;
        fit = it->second.fit;
    }
    ++decoding_;
    std::weak_ptr<ImageDownloader*> weak = self_;
    dispatch::async(dispatch::Priority::Default, [weak, url, fit, bytes = std::move(bytes)]() mutable {
        ImagePtr image = ImageCache::decode(bytes, fit);
        dispatch::main([weak, url, image, bytes = std::move(bytes)]() mutable {
            auto self = weak.lock();
            if (!self) return;
            ImageDownloader& downloader = **self;
            // Decremented before the pending check, so a forgotten load still counts as done.
            --downloader.decoding_;
            // Forgotten while it was decoded: nothing of it is kept.
            if (!downloader.pending_.count(url)) return;
            if (!image) {
                downloader.failed_.insert(url);
                downloader.finish(url, {nullptr, ImageCacheType::None, "not an image"});
                return;
            }
            // Kept even when every waiter has gone: the next view of it needs no request.
            downloader.cache_.storeImage(image, url, std::move(bytes));
            // cacheType None: the image came from the network, not a cache.
            downloader.finish(url, {image, ImageCacheType::None, ""});
        });
    });
}

void ImageDownloader::finish(const std::string& url, const ImageLoad& load) {
    auto it = pending_.find(url);
    if (it == pending_.end()) return;
    // Waiters are moved out and the entry erased before any completion runs, so a completion that
    // loads the same address starts a new entry instead of joining this one.
    std::vector<Waiter> waiters = std::move(it->second.waiters);
    pending_.erase(it);
    for (Waiter& waiter : waiters)
        if (waiter.completion) waiter.completion(load);
}

void ImageDownloader::setImage(ImageView& view, const std::string& url, ImagePtr placeholder, unsigned options,
                               Completion completion) {
    // A view reused for another address drops its old waiter first.
    cancelImageLoad(view);
    std::weak_ptr<ImageView> weakView = view.weakSelf<ImageView>();
    if (ImagePtr image = cache_.imageFromMemory(url)) {
        view.setImage(image);
        if (completion) completion({image, ImageCacheType::Memory, ""});
        return;
    }
    view.setImage(std::move(placeholder));
    const ImageView* key = &view;
    // Registered first: a load that fails at once must find and drop its entry.
    const uint64_t expected = nextId_;
    views_[key] = {weakView, expected};
    std::weak_ptr<ImageDownloader*> weak = self_;
    const double scale = Device::current().scale;
    // Example: a 100×50 view at scale 2 asks for 200×100 pixels; a view with zero bounds gets the
    // whole picture.
    const Size fit(view.bounds().width() * scale, view.bounds().height() * scale);
    load(url, options, [weak, weakView, key, expected, completion](const ImageLoad& load) {
        if (auto self = weak.lock()) {
            auto& views = (*self)->views_;
            // The id check leaves alone an entry a newer setImage on the same view has put there.
            if (auto it = views.find(key); it != views.end() && it->second.id == expected) views.erase(it);
        }
        auto view = weakView.lock();
        if (!view) return;
        if (load.image) view->setImage(load.image);
        if (completion) completion(load);
    }, fit);
}

void ImageDownloader::forget(const std::string& url) {
    if (auto it = pending_.find(url); it != pending_.end()) {
        if (it->second.operation) it->second.operation->cancel();
        // Erasing the entry makes a disk look-up or decode under way return without storing; its
        // waiters are dropped uncalled.
        pending_.erase(it);
    }
    failed_.erase(url);
    cache_.removeImage(url);
}

void ImageDownloader::cancelImageLoad(const ImageView& view) {
    auto it = views_.find(&view);
    if (it == views_.end()) return;
    const uint64_t id = it->second.id;
    views_.erase(it);
    cancel(id);
}

}  // namespace kit::services
