/*
 * Holds at most one fault per key under a mutex. take walks the keys in the caller's order and
 * returns a copy of the first match, erasing it unless it is sticky, so a one-shot fault fires for
 * exactly one request even under racing threads.
 */
#include "sim/FaultTable.h"

#include <utility>

namespace sim {

void FaultTable::set(std::string key, Fault fault) {
    std::lock_guard lock(mutex_);
    faults_[std::move(key)] = std::move(fault);
}

void FaultTable::clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::optional<Fault> FaultTable::take(const std::vector<std::string>& keys) {
    std::lock_guard lock(mutex_);
    for (const auto& key : keys) {
        auto it = faults_.find(key);
        if (it == faults_.end()) continue;
        Fault fault = it->second;
        if (!fault.sticky) faults_.erase(it);
        return fault;
    }
    return std::nullopt;
}

}  // namespace sim
