// Reading a bounded range of a file, a file's size, and writing a new file that never
// replaces one already there.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "kit/foundation/FileRange.h"
#include "kit/foundation/Paths.h"
#include "support/TestWorld.h"

using namespace kit;

namespace {

// Each test starts from a 25,000-byte photo.jpg in a ranges folder under the temporary folder,
// with the same bytes kept in bytes for comparison.
class FileRangeTest : public testing_support::WorldTest<> {
protected:
    void SetUp() override {
        dir = paths::join(paths::temporary(), "ranges");
        ASSERT_TRUE(paths::createDirectories(dir));
        file = paths::join(dir, "photo.jpg");
        // Each byte is char(i * 7), so bytes vary with position and a read from a wrong offset
        // usually compares unequal.
        for (int i = 0; i < 25000; ++i) bytes.push_back(char(i * 7));
        ASSERT_TRUE(paths::writeFileAtomically(file, bytes));
    }
    std::string dir, file, bytes;
};

TEST_F(FileRangeTest, ReadsAtMostTheBoundFromTheOffset) {
    using Status = files::FileRange::Status;
    struct Case {
        int64_t offset;
        size_t length;
        Status status;
        size_t expectedLength;
    };
    // With 25,000 bytes, a 10,240-byte read from 20,480 gets 25,000 - 20,480 = 4,520 and one from
    // 24,999 gets 1; at or past the end the status is still Read with no bytes, and only the
    // negative offset is Unreadable.
    const std::vector<Case> cases = {
        {0, 10240, Status::Read, 10240},     {20480, 10240, Status::Read, 4520},
        {24999, 10240, Status::Read, 1},     {25000, 10240, Status::Read, 0},
        {90000, 10240, Status::Read, 0},     {-1, 10240, Status::Unreadable, 0},
    };
    for (const auto& c : cases) {
        auto range = files::readRange(file, c.offset, c.length);
        EXPECT_EQ(range.status, c.status) << c.offset;
        ASSERT_EQ(range.bytes.size(), c.expectedLength) << c.offset;
        // substr would throw for offset 90,000, past the end of the 25,000-byte string, so
        // contents are compared only when bytes are expected.
        if (c.expectedLength) {
            EXPECT_EQ(range.bytes, bytes.substr(size_t(c.offset), c.expectedLength));
        }
    }
    EXPECT_EQ(files::readRange(paths::join(dir, "gone.jpg"), 0, 10).status, Status::Missing);
    // A path below a regular file counts as Missing, like an absent file, while a folder at the
    // path is Unreadable.
    EXPECT_EQ(files::readRange(paths::join(file, "inside"), 0, 10).status, Status::Missing);
    EXPECT_EQ(files::readRange(dir, 0, 10).status, Status::Unreadable);
}

TEST_F(FileRangeTest, SizeOfRegularFilesOnly) {
    EXPECT_EQ(files::fileSize(file), 25000);
    EXPECT_EQ(files::fileSize(paths::join(dir, "gone.jpg")), std::nullopt);
    EXPECT_EQ(files::fileSize(dir), std::nullopt);
}

TEST_F(FileRangeTest, ANewFileNeverReplacesOneThatIsThere) {
    // The existing photo.jpg makes the write fail with EEXIST and leaves its 25,000 bytes as they
    // were.
    EXPECT_FALSE(paths::writeNewFileAtomically(file, "other"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(paths::readFile(file), bytes);
    const std::string fresh = paths::join(dir, "fresh.jpg");
    EXPECT_TRUE(paths::writeNewFileAtomically(fresh, "new"));
    EXPECT_EQ(paths::readFile(fresh), "new");
    EXPECT_EQ(paths::contentsOfDirectory(dir), (std::vector<std::string>{"fresh.jpg", "photo.jpg"}))
        << "no temporary file is left";
}

}  // namespace
