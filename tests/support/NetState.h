#pragma once
// kit/net's share of a TestWorld: the device online over Wi-Fi with no watchers, and no
// host mapped to a simulator.

#include "kit/net/HttpEngine.h"
#include "kit/net/Reachability.h"

namespace testing_support {

struct NetState {
    static void reset() {
        kit::net::Reachability::resetForTests();
        kit::net::HttpEngine::clearHostMappings();
    }
};

}  // namespace testing_support
