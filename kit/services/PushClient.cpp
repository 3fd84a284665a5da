/*
 * Keeps the registered type mask and the device token in one mutex-guarded state for tests to
 * read. Every entry point is written to the call log. setupWithOption and handleRemoteNotification
 * only record their argument as JSON.
 */
#include "kit/services/PushClient.h"

#include <mutex>

#include "kit/services/CallLog.h"

namespace kit::services {

namespace {

struct PushClientState {
    std::mutex mutex;
    int types = 0;
    std::string token;
};

PushClientState& pushClientState() {
    static PushClientState s;
    return s;
}

}  // namespace

void PushClient::registerForRemoteNotificationTypes(int mask) {
    CallLog::record("PushClient.registerForRemoteNotificationTypes", {std::to_string(mask)});
    std::lock_guard lock(pushClientState().mutex);
    // Each registration replaces the mask instead of adding to it: registering Badge (1) and then
    // Alert (4) leaves 4, not 5.
    pushClientState().types = mask;
}

void PushClient::setupWithOption(const Value& launchOptions) {
    CallLog::record("PushClient.setupWithOption", {launchOptions.toJSON()});
}

void PushClient::registerDeviceToken(std::string_view token) {
    CallLog::record("PushClient.registerDeviceToken", {token});
    std::lock_guard lock(pushClientState().mutex);
    // Copied into a string, so the token outlives the caller's view.
    pushClientState().token = std::string(token);
}

void PushClient::handleRemoteNotification(const Value& userInfo) {
    CallLog::record("PushClient.handleRemoteNotification", {userInfo.toJSON()});
}

int PushClient::registeredTypes() {
    std::lock_guard lock(pushClientState().mutex);
    return pushClientState().types;
}

// Returns a copy taken under the lock; it is "" until a token is registered or after a reset.
std::string PushClient::deviceToken() {
    std::lock_guard lock(pushClientState().mutex);
    return pushClientState().token;
}

void PushClient::resetForTests() {
    std::lock_guard lock(pushClientState().mutex);
    pushClientState().types = 0;
    pushClientState().token.clear();
}

}  // namespace kit::services
