#pragma once
// The car service: "/v1/VyxCarService" with the operation in "method".
//
//   login             user_name, pwd (scrambled) -> the member, never its password
//   getCaptcha        phone_num -> a new 6-digit code for that phone (read by control)
//   checkCaptcha      phone_num, captcha
//   registerVyxUser   user_name, pwd, captcha -> the new member, license_status 1;
//                     refuses a phone already known and a wrong code
//   findVyxCar        topright_lng/lat, leftbottom_lng/lat -> the cars inside the box
//   getVyxCarRecords  user_id -> {"hisrecords": [...], "reserve": {...}}
//   reserveVyxCar     car_id, user_id, reserve_time -> {"reserve_id"}; the car is busy after
//   uploadDriverLicenseImg (multipart POST) md5, total_size, offset "0", size, xor,
//                     user_id, part "content" -> {"image_path", "license_status"}; the
//                     photo is then served at "/" + image_path
//
// Passwords are compared in their scrambled form: the one-byte value is the setting
// "app.scrambleMask", which the application reads too. Members are known by phone.
//
// Control paths:
//   POST /_sim/car/member   {"phone": "13800138000", "password": "123456" (as typed),
//                           "license_status": 0, "license_path": "", "upload_path": "",
//                           "trips": 2} seeds a member -> {"user_id"}
//   POST /_sim/car/license  {"phone": ..., "license_status": 4} sets a licence's state
//   GET  /_sim/car/captcha?phone=13800138000   -> {"captcha": "042817"} (404: none sent)
//   GET  /_sim/car/members  every member, without passwords
//   GET  /_sim/car/cars     every car, also those outside the search box
//   POST /_sim/car/busy     {"car_id": 3, "busy": true}
//   GET  /_sim/car/reservations

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "kit/foundation/Value.h"
#include "sim/Routes.h"

namespace sim {

class CarService {
public:
    static constexpr const char* kEndpoint = "/v1/VyxCarService";
    static constexpr const char* kImagePrefix = "/upload/license/";

    // Error codes of the car service.
    static constexpr int kPhoneTaken = 20001;
    static constexpr int kWrongCaptcha = 20002;
    static constexpr int kWrongLogin = 20003;
    static constexpr int kNoSuchMember = 20004;
    static constexpr int kCarBusy = 20005;
    static constexpr int kNoSuchCar = 20006;
    static constexpr int kDamagedPhoto = 20007;

    struct Trip {
        double beginTime = 0;
        double endTime = 0;
        double mileage = 0;  // metres
    };
    struct Member {
        int64_t userId = 0;
        std::string phone;
        std::string scrambledPassword;
        std::string headPath;
        std::string licensePath;  // answered as driver_license_image_path
        std::string uploadPath;   // answered as driver_upload_img_path
        int licenseStatus = 1;
        int64_t reserveTime = 0;
        std::string reserveId;
        int64_t reservedCar = 0;  // 0: none
        std::vector<Trip> trips;
    };
    struct Car {
        int64_t id = 0;
        std::string plate;
        std::string type;
        int status = 0;  // 1 busy
        double lat = 0;
        double lng = 0;
    };
    struct Reservation {
        std::string id;
        int64_t userId = 0;
        int64_t carId = 0;
        int64_t time = 0;
    };
    // What a seeded member starts with; the password as a rider types it.
    struct MemberSeed {
        std::string phone;
        std::string password;
        int licenseStatus = 0;
        std::string licensePath;
        std::string uploadPath;
        std::vector<Trip> trips;
    };

    explicit CarService(uint64_t seed = 1);

    // The scrambled form of a typed password, with the shared one-byte value.
    static std::string scramble(std::string_view typed);

    Reply login(const Call& call);
    Reply getCaptcha(const Call& call);
    Reply checkCaptcha(const Call& call);
    Reply registerVyxUser(const Call& call);
    Reply findVyxCar(const Call& call);
    Reply getVyxCarRecords(const Call& call);
    Reply reserveVyxCar(const Call& call);
    Reply uploadDriverLicenseImg(const Call& call);
    // The uploaded photo at that path ("/upload/license/..."), or a 404.
    Reply image(const Call& call) const;

    // The new member's id; 0 when the phone is taken.
    int64_t seedMember(const MemberSeed& seed);
    // The last code sent to the phone, or nothing.
    std::optional<std::string> captchaFor(std::string_view phone) const;
    bool setLicenseStatus(std::string_view phone, int status);
    bool setBusy(int64_t carId, bool busy);
    // Puts exactly these cars in the city, until reset.
    void setCars(std::vector<Car> cars);
    std::optional<Member> member(std::string_view phone) const;
    std::vector<Member> members() const;
    std::vector<Car> cars() const;
    std::vector<Reservation> reservations() const;
    // The photos uploaded, by path below the base URL.
    std::optional<std::string> photo(std::string_view imagePath) const;
    // Members, codes, reservations, photos and cars as at the start.
    void reset();

    static kit::Value memberValue(const Member& member);

private:
    Member* findMember(std::string_view phone);
    Member* findMember(int64_t userId);
    void makeCars();

    uint64_t seed_;
    mutable std::mutex mutex_;
    std::mt19937_64 random_;
    std::vector<Member> members_;
    std::vector<Car> cars_;
    std::vector<Reservation> reservations_;
    std::vector<std::pair<std::string, std::string>> captchas_;  // phone, code
    std::vector<std::pair<std::string, std::string>> photos_;    // image path, bytes
    int64_t nextUserId_ = 1;
    int64_t nextReservation_ = 1;
};

void installCarServiceOperations(Routes& routes, Routes& control, const std::shared_ptr<CarService>& service);

}  // namespace sim
