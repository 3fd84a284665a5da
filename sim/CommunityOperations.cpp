/*
 * Keeps the notice count, each direction's ratings and the received corrections behind one mutex,
 * and serves them through bus API operations and control paths. A direction's rating list is
 * created by ratingsLocked the first time anything reads or writes it. On that first access it is
 * filled with seeded ratings worked out from the direction id, so after reset the seeds come back
 * on the next access. Handlers check the sublineid against the City before taking the lock.
 * installCommunityOperations binds them through a weak pointer, so a route that outlives the
 * Community answers 503 and does not touch it.
 */
#include "sim/CommunityOperations.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

#include "sim/City.h"

namespace sim {

namespace {

using kit::Value;

constexpr int64_t kNewestSeededRating = 1714400000;  // late April 2024
constexpr size_t kMaxPageSize = 100;

constexpr std::array<const char*, 5> kAuthorNames = {"匿名", "老王", "上班族小李", "匿名", "阿珍"};
constexpr std::array<const char*, 7> kComments = {
    "车次准时，司机师傅态度很好。",
    "高峰期太挤了，希望增加班次。",
    "到站时间很准，每天上班都靠它。",
    "空调有点冷。",
    "等了二十多分钟才来一辆车，实时信息和实际不太一致，希望能改进一下，谢谢！",
    "车很干净",
    "末班车太早了",
};

// A known direction's id from "sublineid", else nothing.
std::optional<int> directionOf(const Call& call, const City& city) {
    // Rejects an id that is absent, not positive, beyond int range or names no direction of the
    // city. This lets the cast to int below keep the value, and later lookups only ever see real
    // directions.
    auto id = call.wholeNumber("sublineid");
    if (!id || *id <= 0 || *id > INT32_MAX || !city.direction(int(*id))) return std::nullopt;
    return int(*id);
}

// Strips spaces, tabs, CR and LF from both ends, so "  ok\n" gives "ok". Text made only of these
// becomes empty, which the handlers treat as missing.
std::string trimmedComment(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// The keys are the wire names of one rating record, used by both get_score and the /_sim/ratings
// control path.
Value ratingValue(const Community::Rating& r) {
    return Value::dictionary(
        {{"cust_name", r.custName}, {"comment", r.comment}, {"modifytime", r.modifytime}, {"score", r.score}});
}

}  // namespace

Community::Community(const City& city) : city_(city) {}

size_t Community::noticeCount() const {
    std::lock_guard lock(mutex_);
    return noticeCount_;
}

void Community::setNoticeCount(size_t count) {
    std::lock_guard lock(mutex_);
    noticeCount_ = count;
}

// The outbound direction of every third line of the first city has more ratings than
// two pages hold, of the line after it none, and of the next a few; way back: none.
size_t Community::seededRatings(const City& city, int directionId) {
    auto found = city.direction(directionId);
    // Only outbound directions (direction 0) get seeds; an unknown id or a way-back direction gets
    // 0.
    if (!found || found.direction->direction != 0) return 0;
    auto lines = city.linesOf(city.cities().front().code);
    // Compares Line pointers, so a line of any city other than the first never matches and gets 0.
    auto at = std::find(lines.begin(), lines.end(), found.line);
    if (at == lines.end()) return 0;
    // Worked: positions 0, 3, 6 in the first city's line list get 23 (more than two default pages
    // of 10), positions 2, 5 get 4, and positions 1, 4 get none.
    switch ((at - lines.begin()) % 3) {
    case 0: return 23;
    case 2: return 4;
    default: return 0;
    }
}

std::vector<Community::Rating>& Community::ratingsLocked(int directionId) {
    // try_emplace adds an empty list only on first access, and seeding happens just then.
    // Committed or set ratings are therefore never seeded a second time, and a direction first
    // filled by setRatings is never seeded at all.
    auto [it, added] = ratings_.try_emplace(directionId);
    if (added) {
        size_t count = seededRatings(city_, directionId);
        for (size_t i = 0; i < count; ++i) {
            // k shifts the rotation by the direction id so directions start at different authors
            // and comments. Worked: direction 7 with i 0 gives k 7, author 7%5=2, comment 7%7=0,
            // time newest minus 3600 s, score 1+(23%5)=4. Each later i is a day older, more than
            // the at most 7200 s offset, so the list stays newest first.
            size_t k = i + size_t(directionId);
            it->second.push_back({kAuthorNames[k % kAuthorNames.size()], kComments[k % kComments.size()],
                                  kNewestSeededRating - int64_t(i) * 86400 - int64_t(k % 5) * 1800,
                                  int(1 + (k * 3 + 2) % 5)});
        }
    }
    // A reference into the map: the caller must hold mutex_ while using it, and std::map keeps it
    // valid when other directions are added.
    return it->second;
}

std::vector<Community::Rating> Community::ratings(int directionId) const {
    std::lock_guard lock(mutex_);
    // Copies the list under the lock; the const_cast lets a const reader create and seed a list on
    // first access.
    return const_cast<Community*>(this)->ratingsLocked(directionId);
}

void Community::setRatings(int directionId, std::vector<Rating> ratings) {
    std::lock_guard lock(mutex_);
    // Replaces the whole list, seeded or not; get_score pages it in whatever order it is given.
    ratings_[directionId] = std::move(ratings);
}

std::vector<Value> Community::corrections() const {
    std::lock_guard lock(mutex_);
    return corrections_;
}

Reply Community::getScore(const Call& call, World&) {
    auto direction = directionOf(call, city_);
    if (!direction) return envelopeFailure(kNoSuchLine, "无此线路");
    // An absent pageno or pagesize defaults to 1 or 10; one that is present but not a whole number
    // fails the check below.
    auto pageno = call.has("pageno") ? call.wholeNumber("pageno") : std::optional<int64_t>(1);
    auto pagesize = call.has("pagesize") ? call.wholeNumber("pagesize") : std::optional<int64_t>(10);
    if (!pageno || *pageno < 1 || !pagesize || *pagesize < 1 || size_t(*pagesize) > kMaxPageSize)
        return envelopeFailure(kBadParameters, "参数错误");

    std::lock_guard lock(mutex_);
    const auto& all = ratingsLocked(*direction);
    // Stars are counted over the whole list, not the page. A score outside 1 to 5 counts in
    // starcount but in no starN.
    std::array<int64_t, 5> stars{};
    for (const auto& r : all)
        if (r.score >= 1 && r.score <= 5) stars[size_t(r.score - 1)]++;
    Value records = Value::array();
    // Worked: pageno 3 with pagesize 10 gives first 20, so 23 ratings put indexes 20 to 22 on the
    // page. A page past the end gives empty records but the full summary.
    const size_t first = size_t(*pageno - 1) * size_t(*pagesize);
    for (size_t i = first; i < all.size() && i < first + size_t(*pagesize); ++i) records.append(ratingValue(all[i]));
    Value summary = Value::dictionary({{"starcount", int64_t(all.size())}});
    for (size_t k = 0; k < stars.size(); ++k) summary.set("star" + std::to_string(k + 1), stars[k]);
    return envelope(Value::dictionary({{"records", std::move(records)}, {"summary", std::move(summary)}}));
}

Reply Community::commitScore(const Call& call, World& world) {
    auto direction = directionOf(call, city_);
    if (!direction) return envelopeFailure(kNoSuchLine, "无此线路");
    auto score = call.wholeNumber("score");
    if (!score || *score < 1 || *score > 5) return envelopeFailure(kBadParameters, "评分必须是1到5星");
    std::string comment = trimmedComment(call.param("comment"));
    if (comment.empty()) return envelopeFailure(kBadParameters, "评价内容不能为空");
    std::string name = trimmedComment(call.param("custname"));
    std::lock_guard lock(mutex_);
    auto& list = ratingsLocked(*direction);
    // Inserted at the front so the list stays newest first; a blank or missing custname is stored
    // as 匿名, and the time comes from world.now().
    list.insert(list.begin(), {name.empty() ? "匿名" : name, comment, int64_t(world.now()), int(*score)});
    return envelope(Value());
}

Reply Community::commitFeedback(const Call& call, World& world) {
    auto direction = directionOf(call, city_);
    if (!direction) return envelopeFailure(kNoSuchLine, "无此线路");
    std::string comment = trimmedComment(call.param("comment"));
    // Unlike commit_score, a custname is required here.
    if (comment.empty() || call.param("custname").empty()) return envelopeFailure(kBadParameters, "参数错误");
    std::lock_guard lock(mutex_);
    // Corrections are only appended and only the control path reads them, so they list oldest
    // first.
    corrections_.push_back(Value::dictionary({{"sublineid", int64_t(*direction)},
                                              {"custname", call.param("custname")},
                                              {"contact", call.param("contact")},
                                              {"comment", call.param("comment")},
                                              {"time", int64_t(world.now())}}));
    return envelope(Value());
}

void Community::reset() {
    std::lock_guard lock(mutex_);
    // Clearing ratings_ means every direction is seeded again on its next access.
    noticeCount_ = kDefaultNoticeCount;
    ratings_.clear();
    corrections_.clear();
}

void installCommunityOperations(Routes& routes, Routes& control, const std::shared_ptr<Community>& community) {
    std::weak_ptr<Community> weak = community;
    // Turns a member handler into a route callable that holds only a weak pointer, so the routes
    // keep no Community alive. Once the Community is gone, each bound operation answers 503
    // "stopping".
    auto bind = [weak](Reply (Community::*member)(const Call&, World&)) {
        return [weak, member](const Call& call, World& world) {
            auto c = weak.lock();
            return c ? ((*c).*member)(call, world) : text(503, "stopping");
        };
    };
    routes.addOperation(Routes::kBusOperations, "get_score", bind(&Community::getScore));
    routes.addOperation(Routes::kBusOperations, "commit_score", bind(&Community::commitScore));
    routes.addOperation(Routes::kBusOperations, "commit_feedback", bind(&Community::commitFeedback));

    control.add("/_sim/notices", [weak](const Call& call, World&) {
        auto c = weak.lock();
        // An empty body reads as an empty dictionary, which then fails the count check, so the
        // control path always needs {"count": N}.
        auto body = call.body.empty() ? std::optional<Value>(Value::dictionary()) : Value::parseJSON(call.body);
        if (!c || !body || !body->isDictionary() || !(*body)["count"].isNumber() || (*body)["count"].asInt64() < 0)
            return json(Value::dictionary({{"error", "{\"count\": N} with N at least 0"}}), 400);
        c->setNoticeCount(size_t((*body)["count"].asInt64()));
        return json(Value::dictionary({{"ok", true}}));
    });
    control.add("/_sim/ratings", [weak](const Call& call, World&) {
        auto c = weak.lock();
        // The id is not checked against the city. Reading a known direction seeds its list just as
        // get_score would; an unknown id gives whatever setRatings stored, else an empty list.
        auto id = call.wholeNumber("sublineid");
        if (!c || !id) return json(Value::dictionary({{"error", "sublineid missing"}}), 400);
        Value list = Value::array();
        for (const auto& r : c->ratings(int(*id))) list.append(ratingValue(r));
        return json(list);
    });
    control.add("/_sim/corrections", [weak](const Call&, World&) {
        auto c = weak.lock();
        Value list = Value::array();
        // With the Community gone this answers an empty list, not an error.
        if (c)
            for (const auto& v : c->corrections()) list.append(v);
        return json(list);
    });
}

}  // namespace sim
