#pragma once
// Stand-in for the push-notification client: it keeps what the application registered
// so that tests can look at it.

#include <string>
#include <string_view>

#include "kit/foundation/Value.h"

namespace kit::services {

class PushClient {
public:
    enum NotificationType : int { Badge = 1, Sound = 2, Alert = 4 };

    static void registerForRemoteNotificationTypes(int mask);
    static void setupWithOption(const Value& launchOptions);
    static void registerDeviceToken(std::string_view token);
    static void handleRemoteNotification(const Value& userInfo);

    static int registeredTypes();
    static std::string deviceToken();
    static void resetForTests();
};

}  // namespace kit::services
