#pragma once
// Uploads the photos of accepted reports to the report platform, one photo after
// another in chunks of at most 10240 bytes, one request at a time. The server steers:
// every answer names the offset it wants next, so the client never decides by itself
// that a chunk arrived. The queue is saved after every change, accepted chunks
// included, so a photo waiting survives any crash and resumes at the next launch from
// wherever the server stands. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TarvexEngine.h"
#include "kit/foundation/Object.h"
#include "report/PMImage.h"

class ImageHTTPUploadManager : public kit::Object {
    KIT_OBJECT;

public:
    static constexpr size_t kChunkSize = 10240;
    // Answers in a row that take the upload no further before it counts as failed: a
    // server that keeps asking for the same bytes would otherwise be fed for ever.
    static constexpr int kStalledAnswers = 3;
    // Times the server may send one photo back to its start after taking some of it (it
    // lost what it held, or the whole file failed its MD5 check). Beyond them the photo
    // is set aside: it leaves the queue (its file stays), the rider hears of a failure
    // once, and the photos behind it go on. The count is saved with the record, so a
    // photo whose bytes changed since it was queued cannot hold the queue up at any
    // launch.
    static constexpr int kFullRestarts = 2;
    static constexpr const char* kSuccessText = "图片发送成功";
    static constexpr const char* kFailureText = "图片发送失败";

protected:
    ImageHTTPUploadManager() = default;

public:
    // The one uploader, made on first call: it loads the saved queue and starts at once.
    static std::shared_ptr<ImageHTTPUploadManager> sharedManager();
    // Forgets the uploader (a new process); its request, if any, is cancelled.
    static void resetForTests();
    void didInit() override;

    const std::vector<std::shared_ptr<PMImage>>& datas() const { return datas_; }
    // Idle: no chunk request out and none about to be sent.
    bool isFinish() const { return isFinish_; }

    // The report form's hand-over: the records go to the end of the queue (saved), and
    // an idle uploader starts.
    void sendImages(const std::vector<std::shared_ptr<PMImage>>& images);
    void addImages(const std::vector<std::shared_ptr<PMImage>>& images);
    // Uploads the first record, if any; idle with an empty queue.
    void start();
    // Sends the record's next chunk, or takes it off the queue when the server holds it all.
    void sendImage(const std::shared_ptr<PMImage>& image);
    // Takes the record at that index off the queue (saved), then goes on or finishes.
    void removeIndex(size_t index);

    // The chunk check value (Public::transform).
    static int32_t transform(std::string_view bytes);
    // The progress in whole percent, 0 to 100 (0 for an empty file).
    static int percentOf(int64_t offset, int64_t size);
    // The report platform's chunk address.
    static std::string uploadURL();

private:
    void handleAnswer(const std::shared_ptr<PMImage>& image, int64_t sentOffset, const ApiResult& result);
    void fail();
    void save() const;
    // Drops the first record with a note on standard error and goes on with the next.
    void dropFirst(const std::string& why);
    // The file of a record whose stored path is gone: a photo of the same name in this
    // sandbox's photos folder (the sandbox's absolute path changes between installs).
    static std::string relocated(const std::string& path);
    static void notice(std::string text, bool staying);

    std::vector<std::shared_ptr<PMImage>> datas_;
    bool isFinish_ = true;
    int stalled_ = 0;
    // A record was dropped since the queue last emptied or failed.
    bool dropped_ = false;
    TarvexEngine::Request request_;
};
