#pragma once
// The one car-service member of this device: who is logged in, the licence and the last
// reservation. The record survives restarts in the settings under "kUserLocal" (eight
// texts); the scrambled password, which is the member's credential, is kept only in the
// secret store and never in the settings file.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/Value.h"

class VyxUser {
public:
    // The settings key of the stored record.
    static constexpr const char* kUserLocalKey = "kUserLocal";
    // Where the secret store keeps the credential.
    static constexpr const char* kSecretService = "VyxCarService";
    static constexpr const char* kSecretAccount = "password";

    VyxUser() = default;

    // Reads "user_id", "user_name", "phone_num", "user_head_image_path",
    // "driver_license_image_path" (else "driver_upload_img_path"), "license_status",
    // "reserve_time", "reserve_id" and "password" when the value is a dictionary.
    static std::shared_ptr<VyxUser> initWithDict(const kit::Value& dict);

    // Made on first use from the stored record and the secret store, once, whatever the
    // thread; empty (logged out) without a record. A record of an older version that
    // still holds the password has it moved into the secret store then.
    static std::shared_ptr<VyxUser> sharedUser();
    // The stored record, when it is a dictionary.
    static std::optional<kit::Value> localUser();
    static bool isLogin();
    // Ends the member: the record and the credential are gone, the shared member is empty,
    // and so is every cached copy of the member's licence picture.
    static void logout();

    // Who is logged in, as a number that changes with every logout and every saved
    // member who is someone else than the one before. A request takes it when it is
    // sent; its answer writes only while isSession still holds, so an answer that comes
    // after a logout (or after another member logged in) changes nothing.
    static uint64_t session();
    static bool isSession(uint64_t session);
    // The licence picture of that path (below the car service's base URL) leaves the
    // image cache, memory and disk, and a download of it under way keeps nothing.
    static void forgetLicencePicture(const std::string& driveURL);

    // Stores this member (record and credential) and copies it into the shared member.
    void saveLocal();
    // The credential the secret store holds for the member; "" when none.
    std::string getUserPassword() const;
    // The stored record: the eight texts, without the password.
    kit::Value storedValue() const;

    // 0: nobody is logged in.
    int32_t key() const { return key_; }
    void setKey(int32_t key) { key_ = key; }
    const std::string& phone() const { return phone_; }
    void setPhone(std::string phone) { phone_ = std::move(phone); }
    // Kept and stored, never shown.
    const std::string& headURL() const { return headURL_; }
    void setHeadURL(std::string url) { headURL_ = std::move(url); }
    // The login name: the phone number.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // The licence image's path below the car service's base URL.
    const std::string& driveURL() const { return driveURL_; }
    void setDriveURL(std::string url) { driveURL_ = std::move(url); }
    // Scrambled, exactly as sent; never the typed text.
    const std::string& password() const { return password_; }
    void setPassword(std::string password) { password_ = std::move(password); }
    // 0 approved, 1 not uploaded, 2 and 3 under review, 4 rejected.
    int32_t drive_status() const { return drive_status_; }
    void setDrive_status(int32_t status) { drive_status_ = status; }
    // Seconds since 1970 of the last reservation; 0 for none.
    int32_t reserve_date() const { return reserve_date_; }
    void setReserve_date(int32_t date) { reserve_date_ = date; }
    const std::string& reserve_id() const { return reserve_id_; }
    void setReserve_id(std::string id) { reserve_id_ = std::move(id); }

    // Forgets the shared member, as a new process starts without one.
    static void resetForTests();

private:
    void copyFrom(const VyxUser& other);

    int32_t key_ = 0;
    std::string phone_;
    std::string headURL_;
    std::string name_;
    std::string driveURL_;
    std::string password_;
    int32_t drive_status_ = 0;
    int32_t reserve_date_ = 0;
    std::string reserve_id_;
};
