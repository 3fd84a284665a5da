// The tile files on disk: within their bound of bytes, least recently used out first,
// at opening (by the files' times, which outlive the process) and as they grow; what
// a kill left half-written is gone at opening.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/foundation/Paths.h"
#include "kit/map/TileDiskCache.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

class TileDiskCacheTest : public testing_support::WorldTest<> {
protected:
    std::string folder = kit::paths::join(kit::paths::caches(), "tiles/test");

    void plant(const std::string& name, size_t size, int minutesAgo) {
        const std::string path = kit::paths::join(folder, name);
        ASSERT_TRUE(kit::paths::createDirectories(fs::path(path).parent_path().string()));
        ASSERT_TRUE(kit::paths::writeFileAtomically(path, std::string(size, 't')));
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
    }
    bool has(const std::string& name) const { return kit::paths::fileExists(kit::paths::join(folder, name)); }
};

TEST_F(TileDiskCacheTest, TheLeastRecentlyUsedGoFirstAsItGrows) {
    kit::TileDiskCache cache(folder, 30);
    for (const char* name : {"15/1/1@2x.png", "15/1/2@2x.png", "15/1/3@2x.png"})
        ASSERT_TRUE(cache.write(name, std::string(10, 'a')));
    EXPECT_EQ(cache.totalBytes(), 30u);
    ASSERT_TRUE(cache.read("15/1/1@2x.png"));  // the oldest is used again
    ASSERT_TRUE(cache.write("15/1/4@2x.png", std::string(10, 'b')));
    EXPECT_FALSE(has("15/1/2@2x.png")) << "the least recently used went";
    EXPECT_TRUE(has("15/1/1@2x.png"));
    EXPECT_TRUE(has("15/1/4@2x.png"));
    EXPECT_EQ(cache.totalBytes(), 30u);
    EXPECT_FALSE(cache.read("15/1/2@2x.png"));

    // Written again, a file counts once, at its new size.
    ASSERT_TRUE(cache.write("15/1/4@2x.png", std::string(5, 'c')));
    EXPECT_EQ(cache.totalBytes(), 25u);
    EXPECT_EQ(cache.fileCount(), 3u);
}

TEST_F(TileDiskCacheTest, OpeningTrimsToTheBoundByLastUseAndRemovesHalfWrittenFiles) {
    plant("14/5/5@2x.png", 100, 50);
    plant("15/9/9@2x.png", 100, 10);
    plant("15/9/8@2x.png", 100, 30);
    plant("16/2/2@2x.png", 100, 1);
    plant("16/2/3@2x.png.tmp-a1B2c3", 40, 0);
    plant("16/2/4@2x.png.tmp-zzzzzz", 40, 0);

    kit::TileDiskCache cache(folder, 250);
    EXPECT_EQ(cache.fileCount(), 2u);
    EXPECT_EQ(cache.totalBytes(), 200u);
    EXPECT_TRUE(has("16/2/2@2x.png"));
    EXPECT_TRUE(has("15/9/9@2x.png"));
    EXPECT_FALSE(has("15/9/8@2x.png"));
    EXPECT_FALSE(has("14/5/5@2x.png"));
    EXPECT_FALSE(has("16/2/3@2x.png.tmp-a1B2c3"));
    EXPECT_FALSE(has("16/2/4@2x.png.tmp-zzzzzz"));
}

// A read moves the file to the front for the next process too.
TEST_F(TileDiskCacheTest, UseOutlivesTheProcess) {
    plant("15/1/1@2x.png", 100, 30);
    plant("15/1/2@2x.png", 100, 20);
    {
        kit::TileDiskCache cache(folder, 1000);
        ASSERT_TRUE(cache.read("15/1/1@2x.png"));
    }
    kit::TileDiskCache next(folder, 150);
    EXPECT_EQ(next.fileCount(), 1u);
    EXPECT_TRUE(has("15/1/1@2x.png"));
    EXPECT_FALSE(has("15/1/2@2x.png"));
}

TEST_F(TileDiskCacheTest, AMissingFolderIsAnEmptyCache) {
    kit::TileDiskCache cache(kit::paths::join(folder, "never/made"), 100);
    EXPECT_EQ(cache.totalBytes(), 0u);
    EXPECT_FALSE(cache.read("1/1/1@2x.png"));
    EXPECT_TRUE(cache.write("1/1/1@2x.png", "tile"));
    EXPECT_EQ(*cache.read("1/1/1@2x.png"), "tile");
}

}  // namespace

// The folder of a disk cache replaced by a link to another folder: the cache keeps
// nothing, and what the other folder holds is neither trimmed, touched nor overwritten,
// for each folder a disk cache of the application uses.
TEST_F(TileDiskCacheTest, ALinkInPlaceOfTheFolderLeavesWhatItNamesAlone) {
    for (const char* name : {"images", "tiles/test"}) {
        SCOPED_TRACE(name);
        const std::string outside = kit::paths::join(::testing::TempDir(), "linked-cache-" + std::to_string(::getpid()));
        fs::remove_all(outside);
        ASSERT_TRUE(fs::create_directories(outside));
        for (int i = 0; i < 20; ++i) {
            const std::string path = kit::paths::join(outside, "file" + std::to_string(i));
            std::ofstream(path) << std::string(100, char('a' + i));
            fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(20 - i));
        }
        std::ofstream(kit::paths::join(outside, "x.tmp-abc123")) << "half";
        const auto before = fs::last_write_time(kit::paths::join(outside, "file0"));
        const std::string linked = kit::paths::join(kit::paths::caches(), name);
        ASSERT_TRUE(kit::paths::createDirectories(fs::path(linked).parent_path().string()));
        ASSERT_EQ(::symlink(outside.c_str(), linked.c_str()), 0);

        testing::internal::CaptureStderr();
        kit::TileDiskCache cache(linked, 600);
        EXPECT_EQ(cache.fileCount(), 0u);
        EXPECT_FALSE(cache.read("file0"));
        EXPECT_FALSE(cache.write("file0", "new"));
        EXPECT_FALSE(cache.write("new", std::string(1000, 'n')));
        cache.remove("file1");
        testing::internal::GetCapturedStderr();

        EXPECT_EQ(kit::paths::contentsOfDirectory(outside).size(), 21u);
        EXPECT_EQ(kit::paths::readFile(kit::paths::join(outside, "file0")), std::string(100, 'a'));
        EXPECT_EQ(fs::last_write_time(kit::paths::join(outside, "file0")), before) << "not even touched";
        kit::paths::removeItem(linked);
        fs::remove_all(outside);
    }
}
