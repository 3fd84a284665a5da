#pragma once
// The small per-user lists of the search screens, kept in the user-defaults store under
// keys the callers choose (usually a base key, "_" and the city number):
// recent lists (texts, newest first) and counted lists ({"name", "count"} entries in the
// order of first use). Callers sort and show them; this class only stores and updates.
// Every change is written to disk at once.

#include <memory>
#include <string>
#include <string_view>

#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"

// Base keys of the search histories, each kept per city (Public::perCityKey): the home
// screen's counted line history, the station tab's counted frequent stations and the
// transfer form's recent place names.
inline constexpr const char* kLineSearchCacheKey = "LineSearchCacheKey";
inline constexpr const char* kStationUseCacheKey = "StationUseCacheKey1";
inline constexpr const char* kStationSearchCacheKey = "StationSearchCacheKey";

class Cache : public kit::Object {
    KIT_OBJECT;

protected:
    Cache() = default;

public:
    static std::shared_ptr<Cache> sharedCache();

    // The list under the key; empty when nothing (or something else) is stored there.
    kit::Array cacheWithKey(std::string_view key) const;
    // Recent list: the text moves (or is added) to the front.
    void saveCacheWithKeyAndValue(std::string_view key, std::string_view value);
    // Counted list: one more use of the name, which keeps its place; a new name is
    // appended with count 1, and an entry without a count counts as 1.
    void saveCountCacheWithKeyAndValue(std::string_view key, std::string_view name);
    // Counts a use of the line in the current city's line history.
    void saveLineSearchCacheKey(std::string_view lineName);
    // Counted list: removes the first entry of that name, if any.
    void deleteCountWithKey(std::string_view key, std::string_view name);

    // Recent list: removes every entry equal to the value.
    void deleteCacheWithKey(std::string_view key, std::string_view value);
    void clearCacheWithKey(std::string_view key);

    // A reply cache by address inside the stored dictionary "caches". Replies of a page
    // after the first (a non-zero "pageflag" in the body) are not stored.
    void cacheWithUrl(const std::string& url, const kit::Value& body, const kit::Value& values);
    // No address is cacheable yet, so lookups find nothing.
    kit::Value dataWithCache(std::string_view url, const kit::Value& body) const;
    bool isCacheWithUrl(std::string_view url, const kit::Value& body) const;
    // Forgets the reply cache and the stored map centre.
    void clear();
    void saveCenterLocation(double latitude, double longitude);

    // A debugging log in the store under "LogKey".
    void saveLog(std::string_view text);
    void showLog() const;
};
