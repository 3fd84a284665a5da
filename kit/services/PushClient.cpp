#include "kit/services/PushClient.h"

#include <mutex>

#include "kit/services/CallLog.h"

namespace kit::services {

namespace {

struct State {
    std::mutex mutex;
    int types = 0;
    std::string token;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void PushClient::registerForRemoteNotificationTypes(int mask) {
    CallLog::record("PushClient.registerForRemoteNotificationTypes", {std::to_string(mask)});
    std::lock_guard lock(state().mutex);
    state().types = mask;
}

void PushClient::setupWithOption(const Value& launchOptions) {
    CallLog::record("PushClient.setupWithOption", {launchOptions.toJSON()});
}

void PushClient::registerDeviceToken(std::string_view token) {
    CallLog::record("PushClient.registerDeviceToken", {token});
    std::lock_guard lock(state().mutex);
    state().token = std::string(token);
}

void PushClient::handleRemoteNotification(const Value& userInfo) {
    CallLog::record("PushClient.handleRemoteNotification", {userInfo.toJSON()});
}

int PushClient::registeredTypes() {
    std::lock_guard lock(state().mutex);
    return state().types;
}

std::string PushClient::deviceToken() {
    std::lock_guard lock(state().mutex);
    return state().token;
}

void PushClient::resetForTests() {
    std::lock_guard lock(state().mutex);
    state().types = 0;
    state().token.clear();
}

}  // namespace kit::services
