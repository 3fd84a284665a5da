#pragma once
// The stand-ins for outside clients as a whole.

namespace kit::services {

class ServicesRegistry {
public:
    // Every client back to its first state and an empty call log that records, between
    // tests.
    static void resetForTests();
};

}  // namespace kit::services
