#pragma once
// The car service's API: one endpoint on the car-service host, the operation named in
// "method", every request through the application's API client. Each operation is one
// typed call here; the screens decide when to send it and what to make of its result.
// Every parameter travels as text, integers in decimal.

#include <cstdint>
#include <optional>
#include <string>

#include "core/TarvexEngine.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"

class VyxCarApi {
public:
    using Completion = TarvexEngine::Completion;
    using Request = TarvexEngine::Request;

    // The box the car search always asks for, in the system map's coordinates.
    static constexpr const char* kTopRightLng = "113.926602";
    static constexpr const char* kTopRightLat = "22.591483";
    static constexpr const char* kLeftBottomLng = "113.869202";
    static constexpr const char* kLeftBottomLat = "22.459776";

    // "http://" + the car-service host + "/": the endpoint's base, the prefix of the
    // licence image's path, and what tells the API client a request is the car service's.
    static std::string baseURL();
    // The base URL + "v1/VyxCarService".
    static std::string endpointURL();

    // Every call below tags the request with the delegate's class (a screen's back
    // action cancels it) and leaves the default options, unless given.

    // The result's data is a member object: an answer of success without a member
    // (memberIdFrom) reaches the completion as a failure, shown as the client shows one.
    // scrambledPassword: as Public::encodeWithString
    // made it, or as the member record keeps it; never the typed text.
    static Request login(const std::string& phone, const std::string& scrambledPassword, const kit::Object* delegate,
                         Completion completion, const RequestOptions& options = {});
    // Sends a captcha to the phone by SMS; the result carries nothing.
    static Request getCaptcha(const std::string& phone, const kit::Object* delegate, Completion completion);
    // captcha: six characters, spaces removed. The result carries nothing.
    static Request checkCaptcha(const std::string& phone, const std::string& captcha, const kit::Object* delegate,
                                Completion completion);
    // The result's data is a member object, as for login.
    static Request registerVyxUser(const std::string& phone, const std::string& scrambledPassword,
                                   const std::string& captcha, const kit::Object* delegate, Completion completion);
    // The cars in the fixed box, whatever the rider's position; the result's data is an
    // array of car objects (VyxCar::buildUpWithValue).
    static Request findVyxCar(const kit::Object* delegate, Completion completion);
    // The result's data is the records object: "hisrecords" and "reserve".
    static Request getVyxCarRecords(int32_t userId, const kit::Object* delegate, Completion completion);
    // reserveTime: whole seconds since 1970. The result's data holds "reserve_id".
    static Request reserveVyxCar(int32_t carId, int32_t userId, int64_t reserveTime, const kit::Object* delegate,
                                 Completion completion);
    // The licence photo, whole in one request, with its MD5 digest and check value. The
    // API client's upload entry ignores the delegate and shows no toast for a transport
    // failure.
    static Request uploadDriverLicenseImg(const std::string& jpeg, int32_t userId, const kit::Object* delegate,
                                          Completion completion);

    // The member id of a login or registration result: a "user_id" from 1 to the largest
    // id the member record holds; nothing otherwise (no member, or an id that would be
    // stored as another).
    static std::optional<int32_t> memberIdFrom(const kit::Value& data);
    // The reservation number of a reserveVyxCar result: "" when missing.
    static std::string reserveIdFrom(const kit::Value& data);
    // What an uploadDriverLicenseImg result says: the image's path below the base URL
    // ("" when missing) and the licence state (3, under review, when missing). Nothing
    // when the data is not an object, which counts as a failed upload.
    struct LicenseUpload {
        std::string imagePath;
        int32_t licenseStatus = 3;
    };
    static std::optional<LicenseUpload> licenseUploadFrom(const kit::Value& data);
};
