#pragma once
// Usage statistics, handed to the statistics client.

#include <string_view>

#include "kit/foundation/Value.h"

// Deployment setting: the statistics client's key, which the feedback service shares.
inline constexpr const char* kStatisticsAppKeySetting = "statistics.appKey";

namespace Public {

void event(std::string_view name);
// Timed events, ended by the same name and label or primary key.
void beginEvent(std::string_view name, std::string_view label);
void endEvent(std::string_view name, std::string_view label);
void beginEvent(std::string_view name, std::string_view primaryKey, const kit::Dictionary& attributes);
void endEventPrimarykey(std::string_view name, std::string_view primaryKey);
void beginLogPageView(std::string_view page);
void endLogPageView(std::string_view page);

}  // namespace Public
