#pragma once
// Small pieces the core tests share: their world, what the toast shows, and the local
// line store's schema.

#include <string>

#include "kit/foundation/Value.h"
#include "kit/ui/Label.h"
#include "support/CoreState.h"
#include "support/LocationState.h"
#include "support/NetState.h"
#include "support/ServicesState.h"
#include "support/TestWorld.h"
#include "support/UiState.h"
#include "support/UtilState.h"
#include "util/GlobalPopupAlert.h"

namespace testing_support {

// Every layer up to core as a fresh process has it, for each test.
using CoreWorldTest = WorldTest<UiState, NetState, LocationState, ServicesState, UtilState, CoreState>;

// What the rider sees in the toast now; "" when none shows.
inline std::string toast() {
    auto alert = GlobalPopupAlert::sharedInstance();
    return alert->roundView()->isHidden() ? "" : alert->label()->text();
}

inline void clearToast() {
    GlobalPopupAlert::hide();
    GlobalPopupAlert::sharedInstance()->label()->setText("");
}

// The schema the line store expects; the application itself never creates it. The
// check on line names lets a test make one insert fail.
inline const kit::Array& lineStoreSchema() {
    static const kit::Array schema = {
        "DROP TABLE IF EXISTS stations",
        "DROP TABLE IF EXISTS lines",
        "DROP TABLE IF EXISTS lines_stations",
        "DROP TABLE IF EXISTS infos",
        "CREATE TABLE stations (id INTEGER PRIMARY KEY, name TEXT, lat INTEGER, lng INTEGER, bd_lat INTEGER, "
        "bd_lng INTEGER, type TEXT, original_name TEXT)",
        "CREATE TABLE lines (id INTEGER PRIMARY KEY, name TEXT CHECK (name <> 'broken'), direction INTEGER, "
        "start_station TEXT, end_station TEXT, price TEXT, service_time TEXT, isopen BOOLEAN, update_at INTEGER, "
        "original_name TEXT, type TEXT, company TEXT)",
        "CREATE TABLE lines_stations (line_id INTEGER, station_id INTEGER, seq INTEGER, distance INTEGER, "
        "waittime INTEGER, PRIMARY KEY (line_id, seq))",
        "CREATE TABLE infos (key TEXT, value TEXT)",
    };
    return schema;
}

}  // namespace testing_support
