#pragma once
// core's share of a TestWorld: no request of the API client under way, the network
// mode back to Wi-Fi, and the shared locator stopped and without a fix.

#include "core/Connect.h"
#include "core/LocationManager.h"
#include "core/TarvexEngine.h"

namespace testing_support {

struct CoreState {
    static void reset() {
        TarvexEngine::shareEngine()->engine().cancelAll();
        Connect::sharedConnect()->setMode(Connect::WiFi);
        LocationManager::sharedManager()->resetForTests();
    }
};

}  // namespace testing_support
