#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "support/FileAccess.h"
#include "support/Patience.h"
#include "support/TestWorld.h"

using namespace kit;

namespace {

// Settings saved by themselves follow the clock: a virtual one here, moved by the tests.
class UserDefaultsTest : public testing_support::WorldTest<> {
protected:
    static std::string folder() { return paths::join(paths::library(), "Preferences"); }
    static std::vector<std::string> preferences() { return paths::contentsOfDirectory(folder()); }
    // What a new launch would read.
    static Value onDisk() {
        auto parsed = Value::parseJSON(paths::readFile(UserDefaults::filePath()).value_or("null"));
        return parsed ? *parsed : Value();
    }
    static size_t count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    UserDefaults& defaults = UserDefaults::standard();
};

}  // namespace

TEST_F(UserDefaultsTest, SynchronizedValuesSurviveARestart) {
    defaults.setObject("深圳", "cityName");
    defaults.setInteger(860515, "cityNumber");
    defaults.setBool(true, "remind");
    defaults.setDouble(2.5, "ratio");
    defaults.setObject(Value::array({Value::dictionary({{"name", "1路"}, {"count", 3}})}), "history");
    ASSERT_TRUE(defaults.synchronize());
    defaults.setObject("lost", "unsaved");

    defaults.reload();
    EXPECT_EQ(defaults.stringForKey("cityName"), "深圳");
    EXPECT_EQ(defaults.integerForKey("cityNumber"), 860515);
    EXPECT_TRUE(defaults.boolForKey("remind"));
    EXPECT_TRUE(defaults.valueForKey("remind").isBool());
    EXPECT_EQ(defaults.doubleForKey("ratio"), 2.5);
    ASSERT_EQ(defaults.arrayForKey("history").size(), 1u);
    EXPECT_EQ(defaults.arrayForKey("history")[0]["name"].asString(), "1路");
    EXPECT_FALSE(defaults.objectForKey("unsaved"));
}

TEST_F(UserDefaultsTest, RemovedKeysStayRemoved) {
    defaults.setObject("x", "a");
    defaults.setObject("y", "b");
    defaults.setObject("z", "c");
    defaults.synchronize();
    defaults.removeObjectForKey("a");
    defaults.setObject(Value(), "c");  // storing null removes too
    defaults.synchronize();
    defaults.reload();
    EXPECT_EQ(defaults.dictionaryRepresentation().keys(), std::vector<std::string>{"b"});
}

TEST_F(UserDefaultsTest, TypedReadersFollowThePhonesRules) {
    struct Case {
        Value stored;
        std::string string;
        int64_t integer;
        bool boolean;
        double number;
    } cases[] = {
        {"42abc", "42abc", 42, true, 42},
        {"YES", "YES", 0, true, 0},
        {" 3.5", " 3.5", 3, true, 3.5},
        {"no", "no", 0, false, 0},
        {7, "", 7, true, 7},
        {0.75, "", 0, true, 0.75},
        {false, "", 0, false, 0},
        {Value::array({1}), "", 0, false, 0},
        {nullptr, "", 0, false, 0},
    };
    for (const auto& c : cases) {
        defaults.setObject(c.stored, "k");
        EXPECT_EQ(defaults.stringForKey("k"), c.string) << c.stored.toJSON();
        EXPECT_EQ(defaults.integerForKey("k"), c.integer) << c.stored.toJSON();
        EXPECT_EQ(defaults.boolForKey("k"), c.boolean) << c.stored.toJSON();
        EXPECT_EQ(defaults.doubleForKey("k"), c.number) << c.stored.toJSON();
    }
    EXPECT_TRUE(defaults.valueForKey("absent").isNull());
    EXPECT_EQ(defaults.integerForKey("absent"), 0);
    EXPECT_TRUE(defaults.dictionaryForKey("k").empty());
}

TEST_F(UserDefaultsTest, DamagedFileIsSetAsideAndTheNextWriteIsKept) {
    for (std::string damaged : {"not json {", "[1, 2]", "\"text\""}) {
        ASSERT_TRUE(paths::createDirectories(folder()));
        ASSERT_TRUE(paths::writeFileAtomically(UserDefaults::filePath(), damaged));
        defaults.reload();
        EXPECT_TRUE(defaults.dictionaryRepresentation().empty()) << damaged;

        auto files = preferences();
        ASSERT_EQ(files.size(), 1u) << damaged;
        EXPECT_TRUE(files[0].starts_with("defaults.json.corrupt-")) << files[0];
        EXPECT_EQ(paths::readFile(paths::join(folder(), files[0])), damaged);
        paths::removeItem(paths::join(folder(), files[0]));

        defaults.setObject(1, "fresh");
        ASSERT_TRUE(defaults.synchronize());
        defaults.reload();
        EXPECT_EQ(defaults.integerForKey("fresh"), 1) << damaged;
        defaults.resetForTests();
    }
}

TEST_F(UserDefaultsTest, WritingLeavesOnlyTheFile) {
    for (int i = 0; i < 3; ++i) {
        defaults.setInteger(i, "n");
        ASSERT_TRUE(defaults.synchronize());
    }
    EXPECT_EQ(preferences(), std::vector<std::string>{"defaults.json"});
    auto parsed = Value::parseJSON(paths::readFile(UserDefaults::filePath()).value_or(""));
    ASSERT_TRUE(parsed && parsed->isDictionary());
    EXPECT_EQ((*parsed)["n"].asInt64(), 2);
}

// A save puts a new file in place of the old one: whoever still has the old one open
// (a reader, a backup, a hard link) keeps reading whole old settings, never half-written
// new ones.
TEST_F(UserDefaultsTest, ASaveReplacesTheFileInsteadOfWritingIntoIt) {
    defaults.setObject("old", "k");
    ASSERT_TRUE(defaults.synchronize());
    const std::string before = paths::join(paths::temporary(), "defaults-before-save.json");
    ASSERT_EQ(link(UserDefaults::filePath().c_str(), before.c_str()), 0) << std::strerror(errno);
    const auto oldBytes = paths::readFile(before);
    ASSERT_TRUE(oldBytes);

    defaults.setObject("new, and longer than the old", "k");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(paths::readFile(before), oldBytes);
    defaults.reload();
    EXPECT_EQ(defaults.stringForKey("k"), "new, and longer than the old");
}

TEST_F(UserDefaultsTest, MissingFileIsAnEmptyStore) {
    defaults.setObject("v", "k");
    defaults.reload();  // never synchronized: nothing on disk
    EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
}

TEST_F(UserDefaultsTest, DamagedLoadsInTheSameSecondKeepEveryCopy) {
    ASSERT_TRUE(paths::createDirectories(folder()));
    const std::vector<std::string> damaged = {"not json {", "[1, 2]"};
    for (const std::string& content : damaged) {
        ASSERT_TRUE(paths::writeFileAtomically(UserDefaults::filePath(), content));
        defaults.reload();
    }
    std::vector<std::string> copies;
    for (const auto& name : preferences()) copies.push_back(paths::readFile(paths::join(folder(), name)).value());
    EXPECT_EQ(copies, damaged);
}

TEST_F(UserDefaultsTest, LeftoversOfCutShortSavesAreRemovedAtLaunch) {
    defaults.setObject("深圳", "cityName");
    ASSERT_TRUE(defaults.synchronize());
    ASSERT_TRUE(paths::writeFileAtomically(UserDefaults::filePath() + ".tmp-Ab12Cd", std::string(4096, '{')));
    defaults.reload();
    EXPECT_EQ(preferences(), std::vector<std::string>{"defaults.json"});
    EXPECT_EQ(defaults.stringForKey("cityName"), "深圳");
}

// --- Saving by itself ------------------------------------------------------------------

TEST_F(UserDefaultsTest, ChangesAreSavedTogetherShortlyAfterTheFirst) {
    defaults.setBool(true, "moreNotice");
    RunLoop::main().runFor(UserDefaults::saveDelay / 2);
    defaults.setObject("深圳", "cityName");
    EXPECT_TRUE(onDisk().isNull()) << "nothing is written at once";

    RunLoop::main().runFor(UserDefaults::saveDelay / 2);
    EXPECT_EQ(onDisk(), Value::dictionary({{"moreNotice", true}, {"cityName", "深圳"}}));

    // Another change after the save is saved in its turn; removals too.
    defaults.removeObjectForKey("moreNotice");
    RunLoop::main().runFor(UserDefaults::saveDelay);
    EXPECT_EQ(onDisk(), Value::dictionary({{"cityName", "深圳"}}));
    defaults.reload();
    EXPECT_EQ(defaults.dictionaryRepresentation(), Dictionary({{"cityName", "深圳"}}));
}

TEST_F(UserDefaultsTest, ChangesNotYetSavedAreLostWhenTheProcessEnds) {
    defaults.setObject("saved", "a");
    ASSERT_TRUE(defaults.synchronize());
    defaults.setObject("pending", "b");
    RunLoop::main().reset();  // the process is killed before the save
    defaults.reload();
    EXPECT_EQ(defaults.dictionaryRepresentation(), Dictionary({{"a", "saved"}}));
    // A later change is saved as usual.
    defaults.setObject("later", "c");
    RunLoop::main().runFor(UserDefaults::saveDelay);
    EXPECT_EQ(onDisk(), Value::dictionary({{"a", "saved"}, {"c", "later"}}));
}

TEST_F(UserDefaultsTest, AChangeOnAnotherThreadIsSavedOnTheMainRunLoop) {
    std::thread([&] { defaults.setInteger(860515, "cityNumber"); }).join();
    RunLoop::main().runFor(UserDefaults::saveDelay);
    EXPECT_EQ(onDisk(), Value::dictionary({{"cityNumber", 860515}}));
}

TEST_F(UserDefaultsTest, SaveChangesWritesOnlyWhenSomethingChanged) {
    defaults.setObject("深圳", "cityName");
    defaults.saveChanges();
    EXPECT_EQ(onDisk(), Value::dictionary({{"cityName", "深圳"}}));
    // Written over behind the store's back: with nothing changed, nothing is written.
    ASSERT_TRUE(paths::writeFileAtomically(UserDefaults::filePath(), "{}"));
    defaults.saveChanges();
    RunLoop::main().runFor(UserDefaults::saveDelay);
    EXPECT_EQ(onDisk(), Value::dictionary());
}

// Launch code stores what is already there (a version, a flag) and synchronizes often:
// none of that may cost a write, and a value written differently is a change.
TEST_F(UserDefaultsTest, NothingIsWrittenWhenTheFileAlreadyHoldsTheStore) {
    defaults.setObject(Value::dictionary({{"version", "3.1"}, {"url", "u"}}), "lastVersion");
    defaults.setInteger(1, "count");
    defaults.setDouble(0.0, "ratio");
    ASSERT_TRUE(defaults.synchronize());
    const std::string written = paths::readFile(UserDefaults::filePath()).value();
    // A marker in the file tells whether it was written again.
    const std::string marked = written + "\n";
    ASSERT_TRUE(paths::writeFileAtomically(UserDefaults::filePath(), marked));
    auto unchanged = [&] { return paths::readFile(UserDefaults::filePath()) == marked; };

    defaults.setObject(Value::dictionary({{"version", "3.1"}, {"url", "u"}}), "lastVersion");
    defaults.setInteger(1, "count");
    defaults.setDouble(0.0, "ratio");
    defaults.removeObjectForKey("absent");
    defaults.setObject(Value(), "absent");
    EXPECT_TRUE(defaults.synchronize());
    RunLoop::main().runFor(UserDefaults::saveDelay);
    defaults.saveChanges();
    EXPECT_TRUE(unchanged()) << "equal values";

    // Removed and set back, in its place, before the save: the file already holds the result.
    defaults.removeObjectForKey("ratio");
    defaults.setDouble(0.0, "ratio");
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_TRUE(unchanged()) << "a change undone";

    struct Case {
        const char* what;
        Value value;
        const char* key;
    } changes[] = {
        {"true where 1 was", Value(true), "count"},
        {"1.0 where 1 was", Value(1.0), "count"},
        {"the same keys in another order", Value::dictionary({{"url", "u"}, {"version", "3.1"}}), "lastVersion"},
    };
    for (const Case& c : changes) {
        ASSERT_TRUE(paths::writeFileAtomically(UserDefaults::filePath(), marked));
        defaults.setObject(c.value, c.key);
        EXPECT_TRUE(defaults.synchronize());
        EXPECT_FALSE(unchanged()) << c.what;
        defaults.reload();
        EXPECT_EQ(defaults.valueForKey(c.key).toJSON(), c.value.toJSON()) << c.what;
    }
}

// --- Files that cannot be read or written ----------------------------------------------

// A file that is there but cannot be read is never taken for a missing one: the store
// runs empty, says so once, and saves nothing over it, however it is asked to.
TEST_F(UserDefaultsTest, AnUnreadableFileIsNeverWrittenOver) {
    const std::string rider = R"({"cityName": "北京", "cityNumber": "860201"})";
    struct Case {
        const char* name;
        bool folderInPlace;  // else a file of mode 000
    } cases[] = {{"a folder in its place", true}, {"a file of mode 000", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(paths::createDirectories(folder()));
        const std::string path = UserDefaults::filePath();
        if (c.folderInPlace) {
            ASSERT_TRUE(paths::createDirectories(paths::join(path, "kept")));
        } else {
            ASSERT_TRUE(paths::writeFileAtomically(path, rider));
            ASSERT_EQ(::chmod(path.c_str(), 0), 0);
        }

        ::testing::internal::CaptureStderr();
        {
            testing_support::OrdinaryFileAccess access(path);
            if (!access.works()) {
                ::testing::internal::GetCapturedStderr();
                GTEST_SKIP() << "cannot take an ordinary user's file access here";
            }
            defaults.reload();
        }
        EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
        defaults.setObject("广州", "cityName");
        EXPECT_EQ(defaults.stringForKey("cityName"), "广州") << "the application runs on";
        EXPECT_FALSE(defaults.synchronize());
        RunLoop::main().runFor(UserDefaults::saveDelay);
        defaults.saveChanges();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(count(said, "UserDefaults:"), 1u) << said;
        EXPECT_NE(said.find(path), std::string::npos) << said;

        if (c.folderInPlace) {
            EXPECT_EQ(paths::contentsOfDirectory(path), std::vector<std::string>{"kept"});
        } else {
            ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
            EXPECT_EQ(paths::readFile(path), rider);
            // Once it can be read again, the rider's settings are all there.
            defaults.reload();
            EXPECT_EQ(defaults.stringForKey("cityName"), "北京");
        }
        EXPECT_EQ(preferences(), std::vector<std::string>{"defaults.json"}) << "nothing moved aside";
        defaults.resetForTests();
    }
}

TEST_F(UserDefaultsTest, AFailedSaveIsReportedOnceUntilASaveSucceeds) {
    // The settings' folder is a file: nothing can be saved.
    paths::removeItem(folder());
    ASSERT_TRUE(paths::writeFileAtomically(folder(), "in the way"));
    defaults.setObject("深圳", "cityName");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_FALSE(defaults.synchronize());
    RunLoop::main().runFor(UserDefaults::saveDelay);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(said, "UserDefaults: cannot save"), 1u) << said;
    EXPECT_NE(said.find(UserDefaults::filePath()), std::string::npos) << said;

    paths::removeItem(folder());
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(onDisk(), Value::dictionary({{"cityName", "深圳"}}));
    // A new failure after a success is news again.
    paths::removeItem(folder());
    ASSERT_TRUE(paths::writeFileAtomically(folder(), "in the way"));
    defaults.setObject("北京", "cityName");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(defaults.synchronize());
    said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(said, "UserDefaults: cannot save"), 1u) << said;
}

// --- Threads ---------------------------------------------------------------------------

// Readers on other threads while the main thread writes: every value read is one that
// was written, whole, never a piece of one being replaced.
TEST_F(UserDefaultsTest, ReadsOnOtherThreadsSeeOnlyWrittenValues) {
    const std::vector<Value> written = {
        "860515", "862307 with a text long enough to live outside the string's own buffer", Value(860201),
        Value::array({"1路", "2路", "高峰专线12"}), Value::dictionary({{"name", "深圳"}, {"count", 3}})};
    defaults.setObject(written[0], "cityNumber");
    std::atomic<bool> done{false};
    std::atomic<int> strays{0};
    std::atomic<int> reads{0};
    auto isWritten = [&](const Value& v) { return std::find(written.begin(), written.end(), v) != written.end(); };
    std::vector<std::thread> readers;
    readers.emplace_back([&] {
        for (; !done; ++reads)
            if (!isWritten(defaults.objectForKey("cityNumber").value_or(Value()))) ++strays;
    });
    readers.emplace_back([&] {
        for (; !done; ++reads) {
            const std::string text = defaults.stringForKey("cityNumber");
            if (!text.empty() && text != written[0].asString() && text != written[1].asString()) ++strays;
        }
    });
    readers.emplace_back([&] {
        for (; !done; ++reads) {
            const Dictionary all = defaults.dictionaryRepresentation();
            const Value* v = all.find("cityNumber");
            if (!v || !isWritten(*v)) ++strays;
        }
    });
    // Long enough for the readers to meet many writes.
    for (size_t i = 0; i < 20000 || reads < 60000; ++i) defaults.setObject(written[i % written.size()], "cityNumber");
    done = true;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(strays, 0);
}

// One value nested a thousand deep a hundred times over (a cached reply of a hostile
// server) costs its compact size on disk, not the square of its depth, and the file
// still has one key a line.
TEST_F(UserDefaultsTest, DeeplyNestedValuesTakeTheirCompactSizeOnDisk) {
    std::string nested = "\"x\"";
    for (int depth = 0; depth < 1000; ++depth) nested = "[" + nested + "]";
    std::string list = "[";
    for (int i = 0; i < 100; ++i) list += (i ? "," : "") + std::string(R"({"title":"t","deep":)") + nested + "}";
    list += "]";
    const auto value = Value::parseJSON(list);
    ASSERT_TRUE(value);
    defaults.setObject(*value, "cache");
    defaults.setObject("北京", "cityName");
    ASSERT_TRUE(defaults.synchronize());
    const std::string text = paths::readFile(UserDefaults::filePath()).value_or("");
    EXPECT_LT(text.size(), list.size() + 100);
    EXPECT_EQ(count(text, "\n"), 3u) << "a line a key, and the braces on lines of their own";
    EXPECT_NE(text.find("\n\"cityName\": \"北京\""), std::string::npos) << text.substr(0, 200);
    defaults.reload();
    EXPECT_EQ(defaults.valueForKey("cache"), *value);
}

// Files an earlier version wrote, indented throughout, read as they always did.
TEST_F(UserDefaultsTest, AnIndentedFileOfAnEarlierVersionStillLoads) {
    ASSERT_TRUE(paths::createDirectories(folder()));
    const std::string earlier = "{\n  \"noticeCache\": [\n    {\n      \"title\": \"停运\",\n      \"modifytime\": "
                                "1400000000\n    }\n  ],\n  \"cityName\": \"北京\"\n}";
    ASSERT_TRUE(paths::writeFileAtomically(UserDefaults::filePath(), earlier));
    defaults.reload();
    EXPECT_EQ(defaults.stringForKey("cityName"), "北京");
    ASSERT_EQ(defaults.arrayForKey("noticeCache").size(), 1u);
    EXPECT_EQ(defaults.arrayForKey("noticeCache")[0]["title"].asString(), "停运");
}

TEST_F(UserDefaultsTest, AFileLargerThanSettingsEverAreIsSetAsideUnread) {
    ASSERT_TRUE(paths::createDirectories(folder()));
    const std::string large = "{\"a\": \"" + std::string(UserDefaults::maxFileBytes, 'x') + "\"}";
    ASSERT_TRUE(paths::writeFileAtomically(UserDefaults::filePath(), large));
    ::testing::internal::CaptureStderr();
    defaults.reload();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
    auto files = preferences();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].starts_with("defaults.json.corrupt-")) << files[0];
    EXPECT_NE(said.find("larger"), std::string::npos) << said;
    defaults.setObject(1, "fresh");
    EXPECT_TRUE(defaults.synchronize());
}

// A pipe or a link to a device in the file's place: the launch goes on at once on empty
// settings and never writes over what is there. The load runs aside, so that one that
// waits is let go (a writer opens the pipe) and fails instead of hanging.
TEST_F(UserDefaultsTest, APipeOrADeviceInTheFilesPlaceNeitherHoldsTheLaunchNorIsWrittenOver) {
    struct Case {
        const char* name;
        bool pipe;  // else a link to /dev/zero
    } cases[] = {{"a pipe", true}, {"a link to /dev/zero", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(paths::createDirectories(folder()));
        const std::string path = UserDefaults::filePath();
        if (c.pipe) ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
        ::testing::internal::CaptureStderr();
        auto loaded = std::async(std::launch::async, [this] { defaults.reload(); });
        const bool done =
            loaded.wait_for(std::chrono::duration<double>(testing_support::kPatience)) == std::future_status::ready;
        EXPECT_TRUE(done) << "the load waited";
        if (!done && c.pipe) ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));
        loaded.get();
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
        defaults.setObject("广州", "cityName");
        EXPECT_FALSE(defaults.synchronize()) << "never written over";
        struct stat info {};
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(c.pipe ? S_ISFIFO(info.st_mode) : S_ISLNK(info.st_mode));
        paths::removeItem(path);
        defaults.resetForTests();
    }
}
