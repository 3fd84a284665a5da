// The transfer form in the running application against the simulator's journey
// planner: which endpoint names keep a position, the first fix, the place history, the
// 20-second warning, ambiguous places resolved one end after the other, the swap, every
// failure of the route search, and answers that come for a form the rider has left.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TransferFormTesting.h"
#include "core/Cache.h"
#include "core/PublicDevice.h"
#include "kit/foundation/Text.h"
#include "kit/net/Reachability.h"
#include "kit/services/CallLog.h"
#include "kit/ui/ProgressHUD.h"
#include "transfer/PlanListViewController.h"
#include "transfer/PoiListViewController.h"
#include "transfer/SelectMapViewController.h"

namespace {

using kit::Coordinate2D;
using sim::Fault;
using testing_support::clearToast;
using testing_support::toast;
using transfer_testing::TransferFormTest;

// The default key that history() reads, and the key the form's suggestion list shows; the per-city
// test seeds a second key and expects that entry not to appear in the list.
const std::string kHistoryKey = "StationSearchCacheKey_860515";
// The fix is given in WGS-84, and the form stores Public::baiduCoorForWgs84 of it, so expectations
// compare against that converted value rather than this one.
const Coordinate2D kFormHere{22.5405, 114.0553};  // WGS-84, in the city

// Returns the cached entries under a key, as strings, in the cache's order, so they can be
// compared with ddList()->alls() and with the order the form saved them in.
std::vector<std::string> history(const std::string& key = kHistoryKey) {
    std::vector<std::string> texts;
    for (const auto& entry : Cache::sharedCache()->cacheWithKey(key)) texts.push_back(entry.asString());
    return texts;
}

}  // namespace

// The field text drives the node's name, and the position survives an edit only when the resulting
// name is exactly one of the two special names.
TEST_F(TransferFormTest, OnlyTheTwoSpecialNamesKeepAPositionWhenTheFieldIsEdited) {
    struct Case {
        const char* name;
        std::string before;  // the start's name, shown in its field, with a position
        std::string typed;   // appended while editing
        bool keeps;
    };
    // The last case shows that even an empty append counts as an edit, and an ordinary name then
    // loses its position although its text is unchanged; a special name with text typed after it
    // loses its position too.
    const Case cases[] = {
        {"my position, left as it was", TransferViewController::kMyLocation, "", true},
        {"a point on the map, left as it was", TransferViewController::kPointOnMap, "", true},
        {"my position, typed over", TransferViewController::kMyLocation, "附近", false},
        {"any other name, even unchanged", "桃园中学", "", false},
    };
    // One form serves every case, so each iteration sets the name, the position and the field text
    // again, and nothing left over from a previous case decides the result.
    auto form = openForm();
    const Coordinate2D position{22.55, 114.06};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->startNode()->setName(c.before);
        form->startNode()->setPosition(position);
        form->startTextField()->setText(c.before);
        fill("startTextField", c.typed);
        // fill appends to what the field already holds, so the name must be the old text followed
        // by the typed suffix.
        EXPECT_EQ(form->startNode()->name(), c.before + c.typed);
        EXPECT_EQ(form->startNode()->hasPosition(), c.keeps);
        if (c.keeps) {
            EXPECT_EQ(form->startNode()->position(), position);
        }
    }
}

TEST_F(TransferFormTest, TheFirstFixFillsAnEmptyStartOnce) {
    auto form = openForm();
    EXPECT_EQ(form->startTextField()->text(), "");
    EXPECT_FALSE(form->startNode()->hasPosition());

    // The first fix fills the empty start with the special name and its converted position, and it
    // records the same coordinate as the form's own position; the end field is left untouched.
    deliverFix(kFormHere);
    const Coordinate2D converted = Public::baiduCoorForWgs84(kFormHere);
    EXPECT_EQ(form->startTextField()->text(), "我的位置");
    EXPECT_EQ(form->startNode()->name(), "我的位置");
    EXPECT_EQ(form->startNode()->position(), converted);
    EXPECT_EQ(form->baiduCoordinate(), converted);
    EXPECT_EQ(form->endTextField()->text(), "");

    // The locator has stopped: an emptied start stays empty.
    form->startTextField()->setText("");
    // A later fix is ignored because the locator stops after the first fix: the emptied field
    // stays empty and the node keeps the first converted position.
    deliverFix({22.6, 114.1});
    EXPECT_EQ(form->startTextField()->text(), "");
    EXPECT_EQ(form->startNode()->position(), converted);
}

// A start the rider has already typed wins over the fix: the fix neither renames the start nor
// gives it a position.
TEST_F(TransferFormTest, AStartTypedBeforeTheFirstFixIsLeftAlone) {
    auto form = openForm();
    fill("startTextField", "科技公园");
    deliverFix(kFormHere);
    EXPECT_EQ(form->startTextField()->text(), "科技公园");
    EXPECT_EQ(form->startNode()->name(), "科技公园");
    EXPECT_FALSE(form->startNode()->hasPosition());
}

// Typing the special name by hand gives no position, so the check fails; the history and the
// statistics event are still written first, and they stay written after the failure.
TEST_F(TransferFormTest, HistoryAndStatisticsAreRecordedBeforeThePositionCheck) {
    auto form = openForm();
    fill("startTextField", "我的位置");  // typed, with no fix yet
    fill("endTextField", "科技公园");
    ASSERT_TRUE(driver->tap("查询").ok);

    EXPECT_EQ(toast(), "当前位置定位失败");
    // Only the end is saved: the special name is never put in the history.
    EXPECT_EQ(history(), std::vector<std::string>{"科技公园"}) << "the special name is not kept";
    const auto calls = kit::services::CallLog::entries();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Statistics.event(transferSearch)"), calls.end());
    // The failed check leaves no overlay, no timer, and after settling no request in the
    // simulator's log.
    EXPECT_FALSE(form->HUD()->isShowing());
    EXPECT_FALSE(form->timer());
    settle();
    EXPECT_TRUE(searches().empty());
}

TEST_F(TransferFormTest, HistoryKeepsOneEntryPerTextNewestFirstAndPerCity) {
    // Two seeds, one under another key and one under this city's key; only the second appears in
    // the opened form's list.
    Cache::sharedCache()->saveCacheWithKeyAndValue("StationSearchCacheKey_860201", "别城的地方");
    Cache::sharedCache()->saveCacheWithKeyAndValue(kHistoryKey, "旧地方");
    auto [from, to] = testing_support::oneLinePair(simulator.city());
    auto form = openForm();
    EXPECT_EQ(form->ddList()->alls(), std::vector<std::string>{"旧地方"});

    fill("startTextField", from->name);
    fill("endTextField", to->name);
    // The same pair is searched twice; each round pops the plan list without animation and waits a
    // second so the form is on top again before the next tap.
    for (int i = 0; i < 2; ++i) {
        tapAndSettle("查询");
        answer();
        ASSERT_TRUE(std::dynamic_pointer_cast<PlanListViewController>(top()));
        navigation()->popViewController(false);
        driver->wait(1);
    }
    // The second round adds no duplicates, and the newest entry comes first: the end, then the
    // start, then the seeded entry.
    EXPECT_EQ(history(), (std::vector<std::string>{to->name, from->name, "旧地方"}));
    EXPECT_EQ(searches().size(), 2u);

    // The form lives as long as its tab: the places just searched are offered at once.
    ASSERT_TRUE(driver->tap("@endTextField").ok);
    // The list reads the cache again when editing begins, and resultList keeps only entries
    // matching the field's text, which here is the end's own name.
    EXPECT_EQ(form->ddList()->alls(), history());
    EXPECT_EQ(form->ddList()->resultList(), std::vector<std::string>{to->name});
}

TEST_F(TransferFormTest, TheSuggestionListHangsUnderTheFieldBeingEdited) {
    auto form = openForm();
    const auto& list = form->ddList();
    EXPECT_EQ(list->superview().get(), form->view().get());
    // At rest the list hangs at y 44 with no height.
    EXPECT_EQ(list->frame(), kit::Rect(54, 44, 214, 0));

    // With no history there is nothing to offer: the list takes no room.
    ASSERT_TRUE(driver->tap("@startTextField").ok);
    // Editing the start moves the list to y 64, but with nothing to offer its height stays 0.
    EXPECT_EQ(list->frame(), kit::Rect(54, 64, 214, 0));
    ASSERT_TRUE(driver->type("\n"));

    // With some it opens down to the keyboard's bar, under the field being edited.
    Cache::sharedCache()->saveCacheWithKeyAndValue(kHistoryKey, "旧地方");
    ASSERT_TRUE(driver->tap("@startTextField").ok);
    // The height is 548 - 44 - 64 - 216 - 34 = 190 under the start field.
    EXPECT_EQ(list->frame(), kit::Rect(54, 64, 214, 548 - 44 - 64 - 216 - 34));
    ASSERT_TRUE(driver->type("\n"));
    EXPECT_EQ(list->frame(), kit::Rect(54, 64, 214, 0));
    ASSERT_TRUE(driver->tap("@endTextField").ok);
    // The same sum from y 116 under the end field gives 548 - 44 - 116 - 216 - 34 = 138.
    EXPECT_EQ(list->frame(), kit::Rect(54, 116, 214, 548 - 44 - 116 - 216 - 34));
    // A tap beside the fields closes the keyboard and the list.
    ASSERT_TRUE(driver->touchDown({300, 450}));
    ASSERT_TRUE(driver->touchUp({300, 450}));
    EXPECT_EQ(list->frame().height(), 0);
    EXPECT_FALSE(form->endTextField()->isEditing());
}

TEST_F(TransferFormTest, VoiceFillsTheFieldOfItsButtonAndClearsThatPosition) {
    auto form = openForm();
    deliverFix(kFormHere);
    // Each voice button writes only its own field: the end gets the spoken text, and the start
    // keeps the special name and its fix.
    ASSERT_TRUE(driver->tap("终点语音").ok);
    ASSERT_EQ(driver->runCommand("voice 科技公园"), "ok");
    EXPECT_EQ(form->endTextField()->text(), "科技公园");
    EXPECT_EQ(form->endNode()->name(), "科技公园");
    EXPECT_EQ(form->startNode()->name(), "我的位置");

    ASSERT_TRUE(driver->tap("起点语音").ok);
    ASSERT_EQ(driver->runCommand("voice 桃园中学"), "ok");
    EXPECT_EQ(form->startTextField()->text(), "桃园中学");
    EXPECT_EQ(form->startNode()->name(), "桃园中学");
    // A voiced start replaces the special name, so the position from the fix is dropped.
    EXPECT_FALSE(form->startNode()->hasPosition());
}

TEST_F(TransferFormTest, SwapMovesNamesAndPositionsTogether) {
    const std::string place = testing_support::oneLinePair(simulator.city()).second->name;
    // Lengths and cuts are counted in UTF-16 units, not in the bytes of the std::string, so the
    // last character is split off whole.
    const size_t length = kit::text::utf16Length(place);
    const std::string head = kit::text::substringUtf16(place, 0, length - 1);
    const std::string last = kit::text::substringUtf16(place, length - 1, 1);
    auto form = openForm();
    deliverFix(kFormHere);
    fill("endTextField", head);
    // The swap moves each name together with its position: the typed head goes to the start
    // without a position, and the special name takes the converted fix to the end.
    ASSERT_TRUE(driver->tap("互换").ok);
    EXPECT_EQ(form->startTextField()->text(), head);
    EXPECT_EQ(form->endTextField()->text(), "我的位置");
    EXPECT_FALSE(form->startNode()->hasPosition());
    EXPECT_EQ(form->endNode()->position(), Public::baiduCoorForWgs84(kFormHere));

    // Text still being typed travels with its endpoint (the button's left end shows
    // beside the open suggestion list).
    ASSERT_TRUE(driver->tap("@startTextField").ok);
    ASSERT_TRUE(driver->type(last));
    // This touch lands on the swap button beside the open list; it ends editing and swaps, and the
    // typed last character goes with the start's text to the end, which completes the place's
    // name.
    ASSERT_TRUE(driver->touchDown({30, 220}));
    ASSERT_TRUE(driver->touchUp({30, 220}));
    EXPECT_FALSE(form->startTextField()->isEditing());
    EXPECT_EQ(form->startTextField()->text(), "我的位置");
    EXPECT_EQ(form->endTextField()->text(), place);
    EXPECT_EQ(form->endNode()->name(), place);
    // Swapping back puts the full place at the start and the special name, still holding its
    // position, at the end.
    ASSERT_TRUE(driver->tap("互换").ok);

    // The end now holds the position and passes the check.
    tapAndSettle("查询");
    answer();
    EXPECT_EQ(toast(), "");
    ASSERT_EQ(searches().size(), 1u);
    // The start has no position, so only its name is sent, while the end is sent as coordinates
    // through sent().
    EXPECT_EQ(searches()[0].param("origin_name"), place);
    EXPECT_FALSE(searches()[0].has("origin"));
    EXPECT_EQ(searches()[0].param("destination"), sent(Public::baiduCoorForWgs84(kFormHere)));
}

TEST_F(TransferFormTest, TheTwentySecondWarningDoesNotStopALaterAnswer) {
    // Held by the server while the virtual clock runs ahead, and let go after.
    simulator.setFault("/transit/search", fault(Fault::Kind::Hold));
    auto [from, to] = testing_support::oneLinePair(simulator.city());
    auto form = openForm();
    fill("startTextField", from->name);
    fill("endTextField", to->name);
    ASSERT_TRUE(driver->tap("查询").ok);
    EXPECT_TRUE(form->HUD()->isShowing());
    EXPECT_EQ(form->HUD()->labelText(), "请稍候...");
    ASSERT_TRUE(awaitSearches(1));

    // At 19.9 s nothing has happened; at 20.1 s the warning appears and the overlay goes, but the
    // form stays on top and keeps listening.
    driver->wait(19.9);
    EXPECT_EQ(toast(), "");
    EXPECT_TRUE(form->HUD()->isShowing());
    driver->wait(0.2);
    EXPECT_EQ(toast(), "查询超时");
    EXPECT_FALSE(form->HUD()->isShowing());
    EXPECT_EQ(top(), form);

    // The late answer still pushes the plan list, and the single logged request shows the warning
    // started no second search.
    simulator.releaseHeld();
    answer();
    auto plans = std::dynamic_pointer_cast<PlanListViewController>(top());
    ASSERT_TRUE(plans);
    EXPECT_TRUE(plans->hidesBottomBarWhenPushed());
    EXPECT_EQ(searches().size(), 1u);
}

TEST_F(TransferFormTest, BothPlacesAmbiguousAreSettledStartFirstThenSearchedAgain) {
    // The text is expected to match several places, so both ends come back as candidate lists.
    const std::string part = testing_support::ambiguousText(simulator.city());
    ASSERT_FALSE(part.empty());
    auto form = openForm();
    fill("startTextField", part);
    fill("endTextField", part);
    tapAndSettle("查询");
    answer();

    auto startChoice = std::dynamic_pointer_cast<PoiListViewController>(top());
    ASSERT_TRUE(startChoice);
    EXPECT_EQ(startChoice->title(), "选择起点");
    // Type 0 marks the start's list; the rows are labelled with a 1-based index, hence the "1."
    // prefix on the tapped row.
    EXPECT_EQ(startChoice->type(), 0);
    ASSERT_GE(startChoice->datas().size(), 2u);
    const auto start = startChoice->datas()[0];
    tapAndSettle("1." + start->name());

    // Back on the form, which searched again by itself with the start settled.
    answer();
    ASSERT_EQ(searches().size(), 2u);
    EXPECT_EQ(searches()[1].param("origin"), sent(start->position()));
    EXPECT_EQ(searches()[1].param("origin_name"), start->name());
    EXPECT_FALSE(searches()[1].has("destination"));
    auto endChoice = std::dynamic_pointer_cast<PoiListViewController>(top());
    ASSERT_TRUE(endChoice);
    EXPECT_EQ(endChoice->title(), "选择终点");
    EXPECT_EQ(endChoice->type(), 1);
    ASSERT_GE(endChoice->datas().size(), 2u);
    // The second row, labelled "2.", is picked so the test can tell the chosen end apart from the
    // first candidate.
    const auto end = endChoice->datas()[1];
    tapAndSettle("2." + end->name());

    // The start kept its place while the end was settled.
    answer();
    // The third search carries both chosen positions, and both fields show the chosen names.
    ASSERT_EQ(searches().size(), 3u);
    EXPECT_EQ(searches()[2].param("origin"), sent(start->position()));
    EXPECT_EQ(searches()[2].param("destination"), sent(end->position()));
    EXPECT_EQ(form->startTextField()->text(), start->name());
    EXPECT_EQ(form->endTextField()->text(), end->name());
    auto plans = std::dynamic_pointer_cast<PlanListViewController>(top());
    ASSERT_TRUE(plans);
    // The stack holds only the form and the plan list.
    EXPECT_EQ(navigation()->viewControllers().size(), 2u) << "the candidate lists have gone";
}

TEST_F(TransferFormTest, EveryFailureOfTheSearchShowsOneToastAndLeavesTheFormUsable) {
    enum class Setup { Fault, Refused, Offline, None };
    struct Case {
        const char* name;
        Setup setup;
        Fault fault;
        // An empty start means the first place of the pair; a non-empty start replaces it for that
        // case.
        std::string start;  // empty: the first of two places on one line
        const char* text;
        // The expected count is 0 for the refused and offline cases, where no request reaches the
        // simulator's log.
        size_t requests;
    };
    using K = Fault::Kind;
    Fault envelope = fault(K::Envelope);
    // Only errcode is set, so this fault is a failure reported inside the envelope on an otherwise
    // normal reply.
    envelope.errcode = 10001;
    Fault body = fault(K::Body);
    body.body = "{}";
    Fault unavailable = fault(K::Status);
    unavailable.status = 503;
    Fault redirect = fault(K::Redirect);
    // The redirect points back at the same path.
    redirect.location = "/transit/search";
    Fault huge = fault(K::Gzip);
    // The decoded size is one byte over the configured limit; the cast to int64_t is made before
    // adding one, so the sum cannot overflow an int.
    huge.size = int64_t(kit::Settings::shared().integer("network.maxReplyBytes")) + 1;
    const Case cases[] = {
        {"HTTP 500", Setup::Fault, fault(K::Status), "", "搜索失败!", 1},
        {"HTTP 503", Setup::Fault, unavailable, "", "搜索失败!", 1},
        {"dropped connection", Setup::Fault, fault(K::Drop), "", "搜索失败!", 1},
        {"refused connection", Setup::Refused, {}, "", "搜索失败!", 0},
        {"offline device", Setup::Offline, {}, "", "搜索失败!", 0},
        {"redirect", Setup::Fault, redirect, "", "搜索失败!", 1},
        {"empty", Setup::Fault, fault(K::Empty), "", "搜索失败!", 1},
        {"truncated", Setup::Fault, fault(K::Truncated), "", "搜索失败!", 1},
        {"not JSON", Setup::Fault, fault(K::NotJson), "", "搜索失败!", 1},
        {"containers as texts", Setup::Fault, fault(K::DataAsText), "", "搜索失败!", 1},
        {"numbers as texts", Setup::Fault, fault(K::NumbersAsText), "", "搜索失败!", 1},
        {"an envelope failure", Setup::Fault, envelope, "", "搜索失败!", 1},
        {"another body", Setup::Fault, body, "", "搜索失败!", 1},
        {"too large once decoded", Setup::Fault, huge, "", "搜索失败!", 1},
        {"a place nobody knows", Setup::None, {}, "不存在的地方", "搜索结果未找到", 1},
    };
    auto [from, to] = testing_support::oneLinePair(simulator.city());
    auto form = openForm();
    // The end stays filled for every case; only the start is refilled.
    fill("endTextField", to->name);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The request log and the toast are cleared first, so the counts and the text belong to
        // this case alone.
        simulator.clearRequests();
        clearToast();
        switch (c.setup) {
            case Setup::Fault: simulator.setFault("/transit/search", c.fault); break;
            case Setup::Refused: ASSERT_TRUE(simulator.setRefusing("mapService", true)); break;
            case Setup::Offline: kit::net::Reachability::setDeviceStatus(kit::net::NetworkStatus::NotReachable); break;
            case Setup::None: break;
        }
        // fill appends, so the field is emptied before the start is typed again.
        form->startTextField()->setText("");
        fill("startTextField", c.start.empty() ? from->name : c.start);
        ASSERT_TRUE(driver->tap("查询").ok);
        answer();
        EXPECT_EQ(toast(), c.text);
        EXPECT_EQ(searches().size(), c.requests);
        EXPECT_FALSE(form->HUD()->isShowing());
        EXPECT_FALSE(form->timer());
        EXPECT_EQ(top(), form);

        // Faults, refusal and reachability are all reset, so the next case sees a working service.
        simulator.clearFaults();
        simulator.setRefusing("mapService", false);
        kit::net::Reachability::setDeviceStatus(kit::net::NetworkStatus::ReachableViaWiFi);
    }

    // A service that never answers: the warning at 20 s, the failure when the request
    // gives up at 30 s.
    simulator.clearRequests();
    // Timeout never answers: the warning comes at 20.1 s, and 10 s later, past 30 s, the request
    // gives up and the failure toast replaces the warning.
    simulator.setFault("/transit/search", fault(K::Timeout));
    form->startTextField()->setText("");
    fill("startTextField", from->name);
    clearToast();
    ASSERT_TRUE(driver->tap("查询").ok);
    ASSERT_TRUE(awaitSearches(1));
    driver->wait(20.1);
    EXPECT_EQ(toast(), "查询超时");
    driver->wait(10);
    answer();
    EXPECT_EQ(toast(), "搜索失败!");
    simulator.clearFaults();

    // A search that cannot start: no overlay, no guard, no request.
    simulator.clearRequests();
    clearToast();
    // An empty start cannot begin a search: the toast shows, but no overlay, no timer and no
    // request.
    form->startTextField()->setText("");
    fill("startTextField", "");
    ASSERT_TRUE(driver->tap("查询").ok);
    EXPECT_EQ(toast(), "搜索失败!");
    EXPECT_FALSE(form->HUD()->isShowing());
    EXPECT_FALSE(form->timer());

    // And after all that the form still plans a journey.
    fill("startTextField", from->name);
    tapAndSettle("查询");
    answer();
    EXPECT_TRUE(std::dynamic_pointer_cast<PlanListViewController>(top()));
}

TEST_F(TransferFormTest, AnAnswerForASearchTheRiderLeftIsDropped) {
    // The service holds each answer until the faults are cleared, then drops the
    // connection: a failure the form would show if it still listened.
    auto holdNextAnswer = [&] { simulator.setFault("/transit/search", fault(Fault::Kind::Timeout)); };
    auto [from, to] = testing_support::oneLinePair(simulator.city());
    auto form = openForm();
    fill("startTextField", from->name);
    fill("endTextField", to->name);

    // Away on another tab: the search goes with the form, and no warning follows.
    holdNextAnswer();
    ASSERT_TRUE(driver->tap("查询").ok);
    ASSERT_TRUE(awaitSearches(1));
    // Leaving for another tab removes the overlay and the timer, so waiting past 20 s raises no
    // warning, and the dropped answer shows nothing on return.
    tapAndSettle("线路");
    EXPECT_FALSE(form->HUD()->isShowing());
    EXPECT_FALSE(form->timer());
    driver->wait(21);
    simulator.clearFaults();
    answer();
    tapAndSettle("换乘");
    EXPECT_EQ(top(), form);
    EXPECT_EQ(toast(), "");

    // Away on the point picker after the warning, and back before the answer.
    holdNextAnswer();
    ASSERT_TRUE(driver->tap("查询").ok);
    ASSERT_TRUE(awaitSearches(2));
    // Here the warning has already shown; the rider then opens the point picker and comes back
    // before the answer, and the answer that arrives afterwards is still dropped.
    driver->wait(20.5);  // the overlay has faded
    EXPECT_EQ(toast(), "查询超时");
    clearToast();
    tapAndSettle("终点地图选点");
    ASSERT_TRUE(std::dynamic_pointer_cast<SelectMapViewController>(top()));
    navigation()->popViewController(false);
    driver->wait(1);
    ASSERT_EQ(top(), form);
    simulator.clearFaults();
    answer();
    EXPECT_EQ(toast(), "");
    EXPECT_EQ(top(), form);

    // A second search after the warning replaces the first: one answer, the second's.
    holdNextAnswer();
    ASSERT_TRUE(driver->tap("查询").ok);
    ASSERT_TRUE(awaitSearches(3));
    driver->wait(20.5);  // the overlay has faded
    // A second tap after the warning sends a fresh request, and its answer pushes the plan list.
    ASSERT_TRUE(driver->tap("查询").ok);
    answer();
    EXPECT_TRUE(std::dynamic_pointer_cast<PlanListViewController>(top()));
    simulator.clearFaults();
    // Releasing the first search afterwards changes nothing: the stack keeps the form and one plan
    // list, and four requests were sent in all.
    answer();
    EXPECT_EQ(navigation()->viewControllers().size(), 2u);
    EXPECT_EQ(searches().size(), 4u);
}

TEST_F(TransferFormTest, AChosenSuggestionFillsTheFieldBeingEdited) {
    // Saved in this order, they are offered newest first.
    for (const char* place : {"香蜜公园", "科技公园", "桃园中学"})
        Cache::sharedCache()->saveCacheWithKeyAndValue(kHistoryKey, place);
    auto form = openForm();
    form->endNode()->setPosition({22.5, 114.0});
    ASSERT_TRUE(driver->tap("@endTextField").ok);
    EXPECT_EQ(form->ddList()->resultList(), (std::vector<std::string>{"桃园中学", "科技公园", "香蜜公园"}));
    // Typing 公园 drops 桃园中学, which lacks it, and keeps the order of the other two.
    ASSERT_TRUE(driver->type("公园"));
    EXPECT_EQ(form->ddList()->resultList(), (std::vector<std::string>{"科技公园", "香蜜公园"}));
    auto tapped = driver->tap("香蜜公园");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    EXPECT_EQ(form->endTextField()->text(), "香蜜公园");
    EXPECT_EQ(form->endNode()->name(), "香蜜公园");
    // Choosing a suggestion replaces the end's name and clears the position set earlier, ends
    // editing and collapses the list.
    EXPECT_FALSE(form->endNode()->hasPosition());
    EXPECT_FALSE(form->endTextField()->isEditing());
    EXPECT_EQ(form->ddList()->frame().height(), 0);
}
