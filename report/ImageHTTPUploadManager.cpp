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
    stalled_ = 0;
    sendImage(datas_.front());
}

std::string ImageHTTPUploadManager::relocated(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return {};
    const std::string candidate = kit::paths::join(kit::paths::join(kit::paths::documents(), "photos"), name);
    return candidate != path && kit::paths::fileExists(candidate) ? candidate : std::string();
}

void ImageHTTPUploadManager::dropFirst(const std::string& why) {
    const auto& image = datas_.front();
    std::fprintf(stderr, "photo upload: dropped %s (%s): %s\n", image->path().c_str(), image->md5().c_str(),
                 why.c_str());
    dropped_ = true;
    removeIndex(0);
}

void ImageHTTPUploadManager::sendImage(const std::shared_ptr<PMImage>& image) {
    if (!image || datas_.empty() || datas_.front() != image) return;
    image->setOffset(std::clamp<int64_t>(image->offset(), 0, std::max<int64_t>(image->size(), 0)));
    if (image->offset() >= image->size()) {
        removeIndex(0);
        return;
    }

    // A file that moved with the sandbox is found again by its name.
    std::optional<int64_t> size = kit::files::fileSize(image->path());
    if (!size) {
        if (std::string moved = relocated(image->path()); !moved.empty()) {
            image->setPath(moved);
            size = kit::files::fileSize(moved);
            save();
        }
    }
    if (!size) return dropFirst("the file is gone or is not a file");
    // A file of another length is not the photo the server was told about: its chunks
    // could never add up to the announced MD5.
    if (*size != image->size()) return dropFirst("the file has " + std::to_string(*size) + " bytes, not " +
                                                 std::to_string(image->size()));
    kit::files::FileRange chunk = kit::files::readRange(image->path(), image->offset(), kChunkSize);
    if (chunk.status != kit::files::FileRange::Status::Read) return dropFirst("the file cannot be read");
    if (chunk.bytes.empty()) return dropFirst("the file ends before the offset");

    const int64_t sentOffset = image->offset();
    notice(kit::text::format("正在发送图片%d%%", percentOf(sentOffset, image->size())), true);
    const Value fields = Value::dictionary({
        {"md5", Value(image->md5())},
        {"total_size", Value(std::to_string(image->size()))},
        {"offset", Value(std::to_string(sentOffset))},
        {"size", Value(std::to_string(chunk.bytes.size()))},
        {"xor", Value(std::to_string(transform(chunk.bytes)))},
    });
    std::weak_ptr<ImageHTTPUploadManager> weak = weakSelf<ImageHTTPUploadManager>();
    request_ = TarvexEngine::shareEngine()->pathURL(uploadURL(), fields, "POST", RequestOptions{}, this, chunk.bytes,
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
            return dropFirst("set aside: the server sent it back to its start " + std::to_string(image->restarts()) +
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
    notice(kFailureText, false);
}

void ImageHTTPUploadManager::removeIndex(size_t index) {
    if (index < datas_.size()) datas_.erase(datas_.begin() + std::ptrdiff_t(index));
    save();
    if (!datas_.empty()) {
        start();
        return;
    }
    // A photo dropped on the way did not arrive: the rider is not told that all did.
    notice(dropped_ ? kFailureText : kSuccessText, false);
    dropped_ = false;
    isFinish_ = true;
}

void ImageHTTPUploadManager::save() const { PMImage::saveToLocal(datas_); }

void ImageHTTPUploadManager::notice(std::string text, bool staying) {
    kit::RunLoop::main().post([text = std::move(text), staying] {
        if (staying) kit::StatusBarNotice::show(text);
        else kit::StatusBarNotice::showAndDismiss(text);
    });
}
