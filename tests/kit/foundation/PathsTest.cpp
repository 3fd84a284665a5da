#include <gtest/gtest.h>

#include <cstdlib>

#include "kit/foundation/Paths.h"

using namespace kit;

namespace {

// A scratch folder of the test's own under the sandbox.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = paths::join(paths::temporary(), ::testing::UnitTest::GetInstance()->current_test_info()->name());
        paths::removeItem(dir);
        ASSERT_TRUE(paths::createDirectories(dir));
    }
    void TearDown() override { paths::removeItem(dir); }
    std::string dir;
};

}  // namespace

TEST_F(PathsTest, FoldersLiveUnderTheSandboxRoot) {
    std::string root = std::getenv("BUS_SANDBOX");
    EXPECT_EQ(paths::sandboxRoot(), root);
    EXPECT_EQ(paths::documents(), root + "/Documents");
    EXPECT_EQ(paths::library(), root + "/Library");
    EXPECT_EQ(paths::caches(), root + "/Library/Caches");
    EXPECT_EQ(paths::temporary(), root + "/tmp");
    EXPECT_TRUE(paths::isDirectory(paths::caches()));
}

TEST_F(PathsTest, JoinPutsOneSlashBetween) {
    EXPECT_EQ(paths::join("/a/", "/b"), "/a/b");
    EXPECT_EQ(paths::join("/a", "b/c"), "/a/b/c");
    EXPECT_EQ(paths::join("/", "b"), "/b");
    EXPECT_EQ(paths::join("", "b"), "b");
    EXPECT_EQ(paths::join("/a", ""), "/a");
}

TEST_F(PathsTest, AtomicWriteReplacesContentAndLeavesNoTemporaryFile) {
    std::string file = paths::join(dir, "data.json");
    ASSERT_TRUE(paths::writeFileAtomically(file, "old"));
    ASSERT_TRUE(paths::writeFileAtomically(file, std::string("new\0bytes", 9)));
    EXPECT_EQ(paths::readFile(file), std::string("new\0bytes", 9));
    EXPECT_EQ(paths::contentsOfDirectory(dir), std::vector<std::string>{"data.json"});
}

TEST_F(PathsTest, FailedWriteKeepsWhatWasThere) {
    // A folder in the way cannot be replaced by a file.
    std::string blocked = paths::join(dir, "blocked");
    ASSERT_TRUE(paths::createDirectories(paths::join(blocked, "inside")));
    EXPECT_FALSE(paths::writeFileAtomically(blocked, "x"));
    EXPECT_TRUE(paths::isDirectory(paths::join(blocked, "inside")));
    EXPECT_FALSE(paths::writeFileAtomically(paths::join(dir, "missing/file"), "x"));
    EXPECT_EQ(paths::contentsOfDirectory(dir), std::vector<std::string>{"blocked"});
}

TEST_F(PathsTest, FileOperations) {
    paths::writeFileAtomically(paths::join(dir, "b"), "");
    paths::writeFileAtomically(paths::join(dir, "a"), "1");
    paths::createDirectories(paths::join(dir, "c/d"));
    EXPECT_EQ(paths::contentsOfDirectory(dir), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(paths::readFile(paths::join(dir, "b")), "");
    EXPECT_FALSE(paths::readFile(paths::join(dir, "none")).has_value());
    EXPECT_FALSE(paths::readFile(paths::join(dir, "c")).has_value());
    EXPECT_TRUE(paths::fileExists(paths::join(dir, "c")));
    EXPECT_FALSE(paths::isDirectory(paths::join(dir, "a")));
    EXPECT_TRUE(paths::removeItem(paths::join(dir, "c")));
    EXPECT_TRUE(paths::removeItem(paths::join(dir, "never-there")));
    EXPECT_EQ(paths::contentsOfDirectory(dir), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(paths::contentsOfDirectory(paths::join(dir, "none")).empty());
}

TEST_F(PathsTest, ResetRereadsTheEnvironment) {
    std::string original = std::getenv("BUS_SANDBOX");
    std::string other = paths::join(dir, "other-root");
    setenv("BUS_SANDBOX", other.c_str(), 1);
    paths::resetForTests();
    EXPECT_EQ(paths::documents(), other + "/Documents");
    EXPECT_TRUE(paths::isDirectory(other + "/Documents"));
    setenv("BUS_SANDBOX", original.c_str(), 1);
    paths::resetForTests();
    EXPECT_EQ(paths::sandboxRoot(), original);
}
