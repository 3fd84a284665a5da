#pragma once
// What the report tests share: the application against the simulator with the uploader
// forgotten between processes, photos made to order, and the report platform's view of
// the uploads.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/PublicChecksums.h"
#include "kit/foundation/Paths.h"
#include "kit/ui/Image.h"
#include "report/ImageHTTPUploadManager.h"
#include "report/PMImage.h"
#include "sim/ReportOperations.h"
#include "support/AppTesting.h"

namespace report_testing {

// A photo of that many pixels whose JPEG does not shrink to nothing: every pixel its
// own colour from a seeded sequence.
inline std::shared_ptr<kit::Image> noisyPhoto(int width, int height, uint32_t seed = 1) {
    auto image = std::make_shared<kit::Image>(width, height);
    uint32_t state = seed * 2654435761u + 1;
    uint32_t* pixels = image->data();
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        state = state * 1664525u + 1013904223u;
        pixels[i] = 0xFF000000u | (state >> 8);
    }
    return image;
}

// Bytes that stand for a JPEG file, different for each seed.
inline std::string photoBytes(size_t size, uint32_t seed = 7) {
    std::string bytes(size, '\0');
    uint32_t state = seed;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 16);
    }
    return bytes;
}

// A photo file in this sandbox's photos folder and its record, as the form makes them.
inline std::shared_ptr<PMImage> photoFile(const std::string& name, size_t size, uint32_t seed = 7) {
    const std::string folder = kit::paths::join(kit::paths::documents(), "photos");
    kit::paths::createDirectories(folder);
    const std::string path = kit::paths::join(folder, name);
    const std::string bytes = photoBytes(size, seed);
    EXPECT_TRUE(kit::paths::writeFileAtomically(path, bytes));
    auto record = std::make_shared<PMImage>();
    record->setPath(path);
    record->setSize(int64_t(size));
    record->setMd5(Public::md5FromData(bytes));
    return record;
}

class ReportTest : public testing_support::AppTest {
protected:
    void SetUp() override {
        ImageHTTPUploadManager::resetForTests();
        AppTest::SetUp();
    }
    void TearDown() override {
        ImageHTTPUploadManager::resetForTests();
        AppTest::TearDown();
    }
    // A new process on the same sandbox.
    kit::Driver& relaunchApp() {
        ImageHTTPUploadManager::resetForTests();
        return relaunch();
    }

    // The chunk requests the platform received, oldest first.
    std::vector<sim::Call> chunkRequests() const {
        std::vector<sim::Call> chunks;
        for (const auto& call : simulator.requests())
            if (call.path == "/postAlarmPic") chunks.push_back(call);
        return chunks;
    }
    std::vector<int64_t> chunkOffsets() const {
        std::vector<int64_t> offsets;
        for (const auto& call : chunkRequests()) offsets.push_back(int64_t(call.number("offset").value_or(-1)));
        return offsets;
    }
    const sim::ReportPlatform::Photo* platformPhoto(const std::string& md5) {
        photos_ = simulator.reportPlatform().photos();
        for (const auto& photo : photos_)
            if (photo.md5 == md5) return &photo;
        return nullptr;
    }
    // The queue as the settings file on disk holds it.
    static std::vector<std::shared_ptr<PMImage>> savedQueue() {
        auto text = kit::paths::readFile(kit::UserDefaults::filePath());
        auto stored = text ? kit::Value::parseJSON(*text) : std::nullopt;
        const kit::Value* queue = stored ? stored->find(PMImage::kLocalKey) : nullptr;
        return queue ? PMImage::buildUpWithValue(*queue) : std::vector<std::shared_ptr<PMImage>>{};
    }

private:
    std::vector<sim::ReportPlatform::Photo> photos_;
};

}  // namespace report_testing
