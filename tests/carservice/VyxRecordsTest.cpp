// The member and car records: what they read from replies, what the member keeps across
// restarts (eight texts in the settings, the credential only in the secret store), how
// logout ends it, and how a record of an older version loses its password.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "carservice/CarTesting.h"
#include "carservice/VyxCar.h"
#include "carservice/VyxCarAnnotation.h"
#include "carservice/VyxUser.h"
#include "core/PublicChecksums.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/UserDefaults.h"

namespace {

using car_testing::keptSecret;
using car_testing::secretFileText;
using car_testing::settingsFileText;
using kit::Value;

// Each test starts with every layer up to the car service reset, drives VyxUser's saving and
// loading through the settings and the secret store, and uses restart() to see what a later
// process would find.
class VyxRecords : public car_testing::CarWorldTest {
protected:
    // As a new process on the same device finds it.
    void restart() {
        // The process ends first and the settings are reloaded only after, so the next VyxUser
        // read sees just what reached the file, not what the ended process still held.
        world.endProcess();
        kit::UserDefaults::standard().reload();
    }
    // The member record read straight from the settings under VyxUser's key rather than through
    // VyxUser, so tests can check its exact fields.
    static Value stored() { return kit::UserDefaults::standard().valueForKey(VyxUser::kUserLocalKey); }
};

// A full reply for member 57 with all eight fields a member reads; tests use it both as a server
// reply and as a stored record to edit into an older form.
Value memberReply() {
    return Value::dictionary({{"user_id", 57},
                              {"user_name", "13800138000"},
                              {"phone_num", "13800138000"},
                              {"user_head_image_path", "head/57.jpg"},
                              {"driver_license_image_path", "upload/license/57.jpg"},
                              {"license_status", 2},
                              {"reserve_time", 1399990000},
                              {"reserve_id", "100001"}});
}

// Field reading, the licence-image fallback, and inputs that give an empty member instead of
// failing.
TEST(VyxUserReading, ReadsEveryFieldWithItsDefaultsAndTheLicenceFallback) {
    const auto full = VyxUser::initWithDict(memberReply());
    EXPECT_EQ(full->key(), 57);
    EXPECT_EQ(full->name(), "13800138000");
    EXPECT_EQ(full->phone(), "13800138000");
    EXPECT_EQ(full->headURL(), "head/57.jpg");
    EXPECT_EQ(full->driveURL(), "upload/license/57.jpg");
    EXPECT_EQ(full->drive_status(), 2);
    EXPECT_EQ(full->reserve_date(), 1399990000);
    EXPECT_EQ(full->reserve_id(), "100001");
    // A reply never carries the password; it stays empty until setPassword is called.
    EXPECT_EQ(full->password(), "");

    struct Case {
        const char* name;
        Value reply;
        std::string driveURL;
    };
    // driver_license_image_path is used when it is present and not empty; when it is empty,
    // missing or null, driver_upload_img_path is used instead, and both empty gives an empty text.
    const Case cases[] = {
        {"an empty path falls back to the upload path",
         Value::dictionary({{"driver_license_image_path", ""}, {"driver_upload_img_path", "upload/b.jpg"}}),
         "upload/b.jpg"},
        {"a missing path falls back too", Value::dictionary({{"driver_upload_img_path", "upload/c.jpg"}}),
         "upload/c.jpg"},
        {"a null path falls back too",
         Value::dictionary({{"driver_license_image_path", nullptr}, {"driver_upload_img_path", "upload/d.jpg"}}),
         "upload/d.jpg"},
        {"the licence path wins", Value::dictionary({{"driver_license_image_path", "a.jpg"}, {"driver_upload_img_path", "b.jpg"}}),
         "a.jpg"},
        {"both empty", Value::dictionary({{"driver_license_image_path", ""}, {"driver_upload_img_path", ""}}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VyxUser::initWithDict(c.reply)->driveURL(), c.driveURL);
    }

    // A missing value, an array, a plain text, or a dictionary of nulls must each give key 0, an
    // empty name and status 0.
    for (const Value& nothing : {Value(), Value::array({memberReply()}), Value("57"),
                                 Value::dictionary({{"user_id", nullptr}, {"user_name", nullptr}})}) {
        const auto empty = VyxUser::initWithDict(nothing);
        EXPECT_EQ(empty->key(), 0);
        EXPECT_EQ(empty->name(), "");
        EXPECT_EQ(empty->drive_status(), 0);
    }
    // Read as 64 bits; an id the record's 32 bits cannot hold is nobody, not the member
    // its low bits name.
    EXPECT_EQ(VyxUser::initWithDict(Value::dictionary({{"user_id", int64_t(4294967296LL + 9)}}))->key(), 0);
    // 2147483647 is the largest signed 32-bit value, so it is kept whole; a negative id reads as
    // nobody.
    EXPECT_EQ(VyxUser::initWithDict(Value::dictionary({{"user_id", int64_t(2147483647)}}))->key(), 2147483647);
    EXPECT_EQ(VyxUser::initWithDict(Value::dictionary({{"user_id", -3}}))->key(), 0);
    // A numeric text is parsed, so "58" gives key 58.
    EXPECT_EQ(VyxUser::initWithDict(Value::dictionary({{"user_id", "58"}}))->key(), 58);
}

// A car's key, plate, type and coordinate come from its dictionary; distance is not in the reply
// and stays 0.
TEST(VyxCarReading, ReadsACarAndToleratesAnythingElse) {
    const auto car = VyxCar::initWithDict(Value::dictionary({{"car_id", 12},
                                                            {"plate_num", "粤BV1058"},
                                                            {"car_type", "奔驰 B200"},
                                                            {"status", 1},
                                                            {"lat", 22.51},
                                                            {"lng", 113.9}}));
    EXPECT_EQ(car->key(), 12);
    EXPECT_EQ(car->number(), "粤BV1058");
    EXPECT_EQ(car->type(), "奔驰 B200");
    EXPECT_DOUBLE_EQ(car->coordinate().latitude, 22.51);
    EXPECT_DOUBLE_EQ(car->coordinate().longitude, 113.9);
    EXPECT_EQ(car->distance(), 0);

    // Only status 1 gives the first text; 2, 0 and -1 all give the second, so every status other
    // than 1 reads the same way.
    for (auto [status, text] : {std::pair{1, "繁忙"}, {2, "空闲"}, {0, "空闲"}, {-1, "空闲"}}) {
        auto c = VyxCar::initWithDict(Value::dictionary({{"status", status}}));
        EXPECT_EQ(c->statusString(), text) << status;
    }

    // Only an array builds cars: a single dictionary gives none, and so does a text that merely
    // looks like an empty JSON array; an array of two gives two, in their order.
    EXPECT_TRUE(VyxCar::buildUpWithValue(Value::dictionary({{"car_id", 1}})).empty());
    EXPECT_TRUE(VyxCar::buildUpWithValue(Value("[]")).empty());
    const auto two = VyxCar::buildUpWithValue(Value::array({Value::dictionary({{"car_id", 1}}), Value::dictionary({{"car_id", 2}})}));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1]->key(), 2);

    // An annotation made from a coordinate alone keeps that coordinate and has an empty title and
    // no car attached.
    auto annotation = VyxCarAnnotation::annotationWithCoordinate({22.5, 113.9});
    EXPECT_EQ(annotation->coordinate(), (kit::Coordinate2D{22.5, 113.9}));
    EXPECT_EQ(annotation->title(), "");
    EXPECT_FALSE(annotation->vyxCar());
}

TEST_F(VyxRecords, ALoginSurvivesARestartWithTheCredentialOnlyInTheSecretStore) {
    EXPECT_FALSE(VyxUser::isLogin());
    // The kept password is whatever setPassword receives; the test compares it as an opaque text.
    const std::string scrambled = Public::encodeWithString("a1b2c3");
    auto member = VyxUser::initWithDict(memberReply());
    member->setPassword(scrambled);
    member->saveLocal();
    EXPECT_TRUE(VyxUser::isLogin());
    EXPECT_EQ(VyxUser::sharedUser()->password(), scrambled);

    // Exactly the other eight fields, as texts.
    const Value record = stored();
    // The record holds the eight reply fields with every number written as text (57 becomes "57")
    // and has no password key.
    EXPECT_EQ(record, Value::dictionary({{"user_id", "57"},
                                         {"user_name", "13800138000"},
                                         {"phone_num", "13800138000"},
                                         {"user_head_image_path", "head/57.jpg"},
                                         {"driver_license_image_path", "upload/license/57.jpg"},
                                         {"license_status", "2"},
                                         {"reserve_time", "1399990000"},
                                         {"reserve_id", "100001"}}));
    // The scrambled password, in its JSON-quoted form, must be absent from the settings file, as
    // must the word "password", yet present in the secret store's file.
    EXPECT_EQ(settingsFileText().find(Value(scrambled).toJSON()), std::string::npos);
    EXPECT_EQ(settingsFileText().find("password"), std::string::npos);
    EXPECT_NE(secretFileText().find(Value(scrambled).toJSON()), std::string::npos);
    // The secret store's file must be readable and writable by its owner alone: permission bits
    // 0600 once masked with 0777.
    struct stat info{};
    ASSERT_EQ(::stat(kit::services::SecretStore::filePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // After the restart the member is rebuilt from the settings record and the credential from the
    // secret store; password() and getUserPassword() both return it.
    restart();
    EXPECT_TRUE(VyxUser::isLogin());
    EXPECT_EQ(VyxUser::sharedUser()->key(), 57);
    EXPECT_EQ(VyxUser::sharedUser()->password(), scrambled);
    EXPECT_EQ(VyxUser::sharedUser()->getUserPassword(), scrambled);
    EXPECT_EQ(VyxUser::sharedUser()->reserve_id(), "100001");
}

TEST_F(VyxRecords, LogoutEmptiesTheMemberAndWipesTheCredential) {
    auto member = VyxUser::initWithDict(memberReply());
    member->setPassword(Public::encodeWithString("123456"));
    member->saveLocal();
    auto shared = VyxUser::sharedUser();

    // Logout keeps the same shared object but empties all its fields, removes the stored record
    // and deletes the secret.
    VyxUser::logout();
    EXPECT_FALSE(VyxUser::isLogin());
    EXPECT_FALSE(VyxUser::localUser());
    EXPECT_FALSE(keptSecret());
    // Anyone still holding the pointer from before logout sees the emptied member, not a stale
    // copy.
    EXPECT_EQ(shared, VyxUser::sharedUser()) << "the same member, emptied";
    EXPECT_EQ(shared->key(), 0);
    EXPECT_EQ(shared->name(), "");
    EXPECT_EQ(shared->password(), "");
    EXPECT_EQ(shared->driveURL(), "");
    EXPECT_EQ(shared->reserve_date(), 0);
    // The searched key text must be gone from the settings file entirely.
    EXPECT_EQ(settingsFileText().find("kUserLocal"), std::string::npos);

    restart();
    EXPECT_FALSE(VyxUser::isLogin());
}

// Changes to the shared member reach disk only through saveLocal(); after the restart the new
// status and URL are back, and the password set earlier is still kept.
TEST_F(VyxRecords, SavingTheSharedMemberAfterAChangeStoresIt) {
    auto member = VyxUser::initWithDict(memberReply());
    member->setPassword("kept");
    member->saveLocal();
    auto shared = VyxUser::sharedUser();
    shared->setDrive_status(0);
    shared->setDriveURL("upload/new.jpg");
    shared->saveLocal();
    restart();
    EXPECT_EQ(VyxUser::sharedUser()->drive_status(), 0);
    EXPECT_EQ(VyxUser::sharedUser()->driveURL(), "upload/new.jpg");
    EXPECT_EQ(VyxUser::sharedUser()->password(), "kept");
}

TEST_F(VyxRecords, AnOlderRecordsPasswordMovesIntoTheSecretStoreAtTheNextStart) {
    Value old = memberReply();
    // Older records stored these numeric fields as their text descriptions.
    for (const char* key : {"user_id", "license_status", "reserve_time"}) old.set(key, old[key].description());
    // Quotes and symbols check that the password moves unchanged through JSON escaping.
    old.set("password", "&%$#\"!");
    kit::UserDefaults::standard().setObject(old, VyxUser::kUserLocalKey);
    kit::UserDefaults::standard().synchronize();
    restart();

    // This start moves the password into the secret store and rewrites the record without it,
    // leaving eight keys, and the member stays logged in.
    EXPECT_TRUE(VyxUser::isLogin());
    EXPECT_EQ(VyxUser::sharedUser()->password(), "&%$#\"!");
    EXPECT_EQ(keptSecret(), "&%$#\"!");
    EXPECT_FALSE(stored().find("password"));
    EXPECT_EQ(stored().size(), 8u);
    EXPECT_EQ(settingsFileText().find("password"), std::string::npos);

    // A second restart finds the password only in the secret store, since the record no longer
    // holds it.
    restart();
    EXPECT_EQ(VyxUser::sharedUser()->password(), "&%$#\"!");
}

TEST_F(VyxRecords, AnOlderRecordStaysWhenTheSecretStoreCannotBeWritten) {
    Value old = memberReply();
    old.set("password", "scrambled");
    kit::UserDefaults::standard().setObject(old, VyxUser::kUserLocalKey);
    kit::UserDefaults::standard().synchronize();
    // Something that is not a file where the secrets belong: it can be neither read nor replaced.
    ASSERT_TRUE(kit::paths::createDirectories(kit::paths::join(kit::services::SecretStore::filePath(), "x")));
    // With the secret store unusable, the move must not happen: the record keeps its password so
    // the login is not lost.
    restart();

    EXPECT_TRUE(VyxUser::isLogin());
    EXPECT_EQ(VyxUser::sharedUser()->password(), "scrambled");
    EXPECT_EQ(stored()["password"].asString(), "scrambled") << "not lost";
}

// A stored text, array or number instead of a dictionary means nobody is logged in and there is no
// local user; each wrong kind is checked after its own restart.
TEST_F(VyxRecords, AStoredRecordOfTheWrongKindIsNobody) {
    for (const Value& wrong : {Value("57"), Value::array({memberReply()}), Value(57)}) {
        kit::UserDefaults::standard().setObject(wrong, VyxUser::kUserLocalKey);
        kit::UserDefaults::standard().synchronize();
        restart();
        EXPECT_FALSE(VyxUser::isLogin()) << wrong.toJSON();
        EXPECT_FALSE(VyxUser::localUser());
    }
}

}  // namespace
