#include "core/PublicMigration.h"

#include <optional>

#include "core/Cache.h"
#include "core/FileCache.h"
#include "core/PublicCity.h"
#include "core/PublicServer.h"
#include "core/PublicVersion.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/UserDefaults.h"

namespace {

constexpr const char* upgradeClearingLineFolders = "2.2.2";
// The search histories that were kept for all cities before they were kept per city.
constexpr const char* historyKeys[] = {kLineSearchCacheKey, kStationUseCacheKey, kStationSearchCacheKey};

kit::UserDefaults& migrationStore() { return kit::UserDefaults::standard(); }

void setIfAbsent(std::string_view key, kit::Value value) {
    if (!migrationStore().objectForKey(key)) migrationStore().setObject(std::move(value), std::string(key));
}

// The migration's part that runs only after an install or upgrade.
void migrateFrom(const std::string& oldVersion, const std::string& newVersion) {
    if (oldVersion == upgradeClearingLineFolders) FileCache::sharedCache()->clearLocalData();
    migrationStore().setObject(newVersion, kVersionKey);
    migrationStore().setBool(false, kMoreNoticeKey);
    migrationStore().setBool(false, kMoreFeedbackKey);
    setIfAbsent(kVyxFirstKey, true);
    setIfAbsent(kGuideEleKey, true);
    for (const char* base : historyKeys) {
        std::string cityKey = Public::perCityKey(base);
        if (migrationStore().objectForKey(cityKey)) continue;
        if (const std::optional<kit::Value> shared = migrationStore().objectForKey(base)) migrationStore().setObject(*shared, cityKey);
    }
}

// Line histories were lists of names before they counted uses.
void convertLineHistory() {
    const std::string key = Public::perCityKey(kLineSearchCacheKey);
    kit::Array history = Cache::sharedCache()->cacheWithKey(key);
    if (history.empty() || history.back().isDictionary()) return;
    for (kit::Value& entry : history) entry = kit::Value::dictionary({{"name", entry}, {"count", 1}});
    migrationStore().setObject(kit::Value(std::move(history)), key);
}

}  // namespace

void Public::initApp() {
    // Cleared for this run and saved with the rest at the end: a save of its own here
    // wrote the file (and waited for the disk) only to write it again a moment later.
    migrationStore().setObject(std::string_view(), kServerIPKey);
    const std::optional<kit::Value> stored = migrationStore().objectForKey(kVersionKey);
    const std::string oldVersion = stored ? stored->description() : std::string();
    const std::string newVersion = versionString();
    // A missing version is older than every version: a first installation migrates too.
    if (!stored || versionEqualString(oldVersion, newVersion)) migrateFrom(oldVersion, newVersion);
    // A city code that names no folder (an empty one) has its line data fetched each time.
    const std::string cityFolder = FileCache::cityFolder();
    if (!cityFolder.empty() && !kit::paths::fileExists(cityFolder)) kit::paths::createDirectories(cityFolder);
    convertLineHistory();
    migrationStore().synchronize();
}
