#include "carservice/VyxUser.h"

#include <cstdio>
#include <mutex>

#include "carservice/VyxCarApi.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/ImageDownloader.h"
#include "kit/services/SecretStore.h"
#include "util/DictionaryHelpers.h"

using kit::services::SecretStore;

namespace {

std::mutex sharedMutex;
std::shared_ptr<VyxUser> shared;
// Main thread only, as every answer that checks it.
uint64_t currentSession = 1;

std::string userDecimal(int64_t value) { return std::to_string(value); }

std::string storedPassword() {
    return SecretStore::secret(VyxUser::kSecretService, VyxUser::kSecretAccount).value_or("");
}

// Keeps the credential in the secret store, or removes it when there is none; false
// when the store could not be written.
bool keepPassword(const std::string& password) {
    if (password.empty()) return SecretStore::removeSecret(VyxUser::kSecretService, VyxUser::kSecretAccount);
    return SecretStore::setSecret(VyxUser::kSecretService, VyxUser::kSecretAccount, password);
}

// Older versions stored the password in the record itself. It moves into the secret
// store and leaves the settings; when the store cannot be written the record stays as it
// is, so the member is not logged out by a full disk. The password read is returned.
std::optional<std::string> movePasswordOutOfRecord(kit::Value& record) {
    const kit::Value* old = record.find("password");
    if (!old) return std::nullopt;
    const std::string password = textFromValue(old);
    if (!password.empty() && !keepPassword(password)) {
        std::fprintf(stderr, "car service: the member's credential could not be moved to the secret store\n");
        return password;
    }
    record.remove("password");
    auto& defaults = kit::UserDefaults::standard();
    defaults.setObject(record, VyxUser::kUserLocalKey);
    defaults.synchronize();
    return password;
}

}  // namespace

std::shared_ptr<VyxUser> VyxUser::initWithDict(const kit::Value& dict) {
    auto user = std::make_shared<VyxUser>();
    if (!dict.isDictionary()) return user;
    // An id the record cannot hold is nobody's, not the id its low bits make.
    const int64_t id = getLongLongValueValueForKey(dict, "user_id", 0);
    user->key_ = id > 0 && id <= INT32_MAX ? int32_t(id) : 0;
    user->name_ = textValueForKey(dict, "user_name");
    user->phone_ = textValueForKey(dict, "phone_num");
    user->headURL_ = textValueForKey(dict, "user_head_image_path");
    user->driveURL_ = textValueForKey(dict, "driver_license_image_path");
    if (user->driveURL_.empty()) user->driveURL_ = textValueForKey(dict, "driver_upload_img_path");
    user->drive_status_ = getIntValueForKey(dict, "license_status", 0);
    user->reserve_date_ = getIntValueForKey(dict, "reserve_time", 0);
    user->reserve_id_ = textValueForKey(dict, "reserve_id");
    user->password_ = textValueForKey(dict, "password");
    return user;
}

std::shared_ptr<VyxUser> VyxUser::sharedUser() {
    std::lock_guard lock(sharedMutex);
    if (!shared) {
        std::optional<kit::Value> record = localUser();
        if (!record) {
            shared = std::make_shared<VyxUser>();
        } else {
            const std::optional<std::string> oldPassword = movePasswordOutOfRecord(*record);
            shared = initWithDict(*record);
            std::string kept = storedPassword();
            shared->password_ = kept.empty() ? oldPassword.value_or("") : kept;
        }
    }
    return shared;
}

std::optional<kit::Value> VyxUser::localUser() {
    std::optional<kit::Value> stored = kit::UserDefaults::standard().objectForKey(kUserLocalKey);
    if (!stored || !stored->isDictionary()) return std::nullopt;
    return stored;
}

bool VyxUser::isLogin() { return sharedUser()->key() > 0; }

kit::Value VyxUser::storedValue() const {
    return kit::Value::dictionary({
        {"user_id", userDecimal(key_)},
        {"user_name", name_},
        {"phone_num", phone_},
        {"user_head_image_path", headURL_},
        {"driver_license_image_path", driveURL_},
        {"license_status", userDecimal(drive_status_)},
        {"reserve_time", userDecimal(reserve_date_)},
        {"reserve_id", reserve_id_},
    });
}

void VyxUser::saveLocal() {
    auto& defaults = kit::UserDefaults::standard();
    defaults.setObject(storedValue(), kUserLocalKey);
    defaults.synchronize();
    if (!keepPassword(password_))
        std::fprintf(stderr, "car service: the member's credential could not be kept in the secret store\n");
    auto member = sharedUser();
    if (member.get() == this) return;
    if (member->key_ != key_) ++currentSession;
    // A picture of a licence the member no longer has is nobody's to keep.
    if (member->driveURL_ != driveURL_) forgetLicencePicture(member->driveURL_);
    member->copyFrom(*this);
}

void VyxUser::logout() {
    auto& defaults = kit::UserDefaults::standard();
    defaults.removeObjectForKey(kUserLocalKey);
    defaults.synchronize();
    SecretStore::removeSecret(kSecretService, kSecretAccount);
    auto member = sharedUser();
    forgetLicencePicture(member->driveURL_);
    member->copyFrom(VyxUser());
    ++currentSession;
}

uint64_t VyxUser::session() { return currentSession; }

bool VyxUser::isSession(uint64_t session) { return session == currentSession; }

void VyxUser::forgetLicencePicture(const std::string& driveURL) {
    if (driveURL.empty()) return;
    kit::services::ImageDownloader::shared().forget(VyxCarApi::baseURL() + driveURL);
}

std::string VyxUser::getUserPassword() const { return storedPassword(); }

void VyxUser::copyFrom(const VyxUser& other) {
    key_ = other.key_;
    name_ = other.name_;
    password_ = other.password_;
    phone_ = other.phone_;
    headURL_ = other.headURL_;
    driveURL_ = other.driveURL_;
    drive_status_ = other.drive_status_;
    reserve_date_ = other.reserve_date_;
    reserve_id_ = other.reserve_id_;
}

void VyxUser::resetForTests() {
    std::lock_guard lock(sharedMutex);
    ++currentSession;
    shared.reset();
}
