/*
 * Tests the paths functions over a sandbox named by the BUS_SANDBOX environment variable: the
 * fixed folders below its root, joining, atomic writes that leave no temporary file and keep what
 * was there on failure, reads that tell missing from unreadable through a status and errno,
 * removal of leftover temporary files, numbered copies from moveAside, and reading only regular
 * files within a byte bound. The last tests build symbolic links in the scratch folder and expect
 * every write, creation and removal to be refused when a path resolves outside the sandbox root.
 * Tests that change BUS_SANDBOX call resetForTests so paths rereads it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Paths.h"
#include "support/Environment.h"
#include "support/FileAccess.h"
#include "support/Patience.h"
#include "support/TestWorld.h"

using namespace kit;

namespace {

// A scratch folder of the test's own under an empty sandbox.
class PathsTest : public testing_support::WorldTest<> {
protected:
    void SetUp() override {
        // The scratch folder takes the running test's name, so no two tests share files.
        dir = paths::join(paths::temporary(), ::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(paths::createDirectories(dir));
    }
    std::string dir;
};

}  // namespace

TEST_F(PathsTest, FoldersLiveUnderTheSandboxRoot) {
    // The folders are checked against the variable itself: the root plus /Documents, /Library,
    // /Library/Caches and /tmp.
    std::string root = std::getenv("BUS_SANDBOX");
    EXPECT_EQ(paths::sandboxRoot(), root);
    EXPECT_EQ(paths::documents(), root + "/Documents");
    EXPECT_EQ(paths::library(), root + "/Library");
    EXPECT_EQ(paths::caches(), root + "/Library/Caches");
    EXPECT_EQ(paths::temporary(), root + "/tmp");
    // Caches is expected to exist without this test creating it.
    EXPECT_TRUE(paths::isDirectory(paths::caches()));
}

TEST_F(PathsTest, JoinPutsOneSlashBetween) {
    // One slash joins the parts however many each side brings; "/" as the left part gives no
    // doubled slash, and an empty part yields the other unchanged.
    EXPECT_EQ(paths::join("/a/", "/b"), "/a/b");
    EXPECT_EQ(paths::join("/a", "b/c"), "/a/b/c");
    EXPECT_EQ(paths::join("/", "b"), "/b");
    EXPECT_EQ(paths::join("", "b"), "b");
    EXPECT_EQ(paths::join("/a", ""), "/a");
}

TEST_F(PathsTest, AtomicWriteReplacesContentAndLeavesNoTemporaryFile) {
    std::string file = paths::join(dir, "data.json");
    ASSERT_TRUE(paths::writeFileAtomically(file, "old"));
    // The length 9 keeps the embedded NUL, so the write must carry binary bytes rather than stop
    // at the first zero.
    ASSERT_TRUE(paths::writeFileAtomically(file, std::string("new\0bytes", 9)));
    EXPECT_EQ(paths::readFile(file), std::string("new\0bytes", 9));
    // After two writes the folder holds only data.json: no temporary file of either write is left.
    EXPECT_EQ(paths::contentsOfDirectory(dir), std::vector<std::string>{"data.json"});
}

TEST_F(PathsTest, FailedWriteKeepsWhatWasThere) {
    // A folder in the way cannot be replaced by a file.
    std::string blocked = paths::join(dir, "blocked");
    ASSERT_TRUE(paths::createDirectories(paths::join(blocked, "inside")));
    EXPECT_FALSE(paths::writeFileAtomically(blocked, "x"));
    EXPECT_EQ(errno, EISDIR) << "the reason is kept for the caller's report";
    EXPECT_TRUE(paths::isDirectory(paths::join(blocked, "inside")));
    // A missing parent folder is not created: the write fails with ENOENT.
    EXPECT_FALSE(paths::writeFileAtomically(paths::join(dir, "missing/file"), "x"));
    EXPECT_EQ(errno, ENOENT);
    // Neither failed write leaves a temporary file behind.
    EXPECT_EQ(paths::contentsOfDirectory(dir), std::vector<std::string>{"blocked"});
}

TEST_F(PathsTest, FileOperations) {
    // Return values are ignored here; the listing below shows whether each step took place, and it
    // comes in name order although b was written before a.
    paths::writeFileAtomically(paths::join(dir, "b"), "");
    paths::writeFileAtomically(paths::join(dir, "a"), "1");
    paths::createDirectories(paths::join(dir, "c/d"));
    EXPECT_EQ(paths::contentsOfDirectory(dir), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(paths::readFile(paths::join(dir, "b")), "");
    EXPECT_FALSE(paths::readFile(paths::join(dir, "none")).has_value());
    // A folder exists as far as fileExists is concerned, yet readFile gives nothing for it.
    EXPECT_FALSE(paths::readFile(paths::join(dir, "c")).has_value());
    EXPECT_TRUE(paths::fileExists(paths::join(dir, "c")));
    EXPECT_FALSE(paths::isDirectory(paths::join(dir, "a")));
    EXPECT_TRUE(paths::removeItem(paths::join(dir, "c")));
    // Removing what is not there counts as success.
    EXPECT_TRUE(paths::removeItem(paths::join(dir, "never-there")));
    EXPECT_EQ(paths::contentsOfDirectory(dir), (std::vector<std::string>{"a", "b"}));
    // Listing a missing folder gives an empty list, not an error.
    EXPECT_TRUE(paths::contentsOfDirectory(paths::join(dir, "none")).empty());
}

TEST_F(PathsTest, ResetRereadsTheEnvironment) {
    std::string original = std::getenv("BUS_SANDBOX");
    std::string other = paths::join(dir, "other-root");
    setenv("BUS_SANDBOX", other.c_str(), 1);
    // resetForTests makes paths read BUS_SANDBOX again; the new root's Documents folder is
    // expected to exist right after.
    paths::resetForTests();
    EXPECT_EQ(paths::documents(), other + "/Documents");
    EXPECT_TRUE(paths::isDirectory(other + "/Documents"));
    // The original root is restored and reread so later tests use it; failed EXPECTs above do not
    // stop this from running.
    setenv("BUS_SANDBOX", original.c_str(), 1);
    paths::resetForTests();
    EXPECT_EQ(paths::sandboxRoot(), original);
}

TEST_F(PathsTest, ReadingTellsMissingFromUnreadable) {
    using Status = paths::FileContents::Status;
    const std::string file = paths::join(dir, "file");
    ASSERT_TRUE(paths::writeFileAtomically(file, "bytes"));
    ASSERT_TRUE(paths::createDirectories(paths::join(dir, "folder")));
    // Each case gives the status and errno a read should report: ENOENT and ENOTDIR are Missing,
    // while EISDIR is Unreadable.
    struct Case {
        std::string path;
        Status status;
        int error;
    } cases[] = {
        {file, Status::Read, 0},
        {paths::join(dir, "none"), Status::Missing, ENOENT},
        {paths::join(dir, "none/file"), Status::Missing, ENOENT},
        // A file where a folder on the way should be: nothing can be at the path.
        {paths::join(file, "below"), Status::Missing, ENOTDIR},
        {paths::join(dir, "folder"), Status::Unreadable, EISDIR},
    };
    for (const Case& c : cases) {
        const paths::FileContents read = paths::readFileWithStatus(c.path);
        EXPECT_EQ(read.status, c.status) << c.path;
        EXPECT_EQ(read.error, c.error) << c.path;
        // readFile gives a value exactly when readFileWithStatus reports Read.
        EXPECT_EQ(paths::readFile(c.path).has_value(), c.status == Status::Read) << c.path;
    }
    EXPECT_EQ(paths::readFileWithStatus(file).bytes, "bytes");
}

TEST_F(PathsTest, AFileWithoutReadPermissionIsUnreadableNotMissing) {
    const std::string file = paths::join(dir, "private");
    ASSERT_TRUE(paths::writeFileAtomically(file, "bytes"));
    // Mode 0 denies reading to an ordinary user, but a privileged process bypasses permission
    // bits, so the read is made under OrdinaryFileAccess and the test is skipped where that cannot
    // be had.
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    paths::FileContents read;
    {
        testing_support::OrdinaryFileAccess access(file);
        if (!access.works()) GTEST_SKIP() << "cannot take an ordinary user's file access here";
        read = paths::readFileWithStatus(file);
    }
    EXPECT_EQ(read.status, paths::FileContents::Status::Unreadable);
    EXPECT_EQ(read.error, EACCES);
}

TEST_F(PathsTest, LeftoversOfCutShortWritesAreRemoved) {
    // Of these names, only data.json.tmp-a1B2c3 and OpenCities.tmp-ZZZZZZ, with six letters or
    // digits after ".tmp-", are removed; x.tmp-12345 has five, notes.tmp-abcdefg seven,
    // line.tmp-ab_123 an underscore, and folder.tmp-abcdef is a folder.
    for (const char* name : {"data.json", "data.json.tmp-a1B2c3", "OpenCities.tmp-ZZZZZZ", "x.tmp-12345",
                             "notes.tmp-abcdefg", "line.tmp-ab_123"})
        ASSERT_TRUE(paths::writeFileAtomically(paths::join(dir, name), "x"));
    ASSERT_TRUE(paths::createDirectories(paths::join(dir, "folder.tmp-abcdef")));
    paths::removeTemporaryFiles(dir);
    EXPECT_EQ(paths::contentsOfDirectory(dir), (std::vector<std::string>{"data.json", "folder.tmp-abcdef",
                                                                       "line.tmp-ab_123", "notes.tmp-abcdefg",
                                                                       "x.tmp-12345"}));
    // A folder that does not exist is passed without failing.
    paths::removeTemporaryFiles(paths::join(dir, "none"));
}

TEST_F(PathsTest, MovingAsideNeverReplacesAnEarlierCopy) {
    // Both moves in the same second.
    world.clock().set(1400000000.5);
    const std::string file = paths::join(dir, "defaults.json");
    std::vector<std::string> copies;
    for (const char* content : {"first", "second", "third"}) {
        ASSERT_TRUE(paths::writeFileAtomically(file, content));
        // moveAside returns the new path: the name plus ".corrupt-" and the whole seconds,
        // 1400000000 from 1400000000.5, then "-2" and "-3" when earlier copies already hold that
        // name.
        const std::optional<std::string> aside = paths::moveAside(file, "corrupt");
        ASSERT_TRUE(aside) << content;
        EXPECT_EQ(paths::readFile(*aside), content);
        copies.push_back(*aside);
    }
    EXPECT_EQ(copies, (std::vector<std::string>{file + ".corrupt-1400000000", file + ".corrupt-1400000000-2",
                                                file + ".corrupt-1400000000-3"}));
    EXPECT_EQ(paths::readFile(copies[0]), "first");
    // The file itself is gone after each move, so a fourth move has nothing to take and returns no
    // path.
    EXPECT_FALSE(paths::fileExists(file));
    EXPECT_FALSE(paths::moveAside(file, "corrupt")) << "nothing to move";
}

// What is not a regular file is never read, and looking at it never waits: a pipe
// without a writer would hold open() for ever, /dev/zero would fill memory. Each read
// runs aside, so that one that does wait is let go (a writer opens the pipe) and fails
// the test instead of hanging it.
TEST_F(PathsTest, OnlyRegularFilesWithinTheBoundAreReadAndNothingWaits) {
    using Status = paths::FileContents::Status;
    const std::string pipe = paths::join(dir, "pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string zero = paths::join(dir, "zero");
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    const std::string large = paths::join(dir, "large");
    // 2000 bytes: a bound of 1999 gives TooLarge with EFBIG and a bound of 2000 gives Read, so a
    // file exactly at the bound is read.
    ASSERT_TRUE(paths::writeFileAtomically(large, std::string(2000, 'x')));
    struct Case {
        const char* name;
        std::string path;
        size_t bound;
        Status status;
        int error;
    } cases[] = {
        {"a pipe without a writer", pipe, paths::kMaxFileBytes, Status::Unreadable, EINVAL},
        {"a link to /dev/zero", zero, paths::kMaxFileBytes, Status::Unreadable, EINVAL},
        {"a file beyond the bound", large, 1999, Status::TooLarge, EFBIG},
        {"a file at the bound", large, 2000, Status::Read, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = std::async(std::launch::async, [&c] { return paths::readFileWithStatus(c.path, c.bound); });
        const bool answered =
            read.wait_for(std::chrono::duration<double>(testing_support::kPatience)) == std::future_status::ready;
        EXPECT_TRUE(answered) << "the read waited";
        // Opening the pipe for writing, without blocking, releases a read held in open() of the
        // pipe, so read.get() below can return; the descriptor is closed at once.
        if (!answered) ::close(::open(c.path.c_str(), O_WRONLY | O_NONBLOCK));
        const paths::FileContents contents = read.get();
        EXPECT_EQ(contents.status, c.status);
        EXPECT_EQ(contents.error, c.error);
        // Bytes come back only for a Read; every other status leaves them empty.
        EXPECT_EQ(contents.bytes.size(), c.status == Status::Read ? 2000u : 0u);
        EXPECT_EQ(paths::readFile(c.path, c.bound).has_value(), c.status == Status::Read);
    }
}

// A folder of the sandbox replaced by a link to a folder outside: nothing is written,
// created or removed through it, and the folder it names stays as it was.
TEST_F(PathsTest, NothingIsWrittenOrRemovedThroughALinkOutOfTheSandbox) {
    // The outside folder lies under gtest's TempDir, named with the process id so concurrent runs
    // do not meet, and is cleared first.
    const std::string outside = paths::join(::testing::TempDir(), "outside-" + std::to_string(::getpid()));
    std::filesystem::remove_all(outside);
    ASSERT_TRUE(std::filesystem::create_directories(outside + "/sub"));
    // Each file holds its own name, which the checks at the end read back to show nothing changed.
    for (const char* name : {"a.jpg", "b.jpg", "sub/c.jpg", "d.json.tmp-abc123"})
        std::ofstream(paths::join(outside, name)) << name;
    const std::string linked = paths::join(dir, "linked");
    ASSERT_EQ(::symlink(outside.c_str(), linked.c_str()), 0);
    const std::string besideName = "beside-" + std::to_string(::getpid());
    const std::string beside = paths::join(::testing::TempDir(), besideName);
    // beside must not exist before the cases, so its absence afterwards shows nothing created it
    // through the link.
    std::filesystem::remove_all(beside);
    // A link that stays inside the sandbox is no way out.
    const std::string inside = paths::join(dir, "inside");
    ASSERT_TRUE(paths::createDirectories(paths::join(dir, "real")));
    ASSERT_EQ(::symlink(paths::join(dir, "real").c_str(), inside.c_str()), 0);

    EXPECT_TRUE(paths::leadsOutOfSandbox(linked));
    // Deeper paths below the link count too, even when their later parts do not exist.
    EXPECT_TRUE(paths::leadsOutOfSandbox(paths::join(linked, "sub/none/deeper")));
    EXPECT_FALSE(paths::leadsOutOfSandbox(paths::join(inside, "x")));
    // A path whose parts do not exist yet, with no link on the way, stays inside.
    EXPECT_FALSE(paths::leadsOutOfSandbox(paths::join(dir, "not-yet/x")));
    EXPECT_FALSE(paths::leadsOutOfSandbox(paths::join(outside, "a.jpg"))) << "outside by name: the caller's own";

    struct Case {
        const char* name;
        std::function<bool()> act;
    } cases[] = {
        {"write over a file", [&] { return paths::writeFileAtomically(paths::join(linked, "a.jpg"), "new"); }},
        {"write a new file", [&] { return paths::writeNewFileAtomically(paths::join(linked, "e.jpg"), "new"); }},
        {"write a private file", [&] { return paths::writePrivateFileAtomically(paths::join(linked, "f"), "new"); }},
        {"remove a file", [&] { return paths::removeItem(paths::join(linked, "b.jpg")); }},
        {"remove a folder", [&] { return paths::removeItem(paths::join(linked, "sub")); }},
        {"create a folder", [&] { return paths::createDirectories(paths::join(linked, "new/deeper")); }},
        {"move a file aside", [&] { return paths::moveAside(paths::join(linked, "a.jpg"), "corrupt").has_value(); }},
        // Up from the link is up from its target: beside the outside folder.
        {"write beside the target", [&] { return paths::writeFileAtomically(linked + "/../" + besideName, "new"); }},
        {"create a folder beside the target", [&] { return paths::createDirectories(linked + "/../" + besideName); }},
        {"remove leftovers", [&] {
             // removeTemporaryFiles returns nothing, so the case returns false to fit the table;
             // d.json.tmp-abc123 still being there afterwards shows it removed nothing.
             paths::removeTemporaryFiles(linked);
             return false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errno = 0;
        EXPECT_FALSE(c.act());
    }
    // The outside folder keeps exactly its four entries: no e.jpg or f appears, sub and b.jpg are
    // still there, and the leftover-style file is untouched.
    EXPECT_EQ(paths::contentsOfDirectory(outside), (std::vector<std::string>{"a.jpg", "b.jpg", "d.json.tmp-abc123", "sub"}));
    EXPECT_EQ(paths::readFile(paths::join(outside, "a.jpg")), "a.jpg");
    EXPECT_EQ(paths::contentsOfDirectory(paths::join(outside, "sub")), std::vector<std::string>{"c.jpg"});
    EXPECT_FALSE(std::filesystem::exists(beside));

    // Removing the link itself removes the link only.
    EXPECT_TRUE(paths::removeItem(linked));
    // Still four entries: only the link went.
    EXPECT_EQ(paths::contentsOfDirectory(outside).size(), 4u);
    // Through the link that stays inside, all goes as usual.
    EXPECT_TRUE(paths::writeFileAtomically(paths::join(inside, "x"), "x"));
    // liesWithin follows inside to real, so the written file counts as within real.
    EXPECT_TRUE(paths::liesWithin(paths::join(inside, "x"), paths::join(dir, "real")));
    std::filesystem::remove_all(outside);
}

// Links below the root, whatever form they take, are followed to where they lead.
TEST_F(PathsTest, LinksInTheSandboxAreJudgedByWhereTheyLead) {
    // Another folder outside the sandbox, named with the process id and cleared first.
    const std::string outside = paths::join(::testing::TempDir(), "outside-links-" + std::to_string(::getpid()));
    std::filesystem::remove_all(outside);
    ASSERT_TRUE(std::filesystem::create_directories(outside));
    ASSERT_TRUE(paths::createDirectories(paths::join(dir, "real")));
    ASSERT_TRUE(paths::writeFileAtomically(paths::join(dir, "file"), "x"));
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Each link is made in dir, and a relative target is resolved from dir, the folder holding the
    // link.
    struct Link {
        const char* name;
        std::string target;
    } links[] = {
        {"out", outside},
        // dir is <root>/tmp/<test>: three steps up is the root's parent.
        {"up-and-out", "../../.."},
        {"up-and-back", "../" + test + "/real"},
        {"to-a-link-out", "out"},
        {"to-a-link-inside", "up-and-back"},
    };
    // Worked through: up-and-back gives dir/../<test>/real, that is dir/real; to-a-link-inside
    // leads to up-and-back and so to dir/real as well.
    for (const Link& link : links)
        ASSERT_EQ(::symlink(link.target.c_str(), paths::join(dir, link.name).c_str()), 0) << link.name;

    struct Case {
        const char* path;
        bool leadsOut;
    } cases[] = {
        {"out/x", true},
        {"up-and-out/x", true},
        {"up-and-back/x", false},
        {"to-a-link-out/x", true},
        {"to-a-link-out", true},
        {"to-a-link-inside/new/x", false},
        {"real/new/deeper", false},
        {"file/x", false},
        {"real/../up-and-out/x", true},
        // ".." after a link steps up from where the link leads, as the system does.
        {"out/../x", true},
        {"up-and-out/../x", true},
        {"up-and-back/../x", false},
        {"real/../x", false},
    };
    // For example, real/../up-and-out/x is dir/up-and-out/x and leads out, while up-and-back/../x
    // is dir/real/.. then x, which is dir/x and stays inside.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(paths::leadsOutOfSandbox(paths::join(dir, c.path)), c.leadsOut);
    }
    std::filesystem::remove_all(outside);
}

// A sandbox root given as a link is where it leads: what lies inside that is inside.
TEST_F(PathsTest, ARootGivenThroughALinkHoldsWhatLiesInItsTarget) {
    const std::string target = paths::join(dir, "target");
    const std::string link = paths::join(dir, "root-link");
    ASSERT_TRUE(paths::createDirectories(target));
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const std::string outside = paths::join(dir, "beside");
    ASSERT_TRUE(paths::createDirectories(outside));
    {
        testing_support::Environment env;
        // BUS_SANDBOX now names the link, and resetForTests makes paths take it up.
        env.set("BUS_SANDBOX", link);
        paths::resetForTests();
        EXPECT_FALSE(paths::leadsOutOfSandbox(paths::join(link, "Documents/x")));
        EXPECT_TRUE(paths::writeFileAtomically(paths::join(paths::documents(), "x"), "x"));
        // The file written under the link's Documents is read through the target's path, so both
        // name one folder.
        EXPECT_EQ(paths::readFile(paths::join(target, "Documents/x")), "x");
        // A link inside to a folder beside the target leads out.
        ASSERT_EQ(::symlink(outside.c_str(), paths::join(target, "beside").c_str()), 0);
        EXPECT_TRUE(paths::leadsOutOfSandbox(paths::join(link, "beside/x")));
        // beside lies next to target, outside the root the link leads to, so the write is refused;
        // outside is checked empty at the end.
        EXPECT_FALSE(paths::writeFileAtomically(paths::join(link, "beside/x"), "x"));
        // Linking back into the target through the root's link stays inside.
        ASSERT_EQ(::symlink(paths::join(link, "Documents").c_str(), paths::join(target, "docs").c_str()), 0);
        // docs names the root link's Documents, which resolves into target, so it stays inside.
        EXPECT_FALSE(paths::leadsOutOfSandbox(paths::join(link, "docs/y")));
    }
    // Once env's scope has ended, paths is reset again so it rereads BUS_SANDBOX for later tests.
    paths::resetForTests();
    EXPECT_TRUE(paths::contentsOfDirectory(outside).empty());
}
