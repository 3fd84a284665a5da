// The API client over real loopback HTTP against the in-process simulator, on a
// virtual clock: what the servers receive, what callers hear and what riders see.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "launch/AppDelegate.h"
#include "util/GlobalPopupAlert.h"
#include "core/Connect.h"
#include "core/FileCache.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpEngine.h"
#include "kit/net/Reachability.h"
#include "kit/services/Statistics.h"
#include "kit/services/Telephony.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "sim/Simulator.h"
#include "support/CoreTesting.h"
#include "support/NetworkTesting.h"
#include "support/SharedClock.h"
#include "util/ViewControllerHelpers.h"

namespace {

using testing_support::clearToast;
using testing_support::toast;

using kit::Value;
using kit::net::NetworkStatus;
using kit::services::Statistics;
using sim::Fault;

// A screen class of its own, so its requests carry a tag nothing else in the test has.
class LineScreen : public kit::ViewController {};

// The toast text for the NoNetwork connection mode; the no-network and offline cases compare the
// toast against it, while the car service's own message overrides it.
constexpr const char* noNetworkText = "网络连接不可用，请检查网络设置后重试";

// Host names come from Settings under "hosts.<key>", so the URLs built here and the host a mirror
// case expects both follow whatever the settings hold.
std::string host(const std::string& key) { return kit::Settings::shared().string("hosts." + key); }
// The bus API is the only URL that gets a carrier mirror and treats a "method" parameter as an
// operation; getCityURL is on the same host but is a plain path.
std::string busURL() { return "http://" + host("busApi") + "/v1/bus/mbcommonservice"; }
std::string getCityURL() { return "http://" + host("busApi") + "/v1/bus/getcity"; }
std::string carURL() { return "http://" + host("carService") + "/v1/VyxCarService"; }
std::string reportURL() { return "http://" + host("report") + "/postAlarmPic"; }

// A carrier code is split after its third character, so "46001" goes to Telephony as "460" and
// "01"; substr(3) throws on a code shorter than three characters. nullopt clears the provider,
// which the mirror cases treat as having no SIM card.
void useCarrier(const std::optional<std::string>& code) {
    if (code) kit::services::Telephony::setProvider(code->substr(0, 3), code->substr(3), "运营商");
    else kit::services::Telephony::clearProvider();
}

// The simulator's faults, by kind and the one value each needs.
Fault engineFault(Fault::Kind kind) {
    // Only the kind is set and the other members keep their defaults, so this alone serves kinds
    // that need no value, such as Timeout, Drop or Empty.
    Fault f;
    f.kind = kind;
    return f;
}
Fault status(int code) {
    // The simulator answers with this HTTP status instead of a reply; 500 and 404 below both count
    // as transport failures.
    Fault f = engineFault(Fault::Kind::Status);
    f.status = code;
    return f;
}
// msg defaults to empty; the cases rely on that to show that the toast falls back to the text for
// the errcode.
Fault envelope(int errcode, std::string msg = {}) {
    Fault f = engineFault(Fault::Kind::Envelope);
    f.errcode = errcode;
    f.msg = std::move(msg);
    return f;
}
// Replaces the whole reply text, so a case can hand the client any bytes it likes: split lines,
// bad unicode or an empty body.
Fault body(std::string text) {
    Fault f = engineFault(Fault::Kind::Body);
    f.body = std::move(text);
    return f;
}
// Played after that many real seconds, for every matching request.
Fault late(Fault f, double seconds) {
    // With a delay of 0 and a Hold or Timeout kind, the leaving-a-screen test keeps every matching
    // request open until the faults are cleared.
    f.delay = seconds;
    f.sticky = true;
    return f;
}

// Every callback a request made, and what the toast showed at the time.
struct Outcome {
    // Counting calls instead of flagging them lets a test prove that there was exactly one answer,
    // and that a cancelled request had none.
    int calls = 0;
    // Stays nullopt on success; result is still set on a failure, where the cases expect it to be
    // null.
    std::optional<ApiError> error;
    Value result;
    // Read inside the callback, so a test can tell whether the toast came before the caller heard
    // (transport failures) or after it (reply and envelope failures).
    std::string toastAtCallback;
    bool onMainThread = false;
};

// The statistics events of that name, oldest first.
std::vector<Value> recorded(const std::string& event) {
    // Reads the whole statistics log again on every call; lines that do not parse as JSON are
    // skipped, and a missing log yields an empty list.
    std::vector<Value> found;
    std::ifstream log(Statistics::logPath());
    for (std::string line; std::getline(log, line);)
        if (auto value = Value::parseJSON(line); value && (*value)["event"] == Value(event)) found.push_back(*value);
    return found;
}

// Only each event's "attributes"."msg" is kept, so a case can compare the exact reported texts in
// log order.
std::vector<std::string> networkErrors() {
    std::vector<std::string> texts;
    for (const Value& line : recorded("networkError")) texts.push_back(line["attributes"]["msg"].asString());
    return texts;
}

class TarvexEngineTest : public testing_support::CoreWorldTest {
protected:
    // The world runs on a virtual clock that starts at the service time; SetUp shares that clock
    // with the simulator.
    TarvexEngineTest() : WorldTest(testing_support::kServiceTime) {}

    // The order matters: the simulator must be running before its clock is shared and its host
    // mappings are read. Each configured host:port is then mapped to the simulator's loopback
    // address, so real HTTP reaches it.
    void SetUp() override {
        window->makeKeyAndVisible();
        ASSERT_TRUE(simulator.start());
        testing_support::shareClock(simulator);
        for (const auto& [hostAndPort, address] : simulator.hostMappings())
            kit::net::HttpEngine::setHostMapping(hostAndPort, address);
    }
    // Requests still under way end before the simulator does.
    void TearDown() override { client().engine().cancelAll(); }

    // A shared singleton: options, queued operations and connection mode carry over between cases,
    // which is why each loop resets what it changed.
    static TarvexEngine& client() { return *TarvexEngine::shareEngine(); }

    // The closure holds the Outcome by shared_ptr, so a late callback still writes to live memory
    // even after the test has dropped its own copy.
    static TarvexEngine::Completion recorder(const std::shared_ptr<Outcome>& outcome) {
        return [outcome](const ApiResult& result) {
            ++outcome->calls;
            if (!result.ok()) outcome->error = result.error();
            outcome->result = result.data();
            outcome->toastAtCallback = toast();
            outcome->onMainThread = kit::RunLoop::main().isMainThread();
        };
    }

    // Returns at once with calls at 0; the caller has to await the outcome, or run the loop some
    // other way, before checking it.
    static std::shared_ptr<Outcome> send(const std::string& url, const Value& parameters,
                                         const RequestOptions& options = {}, const kit::Object* delegate = nullptr,
                                         const std::string& method = "GET") {
        auto outcome = std::make_shared<Outcome>();
        client().pathURL(url, parameters, method, options, delegate, recorder(outcome));
        return outcome;
    }

    // The operation name goes in "method", which is also the key that the simulator's
    // per-operation faults match, for example "getnotices".
    static std::shared_ptr<Outcome> operation(const std::string& name, const RequestOptions& options = {},
                                              const kit::Object* delegate = nullptr) {
        return send(busURL(), Value::dictionary({{"method", name}}), options, delegate);
    }

    // The image bytes go as the extra argument of the upload form of pathURL; alarmId is the one
    // field the caller supplies.
    static std::shared_ptr<Outcome> upload(const std::string& imageData, const RequestOptions& options = {}) {
        auto outcome = std::make_shared<Outcome>();
        client().pathURL(reportURL(), Value::dictionary({{"alarmId", "42"}}), "POST", options, nullptr, imageData,
                         recorder(outcome));
        return outcome;
    }

    // Until every request was answered and the answers handled: a second callback
    // would have come by then.
    static void settle() { EXPECT_TRUE(testing_support::awaitNetworkQuiet()) << "requests still under way"; }

    // Waits for the first callback, then for the network to go quiet, so that a duplicate callback
    // would already have been counted.
    static void await(const Outcome& outcome) {
        ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return outcome.calls > 0; }));
        settle();
    }

    // Returns a default Call when nothing arrived, so param checks fail the test instead of
    // reading past an empty list.
    sim::Call lastCall() const {
        auto calls = simulator.requests();
        return calls.empty() ? sim::Call{} : calls.back();
    }

    // Waits only until the simulator has received the requests, not for their answers; used where
    // replies are held, timed out or about to be cancelled.
    bool awaitRequests(size_t count) const {
        return kit::RunLoop::main().runUntil([&] { return simulator.requests().size() >= count; });
    }

    // The simulator is declared last, so it is destroyed first, after TearDown has cancelled every
    // request still running against it.
    std::shared_ptr<kit::VirtualClock> clock = world.sharedClock();
    std::shared_ptr<kit::Window> window = kit::make<kit::Window>();
    sim::Simulator simulator;
};

// --- The options' dictionary form -----------------------------------------------------

TEST(RequestOptionsTest, ReadsTheDictionaryFormKeyByKeyAndKeepsTheDefaultsForTheRest) {
    // Each case names the stored value and the options it must read as.
    struct Case {
        const char* name;
        Value stored;
        RequestOptions expected;
    };
    // Flags are read from "YES"/"NO" text, numbers and booleans, key by key; a non-dictionary, an
    // array or a null leaves each key at its default. The "switched off" expectations show that
    // the first three flags default to on and isFileCache to off.
    const Case cases[] = {
        {"nothing stored", Value(), {}},
        {"not a dictionary", Value::array({"NO"}), {}},
        {"every key as text",
         Value::dictionary({{"showErrorDefaultMessage", "NO"},
                            {"ReturnDataFromKey", "NO"},
                            {"CancelOperationsFromURL", "NO"},
                            {"isFileCache", "YES"}}),
         {.showErrorDefaultMessage = false,
          .returnDataFromKey = false,
          .cancelOperationsFromURL = false,
          .isFileCache = true}},
        {"numbers", Value::dictionary({{"showErrorDefaultMessage", 0}, {"isFileCache", 1}}),
         {.showErrorDefaultMessage = false, .isFileCache = true}},
        {"booleans", Value::dictionary({{"ReturnDataFromKey", false}}), {.returnDataFromKey = false}},
        {"unreadable values", Value::dictionary({{"showErrorDefaultMessage", Value::array()}, {"isFileCache", Value()}}),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(RequestOptions::fromValue(c.stored) == c.expected);
    }
}

// --- What is sent -----------------------------------------------------------------

TEST_F(TarvexEngineTest, AddsTheCommonParametersOnlyForKeysTheCallerLeftOut) {
    using Expected = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        Value given;
        Expected sent;
    };
    // A key counts as given even when its value is empty, so the empty mapType is sent as empty;
    // posmaptype, cn and citycode are filled in only where the caller left them out.
    const Case cases[] = {
        {"nothing given", Value::dictionary(),
         {{"mapType", "BAIDU_MAP"}, {"posmaptype", "BAIDU_MAP"}, {"cn", "qv"}, {"citycode", "860515"}}},
        {"an empty map type stays empty", Value::dictionary({{"mapType", ""}}),
         {{"mapType", ""}, {"posmaptype", "BAIDU_MAP"}, {"cn", "qv"}, {"citycode", "860515"}}},
        {"the caller's values win",
         Value::dictionary({{"citycode", "862307"}, {"cn", "xx"}, {"posmaptype", "G_NORMAL_MAP"}}),
         {{"mapType", "BAIDU_MAP"}, {"posmaptype", "G_NORMAL_MAP"}, {"cn", "xx"}, {"citycode", "862307"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case is copied because cases are const; adding "method" makes each request an
        // operation on the bus API.
        Value parameters = c.given;
        parameters.set("method", "getnotices");
        auto outcome = send(busURL(), parameters);
        await(*outcome);
        const sim::Call call = lastCall();
        for (const auto& [key, value] : c.sent) {
            EXPECT_TRUE(call.has(key)) << key;
            EXPECT_EQ(call.param(key), value) << key;
        }
        EXPECT_FALSE(outcome->error);
    }
}

TEST_F(TarvexEngineTest, EncodesEveryParameterValueWhetherQueryOrForm) {
    // Contains &, =, +, %, /, ? and #, each of which would split, end or change a parameter if
    // sent unencoded.
    const std::string awkward = "华强北 & x=1+2%/?#";
    for (const char* method : {"GET", "POST"}) {
        SCOPED_TRACE(method);
        auto outcome = send(getCityURL(), Value::dictionary({{"name", awkward}}), {}, nullptr, method);
        await(*outcome);
        const sim::Call call = lastCall();
        EXPECT_EQ(call.method, method);
        EXPECT_EQ(call.param("name"), awkward);
        // A raw "&" would have turned "x=1+2..." into a parameter of its own; its absence shows
        // the value arrived as one piece.
        EXPECT_FALSE(call.has("x"));
    }
}

TEST_F(TarvexEngineTest, SendsTheBusApiToTheCarriersMirrorOnlyOnCellular) {
    struct Case {
        const char* name;
        unsigned mode;
        std::optional<std::string> carrier;
        std::string url;
        const char* servedBy;
    };
    // Only bus API requests on cellular with a listed carrier go to a mirror: 46001 and 46006 both
    // go to mirrorCU. Wi-Fi, no network, an unlisted code, no SIM and the car service all stay on
    // their own host.
    const Case cases[] = {
        {"Wi-Fi, whatever the carrier", Connect::WiFi, "46001", busURL(), "busApi"},
        {"cellular, CU card", Connect::Cellular, "46001", busURL(), "mirrorCU"},
        {"cellular, CU group's other code", Connect::Cellular, "46006", busURL(), "mirrorCU"},
        {"cellular, CM card", Connect::Cellular, "46007", busURL(), "mirrorCM"},
        {"cellular, CT card", Connect::Cellular, "46005", busURL(), "mirrorCT"},
        {"cellular, unlisted carrier", Connect::Cellular, "46011", busURL(), "busApi"},
        {"cellular, no SIM card", Connect::Cellular, std::nullopt, busURL(), "busApi"},
        {"no network", Connect::NoNetwork, "46001", busURL(), "busApi"},
        {"cellular, not the bus API", Connect::Cellular, "46001", carURL(), "carService"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect::sharedConnect()->setMode(c.mode);
        useCarrier(c.carrier);
        auto outcome = send(c.url, Value::dictionary({{"method", "getnotices"}}));
        // Only the destination is checked, so the test waits for arrival, then cancels and clears
        // the requests so that the next case's lastCall is its own.
        ASSERT_TRUE(awaitRequests(1));
        const sim::Call call = lastCall();
        EXPECT_EQ(call.host, host(c.servedBy));
        // Checking the address as well as the Host header shows that the connection really went to
        // the mirror's listener.
        EXPECT_EQ(call.address, simulator.addressFor(c.servedBy));
        client().engine().cancelAll();
        simulator.clearRequests();
    }
}

TEST_F(TarvexEngineTest, AsksForGzipAndKeepsConnectionsAliveOnlyWhenTheOnlineParameterSaysSo) {
    struct Case {
        const char* name;
        Value onlineParams;
        const char* connection;
    };
    // "1" or true turns keep-alive on; "0" or a missing parameter gives "close".
    const Case cases[] = {
        {"keep_alive 1", Value::dictionary({{"keep_alive", "1"}}), "keep-alive"},
        {"keep_alive true", Value::dictionary({{"keep_alive", true}}), "keep-alive"},
        {"keep_alive 0", Value::dictionary({{"keep_alive", "0"}}), "close"},
        {"no parameter", Value::dictionary(), "close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Statistics::setOnlineParamsForTests(c.onlineParams);
        // pathURL hands back the request synchronously; with an empty completion and cancelAll
        // right after, nothing lands between cases.
        auto request = client().pathURL(busURL(), Value::dictionary({{"method", "getnotices"}}), "GET", {}, nullptr, {});
        std::map<std::string, std::string> headers(request->headers().begin(), request->headers().end());
        EXPECT_EQ(headers["Connection"], c.connection);
        EXPECT_EQ(headers["Accept-Encoding"], "gzip");
        // The 30-second timeout is the same one that the timeout case crosses at 29.5 plus 1
        // seconds.
        EXPECT_EQ(request->timeout(), 30);
        client().engine().cancelAll();
    }
}

TEST_F(TarvexEngineTest, ANewRequestForTheSameUrlWithoutAnOperationReplacesTheQueuedOne) {
    struct Case {
        const char* name;
        Value parameters;
        RequestOptions options;
        bool firstAnswered;
    };
    // With the same URL, no "method" and the default options, the first request is dropped without
    // any callback; an operation, or cancelOperationsFromURL turned off, lets both answer.
    const Case cases[] = {
        {"same URL, no operation", Value::dictionary({{"cityname", "深圳"}}), {}, false},
        {"bus API operations are never replaced", Value::dictionary({{"method", "getnotices"}}), {}, true},
        {"switched off", Value::dictionary(), {.cancelOperationsFromURL = false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = send(getCityURL(), c.parameters, c.options);
        auto second = send(getCityURL(), c.parameters, c.options);
        // Only the second is awaited; the settle inside await guarantees that the first would have
        // answered by then if it was still queued.
        await(*second);
        EXPECT_EQ(first->calls, c.firstAnswered ? 1 : 0);
        EXPECT_EQ(second->calls, 1);
    }
}

TEST_F(TarvexEngineTest, TagsARequestWithItsDelegatesClassName) {
    // The tag is the delegate's class name, and no delegate gives an empty tag; leaving a screen
    // cancels by this tag.
    auto screen = kit::make<LineScreen>();
    const Value parameters = Value::dictionary({{"method", "getnotices"}});
    auto tagged = client().pathURL(busURL(), parameters, "GET", {}, screen.get(), {});
    auto untagged = client().pathURL(busURL(), parameters, "GET", {}, nullptr, {});
    EXPECT_EQ(tagged->tag(), "LineScreen");
    EXPECT_EQ(untagged->tag(), "");
}

TEST_F(TarvexEngineTest, ARequestBuiltOffTheMainThreadIsAnsweredOnIt) {
    // The main run loop is the one of the thread that made it first; here the test's.
    kit::RunLoop::main().adoptCurrentThread();
    std::shared_ptr<Outcome> outcome;
    // join finishes before await, so outcome is already set when it is read.
    std::thread([&] { outcome = operation("getnotices"); }).join();
    await(*outcome);
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_TRUE(outcome->onMainThread);
    EXPECT_FALSE(outcome->error);
}

// --- What callers hear and riders see -----------------------------------------------

TEST_F(TarvexEngineTest, ReadsRepliesByTheEnvelopeAndTheOptions) {
    struct Case {
        const char* name;
        std::string body;
        RequestOptions options;
        std::optional<Value> result;  // nothing: a failure with code 0 and no description
        const char* toast;
    };
    const RequestOptions yesFileCache{.isFileCache = true};
    const RequestOptions whole{.returnDataFromKey = false};
    // Success unwraps "data"; CR and LF are removed even inside strings; bad bytes and an unpaired
    // surrogate are replaced instead of failing the reply; a missing success flag or an array
    // fails with code 0 and the default toast. returnDataFromKey off hands over the body as it
    // came, even a failed envelope, with no toast. isFileCache wraps data with a 64-bit "tm" only
    // when one is present.
    const Case cases[] = {
        {"data of a success", R"({"success":true,"data":{"a":1},"tm":5})", {}, Value::dictionary({{"a", 1}}), ""},
        {"a reply split over lines", "{\"success\":true,\r\n\"data\":\r\n{\"a\":\"x\r\ny\"}}\r\n", {},
         Value::dictionary({{"a", "xy"}}), ""},
        {"malformed unicode", "{\"success\":true,\"data\":\"a\xff\"}", {}, Value("a\xEF\xBF\xBD"), ""},
        {"an unpaired surrogate escape", R"({"success":true,"data":"a\ud800b"})", {}, Value("a\xEF\xBF\xBD" "b"), ""},
        {"a success without data", R"({"success":true})", {}, Value(), ""},
        {"success as a text", R"({"success":"true","data":7})", {}, Value(7), ""},
        {"no success", R"({"data":1})", {}, std::nullopt, "查询失败"},
        {"an array", "[1,2]", {}, std::nullopt, "查询失败"},
        {"an array handed on whole", "[1,2]", whole, Value::array({1, 2}), ""},
        {"a failed envelope handed on whole", R"({"success":false,"errcode":10001})", whole,
         Value::dictionary({{"success", false}, {"errcode", 10001}}), ""},
        {"file cache with a version beyond 32 bits", R"({"success":true,"data":{"x":1},"tm":1234567890123})",
         yesFileCache, Value::dictionary({{"tm", 1234567890123LL}, {"data", Value::dictionary({{"x", 1}})}}), ""},
        {"file cache without a version", R"({"success":true,"data":{"x":1}})", yesFileCache,
         Value::dictionary({{"x", 1}}), ""},
        {"file cache without data", R"({"success":true,"tm":3})", yesFileCache, Value(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearToast();
        // The reply text is set per case on the getnotices operation; the toast is cleared first
        // so each case sees only its own.
        simulator.setFault("getnotices", body(c.body));
        auto outcome = operation("getnotices", c.options);
        await(*outcome);
        EXPECT_EQ(outcome->calls, 1);
        if (c.result) {
            EXPECT_FALSE(outcome->error);
            EXPECT_EQ(outcome->result, *c.result) << outcome->result.toJSON();
        } else {
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->code, 0);
            EXPECT_EQ(outcome->error->localizedDescription, "");
            EXPECT_TRUE(outcome->result.isNull());
        }
        EXPECT_EQ(toast(), c.toast);
    }
}

TEST_F(TarvexEngineTest, EnvelopeFailuresReachTheCallerFirstThenTheDefaultToast) {
    struct Case {
        const char* name;
        unsigned mode;
        std::string url;
        int errcode;
        const char* msg;
        RequestOptions options;
        const char* toast;
    };
    // 10001 and 10002 have toasts of their own and other codes get the default, with the bus API's
    // msg ignored; no network overrides that for the bus API. The car service's msg is shown as
    // given, markup included, even offline, and it falls back to the code's text only when empty.
    const Case cases[] = {
        {"no such line", Connect::WiFi, busURL(), 10001, "", {}, "无此线路"},
        {"no such station", Connect::Cellular, busURL(), 10002, "", {}, "无此站点"},
        {"any other code; the bus API's msg is not shown", Connect::WiFi, busURL(), 20001, "服务繁忙", {},
         "查询失败"},
        {"no network", Connect::NoNetwork, busURL(), 10001, "", {}, noNetworkText},
        {"the car service's own words, as plain text", Connect::WiFi, carURL(), 30001, "<b>验证码错误</b>", {},
         "<b>验证码错误</b>"},
        {"the car service's words even without a network", Connect::NoNetwork, carURL(), 30001, "请先登录", {},
         "请先登录"},
        {"the car service without words", Connect::WiFi, carURL(), 10002, "", {}, "无此站点"},
        {"switched off", Connect::WiFi, busURL(), 10001, "", {.showErrorDefaultMessage = false}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearToast();
        Connect::sharedConnect()->setMode(c.mode);
        // "*" applies the fault to every request, so the car-service URL, which is not keyed by
        // operation, gets it too.
        simulator.setFault("*", envelope(c.errcode, c.msg));
        auto outcome = send(c.url, Value::dictionary({{"method", "login"}}), c.options);
        await(*outcome);
        EXPECT_EQ(outcome->calls, 1);
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->code, c.errcode);
        EXPECT_EQ(outcome->error->localizedDescription, c.msg);
        // In every case the caller hears first and the toast comes afterwards, so the toast is
        // still empty inside the callback.
        EXPECT_EQ(outcome->toastAtCallback, "");
        EXPECT_EQ(toast(), c.toast);
    }
}

TEST_F(TarvexEngineTest, EveryFaultGivesExactlyOneAnswerAndNothingIsRetried) {
    enum class Setup { Fault, Refused, Offline };
    struct Case {
        const char* name;
        Setup setup;
        Fault fault;
        std::optional<int> code;  // nothing: the caller gets a result
        const char* toast;
        bool transport;  // the toast comes before the caller hears
    };
    using K = Fault::Kind;
    // Status, timeout, drop, refused and offline count as transport failures and toast before the
    // callback; empty, truncated, non-JSON and envelope replies fail with the toast after it.
    // Wrongly typed data still succeeds.
    const Case cases[] = {
        {"HTTP 500", Setup::Fault, status(500), 500, "查询失败", true},
        {"HTTP 404", Setup::Fault, status(404), 404, "查询失败", true},
        {"no answer", Setup::Fault, engineFault(K::Timeout), kit::net::HttpError::TimedOut, "查询失败", true},
        {"dropped connection", Setup::Fault, engineFault(K::Drop), kit::net::HttpError::NetworkConnectionLost,
         "查询失败", true},
        {"refused connection", Setup::Refused, {}, kit::net::HttpError::CannotConnectToHost, "查询失败", true},
        {"offline device", Setup::Offline, {}, kit::net::HttpError::NotConnectedToInternet, noNetworkText, true},
        {"empty", Setup::Fault, engineFault(K::Empty), 0, "查询失败", false},
        {"truncated", Setup::Fault, engineFault(K::Truncated), 0, "查询失败", false},
        {"not JSON", Setup::Fault, engineFault(K::NotJson), 0, "查询失败", false},
        {"envelope failure", Setup::Fault, envelope(10002), 10002, "无此站点", false},
        // The client does not judge the data's types; its callers' typed getters do.
        {"data as a text", Setup::Fault, engineFault(K::DataAsText), std::nullopt, "", false},
        {"numbers as texts", Setup::Fault, engineFault(K::NumbersAsText), std::nullopt, "", false},
        {"late but within the timeout", Setup::Fault, late(engineFault(K::Delay), 0.2), std::nullopt, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearToast();
        simulator.clearRequests();
        switch (c.setup) {
        case Setup::Fault: simulator.setFault("getnotices", c.fault); break;
        case Setup::Refused: ASSERT_TRUE(simulator.setRefusing("busApi", true)); break;
        case Setup::Offline:
            kit::net::Reachability::setDeviceStatus(NetworkStatus::NotReachable);
            Connect::sharedConnect()->setMode(Connect::NoNetwork);
            break;
        }
        auto outcome = operation("getnotices");
        // The request must arrive first; after 29.5 seconds of the run loop there is still no
        // answer, and one more second passes the 30-second timeout.
        if (c.fault.kind == K::Timeout && c.setup == Setup::Fault) {
            ASSERT_TRUE(awaitRequests(1));
            kit::RunLoop::main().runFor(29.5);
            EXPECT_EQ(outcome->calls, 0) << "answered before the timeout";
            kit::RunLoop::main().runFor(1);
        }
        await(*outcome);
        EXPECT_EQ(outcome->calls, 1);
        if (c.code) {
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->code, *c.code);
            EXPECT_EQ(outcome->toastAtCallback, c.transport ? c.toast : "");
        } else {
            EXPECT_FALSE(outcome->error);
            EXPECT_FALSE(outcome->result.isNull());
        }
        EXPECT_EQ(toast(), c.toast);
        // A refused or offline request never reaches the simulator, so 0 is expected; every other
        // case expects exactly one request, which shows that nothing is retried.
        const size_t reached = c.setup == Setup::Fault ? 1 : 0;
        EXPECT_EQ(simulator.requests().size(), reached);

        // Everything the setups change is reset, so the next case starts on Wi-Fi, reachable, with
        // no faults.
        simulator.clearFaults();
        simulator.setRefusing("busApi", false);
        kit::net::Reachability::setDeviceStatus(NetworkStatus::ReachableViaWiFi);
        Connect::sharedConnect()->setMode(Connect::WiFi);
    }
}

TEST_F(TarvexEngineTest, TransportFailuresShowNoToastWhenSwitchedOff) {
    // Turning the option off silences the transport toast as well, while the caller still gets the
    // status code.
    simulator.setFault("getnotices", status(500));
    auto outcome = operation("getnotices", {.showErrorDefaultMessage = false});
    await(*outcome);
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, 500);
    EXPECT_EQ(toast(), "");
}

TEST_F(TarvexEngineTest, ARequestWithoutACompletionStillEndsAndToasts) {
    // Callers that want only the side effects (the toast, a refreshed file) pass none.
    struct Case {
        const char* name;
        Fault fault;
        const char* toast;
    };
    const Case cases[] = {{"envelope failure", envelope(10001), "无此线路"},
                          {"transport failure", status(500), "查询失败"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearToast();
        simulator.setFault("getnotices", c.fault);
        // The completion is empty; the test waits up to 10 seconds for the toast, which is the
        // only sign that the request ended.
        client().pathURL(busURL(), Value::dictionary({{"method", "getnotices"}}), "GET", {}, nullptr, {});
        ASSERT_TRUE(kit::RunLoop::main().runUntil([] { return !toast().empty(); }, 10));
        settle();
        EXPECT_EQ(toast(), c.toast);
    }
}

// --- Leaving a screen ---------------------------------------------------------------

TEST_F(TarvexEngineTest, LeavingAScreenCancelsOnlyItsOwnRequests) {
    // home becomes the root and screen is pushed above it, so back() can pop screen and leave one
    // controller.
    auto home = kit::make<kit::ViewController>();
    auto screen = kit::make<LineScreen>();
    auto navigation = kit::make<kit::NavigationController>(home);
    window->setRootViewController(navigation);
    navigation->pushViewController(screen, false);
    // The simulator holds every request, so each is still on its way when the screen
    // leaves: the replies until they are let go, the failure until it is dropped.
    simulator.setFault("getnotices", late(engineFault(Fault::Kind::Hold), 0));
    simulator.setFault("get_track", late(engineFault(Fault::Kind::Timeout), 0));

    auto screensReply = operation("getnotices", {}, screen.get());
    auto screensFailure = operation("get_track", {}, screen.get());
    auto appDelegate = kit::make<AppDelegate>();
    // These delegates are of other classes, so their tags differ from LineScreen's and leaving the
    // screen must leave them running.
    const std::shared_ptr<Outcome> survivors[] = {
        operation("getnotices", {}, FileCache::sharedCache().get()),
        operation("getnotices", {}, appDelegate.get()),
        operation("getnotices", {}, home.get()),
    };
    // All five requests must be at the simulator before the screen leaves, or a cancellation might
    // only stop a request that never went out.
    ASSERT_TRUE(awaitRequests(5));

    back(*screen);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    simulator.clearFaults();  // the replies go out, the failure's connection drops
    for (const auto& survivor : survivors) await(*survivor);
    settle();
    // Neither of the screen's requests answers or toasts, not even the one whose connection drops.
    EXPECT_EQ(screensReply->calls, 0);
    EXPECT_EQ(screensFailure->calls, 0);
    EXPECT_EQ(toast(), "");
    for (const auto& survivor : survivors) {
        EXPECT_EQ(survivor->calls, 1);
        EXPECT_FALSE(survivor->error);
    }
    // The cancelled requests are gone from the queue, not merely silenced.
    EXPECT_TRUE(client().engine().operations().empty());
}

// --- Statistics -----------------------------------------------------------------------

TEST_F(TarvexEngineTest, TimesRequestsOnlyWhenTheOnlineParameterSaysSo) {
    struct Case {
        const char* name;
        Value onlineParams;
        unsigned mode;
        std::string url;
        Value parameters;
        std::optional<std::string> label;
    };
    const Value operationParameters = Value::dictionary({{"method", "getnotices"}});
    const Value on = Value::dictionary({{"send_network_duration", "1"}});
    // The label is the URL that actually went out, with "?" and the operation appended for
    // operations; a path is labelled by its URL alone, and on cellular the mirror's host appears.
    const Case cases[] = {
        {"an operation", on, Connect::WiFi, busURL(), operationParameters, busURL() + "?getnotices"},
        {"a path", on, Connect::WiFi, getCityURL(), Value::dictionary(), getCityURL()},
        {"the URL that went out", on, Connect::Cellular, busURL(), operationParameters,
         "http://" + host("mirrorCU") + "/v1/bus/mbcommonservice?getnotices"},
        {"switched off", Value::dictionary({{"send_network_duration", "0"}}), Connect::WiFi, busURL(),
         operationParameters, std::nullopt},
        {"no parameter", Value::dictionary(), Connect::WiFi, busURL(), operationParameters, std::nullopt},
    };
    // Set once, so the cellular case is routed to mirrorCU and its label can be predicted.
    useCarrier("46001");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Statistics::resetForTests();
        Statistics::setOnlineParamsForTests(c.onlineParams);
        Connect::sharedConnect()->setMode(c.mode);
        // Each reply is held back 0.1 real seconds, so some time passes between sending and
        // answering.
        simulator.setFault("*", late(engineFault(Fault::Kind::Delay), 0.1));
        auto outcome = send(c.url, c.parameters);
        await(*outcome);
        const auto timed = recorded("networkDuration");
        if (!c.label) {
            EXPECT_TRUE(timed.empty());
            continue;
        }
        ASSERT_EQ(timed.size(), 1u);
        EXPECT_EQ(timed[0]["label"].asString(), *c.label);
        // Only the presence of "duration" is checked; its value depends on real time.
        EXPECT_TRUE(timed[0].find("duration"));
    }
}

TEST_F(TarvexEngineTest, ReportsFailuresOnlyWhenTheOnlineParameterSaysSo) {
    struct Case {
        const char* name;
        Value onlineParams;
        unsigned mode;
        std::string url;
        Value parameters;
        Fault fault;
        std::vector<std::string> reported;
    };
    using K = Fault::Kind;
    const Value on = Value::dictionary({{"send_network_error", "1"}});
    const Value getnotices = Value::dictionary({{"method", "getnotices"}});
    const std::string lookupURL = kit::Settings::shared().string("store.lookupURL");
    // Reports read "<digit>,<operation or path> <text>", with 1 on Wi-Fi and 2 on cellular in
    // these cases; a path is reported by its URL path. Envelope failures and the store lookup URL
    // are not reported, and neither is anything when the parameter is "0" or missing.
    const Case cases[] = {
        {"an empty reply",
         on,
         Connect::WiFi,
         busURL(),
         getnotices,
         engineFault(K::Empty),
         {"1,getnotices Response NULL"}},
        {"not JSON", on, Connect::Cellular, busURL(), getnotices, engineFault(K::NotJson), {"2,getnotices JSON Error"}},
        {"a transport failure",
         on,
         Connect::WiFi,
         busURL(),
         getnotices,
         status(500),
         {"1,getnotices 500 请求失败：内部服务器错误 (500) "}},
        {"a path",
         on,
         Connect::WiFi,
         getCityURL(),
         Value::dictionary(),
         engineFault(K::Empty),
         {"1,/v1/bus/getcity Response NULL"}},
        {"an envelope failure", on, Connect::WiFi, busURL(), getnotices, envelope(10001), {}},
        {"the store lookup", on, Connect::WiFi, lookupURL, Value::dictionary(), status(500), {}},
        {"switched off",
         Value::dictionary({{"send_network_error", "0"}}),
         Connect::WiFi,
         busURL(),
         getnotices,
         engineFault(K::Empty),
         {}},
        {"no parameter", Value::dictionary(), Connect::WiFi, busURL(), getnotices, engineFault(K::Empty), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Statistics::resetForTests();
        Statistics::setOnlineParamsForTests(c.onlineParams);
        Connect::sharedConnect()->setMode(c.mode);
        simulator.setFault("*", c.fault);
        auto outcome = send(c.url, c.parameters);
        await(*outcome);
        EXPECT_EQ(networkErrors(), c.reported);
    }
}

TEST_F(TarvexEngineTest, CutsAReportedFailureToItsFirstHundredCharacters) {
    Statistics::setOnlineParamsForTests(Value::dictionary({{"send_network_error", "1"}}));
    std::string text;
    // 60 repeats of a two-character text make 120 characters; the report keeps 100, which is 50
    // repeats, so the cut counts characters, not bytes.
    for (int i = 0; i < 60; ++i) text += "站点";
    client().sendNetworkError(text);
    std::string first100;
    for (int i = 0; i < 50; ++i) first100 += "站点";
    // The "1," prefix is the Wi-Fi mode digit seen in the other report cases.
    EXPECT_EQ(networkErrors(), std::vector<std::string>{"1," + first100});
}

// --- Upload -------------------------------------------------------------------------

const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\r\n--\xFF\xD9", 18);

TEST_F(TarvexEngineTest, UploadsThePhotoAsOneMultipartPartWithTheParametersAsFields) {
    // Upload faults are keyed by path, since the upload carries no "method".
    simulator.setFault("/postAlarmPic", body(R"({"success":true,"data":{"id":7}})"));
    auto outcome = upload(jpeg);
    await(*outcome);
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_FALSE(outcome->error);
    EXPECT_EQ(outcome->result, Value::dictionary({{"id", 7}}));

    const sim::Call call = lastCall();
    EXPECT_EQ(call.method, "POST");
    EXPECT_EQ(call.path, "/postAlarmPic");
    ASSERT_EQ(call.uploads.size(), 1u);
    EXPECT_EQ(call.uploads[0].field, "content");
    EXPECT_EQ(call.uploads[0].fileName, "pic");
    EXPECT_EQ(call.uploads[0].contentType, "image/jpeg");
    EXPECT_EQ(call.uploads[0].data, jpeg);
    // The common parameters are added as form fields, but posmaptype here is G_NORMAL_MAP instead
    // of the BAIDU_MAP that other requests default to.
    const std::map<std::string, std::string> fields = {
        {"alarmId", "42"}, {"mapType", "BAIDU_MAP"}, {"posmaptype", "G_NORMAL_MAP"}, {"cn", "qv"}, {"citycode", "860515"}};
    for (const auto& [key, value] : fields) EXPECT_EQ(call.param(key), value) << key;
}

TEST_F(TarvexEngineTest, UploadsGoOutUntaggedAndWithoutConnectionHeader) {
    auto screen = kit::make<LineScreen>();
    Statistics::setOnlineParamsForTests(Value::dictionary({{"keep_alive", "1"}}));
    // Even with a screen as delegate and keep_alive on, the upload gets no tag, so leaving a
    // screen would not cancel it, and it carries no Connection header.
    auto request = client().pathURL(reportURL(), {}, "POST", {}, screen.get(), jpeg, {});
    EXPECT_EQ(request->tag(), "");
    std::map<std::string, std::string> headers(request->headers().begin(), request->headers().end());
    EXPECT_FALSE(headers.count("Connection"));
    EXPECT_EQ(headers["Accept-Encoding"], "gzip");
}

TEST_F(TarvexEngineTest, AFailedUploadToastsOnlyForItsReply) {
    struct Case {
        const char* name;
        std::optional<Fault> fault;  // nothing: the report platform refuses connections
        RequestOptions options;
        int code;
        const char* toast;
        const char* reported;
    };
    // A refused upload and an HTTP 500 reach the caller without a toast; the 500 and an empty
    // reply are still reported. An envelope failure toasts unless the option is off. A null
    // reported text means the report is not checked.
    const Case cases[] = {
        {"refused connection", std::nullopt, {}, kit::net::HttpError::CannotConnectToHost, "", nullptr},
        {"HTTP 500", status(500), {}, 500, "",
         "1,/postAlarmPic 500 请求失败：内部服务器错误 (500) "},
        {"envelope failure", envelope(10001), {}, 10001, "无此线路", nullptr},
        {"empty reply", body(""), {}, 0, "查询失败", "1,/postAlarmPic Response NULL "},
        {"envelope failure, switched off", envelope(10001), {.showErrorDefaultMessage = false}, 10001, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearToast();
        Statistics::resetForTests();
        Statistics::setOnlineParamsForTests(Value::dictionary({{"send_network_error", "1"}}));
        if (c.fault) simulator.setFault("/postAlarmPic", *c.fault);
        else ASSERT_TRUE(simulator.setRefusing("report", true));
        auto outcome = upload(jpeg, c.options);
        await(*outcome);
        EXPECT_EQ(outcome->calls, 1);
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->code, c.code);
        EXPECT_TRUE(outcome->result.isNull());
        EXPECT_EQ(outcome->toastAtCallback, "");
        EXPECT_EQ(toast(), c.toast);
        if (c.reported) {
            EXPECT_EQ(networkErrors(), std::vector<std::string>{c.reported});
        }
        // Reset in every case, so only the case that refused sees refused connections.
        simulator.setRefusing("report", false);
    }
}

// --- Operations nothing calls ---------------------------------------------------------

TEST_F(TarvexEngineTest, TransformsAUrlByTheHostChoice) {
    // transformURLString applies the same host choice directly: cellular with 46003 maps the bus
    // API to mirrorCT and leaves the car service alone.
    Connect::sharedConnect()->setMode(Connect::Cellular);
    useCarrier("46003");
    EXPECT_EQ(client().transformURLString(busURL()), "http://" + host("mirrorCT") + "/v1/bus/mbcommonservice");
    EXPECT_EQ(client().transformURLString(carURL()), carURL());
}

TEST_F(TarvexEngineTest, ResolvesAHostsAddressOnlyWithoutAProxy) {
    // Both spellings of the proxy variable are saved and unset, so resolution is tested first
    // without a proxy, and each is restored or unset again at the end.
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* name : {"http_proxy", "HTTP_PROXY"}) {
        if (const char* value = std::getenv(name)) saved[name] = value;
        else saved[name] = std::nullopt;
        unsetenv(name);
    }
    // localhost resolves, while a name under .invalid never does and gives an empty string.
    EXPECT_EQ(client().getIPWithHostName("localhost"), "127.0.0.1");
    EXPECT_EQ(client().getIPWithHostName("no-such-host.invalid"), "");
    // With a proxy set, even localhost yields an empty string.
    setenv("HTTP_PROXY", "http://proxy.example:3128", 1);
    EXPECT_EQ(client().getIPWithHostName("localhost"), "");
    for (const auto& [name, value] : saved) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
}

}  // namespace
