/*
 * Exercises the kit's service wrappers (statistics, the Weibo and WeChat clients, push, map
 * platform and telephony) and checks what each call returns and what it leaves in CallLog. Before
 * each test, the Services fixture writes a settings file into the sandbox, points BUS_SETTINGS at
 * it and reloads Settings, so install URLs and online parameters come from that file. Callback
 * tests feed URLs to handleOpenURL with a recorder delegate and compare, case by case, the
 * responses the recorder collects. Statistics events are read back by splitting the log file into
 * one JSON value per line.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "kit/services/CallLog.h"
#include "kit/services/MapPlatform.h"
#include "kit/services/PushClient.h"
#include "kit/services/ServicesRegistry.h"
#include "kit/services/Statistics.h"
#include "kit/services/Telephony.h"
#include "kit/services/WeChatClient.h"
#include "kit/services/WeiboClient.h"
#include "support/ServicesState.h"
#include "support/TestWorld.h"

using namespace kit;
using namespace kit::services;

namespace {

// Fixture that gives every service test the same settings: the JSON below holds the online
// statistics parameters and both install URLs that later expectations compare against.
class Services : public testing_support::WorldTest<testing_support::ServicesState> {
protected:
    void SetUp() override {
        // The reload comes after setenv so that Settings reads the file just written.
        const std::string path = paths::join(paths::sandboxRoot(), "services-settings.json");
        // ASSERT_TRUE stops the test if the write fails, because every later expectation depends
        // on these values. send_network_error is a JSON boolean and retries a number, yet the
        // statistics test expects them back as the strings "1" and "3".
        ASSERT_TRUE(paths::writeFileAtomically(path, R"({
            "statistics": {"onlineParams": {"keep_alive": "1", "send_network_error": true, "retries": 3}},
            "weibo": {"installURL": "https://weibo.example/install"},
            "wechat": {"installURL": "https://wechat.example/install"}
        })"));
        // The third argument 1 replaces any BUS_SETTINGS already in the environment.
        setenv("BUS_SETTINGS", path.c_str(), 1);
        Settings::shared().reload();
    }
};

// Delegate that stores every request and response it is handed, so a test can count them and
// compare their fields after handleOpenURL returns.
struct WeiboRecorder : WeiboDelegate {
    std::vector<Value> requests;
    std::vector<WeiboResponse> responses;
    void didReceiveWeiboRequest(const Value& request) override { requests.push_back(request); }
    void didReceiveWeiboResponse(const WeiboResponse& response) override { responses.push_back(response); }
};

// Same recording delegate for the WeChat callbacks, onReq and onResp.
struct WeChatRecorder : WeChatDelegate {
    std::vector<Value> requests;
    std::vector<WeChatResponse> responses;
    void onReq(const Value& request) override { requests.push_back(request); }
    void onResp(const WeChatResponse& response) override { responses.push_back(response); }
};

// Keeps only the latest permission state. An empty optional means none has arrived yet, and the
// map test waits on the main run loop until it is set.
struct MapRecorder : MapGeneralDelegate {
    std::optional<int> permission;
    void onGetNetworkState(int) override {}
    void onGetPermissionState(int state) override { permission = state; }
};

// Reads the statistics log as one JSON value per line. A missing file is read as empty and gives
// no lines, and blank lines, such as the one after a final newline, are skipped.
std::vector<Value> statisticsLogLines() {
    std::vector<Value> lines;
    for (const std::string& line : text::split(paths::readFile(Statistics::logPath()).value_or(""), "\n")) {
        if (!line.empty()) lines.push_back(Value::parseJSON(line).value());
    }
    return lines;
}

}  // namespace

// The shipped application never resets for tests, and makes calls for as long as it
// runs: it must keep no record of them. A new process of this binary shows it.
TEST(CallLogOutsideTests, RecordsNothing) {
    // The threadsafe style re-executes the test binary for the child, so the block runs in a fresh
    // process where no test has touched the services. Exit code 0 means CallLog stayed empty after
    // two calls that tests would otherwise see logged.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            WeiboClient::registerApp("123456789");
            Telephony::carrierName();
            std::exit(CallLog::entries().empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Calls are recorded as "Class.method(args)" in the order made. The notification types are OR-ed
// flags, and the expected "7" shows that Badge | Sound | Alert combine to 7. An empty option
// dictionary is written as {}. resetForTests must clear both the log and the registered types.
TEST_F(Services, CallLogKeepsTheLaunchOrder) {
    Statistics::startWithAppKey("0123456789abcdef01234567");
    Statistics::updateOnlineConfig();
    WeiboClient::registerApp("123456789");
    WeChatClient::registerApp("wx0123456789abcdef");
    PushClient::registerForRemoteNotificationTypes(PushClient::Badge | PushClient::Sound | PushClient::Alert);
    PushClient::setupWithOption(Value::dictionary());
    EXPECT_EQ(CallLog::entries(), (std::vector<std::string>{
                                      "Statistics.startWithAppKey(0123456789abcdef01234567)",
                                      "Statistics.updateOnlineConfig()",
                                      "WeiboClient.registerApp(123456789)",
                                      "WeChatClient.registerApp(wx0123456789abcdef)",
                                      "PushClient.registerForRemoteNotificationTypes(7)",
                                      "PushClient.setupWithOption({})",
                                  }));
    EXPECT_EQ(PushClient::registeredTypes(), 7);
    ServicesRegistry::resetForTests();
    EXPECT_TRUE(CallLog::entries().empty());
    EXPECT_EQ(PushClient::registeredTypes(), 0);
}

// Each case checks whether a URL is claimed and what response, if any, reaches a fresh delegate.
// Only the wb scheme followed by the registered key is handled. type=send sets isSendMessage, and
// statusCode is read in either parameter order and may be negative. A bare response URL gives
// {false, 0}. Another key, the wx scheme or a non-URL is refused with no callback.
TEST_F(Services, WeiboCallbackUrlsBecomeResponses) {
    struct Case {
        const char* url;
        bool handled;
        std::optional<WeiboResponse> response;
    };
    const Case cases[] = {
        {"wb123456789://response?type=send&statusCode=0", true, WeiboResponse{true, 0}},
        {"wb123456789://response?statusCode=-1&type=send", true, WeiboResponse{true, -1}},
        {"wb123456789://response?type=send&statusCode=-99", true, WeiboResponse{true, -99}},
        {"wb123456789://response?type=auth&statusCode=0", true, WeiboResponse{false, 0}},
        {"wb123456789://response", true, WeiboResponse{false, 0}},
        {"wb987654321://response?type=send&statusCode=0", false, std::nullopt},
        {"wx0123456789abcdef://response?type=send&errCode=0", false, std::nullopt},
        {"not a url", false, std::nullopt},
    };
    WeiboClient::registerApp("123456789");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // A new recorder for each case, so counts never carry over from earlier URLs.
        auto delegate = std::make_shared<WeiboRecorder>();
        EXPECT_EQ(WeiboClient::handleOpenURL(c.url, delegate), c.handled);
        ASSERT_EQ(delegate->responses.size(), c.response ? 1u : 0u);
        if (c.response) {
            EXPECT_EQ(delegate->responses[0].isSendMessage, c.response->isSendMessage);
            EXPECT_EQ(delegate->responses[0].statusCode, c.response->statusCode);
        }
        // None of these response URLs may be reported as an incoming request.
        EXPECT_TRUE(delegate->requests.empty());
    }
}

// Covers four things: an unregistered client refusing even a bare wb URL, a request host turning
// its query into a dictionary, a response for a delegate that no longer exists, and sharing gated
// on isAppInstalled.
TEST_F(Services, WeiboRequestsUnregisteredClientAndGoneDelegate) {
    auto delegate = std::make_shared<WeiboRecorder>();
    EXPECT_FALSE(WeiboClient::handleOpenURL("wb://response?type=send", delegate));  // nothing registered yet

    WeiboClient::registerApp("123456789");
    // Query values are percent-decoded and kept as strings, so id arrives as "7", not a number.
    EXPECT_TRUE(WeiboClient::handleOpenURL("wb123456789://request?text=%E4%BD%A0%E5%A5%BD&id=7", delegate));
    ASSERT_EQ(delegate->requests.size(), 1u);
    EXPECT_EQ(delegate->requests[0], Value::dictionary({{"text", "你好"}, {"id", "7"}}));

    // gone expires when the inner block ends, so handleOpenURL receives a weak_ptr with no object
    // and still reports the URL as handled.
    std::weak_ptr<WeiboDelegate> gone;
    {
        auto temporary = std::make_shared<WeiboRecorder>();
        gone = temporary;
    }
    EXPECT_TRUE(WeiboClient::handleOpenURL("wb123456789://response?type=send&statusCode=0", gone));

    EXPECT_EQ(WeiboClient::appInstallURL(), "https://weibo.example/install");
    EXPECT_TRUE(WeiboClient::sendRequest({"候车中", "\x89PNG"}));
    // Once marked not installed, sendRequest returns false, yet the call is still logged, with a
    // missing image written as "no image".
    WeiboClient::setAppInstalled(false);
    EXPECT_FALSE(WeiboClient::isAppInstalled());
    EXPECT_FALSE(WeiboClient::sendRequest({"候车中", std::nullopt}));
    EXPECT_EQ(CallLog::entries().back(), "WeiboClient.sendRequest(候车中, no image)");
    // Only what Weibo took was shared.
    ASSERT_EQ(WeiboClient::sentMessages().size(), 1u);
    EXPECT_EQ(WeiboClient::sentMessages()[0].imageData, "\x89PNG");
}

// Same table shape as the Weibo test, for the wx scheme and the registered app id. errCode takes
// the place of statusCode, the oauth host is claimed but gives no response, and another id or the
// wb scheme is refused.
TEST_F(Services, WeChatCallbackUrlsBecomeResponses) {
    struct Case {
        const char* url;
        bool handled;
        std::optional<WeChatResponse> response;
    };
    const Case cases[] = {
        {"wx0123456789abcdef://response?type=send&errCode=0", true, WeChatResponse{true, 0}},
        {"wx0123456789abcdef://response?type=send&errCode=-2", true, WeChatResponse{true, -2}},
        {"wx0123456789abcdef://response?errCode=0", true, WeChatResponse{false, 0}},
        {"wx0123456789abcdef://oauth?code=1", true, std::nullopt},
        {"wxffffffffffffffff://response?type=send&errCode=0", false, std::nullopt},
        {"wb123456789://response?type=send&statusCode=0", false, std::nullopt},
    };
    WeChatClient::registerApp("wx0123456789abcdef");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto delegate = std::make_shared<WeChatRecorder>();
        EXPECT_EQ(WeChatClient::handleOpenURL(c.url, delegate), c.handled);
        ASSERT_EQ(delegate->responses.size(), c.response ? 1u : 0u);
        if (c.response) {
            EXPECT_EQ(delegate->responses[0].isSendMessage, c.response->isSendMessage);
            EXPECT_EQ(delegate->responses[0].errCode, c.response->errCode);
        }
    }
}

// sendReq succeeds only while the app counts as installed and as supporting the API, and the
// refused second send adds nothing to sentRequests. Once the app is marked absent,
// isWXAppSupportApi reports false even though support was set back to true.
TEST_F(Services, WeChatAvailabilityDecidesWhetherARequestGoesOut) {
    EXPECT_EQ(WeChatClient::getWXAppInstallUrl(), "https://wechat.example/install");
    WeChatSendMessageRequest request;
    request.bText = true;
    request.text = "候车中";
    request.message.imageData = "jpeg";
    request.scene = 1;
    EXPECT_TRUE(WeChatClient::sendReq(request));
    WeChatClient::setWXAppSupportApi(false);
    EXPECT_TRUE(WeChatClient::isWXAppInstalled());
    EXPECT_FALSE(WeChatClient::isWXAppSupportApi());
    EXPECT_FALSE(WeChatClient::sendReq(request));
    ASSERT_EQ(WeChatClient::sentRequests().size(), 1u);
    WeChatClient::setWXAppSupportApi(true);
    WeChatClient::setWXAppInstalled(false);
    EXPECT_FALSE(WeChatClient::isWXAppSupportApi());  // an absent application supports nothing
    // The log starts with this test's first call. The send is summarised as "text" (from bText),
    // then the text, the image length in bytes (4 for "jpeg") and the scene.
    EXPECT_EQ(CallLog::entries().front(), "WeChatClient.getWXAppInstallUrl()");
    EXPECT_EQ(CallLog::entries()[1], "WeChatClient.sendReq(text, 候车中, 4 bytes, 1)");
}

// Online parameters stay empty until updateOnlineConfig copies them from the statistics section of
// the settings file. Values come back as strings, so true reads as "1" and 3 as "3", and a key
// absent from the file reads as "".
TEST_F(Services, StatisticsOnlineParametersComeFromSettingsAfterAnUpdate) {
    EXPECT_EQ(Statistics::getConfigParams("keep_alive"), "");
    Statistics::updateOnlineConfig();
    EXPECT_EQ(Statistics::getConfigParams("keep_alive"), "1");
    EXPECT_EQ(Statistics::getConfigParams("send_network_error"), "1");
    EXPECT_EQ(Statistics::getConfigParams("retries"), "3");
    EXPECT_EQ(Statistics::getConfigParams("send_network_duration"), "");
}

// Each plain event, ended timed event and ended page view appends one JSON line. Durations come
// from the virtual clock: networkDuration spans the 2.5 s advance, upload spans 1 s, and the Home
// page view spans both, 2.5 + 1 = 3.5 s. Ending an event that was never begun writes nothing,
// which is why seven finishing calls give six lines.
TEST_F(Services, StatisticsEventsAreAppendedToTheLog) {
    VirtualClock& clock = world.clock();

    Statistics::event("search");
    Statistics::event("share", "weibo");
    Statistics::event("networkError", Dictionary{{"msg", "2,timeout"}});
    Statistics::beginEvent("networkDuration", "http://bus/getnearcarinfo");
    Statistics::beginLogPageView("Home");
    clock.advance(2.5);
    Statistics::endEvent("networkDuration", "http://bus/getnearcarinfo");
    Statistics::endEvent("networkDuration", "never begun");  // dropped
    Statistics::beginEvent("upload", "photo-1", Dictionary{{"size", 3}});
    clock.advance(1);
    Statistics::endEventPrimaryKey("upload", "photo-1");
    Statistics::endLogPageView("Home");

    const std::vector<Value> lines = statisticsLogLines();
    ASSERT_EQ(lines.size(), 6u);
    // The first line has exactly two keys, so an event without a label or attributes carries no
    // empty fields for them.
    EXPECT_EQ(lines[0], Value::dictionary({{"time", 1400000000.0}, {"event", "search"}}));
    EXPECT_EQ(lines[1]["label"], Value("weibo"));
    EXPECT_EQ(lines[2]["attributes"], Value::dictionary({{"msg", "2,timeout"}}));
    EXPECT_EQ(lines[3]["event"], Value("networkDuration"));
    EXPECT_EQ(lines[3]["label"], Value("http://bus/getnearcarinfo"));
    EXPECT_EQ(lines[3]["duration"], Value(2.5));
    EXPECT_EQ(lines[4]["primaryKey"], Value("photo-1"));
    EXPECT_EQ(lines[4]["attributes"], Value::dictionary({{"size", 3}}));
    EXPECT_EQ(lines[4]["duration"], Value(1.0));
    EXPECT_EQ(lines[5]["page"], Value("Home"));
    EXPECT_EQ(lines[5]["duration"], Value(3.5));
}

// start may be called off the main thread and returns its answer at once. The permission callback
// is posted to the main run loop, so it has not arrived after join and appears only once the loop
// runs. An empty key is refused, leaves the platform unstarted, and reports kPermissionKeyError
// through the same queued callback.
TEST_F(Services, MapPlatformStartsFromABackgroundThread) {
    auto delegate = std::make_shared<MapRecorder>();
    bool accepted = false;
    std::thread background([&] { accepted = MapPlatform::start("map-key", delegate); });
    background.join();
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(MapPlatform::isStarted());
    // The permission state arrives on the main queue.
    EXPECT_FALSE(delegate->permission);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return delegate->permission.has_value(); }));
    EXPECT_EQ(delegate->permission, 0);

    // resetForTests returns the platform to the unstarted state so that start can be tried again.
    MapPlatform::resetForTests();
    auto refused = std::make_shared<MapRecorder>();
    EXPECT_FALSE(MapPlatform::start("", refused));
    EXPECT_FALSE(MapPlatform::isStarted());
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return refused->permission.has_value(); }));
    EXPECT_EQ(refused->permission, MapPlatform::kPermissionKeyError);
}

TEST_F(Services, MapCoordinatesShiftAsTheMapServiceExpects) {
    // A point in the city centre moves by about +0.003 latitude and +0.011 longitude.
    const Coordinate2D map = MapPlatform::convertWgs84ToMap({22.54, 114.06});
    EXPECT_NEAR(map.latitude - 22.54, 0.003, 0.001);
    EXPECT_NEAR(map.longitude - 114.06, 0.011, 0.001);
    // Outside China only the map service's own offset applies.
    const Coordinate2D paris = MapPlatform::convertWgs84ToMap({48.85, 2.35});
    // Tolerances are absolute differences in degrees, tighter here than for the city-centre point.
    EXPECT_NEAR(paris.latitude - 48.85, 0.006, 0.0005);
    EXPECT_NEAR(paris.longitude - 2.35, 0.0065, 0.0005);
}

// The test world's default provider gives a country code plus network code of "46000". setProvider
// replaces code and name together, and clearProvider leaves no provider, with empty strings for
// the codes and the carrier name.
TEST_F(Services, TelephonyProviderIsSettable) {
    EXPECT_TRUE(Telephony::hasCellularProvider());
    EXPECT_EQ(Telephony::mobileCountryCode() + Telephony::mobileNetworkCode(), "46000");
    EXPECT_EQ(Telephony::carrierName(), "中国移动");
    Telephony::setProvider("460", "01", "中国联通");
    EXPECT_EQ(Telephony::mobileNetworkCode(), "01");
    Telephony::clearProvider();
    EXPECT_FALSE(Telephony::hasCellularProvider());
    EXPECT_EQ(Telephony::mobileCountryCode(), "");
    EXPECT_EQ(Telephony::carrierName(), "");
}

// The device token is kept as given, and a notification payload is logged as compact JSON with no
// spaces.
TEST_F(Services, PushClientKeepsTheDeviceToken) {
    PushClient::registerDeviceToken("c0ffee");
    PushClient::handleRemoteNotification(Value::dictionary({{"aps", Value::dictionary({{"alert", "hi"}})}}));
    EXPECT_EQ(PushClient::deviceToken(), "c0ffee");
    EXPECT_EQ(CallLog::entries().back(), R"(PushClient.handleRemoteNotification({"aps":{"alert":"hi"}}))");
}
