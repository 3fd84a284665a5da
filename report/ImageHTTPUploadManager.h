#pragma once
// Uploads the photos of accepted reports to the report platform, one photo after
// another in chunks of at most 10240 bytes, one request at a time. The server steers:
// every answer names the offset it wants next, so the client never decides by itself
// that a chunk arrived. The queue is saved after every change, accepted chunks
// included, so a photo waiting survives any crash and resumes at the next launch from
// wherever the server stands. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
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
    // A photo takes at most this many times its chunks in requests and its size in
    // bytes sent: a server that keeps moving without ever holding it (swinging between
    // two offsets, or taking a byte an answer) is not fed for ever either.
    static constexpr int64_t kBoundFactor = 3;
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

    // The only folder whose files are uploaded: the report form's photos.
    static std::string photosFolder();

    // Sets the first photo aside: off the queue (saved) with a note on standard error,
    // and on with the photos behind it. The rider hears one failure notice, when the
    // queue has run out, instead of the success notice.
    void setAsideFirst(const std::string& why);

private:
    void handleAnswer(const std::shared_ptr<PMImage>& image, int64_t sentOffset, const ApiResult& result);
    void fail();
    void save() const;
    // Sends the first record's next chunk; records done, unsendable or past their
    // bounds leave the queue in a loop, saved once; an emptied queue is told.
    void advance();
    void send(const std::shared_ptr<PMImage>& image, const std::string& bytes);
    // setAsideFirst without the save and the going on.
    void takeOffFirst(const std::string& why);
    // Why the record cannot be sent, if it cannot; a photo that moved with the
    // sandbox is found again (its path changes).
    static std::optional<std::string> whyUnsendable(PMImage& image, const std::string& folder);
    // The file of a record whose stored path is gone: a photo of the same name in this
    // sandbox's photos folder (the sandbox's absolute path changes between installs).
    static std::string relocated(const std::string& path, const std::string& folder);
    static int64_t maxRequests(int64_t size);
    static int64_t maxBytesSent(int64_t size);
    static void notice(std::string text, bool staying);

    std::vector<std::shared_ptr<PMImage>> datas_;
    bool isFinish_ = true;
    int stalled_ = 0;
    // The photo being sent, and what it has cost so far.
    std::shared_ptr<PMImage> current_;
    int64_t requestsMade_ = 0;
    int64_t bytesSent_ = 0;
    // A record was set aside since the queue last emptied or failed.
    bool dropped_ = false;
    TarvexEngine::Request request_;
};
