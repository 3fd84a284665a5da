#pragma once
// The faults set for operations and paths, shared by the request threads. A key is
// an operation name ("getnotices"), a path ("/lookup", or an operation endpoint for
// all its operations) or "*" for every request.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/Fault.h"

namespace sim {

class FaultTable {
public:
    static constexpr std::string_view kEveryRequest = "*";

    void set(std::string key, Fault fault);  // replaces the key's fault
    void clear();
    // The fault of the first key that has one; a one-shot fault is used up by this.
    std::optional<Fault> take(const std::vector<std::string>& keys);

private:
    std::mutex mutex_;
    std::map<std::string, Fault, std::less<>> faults_;
};

}  // namespace sim
