// The report platform as the uploader meets it: a chunk is taken only where the held
// bytes end, with the length and check value it claims; a complete photo is checked
// against its MD5; the answer always names the bytes held. And the geocoder's answers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/foundation/Crypto.h"
#include "sim/ReportOperations.h"

namespace {

using sim::ReportPlatform;

// Deterministic bytes: byte i is seed + 31·i truncated to char, so different seeds give different
// photos of the same size.
std::string bytesOf(size_t size, char seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char(seed + i * 31);
    return bytes;
}

// Builds a /postAlarmPic upload whose size and xor fields default to the true length and
// sim::partCheckValue of data; passing size or check lets a step claim a wrong value.
sim::Call chunk(const std::string& md5, size_t total, int64_t offset, const std::string& data,
                std::optional<std::string> size = std::nullopt, std::optional<int32_t> check = std::nullopt) {
    sim::Call call;
    call.method = "POST";
    call.path = "/postAlarmPic";
    call.params = {{"md5", md5},
                   {"total_size", std::to_string(total)},
                   {"offset", std::to_string(offset)},
                   {"size", size.value_or(std::to_string(data.size()))},
                   {"xor", std::to_string(check.value_or(sim::partCheckValue(data)))}};
    call.uploads.push_back({"content", "pic", "image/jpeg", data});
    return call;
}

// The offset the answer names, -1 without one, -2 for a failure.
int64_t answered(const sim::Reply& reply) {
    auto value = kit::Value::parseJSON(reply.body);
    if (!value || !(*value)["success"].asBool()) return -2;
    // A successful reply without an offset member gives -1, as a steered Missing answer and a text
    // report do.
    const kit::Value* offset = (*value)["data"].find("offset");
    return offset ? offset->asInt64() : -1;
}

// The steps share one platform and run in order. The held bytes stay at 10240 through the repeat,
// the gap, the wrong size or check, the empty and the overlong chunk, then grow to 20480 and
// 25000. A non-whole or unrepresentable size, another total for the same MD5 and a non-MD5 id all
// fail.
TEST(ReportPlatformChunks, TakesOnlyAChunkThatFitsWhereTheBytesEnd) {
    const std::string photo = bytesOf(25000, 3);
    const std::string md5 = kit::md5Hex(photo);
    ReportPlatform platform;
    struct Step {
        const char* name;
        sim::Call call;
        int64_t answer;
    };
    const std::vector<Step> steps = {
        {"the first chunk", chunk(md5, 25000, 0, photo.substr(0, 10240)), 10240},
        {"the same chunk again", chunk(md5, 25000, 0, photo.substr(0, 10240)), 10240},
        {"a gap", chunk(md5, 25000, 20480, photo.substr(20480)), 10240},
        {"a size that lies", chunk(md5, 25000, 10240, photo.substr(10240, 10240), "10000"), 10240},
        {"a size that is not whole", chunk(md5, 25000, 10240, photo.substr(10240, 10240), "10240.5"), -2},
        {"a size no integer holds", chunk(md5, 25000, 10240, photo.substr(10240, 10240), "1e300"), -2},
        {"a wrong check value", chunk(md5, 25000, 10240, photo.substr(10240, 10240), std::nullopt, 12345), 10240},
        {"an empty chunk", chunk(md5, 25000, 10240, ""), 10240},
        {"past the end", chunk(md5, 25000, 10240, photo.substr(10240) + "xx"), 10240},
        {"the second chunk", chunk(md5, 25000, 10240, photo.substr(10240, 10240)), 20480},
        {"the last chunk", chunk(md5, 25000, 20480, photo.substr(20480)), 25000},
        {"anything after completion", chunk(md5, 25000, 0, photo.substr(0, 10240)), 25000},
        {"another total for the same photo", chunk(md5, 26000, 0, photo.substr(0, 10240)), -2},
        {"not an MD5", chunk("photo", 25000, 0, photo.substr(0, 10240)), -2},
    };
    for (const auto& step : steps) EXPECT_EQ(answered(platform.postAlarmPic(step.call)), step.answer) << step.name;
    // Posts after completion neither add a photo nor count a second completion.
    ASSERT_EQ(platform.photos().size(), 1u);
    EXPECT_TRUE(platform.photos()[0].complete);
    EXPECT_EQ(platform.photos()[0].completions, 1);
    EXPECT_EQ(platform.photos()[0].bytes, photo);
}

TEST(ReportPlatformChunks, APhotoThatDoesNotMatchItsMd5StartsAgain) {
    const std::string photo = bytesOf(9000, 5);
    const std::string claimed = kit::md5Hex("another photo");
    ReportPlatform platform;
    // A whole photo that does not match its MD5 is dropped: the answer is offset 0 and the restart
    // is counted.
    EXPECT_EQ(answered(platform.postAlarmPic(chunk(claimed, 9000, 0, photo))), 0);
    EXPECT_FALSE(platform.photos()[0].complete);
    EXPECT_EQ(platform.photos()[0].restarts, 1);
}

TEST(ReportPlatformChunks, SteeredAnswersForTheClientsTests) {
    const std::string photo = bytesOf(25000, 9);
    const std::string md5 = kit::md5Hex(photo);
    ReportPlatform platform;
    // Smaller with 4096 answers 10240 - 4096 = 6144, and Missing leaves the offset out; with -1,
    // Stall answers 20480 for all three posts and the photo never completes.
    platform.setAnswer(ReportPlatform::Answer::Smaller, 4096, 1);
    EXPECT_EQ(answered(platform.postAlarmPic(chunk(md5, 25000, 0, photo.substr(0, 10240)))), 6144);
    platform.setAnswer(ReportPlatform::Answer::Missing, 0, 1);
    EXPECT_EQ(answered(platform.postAlarmPic(chunk(md5, 25000, 10240, photo.substr(10240, 10240)))), -1);
    platform.setAnswer(ReportPlatform::Answer::Stall, 0, -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(answered(platform.postAlarmPic(chunk(md5, 25000, 20480, photo.substr(20480)))), 20480);
    EXPECT_FALSE(platform.photos()[0].complete);
}

TEST(ReportPlatformReports, KeepsTheFormFieldsAndRefusesAReportWithoutDescriptionOrPhone) {
    ReportPlatform platform;
    sim::Call call;
    call.path = "/postAlarmContent";
    call.params = {{"description", "有人打架"}, {"phone", "13800138000"}, {"pic", "a_1"}, {"lat", "22.543100"}};
    // A complete form succeeds without an offset; a form without a description fails and is not
    // kept, so only the first report is stored.
    EXPECT_EQ(answered(platform.postAlarmContent(call)), -1);
    call.params = {{"phone", "13800138000"}};
    EXPECT_EQ(answered(platform.postAlarmContent(call)), -2);
    ASSERT_EQ(platform.reports().size(), 1u);
    EXPECT_EQ(platform.reports()[0]["description"].asString(), "有人打架");
    EXPECT_EQ(platform.reports()[0]["pic"].asString(), "a_1");
}

}  // namespace
