// The car service as the application meets it: members known by phone with their
// passwords compared scrambled and never answered, one captcha per phone, registration
// refused for a known phone or a wrong code, the search box, reservations that make a
// car busy, and licence photos checked before they are kept and served.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/Crypto.h"
#include "kit/foundation/Value.h"
#include "kit/location/CoordinateConversion.h"
#include "sim/CarServiceOperations.h"
#include "sim/City.h"
#include "sim/Geography.h"

namespace {

using kit::Value;
using sim::CarService;

// The member's login name across these tests; the registration test expects a ten-digit version of
// it to be refused a captcha.
constexpr const char* kPhone = "13800138000";

// Builds a GET to the service endpoint whose first parameter names the operation under "method",
// followed by the given pairs in order. The pairs are taken by value so they can be moved in.
sim::Call operation(const std::string& method, std::vector<std::pair<std::string, std::string>> params) {
    sim::Call call;
    call.method = "GET";
    call.path = CarService::kEndpoint;
    call.params = {{"method", method}};
    for (auto& param : params) call.params.push_back(std::move(param));
    return call;
}

// An unparsable body yields an empty Value, so succeeded, errcode and data read from it instead of
// failing the test with an exception.
Value parsed(const sim::Reply& reply) { return Value::parseJSON(reply.body).value_or(Value()); }
bool succeeded(const sim::Reply& reply) { return parsed(reply)["success"].asBool(); }
int64_t errcode(const sim::Reply& reply) { return parsed(reply)["errcode"].asInt64(); }
Value data(const sim::Reply& reply) { return parsed(reply)["data"]; }

// XORs the bytes taken as consecutive little-endian 32-bit words. For example, bytes 01 02 03 04
// make the word 0x04030201. Trailing bytes that do not fill a whole word are ignored, so the
// 3001-byte photo below leaves its last byte out.
int32_t checkValue(const std::string& bytes) {
    uint32_t value = 0;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        value ^= uint32_t(uint8_t(bytes[i])) | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                 uint32_t(uint8_t(bytes[i + 2])) << 16 | uint32_t(uint8_t(bytes[i + 3])) << 24;
    // The unsigned result is reinterpreted as signed, so a word sum with the top bit set is sent
    // as a negative number.
    return int32_t(value);
}

// Sends the whole photo as one chunk: offset "0" and size equal to total_size. An empty md5 or a
// missing check falls back to the true digest and check value, which lets each refused case spoil
// exactly one field.
sim::Call upload(const std::string& jpeg, int64_t userId, std::string md5 = {}, std::optional<int32_t> check = {},
                 std::string offset = "0") {
    sim::Call call;
    call.method = "POST";
    call.path = CarService::kEndpoint;
    const std::string size = std::to_string(jpeg.size());
    call.params = {{"method", "uploadDriverLicenseImg"},
                   {"md5", md5.empty() ? kit::md5Hex(jpeg) : md5},
                   {"total_size", size},
                   {"offset", offset},
                   {"size", size},
                   {"xor", std::to_string(check.value_or(checkValue(jpeg)))},
                   {"user_id", std::to_string(userId)}};
    // The photo travels as a multipart field named "content" with the file name "pic".
    call.uploads.push_back({"content", "pic", "image/jpeg", jpeg});
    return call;
}

// The seed stores the plain password, while login is sent its scrambled form. The reply must carry
// the id and phone but no password field.
TEST(CarServiceMembers, LoginComparesTheScrambledPasswordAndNeverAnswersIt) {
    CarService service;
    const int64_t id = service.seedMember({kPhone, "123456", 0, "licence/a.jpg", "", {}});
    ASSERT_GT(id, 0);

    const sim::Reply ok = service.login(operation("login", {{"user_name", kPhone}, {"pwd", CarService::scramble("123456")}}));
    ASSERT_TRUE(succeeded(ok)) << ok.body;
    EXPECT_EQ(data(ok)["user_id"].asInt64(), id);
    EXPECT_EQ(data(ok)["phone_num"].asString(), kPhone);
    EXPECT_FALSE(data(ok).find("password"));
    // Searching the raw body catches the scrambled password under any key, not only "password".
    EXPECT_EQ(ok.body.find(CarService::scramble("123456")), std::string::npos);

    struct Case {
        const char* name;
        const char* user;
        std::string pwd;
    };
    // The typed password is refused, so login expects the scrambled form and does not scramble it
    // itself. A wrong phone and a wrong password give the same kWrongLogin, so a caller cannot
    // tell them apart.
    for (const Case& c : {Case{"the typed password", kPhone, "123456"},
                          Case{"another password", kPhone, CarService::scramble("654321")},
                          Case{"an unknown phone", "13900139000", CarService::scramble("123456")}}) {
        SCOPED_TRACE(c.name);
        const sim::Reply refused = service.login(operation("login", {{"user_name", c.user}, {"pwd", c.pwd}}));
        EXPECT_FALSE(succeeded(refused));
        EXPECT_EQ(errcode(refused), CarService::kWrongLogin);
        EXPECT_FALSE(parsed(refused)["msg"].asString().empty());
    }
}

TEST(CarServiceMembers, RegistrationNeedsTheLastCaptchaOfThatPhoneAndAFreshPhone) {
    CarService service;
    EXPECT_FALSE(succeeded(service.getCaptcha(operation("getCaptcha", {{"phone_num", "1380013800"}}))));
    ASSERT_TRUE(succeeded(service.getCaptcha(operation("getCaptcha", {{"phone_num", kPhone}}))));
    // captchaFor exposes the stored code, letting the test read what a user would receive. Asking
    // twice replaces the code, and the latest one must be six digits.
    const std::string first = service.captchaFor(kPhone).value_or("");
    ASSERT_TRUE(succeeded(service.getCaptcha(operation("getCaptcha", {{"phone_num", kPhone}}))));
    const std::string code = service.captchaFor(kPhone).value_or("");
    ASSERT_EQ(code.size(), 6u);
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_FALSE(service.captchaFor("13900139000"));

    auto check = [&](const std::string& captcha) {
        return service.checkCaptcha(operation("checkCaptcha", {{"phone_num", kPhone}, {"captcha", captcha}}));
    };
    EXPECT_TRUE(succeeded(check(code)));
    // Two draws may give the same six digits, so the first code is expected to fail only when it
    // differs from the second.
    if (first != code) {
        EXPECT_EQ(errcode(check(first)), CarService::kWrongCaptcha);
    }

    const std::string pwd = CarService::scramble("abc123");
    auto registration = [&](const char* phone, const std::string& captcha) {
        return service.registerVyxUser(
            operation("registerVyxUser", {{"user_name", phone}, {"pwd", pwd}, {"captcha", captcha}}));
    };
    // Picks a six-digit code sure to differ from the real one: "000000", or "000001" when the real
    // code is "000000".
    EXPECT_EQ(errcode(registration(kPhone, code == "000000" ? "000001" : "000000")), CarService::kWrongCaptcha);
    const sim::Reply registered = registration(kPhone, code);
    ASSERT_TRUE(succeeded(registered)) << registered.body;
    EXPECT_EQ(data(registered)["license_status"].asInt64(), 1);
    EXPECT_GT(data(registered)["user_id"].asInt64(), 0);
    EXPECT_FALSE(data(registered).find("password"));

    // With a valid new captcha, registering the same phone again is still refused as kPhoneTaken.
    // The first account keeps logging in with the scrambled password it registered with.
    service.getCaptcha(operation("getCaptcha", {{"phone_num", kPhone}}));
    EXPECT_EQ(errcode(registration(kPhone, *service.captchaFor(kPhone))), CarService::kPhoneTaken);
    EXPECT_TRUE(succeeded(service.login(operation("login", {{"user_name", kPhone}, {"pwd", pwd}}))));
}

TEST(CarServiceCars, TheSearchFindsTheCarsInsideTheBoxOnly) {
    CarService service;
    // The order matters below: index 0 is the right longitude and index 2 the left longitude.
    const std::vector<std::pair<std::string, std::string>> box = {{"topright_lng", "113.926602"},
                                                                   {"topright_lat", "22.591483"},
                                                                   {"leftbottom_lng", "113.869202"},
                                                                   {"leftbottom_lat", "22.459776"},
                                                                   {"mapType", "G_NORMAL_MAP"}};
    const Value cars = data(service.findVyxCar(operation("findVyxCar", box)));
    ASSERT_TRUE(cars.isArray());
    ASSERT_GE(cars.size(), 3u);
    // At least three cars inside, but fewer than the whole fleet, shows that the box really
    // filters.
    EXPECT_LT(cars.size(), service.cars().size()) << "some cars lie outside the box";
    bool someBusy = false;
    for (const Value& car : cars.asArray()) {
        EXPECT_GT(car["car_id"].asInt64(), 0);
        EXPECT_FALSE(car["plate_num"].asString().empty());
        EXPECT_FALSE(car["car_type"].asString().empty());
        EXPECT_TRUE(car["lat"].asDouble() >= 22.459776 && car["lat"].asDouble() <= 22.591483) << car.toJSON();
        EXPECT_TRUE(car["lng"].asDouble() >= 113.869202 && car["lng"].asDouble() <= 113.926602) << car.toJSON();
        // Status 1 marks a busy car, and the seeded fleet must place at least one inside the box.
        someBusy = someBusy || car["status"].asInt64() == 1;
    }
    EXPECT_TRUE(someBusy);

    auto inverted = box;
    // Swapping entries 0 and 2 puts the right edge west of the left edge. The service answers this
    // with an empty list, while a call with no box at all is kBadParameters.
    std::swap(inverted[0].second, inverted[2].second);
    EXPECT_EQ(data(service.findVyxCar(operation("findVyxCar", inverted))).size(), 0u);
    EXPECT_EQ(errcode(service.findVyxCar(operation("findVyxCar", {}))), sim::kBadParameters);
}

TEST(CarServiceCars, EveryCarStandsOnAStreetOfTheDefaultCity) {
    const sim::City city;
    const sim::Geography geography(city);
    const sim::CityGeography* home = nullptr;
    for (const auto& g : geography.cities())
        if (g.code == "860515") home = &g;
    ASSERT_TRUE(home);
    // A street runs east-west or north-south; a car on it shares its latitude or its
    // longitude and lies between its ends.
    auto onStreet = [&](double lat, double lng, double tolerance) {
        for (const auto& street : home->minorStreets) {
            // Only a street's first and last points are used, so each street is treated as a
            // straight segment. Equal latitudes within 1e-9 make it east-west, and equal
            // longitudes make it north-south.
            const sim::GeoPoint a = street.front(), b = street.back();
            const bool along = (std::fabs(a.lat - b.lat) < 1e-9 && std::fabs(lat - a.lat) < tolerance &&
                                lng >= std::min(a.lng, b.lng) && lng <= std::max(a.lng, b.lng)) ||
                               (std::fabs(a.lng - b.lng) < 1e-9 && std::fabs(lng - a.lng) < tolerance &&
                                lat >= std::min(a.lat, b.lat) && lat <= std::max(a.lat, b.lat));
            if (along) return true;
        }
        return false;
    };
    // The streets reach over the whole width of the box the application searches.
    EXPECT_TRUE(onStreet(22.5431, 113.869202, 1e-9));
    EXPECT_TRUE(onStreet(22.5431, 113.926602, 1e-9));

    // The service answers in the system map's coordinates, which the map shows over
    // the city's drawing (the map service's coordinates).
    CarService service;
    ASSERT_FALSE(service.cars().empty());
    for (const CarService::Car& car : service.cars()) {
        // Each car is converted from the service's coordinates into those of the city's drawing
        // before the street test.
        const kit::Coordinate2D drawn = kit::gcj02ToBd09({car.lat, car.lng});
        // Back and forth the conversion moves a point by centimetres (1e-6 degrees is
        // about a decimetre); a block is half a kilometre.
        EXPECT_TRUE(onStreet(drawn.latitude, drawn.longitude, 1e-6)) << car.plate;
    }
}

TEST(CarServiceCars, AReservationMakesTheCarBusyAndShowsInTheRecords) {
    CarService service;
    // The sixth seed field holds trip records; the first one has mileage 2345, as the records
    // check below confirms.
    const int64_t id = service.seedMember({kPhone, "123456", 0, "", "", {{1000, 2800, 2345}, {5000, 6000, 100}}});
    // The first car must start free, or the later busy check would pass for the wrong reason.
    const CarService::Car car = service.cars().front();
    ASSERT_EQ(car.status, 0);

    Value records = data(service.getVyxCarRecords(operation("getVyxCarRecords", {{"user_id", std::to_string(id)}})));
    EXPECT_EQ(records["hisrecords"].size(), 2u);
    EXPECT_EQ(records["hisrecords"][0]["mileage"].asDouble(), 2345);
    EXPECT_FALSE(records["reserve"]["has_reserve"].asBool());

    auto reserve = [&](int64_t carId, int64_t userId) {
        return service.reserveVyxCar(operation("reserveVyxCar", {{"car_id", std::to_string(carId)},
                                                                  {"user_id", std::to_string(userId)},
                                                                  {"reserve_time", "1400000000"}}));
    };
    // An unknown member with a real car gives kNoSuchMember, and a real member with the unknown
    // car 9999 gives kNoSuchCar.
    EXPECT_EQ(errcode(reserve(car.id, id + 100)), CarService::kNoSuchMember);
    EXPECT_EQ(errcode(reserve(9999, id)), CarService::kNoSuchCar);
    const sim::Reply reserved = reserve(car.id, id);
    ASSERT_TRUE(succeeded(reserved)) << reserved.body;
    const std::string number = data(reserved)["reserve_id"].asString();
    EXPECT_FALSE(number.empty());
    // Once a car is reserved, reserving it again is refused as kCarBusy, even for the same member.
    EXPECT_EQ(errcode(reserve(car.id, id)), CarService::kCarBusy);

    records = data(service.getVyxCarRecords(operation("getVyxCarRecords", {{"user_id", std::to_string(id)}})));
    EXPECT_TRUE(records["reserve"]["has_reserve"].asBool());
    EXPECT_EQ(records["reserve"]["reserve_id"].asString(), number);
    EXPECT_EQ(records["reserve"]["plate_num"].asString(), car.plate);
    EXPECT_EQ(records["reserve"]["reserve_time"].asInt64(), 1400000000);
    // The reservation also appears in the login reply, with the same number and time.
    const Value member = data(service.login(operation("login", {{"user_name", kPhone}, {"pwd", CarService::scramble("123456")}})));
    EXPECT_EQ(member["reserve_id"].asString(), number);
    EXPECT_EQ(member["reserve_time"].asInt64(), 1400000000);

    // reset drops every member and returns the first car to status 0.
    service.reset();
    EXPECT_TRUE(service.members().empty());
    EXPECT_EQ(service.cars().front().status, 0);
}

TEST(CarServiceLicence, APhotoIsKeptOnlyWhenItsDigestAndCheckValueHold) {
    CarService service;
    const int64_t id = service.seedMember({kPhone, "123456", 1, "", "", {}});
    // The bytes follow the pattern i*7+1, wrapping at 256, so some are zero; for example, i = 73
    // gives 512, which wraps to 0.
    std::string jpeg(3001, '\0');
    for (size_t i = 0; i < jpeg.size(); ++i) jpeg[i] = char(i * 7 + 1);

    struct Case {
        const char* name;
        sim::Call call;
        int64_t errcode;
    };
    // Both the digest made of 32 'a's and the check value with its low bit flipped give
    // kDamagedPhoto. An offset of 5 gives kBadParameters, and the member id one past the seeded
    // one gives kNoSuchMember.
    const Case refused[] = {
        {"a wrong MD5", upload(jpeg, id, std::string(32, 'a')), CarService::kDamagedPhoto},
        {"a wrong check value", upload(jpeg, id, {}, checkValue(jpeg) ^ 1), CarService::kDamagedPhoto},
        {"an offset", upload(jpeg, id, {}, {}, "5"), sim::kBadParameters},
        {"an unknown member", upload(jpeg, id + 1), CarService::kNoSuchMember},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errcode(service.uploadDriverLicenseImg(c.call)), c.errcode);
    }
    // No refused upload may leave a stored path behind.
    EXPECT_TRUE(service.members().front().licensePath.empty());

    // An intact upload stores its path on the member and moves the licence status from 1 to 2.
    const sim::Reply accepted = service.uploadDriverLicenseImg(upload(jpeg, id));
    ASSERT_TRUE(succeeded(accepted)) << accepted.body;
    const std::string path = data(accepted)["image_path"].asString();
    EXPECT_EQ(data(accepted)["license_status"].asInt64(), 2);
    EXPECT_EQ(service.member(kPhone)->licensePath, path);

    sim::Call get;
    get.method = "GET";
    // The returned image_path is served under a leading slash, and the bytes must come back
    // unchanged as JPEG. An unknown name in the same folder gives 404.
    get.path = "/" + path;
    const sim::Reply image = service.image(get);
    EXPECT_EQ(image.status, 200);
    EXPECT_EQ(image.body, jpeg);
    EXPECT_EQ(image.contentType, "image/jpeg");
    get.path = "/upload/license/none.jpg";
    EXPECT_EQ(service.image(get).status, 404);

    // setLicenseStatus sets the status directly by phone and returns true for a known member.
    EXPECT_TRUE(service.setLicenseStatus(kPhone, 4));
    EXPECT_EQ(service.member(kPhone)->licenseStatus, 4);
}

}  // namespace
