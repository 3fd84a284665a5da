/*
 * Reports the bundle's short version, compares dotted versions, and posts the more tab's marker
 * state from two settings flags and the newer version stored under kLastVersionKey, which
 * changeMoreStatus reads through isLatestVersion.
 */
#include "core/PublicVersion.h"

#include <optional>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "util/ObjectHelpers.h"
#include "util/StringHelpers.h"

namespace {

kit::UserDefaults& versionStore() { return kit::UserDefaults::standard(); }

}  // namespace

std::string Public::versionString() { return kit::Bundle::main().shortVersionString(); }

bool Public::versionEqualString(std::string_view oldVersion, std::string_view newVersion) {
    // Only a result of -1 counts, so equal or newer versions give false.
    return compareToVersionString(oldVersion, newVersion) == -1;
}

void Public::changeMoreStatus() {
    const bool showMarker =
        versionStore().boolForKey(kMoreFeedbackKey) || versionStore().boolForKey(kMoreNoticeKey) || !isLatestVersion();
    kit::NotificationCenter::defaultCenter().post(kSetMoreBadgeNotification, kit::Value(!showMarker));
}

bool Public::isLatestVersion() {
    const std::optional<kit::Value> lastVersion = versionStore().objectForKey(kLastVersionKey);
    // With nothing stored, no newer version is known.
    if (!lastVersion) return true;
    // Example: running 2.3 with a stored 2.4 is older, so this gives false; a stored 2.3 gives
    // true.
    return !versionEqualString(versionString(), stringValueFromValue((*lastVersion)["version"]));
}
