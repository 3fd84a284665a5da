#pragma once
// core's share of a TestWorld: no request of the API client under way, and the network
// mode back to Wi-Fi.

#include "core/Connect.h"
#include "core/TarvexEngine.h"

namespace testing_support {

struct CoreState {
    static void reset() {
        TarvexEngine::shareEngine()->engine().cancelAll();
        Connect::sharedConnect()->setMode(Connect::WiFi);
    }
};

}  // namespace testing_support
