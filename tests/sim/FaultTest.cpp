/*
 * Drives the simulator's fault injection and control paths from the client's side. Each test sets
 * a sim::Fault on a key (an operation name, a path or "*"), sends a request and checks the damaged
 * reply, then shows that the next request is answered normally unless the fault was sticky.
 * Requests that are held (Timeout, Hold) run on async threads, and awaitRequests polls the request
 * log so that a release or a stop is issued only after every held request has arrived. Control
 * requests are not logged and keep answering whatever faults are set.
 */
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "SimFixture.h"

using namespace simtest;
using kit::Value;
using Kind = sim::Fault::Kind;

namespace {

// Every field other than kind and sticky keeps its default; a fault that is not sticky applies to
// one request only.
sim::Fault fault(Kind kind, bool sticky = false) {
    sim::Fault f;
    f.kind = kind;
    f.sticky = sticky;
    return f;
}

// Elapsed seconds on the monotonic clock, used both for timing checks and for polling deadlines.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every get_realtime_city call here sends the same parameters, so each reply can be compared with
// one normal body.
const Params kCities{{"lastmodi", "0"}};

}  // namespace

class Faults : public SimFixture {
protected:
    // Until the server has logged that many requests (each has taken its fault then).
    bool awaitRequests(size_t count) {
        // Polls every millisecond for up to kPatience; the final check decides, so an arrival
        // right at the deadline still counts.
        auto arrived = [&] { return sim.requests().size() >= count; };
        for (auto start = std::chrono::steady_clock::now();
             !arrived() && secondsSince(start) < testing_support::kPatience;)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return arrived();
    }
};

TEST_F(Faults, RepliesThatTheClientCannotUse) {
    // The normal reply is captured before any fault is set; every case is compared with it, and
    // each one-shot fault must leave the next reply identical to it.
    const std::string normal = operation("get_realtime_city", kCities)->body;
    const Value normalJson = *Value::parseJSON(normal);
    struct Case {
        const char* name;
        sim::Fault fault;
        std::function<void(const httplib::Response&)> check;
    };
    sim::Fault envelope = fault(Kind::Envelope);
    // Envelope keeps the HTTP success but reports failure inside the JSON, with the chosen errcode
    // and msg.
    envelope.errcode = 10002;
    envelope.msg = "暂无数据";
    sim::Fault body = fault(Kind::Body);
    body.body = R"({"success": true})";
    sim::Fault unavailable = fault(Kind::Status);
    unavailable.status = 503;
    sim::Fault redirect = fault(Kind::Redirect);
    redirect.location = "http://elsewhere.example/notices";
    sim::Fault gzip = fault(Kind::Gzip);
    // The check expects the decoded body to be exactly this size: 1 << 20 is 1048576 bytes.
    gzip.size = 1 << 20;
    const Case cases[] = {
        {"status", fault(Kind::Status), [](auto& r) { EXPECT_EQ(r.status, 500); }},
        {"chosen status", unavailable, [](auto& r) { EXPECT_EQ(r.status, 503); }},
        {"empty", fault(Kind::Empty),
         [](auto& r) {
             EXPECT_EQ(r.status, 200);
             EXPECT_EQ(r.body, "");
         }},
        {"truncated", fault(Kind::Truncated),
         [&](auto& r) {
             EXPECT_FALSE(r.body.empty());
             // The truncated body is a non-empty prefix of the normal one, cut short enough that
             // it no longer parses.
             EXPECT_EQ(normal.substr(0, r.body.size()), r.body);
             EXPECT_FALSE(Value::parseJSON(r.body));
         }},
        {"not JSON", fault(Kind::NotJson),
         [](auto& r) {
             EXPECT_EQ(r.status, 200);
             EXPECT_FALSE(Value::parseJSON(r.body));
         }},
        {"data as text", fault(Kind::DataAsText),
         [&](auto& r) {
             Value v = *Value::parseJSON(r.body);
             ASSERT_TRUE(v["data"].isString());
             // DataAsText sends data as a JSON string, and that string parses back to the normal
             // data.
             EXPECT_EQ(*Value::parseJSON(v["data"].asString()), normalJson["data"]);
             EXPECT_TRUE(v["success"].asBool());
         }},
        {"numbers as text", fault(Kind::NumbersAsText),
         [&](auto& r) {
             Value v = *Value::parseJSON(r.body);
             // NumbersAsText replaces tm with the text of its number, as description() prints it,
             // while success stays a boolean.
             EXPECT_EQ(v["tm"], Value(normalJson["tm"].description()));
             EXPECT_TRUE(v["success"].isBool());
         }},
        {"envelope failure", envelope,
         [](auto& r) {
             Value v = *Value::parseJSON(r.body);
             EXPECT_EQ(v["success"], Value(false));
             EXPECT_EQ(v["errcode"].asInt64(), 10002);
             EXPECT_EQ(v["msg"].asString(), "暂无数据");
         }},
        {"body", body, [](auto& r) { EXPECT_EQ(r.body, R"({"success": true})"); }},
        {"redirect", redirect,
         [](auto& r) {
             EXPECT_EQ(r.status, 302);
             EXPECT_EQ(r.get_header_value("Location"), "http://elsewhere.example/notices");
         }},
        {"gzip", gzip,
         [&](auto& r) {
             EXPECT_EQ(r.get_header_value("Content-Encoding"), "gzip");
             EXPECT_EQ(r.body.size(), size_t(gzip.size));  // as decoded by the client
             // Despite its size, the decoded body parses to the normal JSON, so whatever is added
             // does not change the value.
             EXPECT_EQ(Value::parseJSON(r.body), normalJson);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.setFault("get_realtime_city", c.fault);
        auto res = operation("get_realtime_city", kCities);
        ASSERT_TRUE(res);
        // Each case's check runs on the reply that arrived; the ASSERT above stops the case when
        // there is none.
        c.check(*res);
        // One-shot: the next request is answered normally.
        EXPECT_EQ(operation("get_realtime_city", kCities)->body, normal);
    }
}

// Faults are chosen by operation, so every kind reaches the board's refresh and the
// station operations; the request after a fault is answered normally.
TEST_F(Faults, EveryKindReachesTheBoardAndStationOperations) {
    const sim::Direction& d = sim.city().line("860515", "1")->directions[0];
    // The direction needs at least ten stations, since station 9 is the far end of the two-station
    // lookup.
    const std::string id = std::to_string(d.id), name = d.stations[3].name;
    // std::to_string prints six decimals, so the position sent is rounded to that precision.
    const std::string lat = std::to_string(d.stations[3].position.lat), lng = std::to_string(d.stations[3].position.lng);
    const std::pair<const char*, Params> operations[] = {
        {"getnearcarinfo", {{"sublineID", id}, {"stationId", std::to_string(d.stations[3].id)}, {"lastmodi", "0"}}},
        {"getmatchedstations", {{"stationname", name.substr(0, 6)}, {"citycode", "860515"}}},
        {"get_station_refpos", {{"lat", lat}, {"lng", lng}}},
        {"get_line_by_station", {{"station_name", name}, {"citycode", "860515"}}},
        {"get_line_by_stations", {{"begin_station", name}, {"end_station", d.stations[9].name}, {"citycode", "860515"}}},
        {"getlineinfo", {{"sublineID", id}, {"lat", lat}, {"lng", lng}}},
    };
    using Check = std::function<void(const httplib::Result&, const std::string& normal)>;
    // Wraps a check so that it runs only on a reply that arrived; the Timeout and Drop checks stay
    // unwrapped because they expect no reply.
    auto answered = [](const Check& check) {
        return [check](const httplib::Result& res, const std::string& normal) {
            ASSERT_TRUE(res);
            check(res, normal);
        };
    };
    // A body that does not parse becomes an empty Value, so the field checks fail without
    // dereferencing an empty optional.
    auto parsed = [](const httplib::Result& res) { return Value::parseJSON(res->body).value_or(Value()); };
    sim::Fault late = fault(Kind::Delay);
    // A 0.05 s delay is short enough for the default client limit and must still give the normal
    // body.
    late.delay = 0.05;
    sim::Fault envelope = fault(Kind::Envelope);
    envelope.errcode = 10002;
    sim::Fault body = fault(Kind::Body);
    body.body = "[]";
    const std::pair<sim::Fault, Check> kinds[] = {
        {late, answered([](auto& res, auto& normal) { EXPECT_EQ(res->body, normal); })},
        {fault(Kind::Status), answered([](auto& res, auto&) { EXPECT_EQ(res->status, 500); })},
        {fault(Kind::Timeout), [](auto& res, auto&) { EXPECT_FALSE(res); }},
        {fault(Kind::Drop), [](auto& res, auto&) { EXPECT_FALSE(res); }},
        {fault(Kind::Empty), answered([](auto& res, auto&) { EXPECT_EQ(res->body, ""); })},
        {fault(Kind::Truncated), answered([](auto& res, auto& normal) {
             EXPECT_FALSE(res->body.empty());
             EXPECT_TRUE(normal.starts_with(res->body));
             EXPECT_FALSE(Value::parseJSON(res->body));
         })},
        {fault(Kind::NotJson), answered([](auto& res, auto&) { EXPECT_FALSE(Value::parseJSON(res->body)); })},
        {fault(Kind::DataAsText), answered([&](auto& res, auto&) { EXPECT_TRUE(parsed(res)["data"].isString()); })},
        {fault(Kind::NumbersAsText), answered([&](auto& res, auto&) { EXPECT_TRUE(parsed(res)["tm"].isString()); })},
        {envelope, answered([&](auto& res, auto&) {
             EXPECT_FALSE(parsed(res)["success"].asBool());
             EXPECT_EQ(parsed(res)["errcode"].asInt64(), 10002);
         })},
        {body, answered([](auto& res, auto&) { EXPECT_EQ(res->body, "[]"); })},
        {fault(Kind::Redirect), answered([](auto& res, auto&) { EXPECT_EQ(res->status, 302); })},
        {fault(Kind::Gzip), answered([&](auto& res, auto& normal) {
             EXPECT_EQ(res->get_header_value("Content-Encoding"), "gzip");
             EXPECT_EQ(parsed(res), Value::parseJSON(normal).value_or(Value()));
         })},
    };
    for (const auto& [method, params] : operations) {
        const std::string normal = operation(method, params)->body;
        // If the normal reply did not succeed, every comparison against it would mean nothing, so
        // the test stops there.
        ASSERT_TRUE(Value::parseJSON(normal).value_or(Value())["success"].asBool()) << method << ": " << normal;
        for (const auto& [f, check] : kinds) {
            // The trace names the fault kind by its enum number.
            SCOPED_TRACE(std::string(method) + " " + std::to_string(int(f.kind)));
            sim.setFault(method, f);
            // A held request is given a moment to show it is held; every other kind
            // is answered, and is waited for.
            check(f.kind == Kind::Timeout ? operation(method, params, 0.3) : operation(method, params), normal);
            sim.clearFaults();  // ends a held request
            // Once the faults are cleared, the same request must again produce the exact normal
            // body.
            EXPECT_EQ(operation(method, params)->body, normal);
        }
    }
}

TEST_F(Faults, KeysSelectTheOperationThePathOrEverything) {
    // A key that is an operation name hits only requests for that method, so get_realtime_city is
    // unaffected.
    sim.setFault("getnotices", fault(Kind::Status, true));
    EXPECT_EQ(operation("get_realtime_city", kCities)->status, 200);
    EXPECT_EQ(operation("getnotices")->status, 500);
    EXPECT_EQ(operation("getnotices")->status, 500);  // sticky
    sim.clearFaults();
    EXPECT_EQ(operation("getnotices")->status, 200);

    // A path key hits only that path, so getnotices, which uses another path, still answers 200.
    sim.setFault("/lookup", fault(Kind::Status));
    EXPECT_EQ(operation("getnotices")->status, 200);
    EXPECT_EQ(get("/lookup", {{"id", "1"}}, "storeLookup")->status, 500);

    // The bus API's own path also catches get_track, because that operation travels through it.
    sim.setFault("/v1/bus/mbcommonservice", fault(Kind::Status));
    EXPECT_EQ(operation("get_track", {{"sublineID", "1001"}})->status, 500);

    // "*" catches every request on every address, including the feedback host's.
    sim.setFault("*", fault(Kind::Status, true));
    EXPECT_EQ(get("/feedback/check", {{"appkey", "k"}}, "feedback")->status, 500);
    EXPECT_EQ(operation("getnotices")->status, 500);
    // The control paths stay usable whatever is set.
    EXPECT_EQ(control("/_sim/reset")->status, 200);
    // The reset also removed the sticky "*" fault.
    EXPECT_EQ(operation("getnotices")->status, 200);
}

TEST_F(Faults, DelayAnswersLate) {
    sim::Fault late = fault(Kind::Delay);
    late.delay = 0.3;
    sim.setFault("getnotices", late);
    auto start = std::chrono::steady_clock::now();
    auto res = operation("getnotices");
    // Only a lower bound is checked; how much later the answer may come is not.
    EXPECT_GE(secondsSince(start), 0.3);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_TRUE(Value::parseJSON(res->body));
}

TEST_F(Faults, TimeoutHoldsTheConnectionUntilTheServerStops) {
    sim.setFault("getnotices", fault(Kind::Timeout));
    const auto start = std::chrono::steady_clock::now();
    // The client gives up at 0.3 s without a reply.
    EXPECT_FALSE(operation("getnotices", {}, 0.3));
    EXPECT_GE(secondsSince(start), 0.3);
    EXPECT_EQ(sim.requests().size(), 1u);  // it arrived, it was never answered

    // A hold that stopping did not end would keep stop() from returning.
    auto stopped = std::async(std::launch::async, [this] { sim.stop(); });
    // wait_for reports ready only if stop() returned within kPatience.
    EXPECT_EQ(stopped.wait_for(std::chrono::duration<double>(testing_support::kPatience)), std::future_status::ready);
}

// More held requests than the server used to have threads; each ends without an
// answer, and the control paths answer all along. The server says that it ended
// them, so what ends them is the release and not the clients' giving up.
TEST_F(Faults, HeldRequestsEndWhenFaultsAreClearedOrResetOrTheServerStops) {
    constexpr size_t kHeld = 10;
    // Shared with the logger, which the server may still call after a failed check.
    auto ended = std::make_shared<std::atomic<size_t>>(0);
    // The reference gives the test body direct reads and resets of the counter that is shared with
    // the logger.
    std::atomic<size_t>& endedUnanswered = *ended;
    sim.setLogger([ended](const sim::Call&, int status) {
        // A logged status of 0 marks a request the server ended without sending a reply.
        if (status == 0) ++*ended;
    });
    struct Case {
        const char* name;
        std::function<void()> release;
    };
    const Case cases[] = {
        {"faults cleared", [&] { sim.clearFaults(); }},
        {"reset through the control path",
         [&] {
             auto res = control("/_sim/reset");
             ASSERT_TRUE(res);
             EXPECT_EQ(res->status, 200);
         }},
        {"server stopped", [&] { sim.stop(); }},  // last: nothing listens afterwards
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fault is sticky so that all ten requests are held, and it is set again in each case
        // because a release may clear it.
        sim.setFault("*", fault(Kind::Timeout, true));
        // The log is cleared so that awaitRequests counts this case's requests from zero.
        sim.clearRequests();
        endedUnanswered = 0;
        // One after the other: connections that all come at once can overflow the
        // listening queue and be retried only a second later.
        std::vector<std::future<bool>> held;
        for (size_t i = 1; i <= kHeld; ++i) {
            held.push_back(std::async(std::launch::async, [this] { return bool(operation("getnotices")); }));
            ASSERT_TRUE(awaitRequests(i)) << sim.requests().size() << " of " << i << " requests arrived";
        }
        // No request may end before the release.
        EXPECT_EQ(endedUnanswered, 0u) << "a request was let go before the release";

        c.release();
        // get() waits for each client thread; none of them received a reply.
        for (auto& answered : held) EXPECT_FALSE(answered.get());
        // The server's logging can lag behind the clients' failures, so the count is polled for up
        // to kPatience.
        for (auto start = std::chrono::steady_clock::now();
             endedUnanswered < kHeld && secondsSince(start) < testing_support::kPatience;)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(endedUnanswered, kHeld);
    }
}

// Held requests are answered as they are let go, oldest first, so a test orders the
// answers it needs without racing the clock.
TEST_F(Faults, HeldRequestsAreAnsweredInTheOrderTheyAreLetGo) {
    sim.setFault("getnotices", fault(Kind::Hold, true));
    // Each ask runs the request on its own thread and returns its future.
    auto ask = [this] { return std::async(std::launch::async, [this] { return operation("getnotices"); }); };
    auto first = ask();
    // Waiting for the first arrival makes first the oldest held request.
    ASSERT_TRUE(awaitRequests(1));
    auto second = ask();
    ASSERT_TRUE(awaitRequests(2));

    // releaseHeld lets go of a single held request, the oldest.
    sim.releaseHeld();
    auto answer = first.get();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_TRUE(Value::parseJSON(answer->body));
    // A 50 ms look is enough to show that second is still held.
    EXPECT_NE(second.wait_for(std::chrono::milliseconds(50)), std::future_status::ready) << "let go too";

    sim.clearFaults();  // lets go of every held one
    answer = second.get();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);

    // A later hold waits for a release of its own, and a stopping server answers none.
    sim.setFault("getnotices", fault(Kind::Hold));
    auto third = ask();
    ASSERT_TRUE(awaitRequests(3));
    sim.stop();
    // Stopping ends the held request without a reply.
    EXPECT_FALSE(third.get());
}

TEST_F(Faults, DropClosesWithoutAnswer) {
    sim.setFault("getnotices", fault(Kind::Drop));
    auto res = operation("getnotices");
    EXPECT_FALSE(res);
    EXPECT_NE(res.error(), httplib::Error::Connection);  // connected, then nothing came
    // Drop is one-shot, so the next request is answered.
    EXPECT_EQ(operation("getnotices")->status, 200);
}

TEST_F(Faults, ARefusingAddressRefusesConnections) {
    // setRefusing returns whether the address name is known; an unknown name gives false.
    ASSERT_TRUE(sim.setRefusing("mirrorCU", true));
    auto refused = get("/v1/bus/mbcommonservice", {{"method", "getnotices"}}, "mirrorCU");
    EXPECT_FALSE(refused);
    // A Connection error, unlike the Drop case, means no connection was made at all.
    EXPECT_EQ(refused.error(), httplib::Error::Connection);
    // Only the named mirror refuses; another mirror still answers.
    EXPECT_EQ(get("/v1/bus/mbcommonservice", {{"method", "getnotices"}}, "mirrorCT")->status, 200);

    ASSERT_TRUE(sim.setRefusing("mirrorCU", false));
    EXPECT_EQ(get("/v1/bus/mbcommonservice", {{"method", "getnotices"}}, "mirrorCU")->status, 200);
    EXPECT_FALSE(sim.setRefusing("noSuchHost", true));
}

TEST_F(Faults, ControlPathSetsFaultsTimeVersionsAndRefusals) {
    // ok expects a 200 and returns the parsed reply, or an empty Value when there is no answer or
    // it does not parse.
    auto ok = [&](const std::string& path, const std::string& body) {
        auto res = control(path, body);
        EXPECT_TRUE(res && res->status == 200) << path << " " << body << ": " << (res ? res->body : "no answer");
        return res ? Value::parseJSON(res->body).value_or(Value()) : Value();
    };

    ok("/_sim/fault", R"({"key": "getnotices", "kind": "envelope", "errcode": 10001, "msg": "", "sticky": true})");
    EXPECT_EQ(Value::parseJSON(operation("getnotices")->body)->find("errcode")->asInt64(), 10001);
    // The repeated errcode shows the sticky fault outlived its first request.
    EXPECT_EQ(Value::parseJSON(operation("getnotices")->body)->find("errcode")->asInt64(), 10001);

    Value log = Value::parseJSON(get("/_sim/requests")->body).value_or(Value());
    ASSERT_EQ(log.size(), 2u);  // control requests are not logged
    EXPECT_EQ(log[0]["params"]["method"].asString(), "getnotices");
    // The log records both the address and the Host each request came through.
    EXPECT_EQ(log[0]["address"].asString(), sim.addressFor("busApi"));
    EXPECT_EQ(log[0]["host"].asString(), "bus.sim.local");

    // Pinning the time returns the pinned value, and world().now() then reads it.
    EXPECT_EQ(ok("/_sim/time", R"({"now": 1700000000})")["now"].asDouble(), 1700000000.0);
    EXPECT_EQ(sim.world().now(), 1700000000.0);

    int64_t tm = sim.world().version("track");
    // Bumping a dataset returns its new version, one above the old one.
    EXPECT_EQ(ok("/_sim/version", R"({"dataset": "track"})")["tm"].asInt64(), tm + 1);
    const sim::Line& guangzhouLine = *sim.city().line("862307", "B1");
    int64_t lineTm = sim.world().lineVersion(guangzhouLine);
    // A line is named by its line name and city code, and its own version rises by one as well.
    EXPECT_EQ(ok("/_sim/linedata", R"({"line": "B1", "citycode": "862307"})")["tm"].asInt64(), lineTm + 1);
    EXPECT_EQ(sim.world().lineVersion(guangzhouLine), lineTm + 1);

    ok("/_sim/store", R"({"version": "3.0"})");
    EXPECT_EQ(sim.world().storeVersion(), "3.0");
    ok("/_sim/feedback", R"({"newReplies": 4})");
    EXPECT_EQ(sim.world().feedbackReplies(), 4);

    ok("/_sim/refuse", R"({"host": "mirrorCM", "refuse": true})");
    // A mirror set to refuse through the control path gives no reply.
    EXPECT_FALSE(get("/v1/bus/mbcommonservice", {{"method", "getnotices"}}, "mirrorCM"));

    // Reset brings back the first state: no faults, no log, versions, listening.
    ok("/_sim/reset", "");
    EXPECT_EQ(operation("getnotices")->status, 200);
    EXPECT_EQ(Value::parseJSON(operation("getnotices")->body)->find("success")->asBool(), true);
    // Reset cleared the log, so only the two getnotices calls made after it are logged.
    EXPECT_EQ(sim.requests().size(), 2u);
    EXPECT_EQ(sim.world().version("track"), tm);
    EXPECT_EQ(sim.world().lineVersion(guangzhouLine), lineTm);
    EXPECT_EQ(get("/v1/bus/mbcommonservice", {{"method", "getnotices"}}, "mirrorCM")->status, 200);

    EXPECT_EQ(sim.world().now(), kMorning);  // unpinned: the test's clock

    ok("/_sim/time", R"({"now": 1700000000})");
    // A null time unpins the clock, so the test's clock shows through again.
    ok("/_sim/time", R"({"now": null})");
    EXPECT_EQ(sim.world().now(), kMorning);
}

TEST_F(Faults, ControlPathRejectsWhatItCannotDo) {
    // Refused in turn: a missing key, an unknown kind, non-JSON, an unknown dataset, an unknown
    // line or city, a non-object body, refusing the address the request itself uses, an unknown
    // host, and an unknown path.
    const std::pair<const char*, const char*> cases[] = {
        {"/_sim/fault", R"({"kind": "status"})"},
        {"/_sim/fault", R"({"key": "getnotices", "kind": "meltdown"})"},
        {"/_sim/fault", "not json"},
        {"/_sim/version", R"({"dataset": "weather"})"},
        {"/_sim/linedata", R"({"line": "999"})"},
        {"/_sim/linedata", R"({"line": "1", "citycode": "999999"})"},
        {"/_sim/linedata", "[]"},
        {"/_sim/refuse", R"({"host": "busApi"})"},  // the address the request came through
        {"/_sim/refuse", R"({"host": "nowhere"})"},
        {"/_sim/nothing", "{}"},
    };
    for (const auto& [path, body] : cases) {
        auto res = control(path, body);
        ASSERT_TRUE(res) << path;
        // Any status of 400 or above counts; the exact code is not fixed.
        EXPECT_GE(res->status, 400) << path << " " << body;
    }
    // No rejected control request leaves a fault behind.
    EXPECT_EQ(operation("getnotices")->status, 200);
}
