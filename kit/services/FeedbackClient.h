#pragma once
// Stand-in for the feedback service's client: asks the feedback service whether
// replies to the user's feedback are waiting. The answer is posted on the default
// center, on the main thread, as checkFinishedNotification: with userInfo
// {"newReplies": N} when there are new replies, without userInfo (null) when there
// are none. A check that fails posts nothing, so what was known before stays.

#include <string>
#include <string_view>

namespace kit::services {

class FeedbackClient {
public:
    static constexpr const char* checkFinishedNotification = "FeedbackCheckFinishedNotification";

    // GET http://<settings "hosts.feedback">/feedback/check with "appkey" and "uid".
    static void checkReplies(std::string_view appKey);
    // The id the service knows this installation by: made once, kept in the library folder.
    static std::string deviceId();
    // Drops checks still on their way, unanswered.
    static void resetForTests();
};

}  // namespace kit::services
