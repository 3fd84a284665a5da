/*
 * Keeps each list as an array value in the user-defaults store: every change reads the whole list,
 * edits the copy and writes it back through save, which synchronizes at once. Recent lists hold
 * texts, newest first; counted lists hold name and count dictionaries. A dictionary under "caches"
 * maps request addresses to replies, and an array under "LogKey" collects log lines.
 */
#include "core/Cache.h"

#include <algorithm>

#include "core/PublicCity.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "util/DictionaryHelpers.h"

namespace {

// The reply cache and the map centre are what clear removes; the log under logKey survives it.
constexpr const char* repliesKey = "caches";
constexpr const char* centerLocationKey = "centerLocation";
constexpr const char* logKey = "LogKey";

kit::UserDefaults& cacheStore() { return kit::UserDefaults::standard(); }

// Replaces the whole array under the key and flushes the store immediately.
void save(std::string_view key, kit::Array list) {
    cacheStore().setObject(kit::Value(std::move(list)), std::string(key));
    cacheStore().synchronize();
}

// An entry without a "name" reads as an empty string, so it matches only an empty name.
bool hasName(const kit::Value& entry, std::string_view name) {
    return getStringValueForKey(entry, "name", "") == kit::Value(name);
}

}  // namespace

std::shared_ptr<Cache> Cache::sharedCache() {
    // Created once on first call; every later call returns the same instance.
    static const auto shared = kit::make<Cache>();
    return shared;
}

kit::Array Cache::cacheWithKey(std::string_view key) const { return cacheStore().arrayForKey(key); }

void Cache::saveCacheWithKeyAndValue(std::string_view key, std::string_view value) {
    kit::Array list = cacheWithKey(key);
    const kit::Value text(value);
    // Example: ["a","b","c"] saving "b" gives ["b","a","c"]; saving "d" gives ["d","a","b","c"].
    // The list has no length limit.
    if (auto found = std::find(list.begin(), list.end(), text); found != list.end()) list.erase(found);
    list.insert(list.begin(), text);
    save(key, std::move(list));
}

void Cache::saveCountCacheWithKeyAndValue(std::string_view key, std::string_view name) {
    kit::Array list = cacheWithKey(key);
    auto found = std::find_if(list.begin(), list.end(), [&](const kit::Value& entry) { return hasName(entry, name); });
    if (found != list.end()) {
        // The entry is copied, bumped and written back in place: {"name":"L1","count":3} becomes
        // count 4, and an entry without a count becomes 2.
        kit::Value counted = *found;
        counted.set("count", getIntValueForKey(*found, "count", 1) + 1);
        *found = std::move(counted);
    } else {
        list.push_back(kit::Value::dictionary({{"name", name}, {"count", 1}}));
    }
    save(key, std::move(list));
}

void Cache::saveLineSearchCacheKey(std::string_view lineName) {
    saveCountCacheWithKeyAndValue(Public::perCityKey(kLineSearchCacheKey), lineName);
}

void Cache::deleteCountWithKey(std::string_view key, std::string_view name) {
    kit::Array list = cacheWithKey(key);
    auto found = std::find_if(list.begin(), list.end(), [&](const kit::Value& entry) {
        return entry.isDictionary() && hasName(entry, name);
    });
    if (found != list.end()) list.erase(found);
    save(key, std::move(list));
}

void Cache::deleteCacheWithKey(std::string_view key, std::string_view value) {
    kit::Array list = cacheWithKey(key);
    // Removes every equal text, not just the first.
    std::erase(list, kit::Value(value));
    save(key, std::move(list));
}

void Cache::clearCacheWithKey(std::string_view key) {
    cacheStore().removeObjectForKey(key);
    cacheStore().synchronize();
}

void Cache::cacheWithUrl(const std::string& url, const kit::Value& body, const kit::Value& values) {
    // Only the first page is stored; the whole dictionary is rewritten for each reply, replacing
    // any earlier reply at the same address.
    if (getIntValueForKey(body, "pageflag", 0) != 0) return;
    kit::Value replies(cacheStore().dictionaryForKey(repliesKey));
    replies.set(url, values);
    cacheStore().setObject(std::move(replies), repliesKey);
    cacheStore().synchronize();
}

kit::Value Cache::dataWithCache(std::string_view url, const kit::Value& body) const { return {}; }

bool Cache::isCacheWithUrl(std::string_view url, const kit::Value& body) const { return false; }

void Cache::clear() {
    cacheStore().removeObjectForKey(repliesKey);
    cacheStore().removeObjectForKey(centerLocationKey);
    cacheStore().synchronize();
}

void Cache::saveCenterLocation(double latitude, double longitude) {
    // Stored as one text: latitude 31.2 and longitude 121.5 become "31.200000,121.500000".
    cacheStore().setObject(kit::text::format("%.6f,%.6f", latitude, longitude), centerLocationKey);
    cacheStore().synchronize();
}

void Cache::saveLog(std::string_view text) {
    kit::Array log = cacheStore().arrayForKey(logKey);
    // Lines are appended at the end, so the log reads oldest first.
    log.emplace_back(text);
    save(logKey, std::move(log));
}

void Cache::showLog() const {
    // Only a debugging build would print the entries; this one reads them and shows nothing.
    (void)cacheStore().arrayForKey(logKey);
}
