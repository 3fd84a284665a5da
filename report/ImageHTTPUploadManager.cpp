#include "report/ImageHTTPUploadManager.h"

#include <algorithm>
#include <cstdio>

#include "core/PublicChecksums.h"
#include "kit/foundation/FileRange.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "kit/ui/StatusBarNotice.h"
#include "util/DictionaryHelpers.h"

using kit::Value;

namespace {

std::shared_ptr<ImageHTTPUploadManager>& instance() {
    static std::shared_ptr<ImageHTTPUploadManager> shared;
    return shared;
}

}  // namespace

std::shared_ptr<ImageHTTPUploadManager> ImageHTTPUploadManager::sharedManager() {
    // Made and used on the main thread only, so no lock is needed for "exactly once".
    auto& shared = instance();
    if (!shared) shared = kit::make<ImageHTTPUploadManager>();
    return shared;
}

void ImageHTTPUploadManager::resetForTests() {
    auto& shared = instance();
    if (shared && shared->request_) shared->request_->cancel();
    shared.reset();
}

void ImageHTTPUploadManager::didInit() {
    // Loading saves nothing: the queue on disk is the one just read.
    datas_ = PMImage::localData();
    start();
}

std::string ImageHTTPUploadManager::uploadURL() {
    return "http://" + kit::Settings::shared().string("hosts.report") + "/postAlarmPic";
}

int32_t ImageHTTPUploadManager::transform(std::string_view bytes) { return Public::transform(bytes); }

int ImageHTTPUploadManager::percentOf(int64_t offset, int64_t size) {
    if (size <= 0) return 0;
    return int(std::clamp<int64_t>(offset, 0, size) * 100 / size);
}

void ImageHTTPUploadManager::sendImages(const std::vector<std::shared_ptr<PMImage>>& images) { addImages(images); }

void ImageHTTPUploadManager::addImages(const std::vector<std::shared_ptr<PMImage>>& images) {
    for (const auto& image : images)
        if (image) datas_.push_back(image);
    save();
    if (isFinish_) {
        isFinish_ = false;
        start();
    }
}

void ImageHTTPUploadManager::start() {
    if (datas_.empty()) {
        isFinish_ = true;
        return;
    }
    isFinish_ = false;
    sendImage(datas_.front());
}

std::string ImageHTTPUploadManager::relocated(const std::string& path, const std::string& folder) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return {};
    const std::string candidate = kit::paths::join(folder, name);
    return candidate != path && kit::paths::fileExists(candidate) ? candidate : std::string();
}

std::string ImageHTTPUploadManager::photosFolder() { return kit::paths::join(kit::paths::documents(), "photos"); }

void ImageHTTPUploadManager::setAsideFirst(const std::string& why) {
    takeOffFirst(why);
    save();
    advance();
}

void ImageHTTPUploadManager::takeOffFirst(const std::string& why) {
    const auto& image = datas_.front();
    std::fprintf(stderr, "photo upload: set aside %s (%s): %s\n", image->path().c_str(), image->md5().c_str(),
                 why.c_str());
    dropped_ = true;
    datas_.erase(datas_.begin());
}

std::optional<std::string> ImageHTTPUploadManager::whyUnsendable(PMImage& image, const std::string& folder) {
    // Only the form's photos go: a record naming any other file (a queue written by
    // someone else, a link in the photos folder) would send that file to the platform.
    // A photo that moved with the sandbox is found again by its name.
    if (!kit::paths::liesWithin(image.path(), folder)) {
        std::string moved = relocated(image.path(), folder);
        if (moved.empty() || !kit::paths::liesWithin(moved, folder))
            return std::string(kit::files::fileSize(image.path()) ? "not a photo of this sandbox's photos folder"
                                                                  : "the file is gone or is not a file");
        image.setPath(std::move(moved));
    }
    std::optional<int64_t> size = kit::files::fileSize(image.path());
    if (!size) return "the file is gone or is not a file";
    // A file of another length is not the photo the server was told about: its chunks
    // could never add up to the announced MD5.
    if (*size != image.size())
        return "the file has " + std::to_string(*size) + " bytes, not " + std::to_string(image.size());
    return std::nullopt;
}

void ImageHTTPUploadManager::sendImage(const std::shared_ptr<PMImage>& image) {
    if (!image || datas_.empty() || datas_.front() != image) return;
    advance();
}

void ImageHTTPUploadManager::advance() {
    // Records that cannot or need not be sent go in a loop with one save at the end: a
    // queue of thousands of them neither recurses once per record nor rewrites the
    // settings once per record.
    bool changed = false;
    const std::string folder = photosFolder();
    while (!datas_.empty()) {
        const std::shared_ptr<PMImage> image = datas_.front();
        if (image != current_) {
            current_ = image;
            stalled_ = 0;
            bytesSent_ = 0;
            requestsMade_ = 0;
        }
        image->setOffset(std::clamp<int64_t>(image->offset(), 0, std::max<int64_t>(image->size(), 0)));
        if (image->offset() >= image->size()) {
            datas_.erase(datas_.begin());
            changed = true;
            continue;
        }
        const std::string pathBefore = image->path();
        if (std::optional<std::string> why = whyUnsendable(*image, folder)) {
            takeOffFirst(*why);
            changed = true;
            continue;
        }
        changed = changed || image->path() != pathBefore;
        if (requestsMade_ >= maxRequests(image->size()) || bytesSent_ >= maxBytesSent(image->size())) {
            takeOffFirst("the server took " + std::to_string(requestsMade_) + " requests and " +
                         std::to_string(bytesSent_) + " bytes without holding the photo");
            changed = true;
            continue;
        }
        kit::files::FileRange chunk = kit::files::readRange(image->path(), image->offset(), kChunkSize);
        if (chunk.status != kit::files::FileRange::Status::Read || chunk.bytes.empty()) {
            takeOffFirst(chunk.status != kit::files::FileRange::Status::Read ? "the file cannot be read"
                                                                             : "the file ends before the offset");
            changed = true;
            continue;
        }
        if (changed) save();
        send(image, chunk.bytes);
        return;
    }
    if (changed) save();
    // A photo set aside on the way did not arrive: the rider is not told that all did.
    notice(dropped_ ? kFailureText : kSuccessText, false);
    dropped_ = false;
    current_.reset();
    isFinish_ = true;
}

int64_t ImageHTTPUploadManager::maxRequests(int64_t size) {
    const int64_t chunks = (std::max<int64_t>(size, 1) + int64_t(kChunkSize) - 1) / int64_t(kChunkSize);
    return kBoundFactor * chunks;
}

int64_t ImageHTTPUploadManager::maxBytesSent(int64_t size) { return kBoundFactor * std::max<int64_t>(size, 1); }

void ImageHTTPUploadManager::send(const std::shared_ptr<PMImage>& image, const std::string& bytes) {
    isFinish_ = false;
    ++requestsMade_;
    bytesSent_ += int64_t(bytes.size());
    const int64_t sentOffset = image->offset();
    notice(kit::text::format("正在发送图片%d%%", percentOf(sentOffset, image->size())), true);
    const Value fields = Value::dictionary({
        {"md5", Value(image->md5())},
        {"total_size", Value(std::to_string(image->size()))},
        {"offset", Value(std::to_string(sentOffset))},
        {"size", Value(std::to_string(bytes.size()))},
        {"xor", Value(std::to_string(transform(bytes)))},
    });
    std::weak_ptr<ImageHTTPUploadManager> weak = weakSelf<ImageHTTPUploadManager>();
    request_ = TarvexEngine::shareEngine()->pathURL(uploadURL(), fields, "POST", RequestOptions{}, this, bytes,
                                                    [weak, image, sentOffset](const ApiResult& result) {
                                                        if (auto self = weak.lock())
                                                            self->handleAnswer(image, sentOffset, result);
                                                    });
}

void ImageHTTPUploadManager::handleAnswer(const std::shared_ptr<PMImage>& image, int64_t sentOffset,
                                          const ApiResult& result) {
    request_.reset();
    // Only the record at the head of the queue has a request out.
    if (datas_.empty() || datas_.front() != image) return;
    if (!result.ok() || !result.data().isDictionary()) return fail();

    // The server's word, kept within the file: a negative or oversized offset must
    // neither read before the file nor skip bytes it never took.
    const int64_t wanted = std::clamp<int64_t>(getLongLongValueValueForKey(result.data(), "offset", 0), 0,
                                               std::max<int64_t>(image->size(), 0));
    stalled_ = wanted > sentOffset ? 0 : stalled_ + 1;
    if (wanted == 0 && sentOffset > 0) {
        image->setRestarts(image->restarts() + 1);
        if (image->restarts() > kFullRestarts)
            return setAsideFirst("the server sent it back to its start " + std::to_string(image->restarts()) +
                                 " times");
    }
    image->setOffset(wanted);
    // Every accepted chunk reaches the disk, so a crash costs at most the chunk in flight.
    save();
    if (stalled_ >= kStalledAnswers) {
        std::fprintf(stderr, "photo upload: %s made no progress in %d answers\n", image->md5().c_str(), stalled_);
        return fail();
    }
    if (wanted < image->size()) sendImage(image);
    else removeIndex(0);
}

void ImageHTTPUploadManager::fail() {
    isFinish_ = true;
    dropped_ = false;
    stalled_ = 0;
    // The next hand-over or launch starts the photo's bounds afresh.
    current_.reset();
    notice(kFailureText, false);
}

void ImageHTTPUploadManager::removeIndex(size_t index) {
    if (index < datas_.size()) datas_.erase(datas_.begin() + std::ptrdiff_t(index));
    save();
    advance();
}

void ImageHTTPUploadManager::save() const { PMImage::saveToLocal(datas_); }

void ImageHTTPUploadManager::notice(std::string text, bool staying) {
    kit::RunLoop::main().post([text = std::move(text), staying] {
        if (staying) kit::StatusBarNotice::show(text);
        else kit::StatusBarNotice::showAndDismiss(text);
    });
}
