#include "sim/FeedbackOperations.h"

namespace sim {

namespace {

// GET /feedback/check?appkey=...&uid=... answers {"newReplies": N}.
Reply check(const Call& call, World& world) {
    if (call.param("appkey").empty()) return json(kit::Value::dictionary({{"error", "appkey missing"}}), 400);
    return json(kit::Value::dictionary({{"newReplies", world.feedbackReplies()}}));
}

}  // namespace

void installFeedbackOperations(Routes& routes) { routes.add("/feedback/check", check); }

}  // namespace sim
