#pragma once
// Stand-in for the usage-statistics client. Events, timed events and page views are
// appended as JSON lines to <sandbox>/Library/statistics.log (a timed event or page view
// when it ends, with its duration on the Clock); the online parameters come from the
// settings key "statistics.onlineParams" once updateOnlineConfig() has run.

#include <string>
#include <string_view>

#include "kit/foundation/Value.h"

namespace kit::services {

class Statistics {
public:
    static void startWithAppKey(std::string_view appKey);
    static void updateOnlineConfig();
    // The online parameter as text (numbers in decimal); "" when absent.
    static std::string getConfigParams(std::string_view key);

    static void event(std::string_view name);
    static void event(std::string_view name, std::string_view label);
    static void event(std::string_view name, const Dictionary& attributes);
    static void beginEvent(std::string_view name, std::string_view label);
    static void endEvent(std::string_view name, std::string_view label);
    static void beginEvent(std::string_view name, std::string_view primaryKey, const Dictionary& attributes);
    // Named apart: its arguments look like those of endEvent(name, label).
    static void endEventPrimaryKey(std::string_view name, std::string_view primaryKey);
    static void beginLogPageView(std::string_view page);
    static void endLogPageView(std::string_view page);

    static std::string logPath();
    static void resetForTests();  // forgets the parameters and open timed events, removes the log
    // Online parameters as updateOnlineConfig would load them (a dictionary; anything else clears them).
    static void setOnlineParamsForTests(const Value& params);
};

}  // namespace kit::services
