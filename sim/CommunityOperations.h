#pragma once
// The riders' side of the bus API: the operator's notices (how many it has is steered),
// ratings of line directions and corrections of line data.
//
// "get_score" pages a direction's ratings, newest first, with the count of each number
// of stars; "commit_score" keeps a rating (1 to 5 stars and a comment) at the front of
// its direction's list; "commit_feedback" keeps a correction. Some directions start
// with more ratings than two pages hold, others with none (`seededRatings`).
//
// Control paths:
//   POST /_sim/notices      {"count": 9}: how many notices the operator has (23 at the start)
//   GET  /_sim/ratings      {"sublineid": 123} in the query: that direction's ratings
//   GET  /_sim/corrections  the corrections received, oldest first

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/foundation/Value.h"
#include "sim/Routes.h"

namespace sim {

class Community {
public:
    static constexpr size_t kDefaultNoticeCount = 23;

    struct Rating {
        std::string custName;
        std::string comment;
        int64_t modifytime = 0;
        int score = 0;
    };

    explicit Community(const City& city);

    size_t noticeCount() const;
    void setNoticeCount(size_t count);

    // A direction's ratings, newest first.
    std::vector<Rating> ratings(int directionId) const;
    void setRatings(int directionId, std::vector<Rating> ratings);
    // How many ratings the direction has before anyone rates it.
    static size_t seededRatings(const City& city, int directionId);

    std::vector<kit::Value> corrections() const;

    Reply getScore(const Call& call, World& world);
    Reply commitScore(const Call& call, World& world);
    Reply commitFeedback(const Call& call, World& world);

    void reset();

private:
    const City& city_;
    mutable std::mutex mutex_;
    size_t noticeCount_ = kDefaultNoticeCount;
    std::map<int, std::vector<Rating>> ratings_;  // directions rated or set since the start
    std::vector<kit::Value> corrections_;

    std::vector<Rating>& ratingsLocked(int directionId);
};

void installCommunityOperations(Routes& routes, Routes& control, const std::shared_ptr<Community>& community);

}  // namespace sim
