// The resumable uploader against the simulator's report platform, which steers every
// upload by the offset it answers: chunking, the server's word over the client's, one
// request at a time in queue order, what is saved when, every failure of the request,
// and records whose files are gone.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/Reachability.h"
#include "kit/ui/StatusBarNotice.h"
#include "report/ImageHTTPUploadManager.h"
#include "sim/Fault.h"
#include "report/ReportTesting.h"
#include "support/Patience.h"

namespace {

using report_testing::photoFile;
using Kind = sim::Fault::Kind;
using Answer = sim::ReportPlatform::Answer;

std::vector<std::string> notices() { return kit::StatusBarNotice::shownTexts(); }

size_t count(const std::vector<std::string>& texts, const std::string& text) {
    return size_t(std::count(texts.begin(), texts.end(), text));
}

class Uploader : public report_testing::ReportTest {
protected:
    std::shared_ptr<ImageHTTPUploadManager> uploader() { return ImageHTTPUploadManager::sharedManager(); }
    bool complete(const PMImage& image) {
        auto photo = platformPhoto(image.md5());
        return photo && photo->complete && photo->completions == 1;
    }
};

TEST_F(Uploader, SendsChunksWhereTheServerSaysUntilItHoldsTheWholePhoto) {
    auto photo = photoFile("IMG-20240510080000.jpg", 25000);
    uploader()->sendImages({photo});
    EXPECT_FALSE(uploader()->isFinish());
    settle();

    auto chunks = chunkRequests();
    ASSERT_EQ(chunks.size(), 3u);
    const std::string bytes = *kit::paths::readFile(photo->path());
    const int64_t offsets[] = {0, 10240, 20480};
    const size_t sizes[] = {10240, 10240, 4520};
    for (size_t i = 0; i < chunks.size(); ++i) {
        const auto& call = chunks[i];
        EXPECT_EQ(call.param("md5"), photo->md5());
        EXPECT_EQ(call.param("total_size"), "25000");
        EXPECT_EQ(call.param("offset"), std::to_string(offsets[i]));
        EXPECT_EQ(call.param("size"), std::to_string(sizes[i]));
        ASSERT_EQ(call.uploads.size(), 1u);
        EXPECT_EQ(call.uploads[0].field, "content");
        EXPECT_EQ(call.uploads[0].fileName, "pic");
        EXPECT_EQ(call.uploads[0].contentType, "image/jpeg");
        EXPECT_EQ(call.uploads[0].data, bytes.substr(size_t(offsets[i]), sizes[i]));
        EXPECT_EQ(call.param("xor"), std::to_string(Public::transform(call.uploads[0].data)));
        EXPECT_EQ(call.param("posmaptype"), "G_NORMAL_MAP");
    }
    EXPECT_TRUE(complete(*photo));
    EXPECT_TRUE(uploader()->isFinish());
    EXPECT_TRUE(uploader()->datas().empty());
    EXPECT_TRUE(savedQueue().empty());
    EXPECT_EQ(notices(), (std::vector<std::string>{"正在发送图片0%", "正在发送图片40%", "正在发送图片81%", "图片发送成功"}));
    // The success text hides itself after a second.
    kit::RunLoop::main().runFor(kit::StatusBarNotice::dismissDelay);
    EXPECT_EQ(kit::StatusBarNotice::text(), "");
}

TEST_F(Uploader, TheServersOffsetDecidesWhereTheNextChunkStarts) {
    struct Case {
        const char* name;
        Answer answer;
        int64_t by;
        std::vector<int64_t> offsets;  // of the chunks sent
    };
    const std::vector<Case> cases = {
        // The server says it holds less than it does: the client goes back there; the
        // server, holding more, refuses that chunk and names its real offset.
        {"a smaller offset", Answer::Smaller, 4096, {0, 6144, 10240, 20480}},
        {"no offset", Answer::Missing, 0, {0, 0, 10240, 20480}},
    };
    for (const auto& c : cases) {
        simulator.reportPlatform().reset();
        simulator.clearRequests();
        auto photo = photoFile(std::string("IMG-") + c.name + ".jpg", 25000, uint32_t(c.by + 3));
        simulator.reportPlatform().setAnswer(c.answer, c.by, 1);
        uploader()->sendImages({photo});
        settle();
        EXPECT_EQ(chunkOffsets(), c.offsets) << c.name;
        EXPECT_TRUE(complete(*photo)) << c.name;
        EXPECT_TRUE(uploader()->datas().empty()) << c.name;
    }
}

TEST_F(Uploader, OneRequestAtATimeInQueueOrderWithLaterPhotosBehind) {
    auto first = photoFile("IMG-1.jpg", 21000, 1);
    auto second = photoFile("IMG-2.jpg", 5000, 2);
    auto third = photoFile("IMG-3.jpg", 12000, 3);
    uploader()->sendImages({first, second});
    // Handed over while the first chunk is out: no second sequence starts.
    uploader()->sendImages({third});
    EXPECT_EQ(TarvexEngine::shareEngine()->engine().operations().size(), 1u);
    EXPECT_EQ(savedQueue().size(), 3u) << "every hand-over is saved at once";
    settle();

    std::vector<std::string> order;
    for (const auto& call : chunkRequests()) order.push_back(call.param("md5") + "@" + call.param("offset"));
    const std::vector<std::string> expected = {
        first->md5() + "@0",  first->md5() + "@10240", first->md5() + "@20480",
        second->md5() + "@0", third->md5() + "@0",     third->md5() + "@10240",
    };
    EXPECT_EQ(order, expected);
    for (const auto& photo : {first, second, third}) EXPECT_TRUE(complete(*photo));
    EXPECT_EQ(count(notices(), "图片发送成功"), 1u);
}

TEST_F(Uploader, EveryChunkIsSentOnlyAfterTheOffsetBeforeItWasSaved) {
    auto photo = photoFile("IMG-saved.jpg", 45000);
    // What the settings file on disk held for the photo when each chunk arrived: a
    // process killed at that moment would resume from there.
    auto saved = std::make_shared<std::vector<std::pair<int64_t, int64_t>>>();
    auto mutex = std::make_shared<std::mutex>();
    simulator.setLogger([saved, mutex, md5 = photo->md5()](const sim::Call& call, int) {
        if (call.path != "/postAlarmPic") return;
        int64_t onDisk = -1;
        for (const auto& record : savedQueue())
            if (record->md5() == md5) onDisk = record->offset();
        std::lock_guard lock(*mutex);
        saved->emplace_back(int64_t(call.number("offset").value_or(-1)), onDisk);
    });
    uploader()->sendImages({photo});
    settle();
    simulator.setLogger(nullptr);
    std::lock_guard lock(*mutex);
    ASSERT_EQ(saved->size(), 5u);
    for (const auto& [sent, onDisk] : *saved) EXPECT_GE(onDisk, sent) << "chunk at " << sent;
}

TEST_F(Uploader, AFailureKeepsTheQueueAndTheNextLaunchResumesFromTheServersOffset) {
    auto photo = photoFile("IMG-resume.jpg", 25000);
    // The platform takes the first chunk, but its answer is lost.
    sim::Fault lost;
    lost.kind = Kind::Status;
    simulator.setFault("/postAlarmPic", lost);
    uploader()->sendImages({photo});
    settle();
    EXPECT_TRUE(uploader()->isFinish());
    EXPECT_EQ(count(notices(), "图片发送失败"), 1u);
    ASSERT_EQ(savedQueue().size(), 1u);
    EXPECT_EQ(savedQueue()[0]->offset(), 0);
    EXPECT_EQ(chunkOffsets(), (std::vector<int64_t>{0})) << "nothing is retried by itself";

    // The next launch resumes at once; the platform names the offset it holds.
    relaunchApp();
    settle();
    EXPECT_EQ(chunkOffsets(), (std::vector<int64_t>{0, 0, 10240, 20480}));
    EXPECT_TRUE(complete(*photo));
    EXPECT_TRUE(savedQueue().empty());
}

TEST_F(Uploader, EveryFaultOfTheChunkRequestFailsOnceLosesNothingAndTheNextHandOverResumes) {
    struct Case {
        const char* name;
        sim::Fault fault;
        bool failsUpload;
        const char* toast;  // the client's default toast, "" for none
    };
    auto fault = [](Kind kind, auto... setup) {
        sim::Fault f;
        f.kind = kind;
        (setup(f), ...);
        return f;
    };
    const std::vector<Case> cases = {
        {"HTTP error", fault(Kind::Status, [](sim::Fault& f) { f.status = 503; }), true, ""},
        {"dropped connection", fault(Kind::Drop, [](sim::Fault& f) { f.sticky = true; }), true, ""},
        {"no answer", fault(Kind::Timeout), true, ""},
        {"empty reply", fault(Kind::Empty), true, "查询失败"},
        {"truncated reply", fault(Kind::Truncated), true, "查询失败"},
        {"not JSON", fault(Kind::NotJson), true, "查询失败"},
        {"data as a text", fault(Kind::DataAsText), true, ""},
        {"envelope failure", fault(Kind::Envelope, [](sim::Fault& f) { f.errcode = 10000; }), true, "查询失败"},
        {"data not an object", fault(Kind::Body, [](sim::Fault& f) { f.body = R"({"success":true,"data":[1]})"; }),
         true, ""},
        {"redirect", fault(Kind::Redirect, [](sim::Fault& f) { f.location = "http://example.com/"; }), true, ""},
        {"numbers as texts", fault(Kind::NumbersAsText), false, ""},
        {"late answer", fault(Kind::Delay, [](sim::Fault& f) { f.delay = 0.2; }), false, ""},
        {"gzip", fault(Kind::Gzip, [](sim::Fault& f) { f.size = 4096; }), false, ""},
    };
    // The client's toasts need the application's window.
    launch();
    settle();
    uint32_t seed = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        simulator.clearRequests();
        kit::StatusBarNotice::resetForTests();
        testing_support::clearToast();
        ++seed;
        auto photo = photoFile("IMG-" + std::to_string(seed) + ".jpg", 15000, seed);
        simulator.setFault("/postAlarmPic", c.fault);
        uploader()->sendImages({photo});
        if (c.fault.kind == Kind::Timeout) {
            ASSERT_TRUE(awaitRequests(1));
            kit::RunLoop::main().runFor(30);
        }
        settle();
        simulator.clearFaults();
        EXPECT_EQ(count(notices(), "图片发送失败"), c.failsUpload ? 1u : 0u);
        EXPECT_EQ(testing_support::toast(), c.toast);
        EXPECT_TRUE(uploader()->isFinish());
        if (!c.failsUpload) {
            EXPECT_TRUE(complete(*photo));
            EXPECT_TRUE(savedQueue().empty());
            continue;
        }
        ASSERT_EQ(savedQueue().size(), 1u) << "the failed photo stays queued";
        EXPECT_EQ(savedQueue()[0]->md5(), photo->md5());

        ++seed;
        auto next = photoFile("IMG-" + std::to_string(seed) + "-next.jpg", 3000, seed);
        uploader()->sendImages({next});
        settle();
        EXPECT_TRUE(complete(*photo)) << "resumed first";
        EXPECT_TRUE(complete(*next));
        EXPECT_TRUE(savedQueue().empty());
        EXPECT_EQ(notices().back(), "图片发送成功");
    }
}

TEST_F(Uploader, AServerThatNeverMovesOnFailsInsteadOfLoopingForEver) {
    auto stuck = photoFile("IMG-stuck.jpg", 25000, 1);
    simulator.reportPlatform().setAnswer(Answer::Stall, 0, -1);
    uploader()->sendImages({stuck});
    settle();
    // Three answers in a row that take it no further.
    EXPECT_EQ(chunkOffsets(), (std::vector<int64_t>{0, 0, 0}));
    EXPECT_TRUE(uploader()->isFinish());
    EXPECT_EQ(count(notices(), "图片发送失败"), 1u);
    EXPECT_EQ(savedQueue().size(), 1u);

    simulator.reportPlatform().setAnswer(Answer::Normal);
    auto next = photoFile("IMG-next.jpg", 2000, 2);
    uploader()->sendImages({next});
    settle();
    EXPECT_TRUE(complete(*stuck));
    EXPECT_TRUE(complete(*next));
}

// The file's bytes changed after it was queued, not its length: every time the server
// holds it all, its MD5 fails and the server asks for it from the start again.
TEST_F(Uploader, APhotoTheServerKeepsSendingBackToItsStartIsSetAsideAndThePhotosBehindGoOn) {
    auto changed = photoFile("IMG-changed.jpg", 15000, 1);
    ASSERT_TRUE(kit::paths::writeFileAtomically(changed->path(), report_testing::photoBytes(15000, 2)));
    auto behind = photoFile("IMG-behind.jpg", 12000, 3);
    testing::internal::CaptureStderr();
    uploader()->sendImages({changed, behind});
    settle();
    const std::string log = testing::internal::GetCapturedStderr();

    std::vector<int64_t> offsets;
    for (const auto& call : chunkRequests())
        if (call.param("md5") == changed->md5()) offsets.push_back(int64_t(call.number("offset").value_or(-1)));
    // Sent whole three times: the server may lose what it held twice and be forgiven.
    EXPECT_EQ(offsets, (std::vector<int64_t>{0, 10240, 0, 10240, 0, 10240}));
    EXPECT_NE(log.find(changed->md5()), std::string::npos);
    EXPECT_TRUE(complete(*behind));
    EXPECT_TRUE(uploader()->isFinish());
    EXPECT_TRUE(savedQueue().empty());
    EXPECT_EQ(count(notices(), "图片发送失败"), 1u);
    EXPECT_EQ(count(notices(), "图片发送成功"), 0u) << "not every photo arrived";
    EXPECT_TRUE(kit::paths::fileExists(changed->path())) << "set aside, not deleted";

    // Nothing of it is sent at the next launch.
    simulator.clearRequests();
    relaunchApp();
    settle();
    EXPECT_TRUE(chunkRequests().empty());
}

// A kill can come between the restarts: the count travels with the saved record, so
// the next launch goes on counting instead of starting over.
TEST_F(Uploader, RestartsCountedByAnEarlierLaunchStillCount) {
    auto changed = photoFile("IMG-changed.jpg", 15000, 1);
    ASSERT_TRUE(kit::paths::writeFileAtomically(changed->path(), report_testing::photoBytes(15000, 2)));
    changed->setRestarts(2);
    auto behind = photoFile("IMG-behind.jpg", 5000, 3);
    PMImage::saveToLocal({changed, behind});
    ASSERT_EQ(savedQueue().at(0)->restarts(), 2);
    launch();
    settle();
    std::vector<int64_t> offsets;
    for (const auto& call : chunkRequests())
        if (call.param("md5") == changed->md5()) offsets.push_back(int64_t(call.number("offset").value_or(-1)));
    EXPECT_EQ(offsets, (std::vector<int64_t>{0, 10240}));
    EXPECT_TRUE(complete(*behind));
    EXPECT_TRUE(savedQueue().empty());
    EXPECT_EQ(count(notices(), "图片发送失败"), 1u);
}

// What a kill right after the last accepted chunk leaves: a record whose offset is its
// size. The server holds the whole photo; the next launch only takes the record off.
TEST_F(Uploader, ASavedRecordTheServerHoldsWhollyIsDroppedQuietlyAtLaunch) {
    auto done = photoFile("IMG-done.jpg", 12000);
    done->setOffset(12000);
    PMImage::saveToLocal({done});
    launch();
    settle();
    EXPECT_TRUE(chunkRequests().empty());
    EXPECT_EQ(notices(), (std::vector<std::string>{"图片发送成功"}));
    EXPECT_TRUE(savedQueue().empty());
    EXPECT_TRUE(uploader()->isFinish());
}

// Servers that keep the upload moving without ever holding the photo: it is set aside
// within three times its chunks in requests (13 chunks here), with one failure notice,
// and the photo behind it goes on.
TEST_F(Uploader, AServerThatMovesWithoutEverHoldingThePhotoEndsInOneFailureWithinTheBound) {
    struct Case {
        const char* name;
        Answer answer;
    } cases[] = {{"back to 0 after every second chunk", Answer::Oscillate}, {"one byte an answer", Answer::OneByte}};
    uint32_t seed = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        simulator.clearRequests();
        kit::StatusBarNotice::resetForTests();
        auto photo = photoFile(std::string("IMG-") + c.name + ".jpg", 125000, ++seed);
        auto behind = photoFile(std::string("IMG-behind-") + c.name + ".jpg", 3000, ++seed);
        simulator.reportPlatform().setAnswer(c.answer, 0, -1);
        testing::internal::CaptureStderr();
        uploader()->sendImages({photo});
        ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return uploader()->isFinish(); }, testing_support::kPatience));
        settle();
        testing::internal::GetCapturedStderr();
        const size_t requests = chunkRequests().size();
        EXPECT_GT(requests, 2u);
        EXPECT_LE(requests, 39u);
        EXPECT_EQ(count(notices(), "图片发送失败"), 1u);
        EXPECT_EQ(count(notices(), "图片发送成功"), 0u);
        EXPECT_TRUE(uploader()->datas().empty());
        EXPECT_TRUE(savedQueue().empty());

        simulator.reportPlatform().setAnswer(Answer::Normal);
        uploader()->sendImages({behind});
        settle();
        EXPECT_TRUE(complete(*behind));
    }
}

// A queue of tens of thousands of records whose files are gone (or that name files
// outside the photos folder) is worked through in a loop at launch: no request, no
// crash, one failure notice, and the queue saved empty.
TEST_F(Uploader, AHugeQueueOfUnsendableRecordsIsDroppedAtLaunchWithOneNotice) {
    std::vector<std::shared_ptr<PMImage>> queue;
    for (int i = 0; i < 30000; ++i) {
        auto record = std::make_shared<PMImage>();
        record->setPath(kit::paths::join(kit::paths::join(kit::paths::documents(), "photos"),
                                         "IMG-missing-" + std::to_string(i) + ".jpg"));
        record->setMd5(std::string(32, 'a'));
        record->setSize(10000);
        queue.push_back(record);
    }
    // A file outside the photos folder, at its real size: not the form's, never sent.
    const std::string outside = kit::paths::join(kit::paths::temporary(), "passwd");
    ASSERT_TRUE(kit::paths::writeFileAtomically(outside, "root:x:0:0:root:/root:/bin/sh\n"));
    auto foreign = std::make_shared<PMImage>();
    foreign->setPath(outside);
    foreign->setMd5(std::string(32, 'b'));
    foreign->setSize(31);
    queue.insert(queue.begin() + 15000, foreign);
    // A link in the photos folder to that file is no photo either.
    auto linked = photoFile("IMG-link.jpg", 10, 3);
    kit::paths::removeItem(linked->path());
    ASSERT_EQ(::symlink(outside.c_str(), linked->path().c_str()), 0);
    linked->setSize(31);
    queue.push_back(linked);
    PMImage::saveToLocal(queue);

    testing::internal::CaptureStderr();
    launch();
    settle();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(driver->screenText().empty()) << "the first screen is there";
    EXPECT_TRUE(chunkRequests().empty());
    EXPECT_EQ(count(notices(), "图片发送失败"), 1u);
    EXPECT_TRUE(savedQueue().empty());
    EXPECT_NE(log.find(foreign->md5()), std::string::npos);
}

TEST_F(Uploader, OutOfRangeOffsetsAreClampedToTheFile) {
    struct Case {
        const char* name;
        const char* body;
    };
    const std::vector<Case> cases = {
        {"negative", R"({"success":true,"data":{"offset":-5000}})"},
        {"beyond the file", R"({"success":true,"data":{"offset":99999999999}})"},
    };
    uint32_t seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        simulator.clearRequests();
        auto photo = photoFile(std::string("IMG-") + c.name + ".jpg", 15000, ++seed);
        sim::Fault f;
        f.kind = Kind::Body;
        f.body = c.body;
        simulator.setFault("/postAlarmPic", f);
        uploader()->sendImages({photo});
        settle();
        // Negative: sent again from 0; beyond: taken as all of it, dropped without a
        // request for bytes before or after the file.
        for (int64_t offset : chunkOffsets()) {
            EXPECT_GE(offset, 0);
            EXPECT_LT(offset, 15000);
        }
        for (const auto& call : chunkRequests()) EXPECT_FALSE(call.uploads.empty() || call.uploads[0].data.empty());
        EXPECT_TRUE(uploader()->datas().empty());
    }
}

TEST_F(Uploader, RecordsWhoseFilesAreGoneAreDroppedWithoutAnEmptyChunk) {
    auto gone = photoFile("IMG-gone.jpg", 8000, 1);
    kit::paths::removeItem(gone->path());
    // Saved by an earlier install, whose sandbox had another absolute path.
    auto moved = photoFile("IMG-moved.jpg", 12000, 2);
    moved->setPath("/var/old-sandbox/Documents/photos/IMG-moved.jpg");
    auto changed = photoFile("IMG-changed.jpg", 9000, 3);
    changed->setSize(9100);
    auto folder = photoFile("IMG-folder.jpg", 100, 4);
    kit::paths::removeItem(folder->path());
    kit::paths::createDirectories(folder->path());
    auto good = photoFile("IMG-good.jpg", 5000, 5);

    testing::internal::CaptureStderr();
    uploader()->sendImages({gone, moved, changed, folder, good});
    settle();
    const std::string log = testing::internal::GetCapturedStderr();

    std::vector<std::string> sent;
    for (const auto& call : chunkRequests()) {
        sent.push_back(call.param("md5"));
        ASSERT_FALSE(call.uploads.empty());
        EXPECT_FALSE(call.uploads[0].data.empty()) << "no empty chunk";
        EXPECT_NE(call.param("size"), "0");
    }
    sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{moved->md5(), good->md5()}));
    EXPECT_TRUE(complete(*moved));
    EXPECT_TRUE(complete(*good));
    EXPECT_TRUE(savedQueue().empty());
    for (const auto& dropped : {gone, changed, folder}) EXPECT_NE(log.find(dropped->md5()), std::string::npos);
    EXPECT_EQ(notices().back(), "图片发送失败") << "not every photo arrived";
}

TEST_F(Uploader, ALaunchWithoutNetworkFailsOnceAndKeepsTheQueue) {
    auto photo = photoFile("IMG-offline.jpg", 12000);
    PMImage::saveToLocal({photo});
    kit::net::Reachability::setDeviceStatus(kit::net::NetworkStatus::NotReachable);
    launch();
    settle();
    EXPECT_EQ(count(notices(), "图片发送失败"), 1u);
    EXPECT_TRUE(chunkRequests().empty());
    ASSERT_EQ(savedQueue().size(), 1u);
    EXPECT_EQ(testing_support::toast(), "") << "a transport failure of an upload brings no toast";

    kit::net::Reachability::setDeviceStatus(kit::net::NetworkStatus::ReachableViaWiFi);
    relaunchApp();
    settle();
    EXPECT_TRUE(complete(*photo));
    EXPECT_TRUE(savedQueue().empty());
}

}  // namespace
