/*
 * Tests the shared Cache against the settings store, writing each starting list straight into the
 * settings and reading the result back after a reload, as the next launch would find it. It covers
 * the recent list, which moves a saved text to the front; the counted list of name and count
 * entries; per-city line history; deletions; reply caching keyed by URL; the centre location; and
 * the log. Because each check reads through a reload, it also proves the method saved to the file
 * and not only to memory.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Cache.h"
#include "kit/foundation/UserDefaults.h"
#include "support/TestWorld.h"

namespace {

using kit::Value;

// The settings store that Cache reads and writes; tests set starting lists through it directly.
kit::UserDefaults& store() { return kit::UserDefaults::standard(); }

// One entry of a counted list, a name with its use count, e.g. counted("1路", 3).
Value counted(const char* name, int count) { return Value::dictionary({{"name", name}, {"count", count}}); }

class CacheTest : public testing_support::WorldTest<> {
protected:
    // What the next launch finds: only synchronized changes survive.
    static Value storedAfterRelaunch(const std::string& key) {
        store().reload();
        return store().valueForKey(key);
    }

    // The shared instance; the first test shows that every sharedCache() call sees the same
    // contents.
    Cache& cache = *Cache::sharedCache();
};

// Every caller of the shared cache reads what any other caller saved, at once.
TEST_F(CacheTest, WhatOneCallerSavesTheNextReads) {
    Cache::sharedCache()->saveCacheWithKeyAndValue("recent", "市民中心");
    Cache::sharedCache()->saveCountCacheWithKeyAndValue("counted", "1路");
    EXPECT_EQ(Cache::sharedCache()->cacheWithKey("recent"), kit::Array{Value("市民中心")});
    EXPECT_EQ(Cache::sharedCache()->cacheWithKey("counted"), kit::Array{counted("1路", 1)});
}

TEST_F(CacheTest, AKeyNeverWrittenOrHoldingNoListGivesAnEmptyList) {
    // A key never set and a key holding a plain text both read as an empty list.
    EXPECT_TRUE(cache.cacheWithKey("never").empty());
    store().setObject("not a list", "damaged");
    EXPECT_TRUE(cache.cacheWithKey("damaged").empty());
}

TEST_F(CacheTest, RecentListPutsTheSavedTextFirst) {
    struct Case {
        const char* name;
        Value before;
        const char* saved;
        Value after;
    } cases[] = {
        {"second of three moves to the front", Value::array({"a", "b", "c"}), "b", Value::array({"b", "a", "c"})},
        {"new text is added at the front", Value::array({"a", "b"}), "x", Value::array({"x", "a", "b"})},
        {"first stays first", Value::array({"a", "b"}), "a", Value::array({"a", "b"})},
        {"only the first copy is removed", Value::array({"a", "b", "b"}), "b", Value::array({"b", "a", "b"})},
        {"empty list", Value::array(), "市民中心", Value::array({"市民中心"})},
    };
    // Each case overwrites "recent" with its own starting list, so no case depends on the one
    // before. Only the first copy moves: saving b into a, b, b gives b, a, b.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store().setObject(c.before, "recent");
        cache.saveCacheWithKeyAndValue("recent", c.saved);
        EXPECT_EQ(storedAfterRelaunch("recent"), c.after);
    }
}

TEST_F(CacheTest, CountedListCountsUsesWithoutReordering) {
    struct Case {
        const char* name;
        Value before;
        const char* used;
        Value after;
    } cases[] = {
        {"new name is appended with 1", Value::array({counted("1路", 3)}), "2路",
         Value::array({counted("1路", 3), counted("2路", 1)})},
        {"known name counts up in place", Value::array({counted("1路", 1), counted("2路", 5)}), "1路",
         Value::array({counted("1路", 2), counted("2路", 5)})},
        {"missing count counts as 1", Value::array({Value::dictionary({{"name", "M101"}})}), "M101",
         Value::array({counted("M101", 2)})},
        {"plain texts never match", Value::array({"1路"}), "1路", Value::array({"1路", counted("1路", 1)})},
        {"other fields are kept", Value::array({Value::dictionary({{"name", "1路"}, {"count", 1}, {"id", 7}})}), "1路",
         Value::array({Value::dictionary({{"name", "1路"}, {"count", 2}, {"id", 7}})})},
    };
    // A name matches only dictionary entries; a matched entry counts up by one in place, with a
    // missing count taken as 1 so it becomes 2, and its other fields stay. An unknown name, or one
    // matching only a plain text, is appended with count 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store().setObject(c.before, "counted");
        cache.saveCountCacheWithKeyAndValue("counted", c.used);
        EXPECT_EQ(storedAfterRelaunch("counted"), c.after);
    }
}

TEST_F(CacheTest, LineHistoryIsKeptPerCity) {
    // History goes under "LineSearchCacheKey_" followed by the current cityNumber; saving the same
    // line twice gives one entry with count 2, and no other city's key is written.
    store().setObject("862307", "cityNumber");
    cache.saveLineSearchCacheKey("1路");
    cache.saveLineSearchCacheKey("1路");
    EXPECT_EQ(storedAfterRelaunch("LineSearchCacheKey_862307"), Value::array({counted("1路", 2)}));
    EXPECT_FALSE(store().objectForKey("LineSearchCacheKey_860515"));
}

TEST_F(CacheTest, DeleteCountRemovesTheFirstEntryOfThatName) {
    struct Case {
        const char* name;
        Value before;
        const char* deleted;
        Value after;
    } cases[] = {
        {"present", Value::array({counted("1路", 1), counted("2路", 1), counted("1路", 4)}), "1路",
         Value::array({counted("2路", 1), counted("1路", 4)})},
        {"absent: stored unchanged", Value::array({counted("1路", 1)}), "9路", Value::array({counted("1路", 1)})},
        {"texts are not entries", Value::array({"1路"}), "1路", Value::array({"1路"})},
    };
    // Only the first entry with the name is removed; later entries with it, and plain texts of the
    // same name, stay.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store().setObject(c.before, "counted");
        cache.deleteCountWithKey("counted", c.deleted);
        EXPECT_EQ(storedAfterRelaunch("counted"), c.after);
    }
    // Deleting from a key never written stores an empty list rather than leaving it unset.
    cache.deleteCountWithKey("never", "1路");
    EXPECT_EQ(storedAfterRelaunch("never"), Value::array());
}

TEST_F(CacheTest, DeleteCacheRemovesEveryCopyAndClearRemovesTheKey) {
    store().setObject(Value::array({"a", "b", "a"}), "recent");
    // Unlike saving, deleting removes every copy; clearing then removes the key so it reads as no
    // value.
    cache.deleteCacheWithKey("recent", "a");
    EXPECT_EQ(storedAfterRelaunch("recent"), Value::array({"b"}));
    cache.clearCacheWithKey("recent");
    EXPECT_EQ(storedAfterRelaunch("recent"), Value());
}

TEST_F(CacheTest, RepliesOfLaterPagesAreNotCached) {
    const Value reply = Value::array({"line"});
    // Only replies whose pageflag is 0 or absent are stored under "caches"; a pageflag of "1",
    // even as text, is skipped.
    cache.cacheWithUrl("first", Value::dictionary({{"pageflag", 0}}), reply);
    cache.cacheWithUrl("plain", Value::dictionary(), reply);
    cache.cacheWithUrl("later", Value::dictionary({{"pageflag", "1"}}), reply);
    EXPECT_EQ(storedAfterRelaunch("caches"), Value::dictionary({{"first", reply}, {"plain", reply}}));
    // Looking up "first" with empty params finds nothing, though it was stored with a pageflag of
    // 0.
    EXPECT_EQ(cache.dataWithCache("first", Value::dictionary()), Value());
    EXPECT_FALSE(cache.isCacheWithUrl("first", Value::dictionary()));

    // The centre is stored as "lat,lng" with six decimals, e.g. 22.5 gives "22.500000"; clear()
    // removes it along with the cached replies.
    cache.saveCenterLocation(22.5, 114.0);
    EXPECT_EQ(storedAfterRelaunch("centerLocation"), Value("22.500000,114.000000"));
    cache.clear();
    EXPECT_EQ(storedAfterRelaunch("caches"), Value());
    EXPECT_EQ(storedAfterRelaunch("centerLocation"), Value());
}

// A log value that is not a list is replaced by a fresh list rather than appended to; later logs
// then append in order.
TEST_F(CacheTest, LogReplacesWhatIsNotAList) {
    store().setObject("damaged", "LogKey");
    cache.saveLog("one");
    cache.saveLog("two");
    EXPECT_EQ(storedAfterRelaunch("LogKey"), Value::array({"one", "two"}));
}

}  // namespace
