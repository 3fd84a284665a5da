/*
 * Turns each car-service operation into one request on the single endpoint. The local get helper
 * sends the parameters as a GET through TarvexEngine. requiringMember wraps the login and
 * registration completions so that a success without a member arrives as a failure. The licence
 * upload is the one POST: it carries the JPEG bytes as its body, with its size, digest and check
 * value as parameters. The functions at the end read the replies' data for the screens.
 */
#include "carservice/VyxCarApi.h"

#include <utility>

#include "core/PublicChecksums.h"
#include "kit/foundation/Settings.h"
#include "util/DictionaryHelpers.h"

using kit::Value;

namespace {

// Integers become decimal text, so 42 is sent as "42".
std::string carApiDecimal(int64_t value) { return std::to_string(value); }

VyxCarApi::Request get(Value parameters, const kit::Object* delegate, VyxCarApi::Completion completion,
                       const RequestOptions& options = {}) {
    // Options left empty mean the engine's defaults. The delegate goes with the request, as the
    // header describes.
    return TarvexEngine::shareEngine()->pathURL(VyxCarApi::endpointURL(), parameters, "GET", options, delegate,
                                                std::move(completion));
}

// A login or a registration is a success only when it names a member: a reply that
// says success without one would otherwise show "登录成功" and leave nobody logged in.
VyxCarApi::Completion requiringMember(VyxCarApi::Completion completion, bool showsErrors) {
    return [completion = std::move(completion), showsErrors](const ApiResult& result) {
        // Failures pass through unchanged, and so do successes whose data holds a valid "user_id".
        // Only a success without one is rewritten.
        if (!result.ok() || VyxCarApi::memberIdFrom(result.data())) {
            if (completion) completion(result);
            return;
        }
        // The completion gets a failure built from a default ApiError. The same error is shown
        // only when showsErrors is set.
        const ApiError error{};
        if (completion) completion(ApiResult::failure(error));
        if (showsErrors) TarvexEngine::shareEngine()->showErrMsg(error, VyxCarApi::endpointURL());
    };
}

}  // namespace

std::optional<int32_t> VyxCarApi::memberIdFrom(const kit::Value& data) {
    if (!data.isDictionary()) return std::nullopt;
    const int64_t id = getLongLongValueValueForKey(data, "user_id", 0);
    // Zero, negatives and anything past INT32_MAX are refused, so 4294967297 is rejected rather
    // than narrowed to 1.
    if (id <= 0 || id > INT32_MAX) return std::nullopt;
    return int32_t(id);
}

// The host is read from settings on each call, so a changed setting reaches the next request.
std::string VyxCarApi::baseURL() { return "http://" + kit::Settings::shared().string("hosts.carService") + "/"; }

std::string VyxCarApi::endpointURL() { return baseURL() + "v1/VyxCarService"; }

VyxCarApi::Request VyxCarApi::login(const std::string& phone, const std::string& scrambledPassword,
                                    const kit::Object* delegate, Completion completion, const RequestOptions& options) {
    // showErrorDefaultMessage is passed through, so the member check shows its error exactly when
    // the caller's options show errors.
    return get(Value::dictionary({{"method", "login"}, {"user_name", phone}, {"pwd", scrambledPassword}}), delegate,
               requiringMember(std::move(completion), options.showErrorDefaultMessage), options);
}

VyxCarApi::Request VyxCarApi::getCaptcha(const std::string& phone, const kit::Object* delegate, Completion completion) {
    return get(Value::dictionary({{"method", "getCaptcha"}, {"phone_num", phone}}), delegate, std::move(completion));
}

VyxCarApi::Request VyxCarApi::checkCaptcha(const std::string& phone, const std::string& captcha,
                                           const kit::Object* delegate, Completion completion) {
    return get(Value::dictionary({{"method", "checkCaptcha"}, {"phone_num", phone}, {"captcha", captcha}}), delegate,
               std::move(completion));
}

VyxCarApi::Request VyxCarApi::registerVyxUser(const std::string& phone, const std::string& scrambledPassword,
                                              const std::string& captcha, const kit::Object* delegate,
                                              Completion completion) {
    // Registration takes no options, and its member check always shows its error.
    return get(Value::dictionary({{"method", "registerVyxUser"},
                                  {"user_name", phone},
                                  {"pwd", scrambledPassword},
                                  {"captcha", captcha}}),
               delegate, requiringMember(std::move(completion), true));
}

VyxCarApi::Request VyxCarApi::findVyxCar(const kit::Object* delegate, Completion completion) {
    // The box is the fixed one from the header and never follows the rider's position.
    return get(Value::dictionary({{"method", "findVyxCar"},
                                  {"topright_lng", kTopRightLng},
                                  {"topright_lat", kTopRightLat},
                                  {"leftbottom_lng", kLeftBottomLng},
                                  {"leftbottom_lat", kLeftBottomLat},
                                  {"mapType", "G_NORMAL_MAP"}}),
               delegate, std::move(completion));
}

VyxCarApi::Request VyxCarApi::getVyxCarRecords(int32_t userId, const kit::Object* delegate, Completion completion) {
    return get(Value::dictionary(
                   {{"method", "getVyxCarRecords"}, {"user_id", carApiDecimal(userId)}, {"mapType", "G_NORMAL_MAP"}}),
               delegate, std::move(completion));
}

VyxCarApi::Request VyxCarApi::reserveVyxCar(int32_t carId, int32_t userId, int64_t reserveTime,
                                            const kit::Object* delegate, Completion completion) {
    return get(Value::dictionary({{"method", "reserveVyxCar"},
                                  {"car_id", carApiDecimal(carId)},
                                  {"user_id", carApiDecimal(userId)},
                                  {"reserve_time", carApiDecimal(reserveTime)}}),
               delegate, std::move(completion));
}

VyxCarApi::Request VyxCarApi::uploadDriverLicenseImg(const std::string& jpeg, int32_t userId,
                                                     const kit::Object* delegate, Completion completion) {
    // The photo goes in one piece: the offset is "0", and size equals total_size, "20480" for both
    // with a 20480-byte photo.
    const std::string size = carApiDecimal(int64_t(jpeg.size()));
    Value parameters = Value::dictionary({{"method", "uploadDriverLicenseImg"},
                                          {"md5", Public::md5FromData(jpeg)},
                                          {"total_size", size},
                                          {"offset", "0"},
                                          {"size", size},
                                          {"xor", carApiDecimal(Public::transform(jpeg))},
                                          {"user_id", carApiDecimal(userId)}});
    // Unlike get, this uses the engine's POST entry with the JPEG as the body and default options.
    return TarvexEngine::shareEngine()->pathURL(endpointURL(), parameters, "POST", RequestOptions{}, delegate, jpeg,
                                                std::move(completion));
}

std::string VyxCarApi::reserveIdFrom(const Value& data) { return textValueForKey(data, "reserve_id"); }

std::optional<VyxCarApi::LicenseUpload> VyxCarApi::licenseUploadFrom(const Value& data) {
    if (!data.isDictionary()) return std::nullopt;
    // A missing license_status reads as 3, and a missing image_path as empty text.
    return LicenseUpload{textValueForKey(data, "image_path"), getIntValueForKey(data, "license_status", 3)};
}
