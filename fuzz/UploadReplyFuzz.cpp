// Answers of the report platform, through the API client's reply handling, into the
// photo uploader. The input is a sequence of replies separated by a blank line; each
// chunk request takes the next one (a request after the last gets an HTTP error). Two
// photos are queued before the uploader starts, as a launch finds them.
// Besides crashes, leaks and undefined behaviour, it aborts when
//   - a chunk request carries no bytes, or bytes from before or after the file, or
//     bytes other than the file's at its offset;
//   - a second request is sent while one is out;
//   - a photo leaves the queue without an answer that said the server holds all of it;
//   - the queue in memory and the queue saved on disk differ once the uploader rests.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "FuzzWorld.h"

#include "core/PublicChecksums.h"
#include "core/PublicMigration.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpEngine.h"
#include "report/ImageHTTPUploadManager.h"
#include "report/PMImage.h"
#include "util/DictionaryHelpers.h"

namespace {

using kit::Value;

constexpr kit::TimeInterval kStart = 1400000000.0;

[[noreturn]] void violated(const char* what) {
    std::fprintf(stderr, "UploadReplyFuzz: %s\n", what);
    std::abort();
}

struct Photo {
    std::string path;
    std::string bytes;
    std::string md5;
    bool serverHasAll = false;  // an answer said the whole file is there
};

std::map<std::string, Photo> photos;  // by md5
std::deque<std::string> replies;

// What the client reads from a reply, as its envelope handling does.
std::optional<int64_t> answeredOffset(std::string body) {
    std::erase_if(body, [](char c) { return c == '\r' || c == '\n'; });
    auto parsed = Value::parseJSON(body);
    if (!parsed || !parsed->isDictionary() || !getBoolValueForKey(*parsed, "success", false)) return std::nullopt;
    const Value* data = parsed->find("data");
    if (!data || !data->isDictionary()) return std::nullopt;
    return getLongLongValueValueForKey(*data, "offset", 0);
}

std::optional<kit::net::HttpEngine::StubResponse> answer(const kit::net::HttpOperation& request) {
    if (TarvexEngine::shareEngine()->engine().operations().size() > 1) violated("two chunk requests at once");
    const Value& fields = request.parameters();
    auto photo = photos.find(fields["md5"].asString());
    if (photo == photos.end()) violated("a request for a photo never queued");
    if (request.parts().size() != 1 || request.parts()[0].data.empty()) violated("an empty chunk");
    const int64_t offset = std::stoll(fields["offset"].asString());
    const std::string& chunk = request.parts()[0].data;
    if (offset < 0 || size_t(offset) + chunk.size() > photo->second.bytes.size()) violated("bytes outside the file");
    if (photo->second.bytes.compare(size_t(offset), chunk.size(), chunk) != 0) violated("bytes not the file's");
    if (fields["size"].asString() != std::to_string(chunk.size())) violated("a size that is not the chunk's");

    kit::net::HttpEngine::StubResponse response{500, ""};
    if (!replies.empty()) {
        response = {200, replies.front()};
        replies.pop_front();
        if (auto wanted = answeredOffset(response.body); wanted && *wanted >= int64_t(photo->second.bytes.size()))
            photo->second.serverHasAll = true;
    }
    return response;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_world::start("upload", kStart);
    kit::net::HttpEngine::setResponder(answer);
    Public::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_world::clock->set(kStart);
    ImageHTTPUploadManager::resetForTests();
    kit::RunLoop::main().reset();
    const std::string folder = kit::paths::join(kit::paths::documents(), "photos");
    std::filesystem::remove_all(folder);
    kit::paths::createDirectories(folder);

    replies = fuzz_world::splitReplies(data, size);

    photos.clear();
    std::vector<std::shared_ptr<PMImage>> queue;
    for (size_t length : {25000, 3000}) {
        Photo photo;
        photo.path = kit::paths::join(folder, "IMG-" + std::to_string(length) + ".jpg");
        for (size_t i = 0; i < length; ++i) photo.bytes.push_back(char(i * 13 + length));
        photo.md5 = Public::md5FromData(photo.bytes);
        kit::paths::writeFileAtomically(photo.path, photo.bytes);
        auto record = std::make_shared<PMImage>();
        record->setPath(photo.path);
        record->setSize(int64_t(length));
        record->setMd5(photo.md5);
        queue.push_back(record);
        photos[photo.md5] = photo;
    }
    PMImage::saveToLocal(queue);

    auto uploader = ImageHTTPUploadManager::sharedManager();
    // Each answer arrives on a later turn of the run loop; a bounded number of turns
    // covers every reply of the input and the error after them.
    for (size_t turn = 0; turn < replies.size() + 8 && !uploader->isFinish(); ++turn) {
        kit::RunLoop::main().runFor(1.0);
    }
    kit::RunLoop::main().runFor(1.0);
    if (!uploader->isFinish()) violated("the uploader never came to rest");

    std::vector<std::string> left;
    for (const auto& record : uploader->datas()) left.push_back(record->md5());
    for (const auto& [md5, photo] : photos)
        if (std::find(left.begin(), left.end(), md5) == left.end() && !photo.serverHasAll)
            violated("a photo left the queue before the server held it");
    const auto saved = PMImage::localData();
    if (saved.size() != uploader->datas().size()) violated("the saved queue differs from the queue");
    for (size_t i = 0; i < saved.size(); ++i)
        if (!(*saved[i] == *uploader->datas()[i])) violated("the saved queue differs from the queue");
    ImageHTTPUploadManager::resetForTests();
    return 0;
}
