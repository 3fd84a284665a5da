#pragma once
// The running version, dotted version comparison, and the more tab's marker, which
// shows while a notice or a feedback reply is new or a newer version is known.

#include <string>
#include <string_view>

// The version that last ran the settings migration.
inline constexpr const char* kVersionKey = "version";
// A newer version in the store: a dictionary of "version" and "url".
inline constexpr const char* kLastVersionKey = "lastVersion";
// Set by the launch checks when there are new notices or feedback replies, cleared by
// the more tab when the rider opens them.
inline constexpr const char* kMoreNoticeKey = "moreNotice";
inline constexpr const char* kMoreFeedbackKey = "moreFeedback";
// Posted with a boolean: true hides the more tab's marker, false shows it.
inline constexpr const char* kSetMoreBadgeNotification = "setMoreBadge";

namespace Public {

std::string versionString();
// True when the first dotted version is older than the second (2.9 < 2.10, 2.3 == 2.3.0).
bool versionEqualString(std::string_view oldVersion, std::string_view newVersion);
// Posts the marker's state from the two flags and the known newer version.
void changeMoreStatus();
// False only while a newer version than the running one is stored under kLastVersionKey.
bool isLatestVersion();

}  // namespace Public
