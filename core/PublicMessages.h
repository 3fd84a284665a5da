#pragma once
// Messages: the application's toast, and a debugging log kept in the settings store.

#include <string_view>

#include "kit/foundation/Clock.h"

inline constexpr const char* kLogsKey = "logs";

namespace Public {

// The toast for 1.5 seconds: the message, under the title when there is one.
void alertOK(std::string_view title, std::string_view message);
void alertAndTime(std::string_view text, kit::TimeInterval seconds);

// The debugging log under kLogsKey, written to disk at each change.
void logToFile(std::string_view text);
void showLogs();
void clearLogs();

}  // namespace Public
