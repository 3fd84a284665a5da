/*
 * Keeps application settings in the standard user-defaults store and offers small shared helpers.
 * initApp does the launch work: it blanks the server address and compares the stored "version"
 * with the bundle's. When the stored one is missing or older, it runs migrateFrom, then makes the
 * city folder and converts the line history. City values, version checks, the more-tab marker and
 * the log all use the same store. cityNumber feeds perCityKey, so per-city keys follow whichever
 * city is chosen at the moment of the call. The remaining methods forward to statistics,
 * telephony, map, crypto, compression and device services.
 */
#include "core/Public.h"

#include <cstdint>
#include <optional>

#include "util/GlobalPopupAlert.h"
#include "core/Cache.h"
#include "core/FileCache.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Compression.h"
#include "kit/foundation/Crypto.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/MapPlatform.h"
#include "kit/services/Statistics.h"
#include "kit/services/Telephony.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "util/NavigationBarHelpers.h"
#include "util/ObjectHelpers.h"
#include "util/StringHelpers.h"

namespace {

using kit::services::Statistics;
using kit::services::Telephony;

// Used by cityNumber and isDefaultCity whenever no city is stored.
constexpr const char* defaultCityNumber = "860515";
constexpr const char* defaultCityName = "深圳";
// An upgrade from exactly this version clears the file cache's local data; any other old version
// keeps it.
constexpr const char* upgradeClearingLineFolders = "2.2.2";
// The search histories that were kept for all cities before they were kept per city.
constexpr const char* historyKeys[] = {"LineSearchCacheKey", "StationUseCacheKey1", "StationSearchCacheKey"};

// Every read and write in this file goes through this one store.
kit::UserDefaults& store() { return kit::UserDefaults::standard(); }

// With base "StationSearchCacheKey" and the default city, the key is
// "StationSearchCacheKey_860515".
std::string perCityKey(std::string_view base) { return std::string(base) + "_" + Public::cityNumber(); }

// An existing value is kept even when it is false or empty.
void setIfAbsent(std::string_view key, kit::Value value) {
    if (!store().objectForKey(key)) store().setObject(std::move(value), std::string(key));
}

// The migration's part that runs only after an install or upgrade.
void migrateFrom(const std::string& oldVersion, const std::string& newVersion) {
    if (oldVersion == upgradeClearingLineFolders) FileCache::sharedCache()->clearLocalData();
    store().setObject(newVersion, "version");
    // Both flags feed changeMoreStatus; after an upgrade they start false.
    store().setBool(false, "moreNotice");
    store().setBool(false, "moreFeedback");
    setIfAbsent("isVyxFirst", true);
    setIfAbsent("kUDGuideEle", true);
    for (const char* base : historyKeys) {
        std::string cityKey = perCityKey(base);
        // An existing per-city history wins. The shared history is copied only to the current
        // city's key, and the shared key itself is left in place.
        if (store().objectForKey(cityKey)) continue;
        if (const std::optional<kit::Value> shared = store().objectForKey(base)) store().setObject(*shared, cityKey);
    }
}

// Line histories were lists of names before they counted uses.
void convertLineHistory() {
    const std::string key = perCityKey("LineSearchCacheKey");
    // The history is read through Cache but written straight to the store under the same key.
    kit::Array history = Cache::sharedCache()->cacheWithKey(key);
    // Only the last entry is checked. An empty history, or one whose last entry is already a
    // dictionary, is left as it is.
    if (history.empty() || history.back().isDictionary()) return;
    // For example, ["A","B"] becomes [{name:"A",count:1},{name:"B",count:1}].
    for (kit::Value& entry : history) entry = kit::Value::dictionary({{"name", entry}, {"count", 1}});
    store().setObject(kit::Value(std::move(history)), key);
}

// Each write through this helper is synchronized at once.
void setAndSynchronize(kit::Value value, std::string key) {
    store().setObject(std::move(value), std::move(key));
    store().synchronize();
}

}  // namespace

void Public::initApp() {
    // Writes and synchronizes an empty address on every launch.
    setServerIP("");
    const std::optional<kit::Value> stored = store().objectForKey("version");
    // A stored value that is not a string is compared through its description.
    const std::string oldVersion = stored ? stored->description() : std::string();
    const std::string newVersion = versionString();
    // A missing version is older than every version: a first installation migrates too.
    if (!stored || versionEqualString(oldVersion, newVersion)) migrateFrom(oldVersion, newVersion);
    // A city code that names no folder (an empty one) has its line data fetched each time.
    const std::string cityFolder = FileCache::cityFolder();
    // The folder is created only when the path is non-empty and missing.
    if (!cityFolder.empty() && !kit::paths::fileExists(cityFolder)) kit::paths::createDirectories(cityFolder);
    // Runs on every launch, not only after an upgrade; an already converted history returns early.
    convertLineHistory();
    store().synchronize();
}

std::string Public::cityNumber() {
    const std::optional<kit::Value> number = store().objectForKey("cityNumber");
    // The stored value is read as text through stringValueFromValue, whatever its type.
    return number ? stringValueFromValue(*number) : defaultCityNumber;
}

std::string Public::cityName() {
    const std::optional<kit::Value> name = store().objectForKey("cityName");
    return name ? stringValueFromValue(*name) : defaultCityName;
}

void Public::setCityName(std::string_view name, std::string_view number) {
    // If either value is empty, neither is written, so name and number are stored only as a pair.
    if (name.empty() || number.empty()) return;
    store().setObject(name, "cityName");
    store().setObject(number, "cityNumber");
    store().synchronize();
}

// Both keys must be stored; the built-in defaults do not count as a set city.
bool Public::isSetCity() { return store().objectForKey("cityName") && store().objectForKey("cityNumber"); }

bool Public::isDefaultCity() { return cityNumber() == defaultCityNumber; }

std::string Public::versionString() { return kit::Bundle::main().shortVersionString(); }

bool Public::versionEqualString(std::string_view oldVersion, std::string_view newVersion) {
    // compareToVersionString gives -1 when the first is older. For ("2.9","2.10") this is true;
    // equal or newer gives false.
    return compareToVersionString(oldVersion, newVersion) == -1;
}

void Public::changeMoreStatus() {
    // The marker shows when any one of three things holds: a new feedback reply, a new notice, or
    // a known newer version.
    const bool showMarker = store().boolForKey("moreFeedback") || store().boolForKey("moreNotice") || !isLatestVersion();
    // The posted value is the inverse, so true means hide the marker.
    kit::NotificationCenter::defaultCenter().post("setMoreBadge", kit::Value(!showMarker));
}

bool Public::isLatestVersion() {
    const std::optional<kit::Value> lastVersion = store().objectForKey("lastVersion");
    // With no stored lastVersion, the running version counts as latest.
    if (!lastVersion) return true;
    // Reads the "version" entry of the stored dictionary. The result is false when the running
    // version is older than it.
    return !versionEqualString(versionString(), stringValueFromValue((*lastVersion)["version"]));
}

void Public::alertOK(std::string_view title, std::string_view message) {
    // Title "T" with message "M" gives "T\nM"; an empty title gives just "M".
    std::string text = title.empty() ? std::string(message) : std::string(title) + "\n" + std::string(message);
    alertAndTime(text, 1.5);
}

void Public::alertAndTime(std::string_view text, kit::TimeInterval seconds) {
    GlobalPopupAlert::show(std::string(text), seconds);
}

void Public::event(std::string_view name) { Statistics::event(name); }

void Public::beginEvent(std::string_view name, std::string_view label) { Statistics::beginEvent(name, label); }

void Public::endEvent(std::string_view name, std::string_view label) { Statistics::endEvent(name, label); }

void Public::beginEvent(std::string_view name, std::string_view primaryKey, const kit::Dictionary& attributes) {
    Statistics::beginEvent(name, primaryKey, attributes);
}

void Public::endEventPrimarykey(std::string_view name, std::string_view primaryKey) {
    Statistics::endEventPrimaryKey(name, primaryKey);
}

void Public::beginLogPageView(std::string_view page) { Statistics::beginLogPageView(page); }

void Public::endLogPageView(std::string_view page) { Statistics::endLogPageView(page); }

std::shared_ptr<kit::NavigationController> Public::navigationControllerFromRootViewController(
    std::shared_ptr<kit::ViewController> root) {
    auto navigation = kit::make<kit::NavigationController>(std::move(root));
    setBackgroundImageWithColor(*navigation->navigationBar(), kit::Color::rgb255(99, 189, 234));
    return navigation;
}

std::string Public::carrierCode() {
    if (!Telephony::hasCellularProvider()) return "";
    // Plain concatenation: "460" and "00" give "46000".
    return Telephony::mobileCountryCode() + Telephony::mobileNetworkCode();
}

std::string Public::carrierName() {
    return Telephony::hasCellularProvider() ? Telephony::carrierName() : "None";
}

kit::Coordinate2D Public::baiduCoorForWgs84(kit::Coordinate2D wgs84) {
    return kit::services::MapPlatform::convertWgs84ToMap(wgs84);
}

std::string Public::qqNumber() {
    const kit::Settings& settings = kit::Settings::shared();
    // Looks up the city's own setting first, then the default setting when the city has none.
    return settings.string("app.qqNumbers." + cityNumber(), settings.string("app.qqNumbers.default"));
}

std::string Public::md5FromData(std::string_view bytes) { return kit::md5Hex(bytes); }

int32_t Public::transform(std::string_view bytes) {
    uint32_t value = 0;
    // i + 4 <= size stops before a partial word. With 6 bytes, one word is used and bytes 4 and 5
    // are skipped; with 0 bytes, the result is 0.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        value ^= uint32_t(uint8_t(bytes[i])) | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                 uint32_t(uint8_t(bytes[i + 2])) << 16 | uint32_t(uint8_t(bytes[i + 3])) << 24;
    // The bits are kept as they are; a set top bit gives a negative result.
    return static_cast<int32_t>(value);
}

bool Public::validateMobile(std::string_view text) { return kit::text::utf16Length(text) == 11; }

std::string Public::encodeWithString(std::string_view text) {
    // The mask is read from settings on each call and cut to its low 8 bits.
    const auto mask = static_cast<uint8_t>(kit::Settings::shared().integer("app.scrambleMask"));
    std::u16string scrambled;
    // The index is bounded by the UTF-16 length, which never exceeds the UTF-8 byte count, so
    // text[i] stays inside the bytes.
    for (size_t i = 0; i < kit::text::utf16Length(text); ++i)
        scrambled.push_back(char16_t(static_cast<uint8_t>(text[i]) ^ mask));
    return kit::text::fromUtf16(scrambled);
}

void Public::setServerIP(std::string_view ip) { setAndSynchronize(ip, "SERVER_IP"); }

std::string Public::getServerIP() { return store().stringForKey("SERVER_IP"); }

std::optional<std::string> Public::gzipUnpack(std::string_view data) { return kit::inflateAuto(data); }

void Public::logToFile(std::string_view text) {
    kit::Array logs = store().arrayForKey("logs");
    // The whole array is read and rewritten on each call, and it grows until clearLogs.
    logs.emplace_back(text);
    setAndSynchronize(std::move(logs), "logs");
}

void Public::showLogs() {
    // Only a debugging build would print the entries; this one reads them and shows nothing.
    (void)store().arrayForKey("logs");
}

// Clearing writes an empty array rather than removing the key.
void Public::clearLogs() { setAndSynchronize(kit::Array{}, "logs"); }

std::string Public::devicePhoneNumber() { return store().stringForKey("SBFormattedPhoneNumber"); }

std::string Public::deviceSystemName() { return kit::Device::current().systemName; }

std::string Public::deviceSystemVersion() { return kit::Device::current().systemVersion; }

std::string Public::deviceModel() { return kit::Device::current().model; }

std::string Public::deviceName() { return kit::Device::current().name; }

std::string Public::deviceUniqueIdentifier() { return ""; }

std::string Public::deviceToken() { return store().stringForKey("deviceToken"); }

std::string Public::imagePath() { return kit::paths::documents(); }

kit::ImagePtr Public::imageWithName(std::string_view name) { return imageWithName(name, "png"); }

kit::ImagePtr Public::imageWithName(std::string_view name, std::string_view type) {
    // Looks under "images" in the main bundle; an empty path means the resource was not found.
    std::string path = kit::Bundle::main().pathForResource(kit::paths::join("images", name), type);
    return path.empty() ? nullptr : kit::Image::fromFile(path);
}

kit::Font Public::fontWithContent() { return kit::Font::systemFont(15); }

kit::Font Public::fontWithTitle() { return kit::Font::boldSystemFont(17); }

kit::Color Public::mainColor() { return kit::Color::rgb255(128, 177, 24); }
