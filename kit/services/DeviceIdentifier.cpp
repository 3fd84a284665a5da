#include "kit/services/DeviceIdentifier.h"

#include <algorithm>
#include <mutex>
#include <random>

#include "kit/foundation/UserDefaults.h"

namespace kit::services {

namespace {

bool isIdentifier(const std::string& text) {
    return text.size() == 32 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

std::string DeviceIdentifier::identifier() {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    auto& defaults = UserDefaults::standard();
    std::string stored = defaults.stringForKey(kKey);
    if (isIdentifier(stored)) return stored;
    // Made anew when missing or not of its own form (a store edited by hand).
    std::random_device entropy;
    std::string made;
    for (int i = 0; i < 32; ++i) made += "0123456789abcdef"[entropy() % 16];
    defaults.setObject(Value(made), kKey);
    defaults.synchronize();
    return made;
}

}  // namespace kit::services
