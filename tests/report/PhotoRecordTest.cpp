// The photo record, its saved queue, the report record and the numbers the uploader
// computes: what survives a restart must read back as it was written, and bad stored
// data must give an empty queue, never a crash or a half record.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/PublicChecksums.h"
#include "kit/foundation/UserDefaults.h"
#include "report/ImageHTTPUploadManager.h"
#include "report/PMAlarm.h"
#include "report/PMImage.h"
#include "support/CoreTesting.h"

namespace {

using kit::Value;

class PhotoRecord : public testing_support::CoreWorldTest {};

// Builds a record through its setters, in the same way the uploader fills one.
std::shared_ptr<PMImage> record(std::string path, std::string md5, int64_t offset, int64_t size) {
    auto image = std::make_shared<PMImage>();
    image->setPath(std::move(path));
    image->setMd5(std::move(md5));
    image->setOffset(offset);
    image->setSize(size);
    return image;
}

TEST_F(PhotoRecord, SavedQueueReadsBackAsWrittenAfterARestart) {
    const std::vector<std::shared_ptr<PMImage>> queue = {
        record("/sandbox/Documents/photos/IMG-20240510080000.jpg", std::string(32, 'a'), 10240, 25000),
        record("/sandbox/Documents/photos/IMG-20240510080000-2.jpg", std::string(32, 'b'), 0, 3'000'000'000LL),
    };
    PMImage::saveToLocal(queue);
    // Written at once: a process ending now keeps it.
    kit::UserDefaults::standard().reload();

    auto stored = kit::UserDefaults::standard().objectForKey(PMImage::kLocalKey);
    ASSERT_TRUE(stored && stored->isArray());
    EXPECT_EQ((*stored)[0]["offset"], Value("10240")) << "numbers are stored as decimal texts";
    EXPECT_EQ((*stored)[1]["size"], Value("3000000000"));

    auto read = PMImage::localData();
    ASSERT_EQ(read.size(), queue.size());
    // Records are compared whole, field by field, through PMImage's equality, and in queue order.
    for (size_t i = 0; i < queue.size(); ++i) EXPECT_EQ(*read[i], *queue[i]) << i;
}

TEST_F(PhotoRecord, MissingOrMalformedQueueIsEmpty) {
    const std::vector<std::pair<const char*, std::optional<Value>>> cases = {
        {"missing", std::nullopt},
        {"a text", Value("[{\"offset\": 1}]")},
        {"a dictionary", Value::dictionary({{"offset", 1}})},
        {"a number", Value(7)},
        {"null", Value()},
    };
    for (const auto& [name, stored] : cases) {
        auto& defaults = kit::UserDefaults::standard();
        // The key is removed before each case, so one case's value never leaks into the next.
        defaults.removeObjectForKey(PMImage::kLocalKey);
        if (stored) defaults.setObject(*stored, PMImage::kLocalKey);
        EXPECT_TRUE(PMImage::localData().empty()) << name;
    }
}

TEST_F(PhotoRecord, ReadsNumbersAndTextsAndDefaultsTheRest) {
    struct Case {
        const char* name;
        Value element;
        PMImage expected;
    };
    PMImage full;
    full.setPath("/p.jpg");
    full.setMd5("m");
    full.setOffset(20480);
    full.setSize(25000);
    // Texts and numbers both read as the same full record. An element that is not a dictionary, or
    // has fields of the wrong type, gives a default record in its place.
    const std::vector<Case> cases = {
        {"texts", Value::dictionary({{"offset", "20480"}, {"size", "25000"}, {"path", "/p.jpg"}, {"md5", "m"}}), full},
        {"numbers", Value::dictionary({{"offset", 20480}, {"size", 25000}, {"path", "/p.jpg"}, {"md5", "m"}}), full},
        {"not a dictionary", Value("IMG.jpg"), PMImage()},
        {"wrong types", Value::dictionary({{"offset", Value::array()}, {"size", Value()}}), PMImage()},
    };
    Value array = Value::array();
    for (const auto& c : cases) array.append(c.element);
    auto records = PMImage::buildUpWithValue(array);
    ASSERT_EQ(records.size(), cases.size()) << "a bad element gives a default record, not a gap";
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(*records[i], cases[i].expected) << cases[i].name;
    // A dictionary at the top level is not an array, so it gives no records at all.
    EXPECT_TRUE(PMImage::buildUpWithValue(Value::dictionary()).empty());
}

TEST(ChunkCheckValue, XorOfLittleEndianWords) {
    struct Case {
        std::vector<uint8_t> bytes;
        int32_t expected;
    };
    // The bytes are read as 32-bit little-endian words and XORed together; a tail of fewer than
    // four bytes is left out. So 01 00 00 00 and 02 00 00 00 give 1 XOR 2 = 3, and two equal words
    // cancel to 0.
    const std::vector<Case> cases = {
        {{0x01, 0, 0, 0, 0x02, 0, 0, 0, 0xFF}, 3},  // the trailing byte takes no part
        {{}, 0},
        {{0xAB, 0xCD, 0xEF}, 0},
        {{0x78, 0x56, 0x34, 0x12}, 0x12345678},
        {{0xFF, 0xFF, 0xFF, 0xFF}, -1},  // signed when the top bit is set
        {{0, 0, 0, 0x80}, INT32_MIN},
        {{0x0F, 0, 0, 0, 0x0F, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        const std::string bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(Public::transform(bytes), c.expected) << ::testing::PrintToString(c.bytes);
        // The uploader's copy must agree with Public::transform on every case.
        EXPECT_EQ(ImageHTTPUploadManager::transform(bytes), c.expected);
    }
}

TEST(UploadProgress, PercentNeverOverflowsNorLeavesRange) {
    struct Case {
        int64_t offset, size;
        int percent;
    };
    // The result is offset times 100 divided by size, truncated. So 10240 gives 1024000 / 25000 =
    // 40.96, which becomes 40, and 24999 gives 99. For 3e9 of 4e9 the product 3e11 needs 64 bits
    // and gives 75. Past the end clamps to 100, a negative offset gives 0, and a zero size gives 0
    // with no division.
    const std::vector<Case> cases = {
        {0, 25000, 0},          {10240, 25000, 40},          {25000, 25000, 100},
        {24999, 25000, 99},     {3'000'000'000LL, 4'000'000'000LL, 75},  // offset × 100 beyond 32 bits
        {30000, 25000, 100},    {-5, 25000, 0},              {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageHTTPUploadManager::percentOf(c.offset, c.size), c.percent) << c.offset << "/" << c.size;
}

TEST(ReportRecord, PicFieldAndDictionaryForm) {
    PMAlarm alarm;
    EXPECT_EQ(alarm.picField(), "") << "no photos: an empty field";
    alarm.images = {record("/a.jpg", "0123456789abcdef0123456789abcdef", 0, 1234),
                    record("/b.jpg", "fedcba9876543210fedcba9876543210", 0, 99)};
    // Each photo gives its md5, an underscore and its size. Photos are joined by semicolons in the
    // list's order.
    EXPECT_EQ(alarm.picField(), "0123456789abcdef0123456789abcdef_1234;fedcba9876543210fedcba9876543210_99");

    alarm.key = 7;
    alarm.date = 1715299200;
    alarm.coordinate = {22.5431, 114.0579};
    alarm.content = "车上有人打架";
    const Value dict = alarm.dictionaryValue();
    EXPECT_EQ(dict["key"], Value("7"));
    // The latitude is written with six decimals, so 22.5431 becomes 22.543100.
    EXPECT_EQ(dict["lat"], Value("22.543100"));
    EXPECT_EQ(dict["images"].size(), 2u);

    // The stored form reads back ("key" is read from "carid").
    Value stored = dict;
    // The key is read back from "carid", so the test sets it there as a number.
    stored.set("carid", 7);
    auto back = PMAlarm::initWithDict(stored);
    EXPECT_EQ(back->key, 7);
    EXPECT_EQ(back->date, 1715299200);
    EXPECT_EQ(back->content, "车上有人打架");
    EXPECT_DOUBLE_EQ(back->coordinate.latitude, 22.5431);
    ASSERT_EQ(back->images.size(), 2u);
    EXPECT_EQ(back->images[1]->size(), 99);
}

}  // namespace
