// The car service's operations through the API client against the simulator: what each
// sends, in which order, with the password only scrambled; what callers hear; and what a
// rider sees when any operation fails in any way.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "carservice/VyxCar.h"
#include "carservice/VyxCarApi.h"
#include "core/PublicChecksums.h"
#include "kit/foundation/Crypto.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/HttpError.h"
#include "sim/Fault.h"
#include "carservice/CarTesting.h"

namespace {

using car_testing::kPassword;
using car_testing::kPhone;
using car_testing::Outcome;
using car_testing::recorder;
using kit::Value;
using sim::Fault;
using testing_support::clearToast;
using testing_support::toast;

// member_ starts at 0, and tests that need a real member set it before running any sender from
// everyOperation.
class CarOperations : public car_testing::CarApiTest {
protected:
    using Send = std::function<void(TarvexEngine::Completion)>;

    // Each operation as its screen sends it, with a seeded member and a car.
    std::vector<std::pair<const char*, Send>> everyOperation() {
        // Lambdas that capture this read member_ when they run, not when the list is built, so
        // setting member_ after building the list still takes effect. The upload sends 1000 'j'
        // bytes.
        return {
            {"login", [](auto done) { VyxCarApi::login(kPhone, Public::encodeWithString(kPassword), nullptr, done); }},
            {"getCaptcha", [](auto done) { VyxCarApi::getCaptcha(kPhone, nullptr, done); }},
            {"checkCaptcha", [](auto done) { VyxCarApi::checkCaptcha(kPhone, "123456", nullptr, done); }},
            {"registerVyxUser",
             [](auto done) {
                 VyxCarApi::registerVyxUser("13900139000", Public::encodeWithString(kPassword), "123456", nullptr,
                                            done);
             }},
            {"findVyxCar", [](auto done) { VyxCarApi::findVyxCar(nullptr, done); }},
            {"getVyxCarRecords", [this](auto done) { VyxCarApi::getVyxCarRecords(int32_t(member_), nullptr, done); }},
            {"reserveVyxCar",
             [this](auto done) { VyxCarApi::reserveVyxCar(1, int32_t(member_), 1400000000, nullptr, done); }},
            {"uploadDriverLicenseImg",
             [this](auto done) { VyxCarApi::uploadDriverLicenseImg(std::string(1000, 'j'), int32_t(member_), nullptr, done); }},
        };
    }

    std::shared_ptr<Outcome> send(const Send& operation) {
        // Shared, so the recorder's completion can still fill it after send returns; the operation
        // is only started here, not awaited.
        auto outcome = std::make_shared<Outcome>();
        operation(recorder(outcome));
        return outcome;
    }

    int64_t member_ = 0;
};

TEST_F(CarOperations, EachSendsItsMethodFirstThenItsParametersInOrder) {
    const int64_t id = seedMember();
    const std::string scrambled = Public::encodeWithString(kPassword);
    std::string jpeg(2049, '\0');
    // Varying bytes, so a body that drops, pads or reorders bytes fails the final data comparison.
    for (size_t i = 0; i < jpeg.size(); ++i) jpeg[i] = char(i * 31 + 7);
    struct Case {
        const char* method;
        std::function<void()> send;
        std::vector<std::pair<std::string, std::string>> params;
        const char* httpMethod;
    };
    // The whole image goes in one piece: total_size and size are equal and offset is 0.
    const std::string size = std::to_string(jpeg.size());
    const Case cases[] = {
        {"login", [&] { VyxCarApi::login(kPhone, scrambled, nullptr, {}); },
         {{"user_name", kPhone}, {"pwd", scrambled}}, "GET"},
        {"getCaptcha", [&] { VyxCarApi::getCaptcha(kPhone, nullptr, {}); }, {{"phone_num", kPhone}}, "GET"},
        {"checkCaptcha", [&] { VyxCarApi::checkCaptcha(kPhone, "042817", nullptr, {}); },
         {{"phone_num", kPhone}, {"captcha", "042817"}}, "GET"},
        {"registerVyxUser", [&] { VyxCarApi::registerVyxUser(kPhone, scrambled, "042817", nullptr, {}); },
         {{"user_name", kPhone}, {"pwd", scrambled}, {"captcha", "042817"}}, "GET"},
        {"findVyxCar", [&] { VyxCarApi::findVyxCar(nullptr, {}); },
         {{"topright_lng", "113.926602"},
          {"topright_lat", "22.591483"},
          {"leftbottom_lng", "113.869202"},
          {"leftbottom_lat", "22.459776"},
          {"mapType", "G_NORMAL_MAP"}},
         "GET"},
        {"getVyxCarRecords", [&] { VyxCarApi::getVyxCarRecords(-7, nullptr, {}); },
         {{"user_id", "-7"}, {"mapType", "G_NORMAL_MAP"}}, "GET"},
        {"reserveVyxCar", [&] { VyxCarApi::reserveVyxCar(3, int32_t(id), 1400000123, nullptr, {}); },
         {{"car_id", "3"}, {"user_id", std::to_string(id)}, {"reserve_time", "1400000123"}}, "GET"},
        {"uploadDriverLicenseImg", [&] { VyxCarApi::uploadDriverLicenseImg(jpeg, int32_t(id), nullptr, {}); },
         {{"md5", kit::md5Hex(jpeg)},
          {"total_size", size},
          {"offset", "0"},
          {"size", size},
          {"xor", std::to_string(Public::transform(jpeg))},
          {"user_id", std::to_string(id)}},
         "POST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Clearing first makes carCalls().front() this case's call and nothing earlier.
        simulator.clearRequests();
        c.send();
        ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !carCalls().empty(); }));
        EXPECT_TRUE(testing_support::awaitNetworkQuiet());
        const sim::Call call = carCalls().front();
        EXPECT_EQ(call.method, c.httpMethod);
        EXPECT_EQ(call.host, kit::Settings::shared().string("hosts.carService"));
        // The +1 is the method parameter, which comes before the operation's own ones.
        ASSERT_GE(call.params.size(), c.params.size() + 1);
        if (call.method == "GET") {
            // For GET the order itself is checked: method at index 0, then each expected parameter
            // at i + 1.
            EXPECT_EQ(call.params[0], (std::pair<std::string, std::string>("method", c.method)));
            for (size_t i = 0; i < c.params.size(); ++i) EXPECT_EQ(call.params[i + 1], c.params[i]);
        } else {
            // The server sees a multipart body's fields by name, not in the order sent.
            EXPECT_EQ(call.param("method"), c.method);
            for (const auto& [key, value] : c.params) EXPECT_EQ(call.param(key), value) << key;
        }
        // The client's common parameters follow; an operation's own map type stays.
        EXPECT_EQ(call.param("cn"), "qv");
        // Cases whose last parameter is mapType keep G_NORMAL_MAP; findVyxCar and getVyxCarRecords
        // end that way. The rest, login for example, get BAIDU_MAP.
        EXPECT_EQ(call.param("mapType"), c.params.back().first == "mapType" ? "G_NORMAL_MAP" : "BAIDU_MAP");
    }
    // Requests are cleared on each pass, so after the loop the first call left is the upload, the
    // last case.
    const sim::Call upload = carCalls().front();
    ASSERT_EQ(upload.uploads.size(), 1u);
    EXPECT_EQ(upload.uploads[0].field, "content");
    EXPECT_EQ(upload.uploads[0].fileName, "pic");
    EXPECT_EQ(upload.uploads[0].contentType, "image/jpeg");
    EXPECT_EQ(upload.uploads[0].data, jpeg);
}

TEST_F(CarOperations, APasswordTravelsOnlyScrambled) {
    seedMember(kPhone, "a1b2c3");
    const std::string scrambled = Public::encodeWithString("a1b2c3");
    // Guards the check below: if scrambling returned the text unchanged, finding no "a1b2c3" in
    // the requests would prove nothing.
    ASSERT_NE(scrambled, "a1b2c3");
    auto outcome = send([&](auto done) { VyxCarApi::login(kPhone, scrambled, nullptr, done); });
    await(*outcome);
    ASSERT_FALSE(outcome->error) << outcome->error->localizedDescription;
    EXPECT_EQ(outcome->data["user_name"].asString(), kPhone);
    // The reply must not carry a password field back either.
    EXPECT_FALSE(outcome->data.find("password"));
    // Every request the login made, not just the first, must carry the scrambled value and no
    // parameter may contain the plain text.
    for (const auto& call : simulator.requests()) {
        EXPECT_EQ(call.param("pwd"), scrambled);
        for (const auto& [key, value] : call.params) EXPECT_EQ(value.find("a1b2c3"), std::string::npos) << key;
    }
}

TEST_F(CarOperations, RepliesReachTheCallersAsTheirRecordsReadThem) {
    const int64_t id = seedMember();
    auto found = send([](auto done) { VyxCarApi::findVyxCar(nullptr, done); });
    await(*found);
    const auto carsFound = VyxCar::buildUpWithValue(found->data);
    ASSERT_FALSE(carsFound.empty());
    // The car's key must be positive and its number non-empty.
    EXPECT_GT(carsFound.front()->key(), 0);
    EXPECT_FALSE(carsFound.front()->number().empty());

    auto reserved =
        send([&](auto done) { VyxCarApi::reserveVyxCar(carsFound.front()->key(), int32_t(id), 1400000000, nullptr, done); });
    await(*reserved);
    EXPECT_FALSE(VyxCarApi::reserveIdFrom(reserved->data).empty());

    const std::string jpeg(777, 'q');
    auto uploaded = send([&](auto done) { VyxCarApi::uploadDriverLicenseImg(jpeg, int32_t(id), nullptr, done); });
    await(*uploaded);
    const auto licence = VyxCarApi::licenseUploadFrom(uploaded->data);
    ASSERT_TRUE(licence);
    // The path in the reply leads to exactly the bytes uploaded.
    EXPECT_EQ(cars().photo(licence->imagePath), jpeg);
    EXPECT_EQ(licence->licenseStatus, 2);

    // An empty dictionary still yields a licence, with status 3 and no image path. A plain string
    // yields none, and an array gives an empty reserve id.
    EXPECT_EQ(VyxCarApi::licenseUploadFrom(Value::dictionary())->licenseStatus, 3);
    EXPECT_EQ(VyxCarApi::licenseUploadFrom(Value::dictionary())->imagePath, "");
    EXPECT_FALSE(VyxCarApi::licenseUploadFrom(Value("upload/x.jpg")));
    EXPECT_EQ(VyxCarApi::reserveIdFrom(Value::array()), "");
}

TEST_F(CarOperations, EveryFailureOfEveryOperationReachesItsCallerOnceAndShowsTheRightText) {
    member_ = seedMember();
    // errcode defaults to 0 and msg to empty, so only envelope cases set them.
    auto fault = [](Fault::Kind kind, int errcode = 0, std::string msg = {}) {
        Fault f;
        f.kind = kind;
        f.errcode = errcode;
        f.msg = std::move(msg);
        return f;
    };
    using K = Fault::Kind;
    struct Case {
        const char* name;
        Fault fault;
        // True for failures below the reply body: status, drop and timeout.
        bool transport;
        // The toast; "error": the error's own description.
        const char* toast;
    };
    const Case cases[] = {
        {"HTTP 500", fault(K::Status), true, "error"},
        {"dropped connection", fault(K::Drop), true, "error"},
        {"no answer", fault(K::Timeout), true, "error"},
        {"empty", fault(K::Empty), false, "查询失败"},
        {"truncated", fault(K::Truncated), false, "查询失败"},
        {"not JSON", fault(K::NotJson), false, "查询失败"},
        {"refused with a message", fault(K::Envelope, 20003, "用户名或密码错误"), false, "用户名或密码错误"},
        {"refused without a message", fault(K::Envelope, 20003), false, "查询失败"},
        {"refused as a missing line", fault(K::Envelope, 10001), false, "无此线路"},
    };
    for (const auto& [operation, sendIt] : everyOperation()) {
        const bool isUpload = std::string(operation) == "uploadDriverLicenseImg";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(operation) + ": " + c.name);
            clearToast();
            simulator.clearRequests();
            simulator.setFault(operation, c.fault);
            auto outcome = send(sendIt);
            // Timeout: wait until the request reaches the simulator, then run 29.5 seconds with no
            // callback allowed, then one more second. That takes the total to 30.5, by which point
            // the failure must have arrived.
            if (c.fault.kind == K::Timeout) {
                ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !carCalls().empty(); }));
                kit::RunLoop::main().runFor(29.5);
                EXPECT_EQ(outcome->calls, 0) << "failed before the timeout";
                kit::RunLoop::main().runFor(1);
            }
            await(*outcome);
            // Exactly once: a second callback for the same failure would fail here.
            EXPECT_EQ(outcome->calls, 1);
            ASSERT_TRUE(outcome->error);
            EXPECT_TRUE(outcome->data.isNull());
            // A transport failure on the upload must leave the toast empty; every other failure,
            // uploads included, shows text.
            if (c.transport && isUpload) {
                // The photo screens say themselves that an upload failed.
                EXPECT_EQ(toast(), "");
            } else if (std::string(c.toast) == "error") {
                EXPECT_FALSE(outcome->error->localizedDescription.empty());
                EXPECT_EQ(toast(), outcome->error->localizedDescription);
            } else {
                EXPECT_EQ(toast(), c.toast);
            }
            // One request per attempt, so no failure is retried.
            EXPECT_EQ(carCalls().size(), 1u);
            // Clears this case's fault so the next case sees only its own.
            simulator.clearFaults();
        }
    }
}

TEST_F(CarOperations, RepliesOfTheWrongShapeGiveNothingRatherThanACrash) {
    member_ = seedMember();
    using K = Fault::Kind;
    for (K kind : {K::DataAsText, K::NumbersAsText}) {
        for (const auto& [operation, sendIt] : everyOperation()) {
            SCOPED_TRACE(operation);
            simulator.setFault(operation, [kind] {
                Fault f;
                f.kind = kind;
                return f;
            }());
            auto outcome = send(sendIt);
            await(*outcome);
            simulator.clearFaults();
            // A refused call leaves no data to check for shape, so only replies that succeed go
            // on.
            if (outcome->error) continue;  // the service refused the call itself
            const Value& data = outcome->data;
            const std::string name = operation;
            if (name == "findVyxCar" && kind == K::DataAsText) {
                EXPECT_TRUE(VyxCar::buildUpWithValue(data).empty());
            }
            if (name == "uploadDriverLicenseImg" && kind == K::DataAsText) {
                EXPECT_FALSE(VyxCarApi::licenseUploadFrom(data));
            }
            if (name == "login" && kind == K::NumbersAsText) {
                // With numbers sent as text, the user's id must still read as the seeded member.
                EXPECT_EQ(VyxUser::initWithDict(data)->key(), member_) << "ids read from texts too";
            }
        }
    }
}

TEST_F(CarOperations, ASilentLoginShowsNothingWhenRefusedAndAnInteractiveOneShowsTheServersText) {
    seedMember();
    const std::string wrong = Public::encodeWithString("654321");
    auto silent = send([&](auto done) {
        // With showErrorDefaultMessage off, the error still reaches the caller with its code, but
        // no toast appears.
        VyxCarApi::login(kPhone, wrong, nullptr, done, RequestOptions{.showErrorDefaultMessage = false});
    });
    await(*silent);
    ASSERT_TRUE(silent->error);
    EXPECT_EQ(silent->error->code, sim::CarService::kWrongLogin);
    EXPECT_EQ(toast(), "");

    // Default options: the same refusal now shows the server's own text as the toast.
    auto interactive = send([&](auto done) { VyxCarApi::login(kPhone, wrong, nullptr, done); });
    await(*interactive);
    EXPECT_EQ(toast(), "用户名或密码错误");
}

}  // namespace
