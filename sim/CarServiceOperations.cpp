/*
 * Simulates a car rental service: members with passwords and license photos, phone captchas, a
 * search for cars in a box, and reservations, all kept in CarService and guarded by mutex_. Each
 * operation checks its parameters before taking the lock and answers through envelope or
 * envelopeFailure. installCarServiceOperations binds every "method" name on kEndpoint to one
 * member function and serves stored photos under kImagePrefix. It also adds /_sim/car control
 * routes through which tests seed members, read captchas and inspect or change state. reset
 * returns to the constructor's cars and random sequence.
 */
#include "sim/CarServiceOperations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "kit/foundation/Crypto.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "kit/location/CoordinateConversion.h"
#include "sim/City.h"

namespace sim {

namespace {

using kit::Value;

// 16 MiB, or 16777216 bytes; a larger "total_size" is rejected as bad parameters.
constexpr int64_t kMaxCarPhotoBytes = 16 * 1024 * 1024;
// The number of cars placed inside the search box; makeCars adds three more outside it.
constexpr int kCarsInside = 12;

// The box the application searches, and a little beyond it for cars it must not see.
constexpr double kSouth = 22.459776, kNorth = 22.591483, kWest = 113.869202, kEast = 113.926602;
// A compile-time check that the street grid's west end lies west of kWest, so the box's west side
// has streets to place cars on.
static_assert(City::kDefaultCityCenter.lng - City::kDefaultCityWestBlocks * City::kBlockLng < kWest,
              "the default city's streets reach over the box");

// The car service speaks the system map's coordinates (GCJ-02: the search's box, the
// cars' positions), the city is drawn in the map service's (BD-09).
GeoPoint inCityCoordinates(double lat, double lng) {
    const kit::Coordinate2D bd = kit::gcj02ToBd09({lat, lng});
    return {bd.latitude, bd.longitude};
}
GeoPoint inServiceCoordinates(GeoPoint p) {
    const kit::Coordinate2D gcj = kit::bd09ToGcj02({p.lat, p.lng});
    return {gcj.latitude, gcj.longitude};
}

// A place on one of the default city's streets inside the box (less a margin), in the
// service's coordinates: along a street running east-west or along one running
// north-south, in turn.
GeoPoint onAStreetInTheBox(std::mt19937_64& placing, bool eastWest) {
    const GeoPoint c = City::kDefaultCityCenter;
    // The box's corners are converted into city coordinates so that positions can be picked on the
    // city's streets and then converted back.
    const GeoPoint southWest = inCityCoordinates(kSouth, kWest), northEast = inCityCoordinates(kNorth, kEast);
    // The south bound is the larger of the box's south edge plus a margin and the grid's southern
    // edge, so no car lands south of the streets. The 0.005 and 0.003 margins keep cars off the
    // box's edges.
    const double south = std::max(southWest.lat + 0.005, c.lat - City::kGridRadius * City::kBlockLat);
    const double north = northEast.lat - 0.005, west = southWest.lng + 0.003, east = northEast.lng - 0.003;
    auto along = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(placing); };
    auto street = [&](double lo, double hi, double origin, double block) {
        // Picks a whole number of blocks from origin inside [lo, hi]. For example, origin 0, block
        // 0.01, lo 0.023 and hi 0.051 give first 3 and last 5, so the result is 0.03, 0.04 or
        // 0.05. At least one street must lie in that range.
        const int first = int(std::ceil((lo - origin) / block)), last = int(std::floor((hi - origin) / block));
        return origin + block * std::uniform_int_distribution<int>(first, last)(placing);
    };
    // On an east-west street the latitude is fixed to the street and the longitude is free; on a
    // north-south street it is the reverse.
    if (eastWest) return inServiceCoordinates({street(south, north, c.lat, City::kBlockLat), along(west, east)});
    return inServiceCoordinates({along(south, north), street(west, east, c.lng, City::kBlockLng)});
}

Reply badParameters() { return envelopeFailure(kBadParameters, "参数错误"); }

bool isPhone(const std::string& phone) {
    // Exactly eleven ASCII digits; a leading "+" or a space fails.
    return phone.size() == 11 && std::all_of(phone.begin(), phone.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Value carValue(const CarService::Car& car) {
    return Value::dictionary({{"car_id", car.id},
                              {"plate_num", car.plate},
                              {"car_type", car.type},
                              {"status", car.status},
                              {"lat", car.lat},
                              {"lng", car.lng}});
}

}  // namespace

CarService::CarService(uint64_t seed) : seed_(seed), random_(seed) { makeCars(); }

void CarService::makeCars() {
    // A generator of its own, derived from seed_, so placing cars draws nothing from random_. The
    // same seed therefore always lays out the same cars, after reset too.
    std::mt19937_64 placing(seed_ ^ 0x5eedca75ULL);
    static const char* const kTypes[] = {"奔驰 Smart fortwo", "奔驰 B200", "奔驰 A180"};
    cars_.clear();
    for (int i = 0; i < kCarsInside + 3; ++i) {
        Car car;
        car.id = i + 1;
        char plate[32];
        // Plates step by 37 from 1021: the first car gets 1021, the second 1058 and the fifteenth
        // 1539.
        std::snprintf(plate, sizeof plate, "粤BV%04d", 1021 + i * 37);
        car.plate = plate;
        car.type = kTypes[i % 3];
        // Cars at indices 4, 9 and 14 start taken (status 1).
        car.status = i % 5 == 4 ? 1 : 0;
        if (i < kCarsInside) {
            // Even indices go on east-west streets, odd ones on north-south streets.
            const GeoPoint at = onAStreetInTheBox(placing, i % 2 == 0);
            car.lat = at.lat;
            car.lng = at.lng;
        } else {
            // In the city's centre, on its east-west main street, east of the box: the
            // search never finds these.
            const GeoPoint at = inServiceCoordinates({City::kDefaultCityCenter.lat,
                                                      City::kDefaultCityCenter.lng + 2 * City::kBlockLng * (i - kCarsInside)});
            // The extra cars at indices 12, 13 and 14 sit 0, 2 and 4 blocks east of the centre.
            car.lat = at.lat;
            car.lng = at.lng;
        }
        cars_.push_back(car);
    }
}

// For ASCII text, each byte becomes one UTF-16 unit XORed with the low byte of the
// "app.scrambleMask" setting: mask 0x05 turns "a" (0x61) into "d" (0x64). seedMember stores this
// form, and login compares the sent "pwd" with it unchanged, so a seeded member logs in with the
// scrambled password.
std::string CarService::scramble(std::string_view typed) {
    const auto mask = static_cast<uint8_t>(kit::Settings::shared().integer("app.scrambleMask"));
    std::u16string scrambled;
    for (size_t i = 0; i < kit::text::utf16Length(typed); ++i)
        scrambled.push_back(char16_t(static_cast<uint8_t>(typed[i]) ^ mask));
    return kit::text::fromUtf16(scrambled);
}

// "user_name" and "phone_num" both carry the phone.
Value CarService::memberValue(const Member& member) {
    return Value::dictionary({{"user_id", member.userId},
                              {"user_name", member.phone},
                              {"phone_num", member.phone},
                              {"user_head_image_path", member.headPath},
                              {"driver_license_image_path", member.licensePath},
                              {"driver_upload_img_path", member.uploadPath},
                              {"license_status", member.licenseStatus},
                              {"reserve_time", member.reserveTime},
                              {"reserve_id", member.reserveId}});
}

// Both lookups return a pointer into members_, and every caller holds mutex_ while using it.
CarService::Member* CarService::findMember(std::string_view phone) {
    auto it = std::find_if(members_.begin(), members_.end(), [&](const Member& m) { return m.phone == phone; });
    return it == members_.end() ? nullptr : &*it;
}

CarService::Member* CarService::findMember(int64_t userId) {
    auto it = std::find_if(members_.begin(), members_.end(), [&](const Member& m) { return m.userId == userId; });
    return it == members_.end() ? nullptr : &*it;
}

Reply CarService::login(const Call& call) {
    const std::string name = call.param("user_name");
    const std::string pwd = call.param("pwd");
    // Missing credentials fail before the lock is taken.
    if (name.empty() || pwd.empty()) return badParameters();
    std::lock_guard lock(mutex_);
    const Member* member = findMember(name);
    // An unknown phone and a wrong password give the same failure.
    if (!member || member->scrambledPassword != pwd) return envelopeFailure(kWrongLogin, "用户名或密码错误");
    return envelope(memberValue(*member));
}

Reply CarService::getCaptcha(const Call& call) {
    const std::string phone = call.param("phone_num");
    if (!isPhone(phone)) return envelopeFailure(kBadParameters, "手机号码格式不正确");
    std::lock_guard lock(mutex_);
    char code[8];
    // Six digits, zero-padded: 42 becomes "000042". The code is drawn from random_, so after reset
    // the same sequence of codes comes again.
    std::snprintf(code, sizeof code, "%06d", int(random_() % 1000000));
    auto it = std::find_if(captchas_.begin(), captchas_.end(), [&](const auto& c) { return c.first == phone; });
    // One code per phone: asking again replaces the earlier code. Tests read it through the
    // captcha control route.
    if (it == captchas_.end()) captchas_.emplace_back(phone, code);
    else it->second = code;
    return envelope(Value());
}

Reply CarService::checkCaptcha(const Call& call) {
    const std::string phone = call.param("phone_num");
    const std::string captcha = call.param("captcha");
    if (!isPhone(phone) || captcha.empty()) return badParameters();
    std::lock_guard lock(mutex_);
    auto it = std::find_if(captchas_.begin(), captchas_.end(), [&](const auto& c) { return c.first == phone; });
    // Checking does not use up the code; only registration erases it.
    if (it == captchas_.end() || it->second != captcha) return envelopeFailure(kWrongCaptcha, "验证码错误");
    return envelope(Value());
}

Reply CarService::registerVyxUser(const Call& call) {
    const std::string phone = call.param("user_name");
    const std::string pwd = call.param("pwd");
    const std::string captcha = call.param("captcha");
    if (!isPhone(phone) || pwd.empty()) return badParameters();
    std::lock_guard lock(mutex_);
    // A taken phone is reported before the captcha is looked at, so the code is kept.
    if (findMember(phone)) return envelopeFailure(kPhoneTaken, "该手机号已注册");
    auto it = std::find_if(captchas_.begin(), captchas_.end(), [&](const auto& c) { return c.first == phone; });
    if (it == captchas_.end() || it->second != captcha) return envelopeFailure(kWrongCaptcha, "验证码错误");
    // The code is erased so that one code registers one member.
    captchas_.erase(it);
    Member member;
    member.userId = nextUserId_++;
    member.phone = phone;
    // The password is stored as sent, which is the form login compares with.
    member.scrambledPassword = pwd;
    // New members start at license status 1; an accepted license photo moves them to 2.
    member.licenseStatus = 1;
    members_.push_back(member);
    return envelope(memberValue(member));
}

Reply CarService::findVyxCar(const Call& call) {
    const auto east = call.number("topright_lng"), north = call.number("topright_lat");
    const auto west = call.number("leftbottom_lng"), south = call.number("leftbottom_lat");
    if (!east || !north || !west || !south) return badParameters();
    std::lock_guard lock(mutex_);
    Value found = Value::array();
    for (const Car& car : cars_)
        if (car.lat >= *south && car.lat <= *north && car.lng >= *west && car.lng <= *east) found.append(carValue(car));
    return envelope(found);
}

Reply CarService::getVyxCarRecords(const Call& call) {
    const auto userId = call.wholeNumber("user_id");
    if (!userId) return badParameters();
    std::lock_guard lock(mutex_);
    const Member* member = findMember(*userId);
    if (!member) return envelopeFailure(kNoSuchMember, "用户不存在");
    Value trips = Value::array();
    // Trip times are cut to whole seconds.
    for (const Trip& trip : member->trips)
        trips.append(Value::dictionary(
            {{"begin_time", int64_t(trip.beginTime)}, {"end_time", int64_t(trip.endTime)}, {"mileage", trip.mileage}}));
    Value reserve = Value::dictionary({{"has_reserve", false}});
    if (member->reservedCar) {
        // A reserved car that is no longer in cars_ (after setCars) is sent with an empty plate at
        // 0,0.
        auto car = std::find_if(cars_.begin(), cars_.end(), [&](const Car& c) { return c.id == member->reservedCar; });
        reserve = Value::dictionary({{"has_reserve", true},
                                     {"plate_num", car == cars_.end() ? "" : car->plate},
                                     {"lat", car == cars_.end() ? 0.0 : car->lat},
                                     {"lng", car == cars_.end() ? 0.0 : car->lng},
                                     {"reserve_id", member->reserveId},
                                     {"reserve_time", member->reserveTime}});
    }
    return envelope(Value::dictionary({{"hisrecords", trips}, {"reserve", reserve}}));
}

Reply CarService::reserveVyxCar(const Call& call) {
    const auto carId = call.wholeNumber("car_id");
    const auto userId = call.wholeNumber("user_id");
    const auto time = call.wholeNumber("reserve_time");
    if (!carId || !userId || !time) return badParameters();
    std::lock_guard lock(mutex_);
    Member* member = findMember(*userId);
    if (!member) return envelopeFailure(kNoSuchMember, "用户不存在");
    auto car = std::find_if(cars_.begin(), cars_.end(), [&](const Car& c) { return c.id == *carId; });
    if (car == cars_.end()) return envelopeFailure(kNoSuchCar, "车辆不存在");
    // Status 1 means taken. Reserving sets it, and setBusy and reset change it.
    if (car->status == 1) return envelopeFailure(kCarBusy, "该车辆已被预约");
    car->status = 1;
    // Reservation ids run "100001", "100002" and so on, and restart after reset.
    const std::string id = std::to_string(100000 + nextReservation_++);
    // A later reservation by the same member replaces these fields, while reservations_ keeps
    // every reservation.
    member->reserveId = id;
    member->reserveTime = *time;
    member->reservedCar = car->id;
    reservations_.push_back({id, member->userId, car->id, *time});
    return envelope(Value::dictionary({{"reserve_id", member->reserveId}}));
}

Reply CarService::uploadDriverLicenseImg(const Call& call) {
    const std::string md5 = call.param("md5");
    const auto total = call.wholeNumber("total_size");
    const auto offset = call.wholeNumber("offset");
    const auto size = call.wholeNumber("size");
    const auto check = call.wholeNumber("xor");
    const auto userId = call.wholeNumber("user_id");
    const Upload* part = call.upload("content");
    // The photo must arrive whole in one part: offset 0 here, and size equal to total below.
    if (md5.size() != 32 || !total || !offset || !size || !check || !userId || !part || *offset != 0 || *total <= 0 ||
        *total > kMaxCarPhotoBytes)
        return badParameters();
    // If any of the four checks fails (byte count, size against total, MD5 or XOR check), the
    // client is asked to upload again.
    if (int64_t(part->data.size()) != *size || *size != *total || kit::md5Hex(part->data) != md5 ||
        partCheckValue(part->data) != int32_t(*check))
        return envelopeFailure(kDamagedPhoto, "图片校验失败，请重新上传");
    std::lock_guard lock(mutex_);
    Member* member = findMember(*userId);
    if (!member) return envelopeFailure(kNoSuchMember, "用户不存在");
    // The path is the prefix without its first character, then the member id, "_", the MD5 and
    // ".jpg". image drops the request path's first character the same way, so a request for
    // kImagePrefix plus "3_<md5>.jpg" finds member 3's photo.
    const std::string path = std::string(kImagePrefix + 1) + std::to_string(member->userId) + "_" + md5 + ".jpg";
    auto it = std::find_if(photos_.begin(), photos_.end(), [&](const auto& p) { return p.first == path; });
    // When the same member uploads the same MD5 again, the stored bytes are kept, and the license
    // path and status are still set.
    if (it == photos_.end()) photos_.emplace_back(path, part->data);
    member->licensePath = path;
    member->licenseStatus = 2;
    return envelope(Value::dictionary({{"image_path", path}, {"license_status", member->licenseStatus}}));
}

Reply CarService::image(const Call& call) const {
    const std::string path = call.path.substr(1);
    auto bytes = photo(path);
    if (!bytes) return text(404, "no such image");
    Reply reply;
    reply.body = *bytes;
    reply.contentType = "image/jpeg";
    return reply;
}

int64_t CarService::seedMember(const MemberSeed& seed) {
    std::lock_guard lock(mutex_);
    // 0 means rejected, for an empty or taken phone; ids start at 1, so 0 is never a member.
    if (seed.phone.empty() || findMember(seed.phone)) return 0;
    Member member;
    member.userId = nextUserId_++;
    member.phone = seed.phone;
    member.scrambledPassword = scramble(seed.password);
    member.licenseStatus = seed.licenseStatus;
    member.licensePath = seed.licensePath;
    member.uploadPath = seed.uploadPath;
    member.trips = seed.trips;
    members_.push_back(member);
    return member.userId;
}

std::optional<std::string> CarService::captchaFor(std::string_view phone) const {
    std::lock_guard lock(mutex_);
    for (const auto& [p, code] : captchas_)
        if (p == phone) return code;
    return std::nullopt;
}

bool CarService::setLicenseStatus(std::string_view phone, int status) {
    std::lock_guard lock(mutex_);
    Member* member = findMember(phone);
    if (!member) return false;
    member->licenseStatus = status;
    return true;
}

bool CarService::setBusy(int64_t carId, bool busy) {
    std::lock_guard lock(mutex_);
    auto car = std::find_if(cars_.begin(), cars_.end(), [&](const Car& c) { return c.id == carId; });
    if (car == cars_.end()) return false;
    car->status = busy ? 1 : 0;
    return true;
}

void CarService::setCars(std::vector<Car> cars) {
    std::lock_guard lock(mutex_);
    cars_ = std::move(cars);
}

std::optional<CarService::Member> CarService::member(std::string_view phone) const {
    std::lock_guard lock(mutex_);
    for (const Member& m : members_)
        if (m.phone == phone) return m;
    return std::nullopt;
}

std::vector<CarService::Member> CarService::members() const {
    std::lock_guard lock(mutex_);
    return members_;
}

std::vector<CarService::Car> CarService::cars() const {
    std::lock_guard lock(mutex_);
    return cars_;
}

std::vector<CarService::Reservation> CarService::reservations() const {
    std::lock_guard lock(mutex_);
    return reservations_;
}

std::optional<std::string> CarService::photo(std::string_view imagePath) const {
    std::lock_guard lock(mutex_);
    for (const auto& [path, bytes] : photos_)
        if (path == imagePath) return bytes;
    return std::nullopt;
}

void CarService::reset() {
    std::lock_guard lock(mutex_);
    // Reseeding random_ makes captcha codes repeat from the start, and calling makeCars last
    // restores cars changed by setCars or setBusy.
    random_.seed(seed_);
    members_.clear();
    reservations_.clear();
    captchas_.clear();
    photos_.clear();
    nextUserId_ = 1;
    nextReservation_ = 1;
    makeCars();
}

namespace {

std::optional<Value> body(const Call& call) {
    // An empty body counts as an empty object, so every field takes its default.
    if (call.body.empty()) return Value::dictionary();
    auto parsed = Value::parseJSON(call.body);
    // Malformed JSON and JSON that is not an object both give nullopt.
    if (!parsed || !parsed->isDictionary()) return std::nullopt;
    return parsed;
}

Reply controlError(std::string error) { return json(Value::dictionary({{"error", std::move(error)}}), 400); }

}  // namespace

void installCarServiceOperations(Routes& routes, Routes& control, const std::shared_ptr<CarService>& service) {
    using Operation = Reply (CarService::*)(const Call&);
    const std::pair<const char*, Operation> operations[] = {
        {"login", &CarService::login},
        {"getCaptcha", &CarService::getCaptcha},
        {"checkCaptcha", &CarService::checkCaptcha},
        {"registerVyxUser", &CarService::registerVyxUser},
        {"findVyxCar", &CarService::findVyxCar},
        {"getVyxCarRecords", &CarService::getVyxCarRecords},
        {"reserveVyxCar", &CarService::reserveVyxCar},
        {"uploadDriverLicenseImg", &CarService::uploadDriverLicenseImg},
    };
    // Each handler holds a copy of the shared pointer, so the service lives as long as its routes,
    // and each applies its member pointer to that service.
    for (const auto& [name, operation] : operations)
        routes.addOperation(CarService::kEndpoint, name,
                            [service, op = operation](const Call& call, World&) { return ((*service).*op)(call); });
    // Without a known "method" the endpoint answers as the service does: a failure.
    routes.add(CarService::kEndpoint,
               [](const Call& call, World&) { return envelopeFailure(kBadParameters, "未知操作"); });
    // Photo requests under kImagePrefix are answered from the stored uploads.
    routes.addPrefix(CarService::kImagePrefix, [service](const Call& call, World&) { return service->image(call); });

    control.add("/_sim/car/member", [service](const Call& call, World& world) {
        auto seed = body(call);
        if (!seed) return controlError("body is not a JSON object");
        CarService::MemberSeed member;
        member.phone = (*seed)["phone"].asString();
        member.password = (*seed)["password"].asString();
        // Without "license_status", the member gets 0.
        member.licenseStatus = seed->find("license_status") ? int((*seed)["license_status"].asInt64()) : 0;
        member.licensePath = (*seed)["license_path"].asString();
        member.uploadPath = (*seed)["upload_path"].asString();
        // Trips on the days before now, the latest first, 2345 m longer each.
        for (int64_t i = 0; i < (*seed)["trips"].asInt64(); ++i) {
            const double begin = world.now() - double(i + 1) * 86400;
            member.trips.push_back({begin, begin + 1800, 2345.0 * double(i + 1)});
        }
        if (member.phone.empty() || member.password.empty()) return controlError("phone and password are needed");
        const int64_t id = service->seedMember(member);
        // Empty phones were refused above, so 0 here means the phone is taken.
        if (!id) return controlError("phone \"" + member.phone + "\" is taken");
        return json(Value::dictionary({{"user_id", id}}));
    });
    control.add("/_sim/car/license", [service](const Call& call, World&) {
        auto request = body(call);
        if (!request) return controlError("body is not a JSON object");
        if (!service->setLicenseStatus((*request)["phone"].asString(), int((*request)["license_status"].asInt64())))
            return controlError("no member with that phone");
        return json(Value::dictionary({{"ok", true}}));
    });
    control.add("/_sim/car/captcha", [service](const Call& call, World&) {
        // The phone comes from the request's parameters, not from a JSON body.
        auto code = service->captchaFor(call.param("phone"));
        if (!code) return json(Value::dictionary({{"error", "no captcha sent to that phone"}}), 404);
        return json(Value::dictionary({{"phone", call.param("phone")}, {"captcha", *code}}));
    });
    control.add("/_sim/car/members", [service](const Call&, World&) {
        Value list = Value::array();
        for (const auto& member : service->members()) list.append(CarService::memberValue(member));
        return json(list);
    });
    control.add("/_sim/car/cars", [service](const Call&, World&) {
        Value list = Value::array();
        for (const auto& car : service->cars()) list.append(carValue(car));
        return json(list);
    });
    control.add("/_sim/car/busy", [service](const Call& call, World&) {
        auto request = body(call);
        if (!request) return controlError("body is not a JSON object");
        // "busy" defaults to true when absent.
        const bool busy = !request->find("busy") || (*request)["busy"].asBool();
        if (!service->setBusy((*request)["car_id"].asInt64(), busy)) return controlError("no such car");
        return json(Value::dictionary({{"ok", true}}));
    });
    control.add("/_sim/car/reservations", [service](const Call&, World&) {
        Value list = Value::array();
        for (const auto& r : service->reservations())
            list.append(Value::dictionary(
                {{"reserve_id", r.id}, {"user_id", r.userId}, {"car_id", r.carId}, {"reserve_time", r.time}}));
        return json(list);
    });
}

}  // namespace sim
