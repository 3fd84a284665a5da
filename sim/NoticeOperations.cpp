/*
 * Builds a made-up notice board on each request and pages it for the "getnotices" operation.
 * Notice i takes kind i mod 6, one line of the first listed city, and a modify time counting back
 * from kNewestNotice. notices() filters that list by "looktime" and "type". The installed
 * operation reads the notice count from the community through a weak pointer, and falls back to
 * Community::kDefaultNoticeCount once the community is gone.
 */
#include "sim/NoticeOperations.h"

#include <array>
#include <string>

namespace sim {

namespace {

using kit::Value;

constexpr int64_t kNewestNotice = 1714521600;  // 2024-05-01 08:00 local time
constexpr size_t kPageSize = 10;  // the board offers more after a full page

struct NoticeKind {
    const char* title;
    const char* content;
    const char* source;
};

constexpr std::array<NoticeKind, 6> kKinds = {{
    {"{}线路走向调整公告", "自下周一起，{}线路走向调整，部分站点迁移，请乘客留意站牌信息。", "线路管理部"},
    {"{}临时改道通知", "因道路施工，{}临时改道运营，施工期间不停靠沿途部分站点。", "城市公交运营中心"},
    {"失物招领：{}车上拾获钱包一个", "乘客在{}车上遗失黑色钱包一个，请失主携带有效证件到总站认领。", "客服中心"},
    {"有奖活动：乘坐{}赢公交卡", "活动期间乘坐{}并分享到站截图，即有机会获得公交卡一张。", "客服中心"},
    {"{}延长运营时间公告", "节日期间{}末班车延后一小时发车，方便市民出行。", "城市公交运营中心"},
    {"暴雨天气{}停运通知", "受暴雨影响，{}今日暂停运营，恢复时间另行通知。", "城市公交运营中心"},
}};

std::string fill(std::string pattern, const std::string& name) {
    // Only the first "{}" is replaced; each pattern in kKinds has exactly one.
    return pattern.replace(pattern.find("{}"), 2, name);
}

// Newest first, a few days apart, about the default city's lines.
Value noticeBoard(const City& city, size_t count) {
    auto lines = city.linesOf(city.cities().front().code);
    Value notices = Value::array();
    for (size_t i = 0; i < count; ++i) {
        const NoticeKind& kind = kKinds[i % kKinds.size()];
        const std::string& line = lines[(i * 7) % lines.size()]->name;
        notices.append(Value::dictionary({{"title", fill(kind.title, line)},
                                          {"name", kind.source},
                                          {"content", fill(kind.content, line)},
                                          {"modifytime", kNewestNotice - int64_t(i) * 190000 - int64_t(i % 3) * 3600}}));
    }
    return notices;
}

// type "1": the newest page, or with "looktime" every notice newer than that;
// type "2": the page of notices older than "looktime".
Reply notices(const Call& call, World& world, size_t count) {
    auto looktime = call.number("looktime");
    bool olderPage = call.param("type") == "2";
    // Only type "1" with a looktime is unpaged; type "2" without a looktime has nothing to page
    // from and comes back empty.
    bool paged = olderPage || !looktime;
    Value page = Value::array();
    if (olderPage && !looktime) return envelope(page);
    Value board = noticeBoard(world.city(), count);
    for (const Value& notice : board.asArray()) {
        double t = double(notice["modifytime"].asInt64());
        if (looktime && (olderPage ? t >= *looktime : t <= *looktime)) continue;
        page.append(notice);
        // Stopping at a full page works only because the board is newest first.
        if (paged && page.size() == kPageSize) break;
    }
    return envelope(page);
}

}  // namespace

void installNoticeOperations(Routes& routes, const std::shared_ptr<Community>& community) {
    // A weak pointer keeps the installed route from holding the community alive.
    std::weak_ptr<Community> weak = community;
    routes.addOperation(Routes::kBusOperations, "getnotices", [weak](const Call& call, World& world) {
        auto c = weak.lock();
        return notices(call, world, c ? c->noticeCount() : Community::kDefaultNoticeCount);
    });
}

}  // namespace sim
