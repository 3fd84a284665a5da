#pragma once
// kit/services' share of a TestWorld: every outside client (statistics, share clients,
// map platform, push, telephony, speech, feedback) unregistered, the call log empty, and
// no device position (the registry resets the location source with them).

#include "kit/services/ServicesRegistry.h"

namespace testing_support {

struct ServicesState {
    static void reset() { kit::services::ServicesRegistry::resetForTests(); }
};

}  // namespace testing_support
