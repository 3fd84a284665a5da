// The member's pages as a rider uses them, against the simulator's car service: the
// licence photo upload, a car's detail and its reservation, the drive records, the
// settings with the licence, the licence preview, the about pages and logout.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "carservice/CarTesting.h"
#include "carservice/VyxAboutViewController.h"
#include "carservice/VyxCarApi.h"
#include "carservice/VyxCarDetailViewController.h"
#include "carservice/VyxChangeDriveViewController.h"
#include "carservice/VyxDriveUpload.h"
#include "carservice/VyxHomeViewController.h"
#include "carservice/VyxPageControl.h"
#include "carservice/VyxRecordViewController.h"
#include "carservice/VyxSettingViewController.h"
#include "core/PublicChecksums.h"
#include "support/Shots.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Text.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/location/LocationSource.h"
#include "kit/map/TileDiskCache.h"
#include "kit/services/ImageCache.h"
#include "kit/services/ImagePickerController.h"
#include "kit/ui/AttributedLabel.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "report/ReportTesting.h"
#include "sim/Fault.h"
#include "sim/HostileTiles.h"
#include "util/ViewControllerHelpers.h"

namespace {

using car_testing::kPassword;
using car_testing::kPhone;
using kit::services::ImageCache;
using kit::services::ImagePickerController;
using testing_support::clearToast;
using testing_support::toast;

class CarMemberPages : public car_testing::CarAppTest {
protected:
    // A member of that licence state, logged in before this start, with the car home
    // open and its cars loaded.
    void openAsMember(int licence, std::vector<sim::CarService::Trip> trips = {}, const std::string& licencePath = "") {
        // The member is seeded in the simulator and marked logged in before launchApp, so the app
        // starts with a kept member.
        const int64_t id = cars().seedMember({kPhone, kPassword, licence, licencePath, "", std::move(trips)});
        loggedInMember(id);
        launchApp();
        EXPECT_EQ(driver->runCommand("car"), "ok");
        driver->wait(1);
        home_ = carTop<VyxHomeViewController>();
        ASSERT_TRUE(home_);
        // The fix makes the home search, and the ASSERT then requires at least one car to be
        // loaded.
        kit::LocationSource::deliverFix(kit::Location(22.52, 113.90));
        settle();
        driver->wait(1);
        ASSERT_FALSE(home_->vyxCars().empty());
        // Toasts from the start-up and the silent re-login are cleared so that they do not leak
        // into the checks.
        clearToast();
    }
    std::shared_ptr<VyxRecordViewController> openRecords() {
        // With a member logged in, the user button pushes the records. The waits let the records
        // request answer before the top screen is returned, which is null if the records are not
        // on top.
        home_->goUser();
        driver->wait(1);
        settle();
        driver->wait(0.5);
        return carTop<VyxRecordViewController>();
    }
    // A records page without rows: what stands in their place, and whether 预约 shows.
    static void expectNoRows(VyxRecordViewController& records, const std::string& text, bool reserve) {
        // A page with no sections at all: the empty label carries the text, and the reserve button
        // shows only when reserve is true.
        EXPECT_EQ(records.numberOfSections(*records.tableView()), 0);
        EXPECT_FALSE(records.emptyLabel()->isHidden());
        EXPECT_EQ(records.emptyLabel()->text(), text);
        EXPECT_EQ(records.reserveButton()->isHidden(), !reserve);
    }
    // The settings of a member of that licence state, its licence row tapped: the camera
    // (state 1) or the preview is on screen.
    std::shared_ptr<VyxSettingViewController> tapLicenceRow(int licence) {
        openAsMember(licence);
        auto settings = openSettings();
        EXPECT_TRUE(settings);
        if (!settings) return nullptr;
        // Row 0 of section 0 is the licence row.
        settings->didSelectRowAtIndexPath(*settings->tableView(), kit::IndexPath::forRow(0, 0));
        driver->wait(1);
        return settings;
    }
    std::shared_ptr<VyxSettingViewController> openSettings() {
        // The settings are reached through the records. The waits let the settings' silent
        // re-login answer first.
        auto records = openRecords();
        EXPECT_TRUE(records);
        if (!records) return nullptr;
        records->goSetting();
        driver->wait(1);
        settle();
        driver->wait(0.5);
        return carTop<VyxSettingViewController>();
    }
    std::shared_ptr<VyxCarDetailViewController> openCar(size_t index = 0) {
        // Opens the detail of the car at that index of the home's list through goCarDetail. at()
        // throws on an index past the end.
        home_->goCarDetail(home_->vyxCars().at(index));
        driver->wait(1);
        return carTop<VyxCarDetailViewController>();
    }
    static std::string cellText(kit::TableViewDataSource& source, kit::TableView& table, int section, int row,
                                bool detail = false) {
        // Asks the screen's data source for the cell, not the on-screen table, and returns its
        // title or, with detail, its detail line.
        auto cell = source.cellForRowAtIndexPath(table, kit::IndexPath::forRow(row, section));
        return detail ? cell->detailTextLabel()->text() : cell->textLabel()->text();
    }
    // Takes the photo with the camera on screen and waits for the upload's answer.
    void takePhoto(const kit::ImagePtr& photo) {
        ASSERT_TRUE(ImagePickerController::deliverPhoto(photo));
        settle();
        driver->wait(1);
    }
    // Collects every request whose path starts with the simulator's image prefix, so a test can
    // show that a picture came from the cache and not the network.
    std::vector<sim::Call> imageFetches() const {
        std::vector<sim::Call> fetches;
        for (const auto& call : simulator.requests())
            if (call.path.starts_with(sim::CarService::kImagePrefix)) fetches.push_back(call);
        return fetches;
    }

    std::shared_ptr<VyxHomeViewController> home_;
};

TEST(LicenceUploadSize, ThePhotoKeepsItsProportionsWithin1024PointsOnItsLongerSide) {
    struct Case {
        kit::Size photo, upload;
    };
    // The longer side is scaled to 1024 and the other by the same factor: 3264x2448 scales by
    // 1024/3264 to 1024x768, 2000x2000 gives 1024x1024, and 800x600 is already within the limit
    // and stays.
    for (const Case& c : {Case{{3264, 2448}, {1024, 768}}, Case{{2448, 3264}, {768, 1024}},
                          Case{{2000, 2000}, {1024, 1024}}, Case{{800, 600}, {800, 600}}}) {
        const kit::Size upload = VyxDriveUpload::uploadSize(c.photo);
        EXPECT_DOUBLE_EQ(upload.width, c.upload.width) << c.photo.width << "x" << c.photo.height;
        EXPECT_DOUBLE_EQ(upload.height, c.upload.height) << c.photo.width << "x" << c.photo.height;
    }
}

TEST_F(CarMemberPages, AnUploadSendsTheScaledPhotoWholeAndTheSettingsShowItWithoutFetchingIt) {
    openAsMember(1);
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->driveLabel()->isHidden()) << "state 1: no state text";
    // The request log is cleared so that only the upload counts.
    simulator.clearRequests();

    // State 1: the licence row opens the camera straight away.
    settings->didSelectRowAtIndexPath(*settings->tableView(), kit::IndexPath::forRow(0, 0));
    driver->wait(1);
    takePhoto(report_testing::noisyPhoto(3264, 2448));

    auto uploads = carCalls("uploadDriverLicenseImg");
    ASSERT_EQ(uploads.size(), 1u);
    const sim::Call& upload = uploads[0];
    ASSERT_EQ(upload.uploads.size(), 1u);
    const std::string& jpeg = upload.uploads[0].data;
    // The JPEG goes in one piece: offset 0, and size equal to total_size. The md5 and xor values
    // are computed on exactly the bytes sent.
    EXPECT_EQ(upload.param("offset"), "0");
    EXPECT_EQ(upload.param("total_size"), std::to_string(jpeg.size()));
    EXPECT_EQ(upload.param("size"), std::to_string(jpeg.size()));
    EXPECT_EQ(upload.param("md5"), Public::md5FromData(jpeg));
    EXPECT_EQ(upload.param("xor"), std::to_string(Public::transform(jpeg)));
    // Decoding the bytes sent gives 1024x768, the uploadSize of this 3264x2448 photo.
    auto sent = kit::Image::fromJPEG(jpeg);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->pixelWidth(), 1024);
    EXPECT_EQ(sent->pixelHeight(), 768);

    driver->wait(0.5);
    EXPECT_EQ(toast(), "上传驾驶证成功");
    auto member = VyxUser::sharedUser();
    EXPECT_FALSE(member->driveURL().empty());
    EXPECT_NE(member->drive_status(), 1);
    EXPECT_FALSE(settings->driveLabel()->isHidden());
    EXPECT_EQ(settings->driveLabel()->text(), VyxSettingViewController::stateText(member->drive_status()));
    // The settings show the photo at its full 3264-pixel width, taken from the image cache,
    // without fetching the uploaded file.
    auto shown = settings->driveImageView()->image();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixelWidth(), 3264) << "the full-size photo as taken, from the cache";
    EXPECT_TRUE(imageFetches().empty());

    // The preview too, and after the memory has let it go, from disk.
    ASSERT_TRUE(kit::RunLoop::main().runUntil([] { return !ImageCache::anyBusy(); }));
    ImageCache::shared().clearMemory();
    settings->didSelectRowAtIndexPath(*settings->tableView(), kit::IndexPath::forRow(0, 0));
    driver->wait(1);
    auto preview = carTop<VyxChangeDriveViewController>();
    ASSERT_TRUE(preview);
    settle();
    driver->wait(0);
    ASSERT_TRUE(preview->driveImageView()->image());
    // The preview fits the image to 290 points wide: 2448 × 290 / 3264 = 217.5 points high.
    EXPECT_DOUBLE_EQ(preview->driveImageView()->frame().height(), 2448.0 * 290 / 3264);
    EXPECT_TRUE(imageFetches().empty());
}

TEST_F(CarMemberPages, AnUploadAnswerWithoutAStateMeansUnderReviewAndAFailureChangesNothing) {
    openAsMember(1);
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    struct Case {
        const char* name;
        sim::Fault fault;
        bool saved;
        int status;
    };
    auto body = [](const char* text) {
        sim::Fault fault;
        fault.kind = sim::Fault::Kind::Body;
        fault.body = text;
        return fault;
    };
    auto kind = [](sim::Fault::Kind k) {
        sim::Fault fault;
        fault.kind = k;
        if (k == sim::Fault::Kind::Envelope) fault.msg = "图片已损坏";
        return fault;
    };
    // Only the success body without a state saves the path and sets state 3. Malformed data, a
    // refusal, a reply that is not JSON, a dropped connection or a server error each leave state 1
    // and no URL.
    const Case cases[] = {
        {"no state", body(R"({"success":true,"data":{"image_path":"upload/license/x.jpg"}})"), true, 3},
        {"data not an object", body(R"({"success":true,"data":[1]})"), false, 1},
        {"refused", kind(sim::Fault::Kind::Envelope), false, 1},
        {"not JSON", kind(sim::Fault::Kind::NotJson), false, 1},
        {"dropped", kind(sim::Fault::Kind::Drop), false, 1},
        {"server error", kind(sim::Fault::Kind::Status), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto member = VyxUser::sharedUser();
        // Each case starts from state 1 with no URL, saved locally, so no earlier case's result
        // can show in this one.
        member->setDriveURL("");
        member->setDrive_status(1);
        member->saveLocal();
        simulator.setFault("uploadDriverLicenseImg", c.fault);
        // The picker is opened directly with the settings as its screen and no completion block.
        VyxDriveUpload::sharedUpload()->onUploadDrive(settings, nullptr);
        driver->wait(1);
        takePhoto(report_testing::noisyPhoto(64, 48));
        EXPECT_EQ(VyxUser::sharedUser()->drive_status(), c.status);
        EXPECT_EQ(VyxUser::sharedUser()->driveURL().empty(), !c.saved);
        // Either no HUD is left over the settings, or the last one has stopped showing.
        EXPECT_EQ(kit::ProgressHUD::allHUDsForView(settings->view().get()).empty() ||
                      !kit::ProgressHUD::allHUDsForView(settings->view().get()).back()->isShowing(),
                  true)
            << "the overlay hides whatever the answer";
    }
    // After the last case, which fails, the kept record still reads license_status as the string
    // 1.
    EXPECT_EQ(VyxUser::localUser().value_or(kit::Value())["license_status"].asString(), "1");
}

TEST_F(CarMemberPages, AnAnswerAfterTheScreenLeftStillSavesTheMemberAndTheCacheAndTouchesNoScreen) {
    ASSERT_TRUE(tapLicenceRow(4));
    std::weak_ptr<VyxChangeDriveViewController> preview = carTop<VyxChangeDriveViewController>();
    ASSERT_TRUE(preview.lock());
    int blocks = 0;
    // The picker is opened from the preview with a block that only counts its calls.
    VyxDriveUpload::sharedUpload()->onUploadDrive(preview.lock(), [&blocks](const kit::ImagePtr&) { ++blocks; });
    driver->wait(1);
    sim::Fault hold;
    hold.kind = sim::Fault::Kind::Hold;
    simulator.setFault("uploadDriverLicenseImg", hold);
    ASSERT_TRUE(ImagePickerController::deliverPhoto(report_testing::noisyPhoto(640, 480)));
    // The held upload must have been recorded before the preview is left, so the answer arrives
    // only after the screen is gone.
    ASSERT_TRUE(awaitRequests(1));
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !carCalls("uploadDriverLicenseImg").empty(); }));

    // Popping the preview and seeing its weak pointer expire shows that the uploader holds no
    // strong reference to it.
    back(*preview.lock());
    driver->wait(1);
    EXPECT_TRUE(preview.expired()) << "the uploader does not keep the screen";
    simulator.releaseHeld();
    settle();
    driver->wait(1);
    // The block is never called for a screen that has gone. Still, the member's URL, its kept
    // record and the 640-pixel cached picture are all saved.
    EXPECT_EQ(blocks, 0);
    auto member = VyxUser::sharedUser();
    ASSERT_FALSE(member->driveURL().empty());
    EXPECT_EQ(VyxUser::localUser().value_or(kit::Value())["driver_license_image_path"].asString(), member->driveURL());
    auto cached = ImageCache::shared().imageFromMemory(VyxCarApi::baseURL() + member->driveURL());
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->pixelWidth(), 640);
}

TEST_F(CarMemberPages, WithoutACameraTheRiderIsToldAndNothingIsKept) {
    openAsMember(1);
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    ImagePickerController::setCameraAvailable(false);
    settings->didSelectRowAtIndexPath(*settings->tableView(), kit::IndexPath::forRow(0, 0));
    driver->wait(1);
    // Without a camera the rider gets a toast. The uploader keeps no screen, and no picker is
    // pushed over the settings.
    EXPECT_EQ(toast(), "您的设备不支持拍照");
    EXPECT_FALSE(VyxDriveUpload::sharedUpload()->viewController());
    EXPECT_EQ(carTop<VyxSettingViewController>(), settings) << "no picker";
}

TEST_F(CarMemberPages, TheDetailShowsTheCarAndItsDistanceInMetresBelow100) {
    // The detail switches to kilometres at 100 metres: 99.4 rounds to 99米, but 100 gives 0.1公里,
    // where the home's threshold is 1000.
    for (auto [metres, text] : {std::pair{0.0, "0米"}, {99.0, "99米"}, {99.4, "99米"}, {100.0, "0.1公里"},
                                {2345.0, "2.3公里"}})
        EXPECT_EQ(VyxCarDetailViewController::distanceText(metres), text) << metres;

    // A car the simulator is told of, busy, 87 m from the rider as the home measured it.
    auto seeded = cars().cars();
    ASSERT_FALSE(seeded.empty());
    // The first seeded car gets a new plate, model and status 1, which the detail shows as 繁忙.
    seeded[0].plate = "粤B·V0087";
    seeded[0].type = "奔驰B200";
    seeded[0].status = 1;
    cars().setCars(seeded);
    openAsMember(0);
    ASSERT_EQ(home_->vyxCars()[0]->number(), "粤B·V0087");
    // The detail reads the distance stored on the car object, so setting 87 here fixes its text to
    // 87米.
    home_->vyxCars()[0]->setDistance(87);
    auto detail = openCar(0);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->title(), "查看车辆信息");
    auto& table = *detail->tableView();
    EXPECT_EQ(cellText(*detail, table, 0, 0), "粤B·V0087");
    EXPECT_EQ(cellText(*detail, table, 0, 0, true), "奔驰B200");
    EXPECT_EQ(cellText(*detail, table, 0, 1), "距离：87米");
    EXPECT_EQ(cellText(*detail, table, 0, 2), "状态：繁忙");
}

TEST_F(CarMemberPages, AReservationIsAllowedSevenDaysAfterTheLastAndRefusedOneSecondEarlier) {
    openAsMember(0);
    auto detail = openCar(0);
    ASSERT_TRUE(detail);
    const int32_t now = int32_t(kit::Clock::currentTime());
    auto member = VyxUser::sharedUser();

    // 604799 seconds is one second short of 7 × 86400. The detail refuses locally with an alert
    // naming the old number and sends no request.
    member->setReserve_date(now - 604799);
    member->setReserve_id("R-OLD");
    EXPECT_TRUE(driver->tap("预约").ok);
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->title(), "预约结果");
    EXPECT_EQ(topAlert()->message(), "您已经存在预约记录:R-OLD");
    EXPECT_TRUE(driver->alert("确定"));
    settle();
    EXPECT_TRUE(carCalls("reserveVyxCar").empty());

    // Exactly 604800 seconds after the last reservation, the request goes out with the car, the
    // member and the current time.
    member->setReserve_date(now - 604800);
    EXPECT_TRUE(driver->tap("预约").ok);
    settle();
    driver->wait(0.5);
    auto calls = carCalls("reserveVyxCar");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].param("car_id"), std::to_string(home_->vyxCars()[0]->key()));
    EXPECT_EQ(calls[0].param("user_id"), std::to_string(member->key()));
    const int32_t sentAt = int32_t(kit::Clock::currentTime());
    // reserve_time is within a second of the clock when the call was checked.
    EXPECT_NEAR(std::stod(calls[0].param("reserve_time")), sentAt, 1);
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->title(), "预约成功");
    const std::string number = VyxUser::sharedUser()->reserve_id();
    EXPECT_FALSE(number.empty());
    EXPECT_EQ(topAlert()->message(), "恭喜您获得我们的免费体验资格，您的预约号是:" + number + "，请等待客服通知。");
    EXPECT_TRUE(driver->alert("我知道了"));
    EXPECT_EQ(std::to_string(VyxUser::sharedUser()->reserve_date()), calls[0].param("reserve_time"))
        << "the time sent, not the server's";
    // The new reservation number is also written into the kept record.
    EXPECT_EQ(VyxUser::localUser().value_or(kit::Value())["reserve_id"].asString(), number);

    // At once again: refused with the new number.
    EXPECT_TRUE(driver->tap("预约").ok);
    // A second tap right away is refused locally, naming the new number.
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->message(), "您已经存在预约记录:" + number);
}

TEST_F(CarMemberPages, AFailedReservationLeavesTheMemberAsItWas) {
    openAsMember(0);
    auto detail = openCar(0);
    ASSERT_TRUE(detail);
    sim::Fault refused;
    refused.kind = sim::Fault::Kind::Envelope;
    refused.errcode = sim::CarService::kCarBusy;
    refused.msg = "车辆已被预约";
    // The server refuses with the busy-car code. Its message shows as a toast, no alert comes, and
    // the reserve date and id stay unset.
    simulator.setFault("reserveVyxCar", refused);
    EXPECT_TRUE(driver->tap("预约").ok);
    settle();
    driver->wait(0.5);
    EXPECT_EQ(toast(), "车辆已被预约");
    EXPECT_FALSE(topAlert());
    EXPECT_EQ(VyxUser::sharedUser()->reserve_date(), 0);
    EXPECT_EQ(VyxUser::sharedUser()->reserve_id(), "");
}

TEST_F(CarMemberPages, RecordsListTheReservationFirstThenTheTripsWithTheFooterOnTheLast) {
    const double now = kit::Clock::currentTime();
    // Two trips are seeded, of 2345 and 12000 metres and one hour each. The reservation made next
    // adds a third section at the top.
    openAsMember(0, {{now - 7200, now - 3600, 2345}, {now - 90000, now - 86400, 12000}});
    ASSERT_TRUE(openCar(0));
    EXPECT_TRUE(driver->tap("预约").ok);
    settle();
    driver->wait(0.5);
    // The success alert must be dismissed before leaving the detail.
    ASSERT_TRUE(driver->alert("我知道了"));
    back(*carTop<VyxCarDetailViewController>());
    driver->wait(1);

    auto records = openRecords();
    ASSERT_TRUE(records);
    EXPECT_EQ(records->title(), "我的Vyx车");
    auto& table = *records->tableView();
    // There are three sections: the reservation first, then the two trips in seeded order, each
    // trip's mileage in kilometres to one decimal.
    ASSERT_EQ(records->numberOfSections(table), 3);
    EXPECT_TRUE(records->emptyLabel()->isHidden());
    EXPECT_TRUE(records->reserveButton()->isHidden());
    EXPECT_EQ(cellText(*records, table, 0, 0), home_->vyxCars()[0]->number());
    EXPECT_EQ(cellText(*records, table, 0, 0, true).rfind("距离您约", 0), 0u);
    EXPECT_EQ(cellText(*records, table, 1, 0), "里程");
    EXPECT_EQ(cellText(*records, table, 1, 0, true), "2.3公里");
    EXPECT_EQ(cellText(*records, table, 2, 0, true), "12.0公里");
    for (int section = 0; section < 3; ++section) {
        // Only the last section has a 40-point footer and a footer view.
        EXPECT_EQ(records->heightForFooterInSection(table, section), section == 2 ? 40 : 0) << section;
        EXPECT_EQ(records->viewForFooterInSection(table, section) != nullptr, section == 2) << section;
    }
    const std::string screen = driver->screenText();
    EXPECT_NE(screen.find("免费开奔驰"), std::string::npos);

    // The header: "预约号", the number in the accent colour, a space and the time.
    auto header = records->viewForHeaderInSection(table, 0);
    ASSERT_TRUE(header && !header->subviews().empty());
    auto label = std::dynamic_pointer_cast<kit::AttributedLabel>(header->subviews()[0]);
    ASSERT_TRUE(label);
    const std::string number = VyxUser::sharedUser()->reserve_id();
    ASSERT_FALSE(number.empty());
    // In UTF-16 units, 预约号 takes three, so the number starts at index 3 and ends at 3 + its length
    // − 1. The characters on either side are not in the accent colour.
    EXPECT_EQ(label->text().rfind("预约号" + number + " ", 0), 0u) << label->text();
    const kit::Color accent = kit::Color::rgb255(99, 189, 234);
    EXPECT_NE(label->textColorAt(0), accent);
    EXPECT_EQ(label->textColorAt(3), accent);
    EXPECT_EQ(label->textColorAt(3 + kit::text::utf16Length(number) - 1), accent);
    EXPECT_NE(label->textColorAt(3 + kit::text::utf16Length(number)), accent);
    // The reservation's distance uses the same edge as the home: 1000 stays in metres and 1000.4
    // turns into 1.0公里.
    EXPECT_EQ(VyxRecordViewController::reserveDistanceText(1000), "1000米");
    EXPECT_EQ(VyxRecordViewController::reserveDistanceText(1000.4), "1.0公里");
}

TEST_F(CarMemberPages, WithNothingToShowTheInvitationReturnsToTheHomeWhichOpensACar) {
    openAsMember(0);
    auto records = openRecords();
    ASSERT_TRUE(records);
    // A member with no records sees the invitation and the 预约 button.
    expectNoRows(*records, "您还没有用车记录，赶快去抢车吧", true);
    EXPECT_TRUE(driver->tap("预约").ok);
    // The tap has returned to the same home by 0.55 seconds, and by 0.65 seconds the home has
    // opened the detail of the last car in its list.
    driver->wait(0.55);
    EXPECT_EQ(carTop<VyxHomeViewController>(), home_);
    driver->wait(0.1);
    auto detail = carTop<VyxCarDetailViewController>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->vyxCar(), home_->vyxCars().back());
}

// A member whose records could not be read is not told there are none.
TEST_F(CarMemberPages, AFailedRecordsRequestSaysSoInsteadOfNoTrips) {
    openAsMember(0, {{1400000000, 1400003600, 2345}});
    auto fault = [](sim::Fault::Kind kind) {
        sim::Fault f;
        f.kind = kind;
        // The faults are sticky, so every records request of a visit breaks, not only the first.
        f.sticky = true;
        return f;
    };
    const std::pair<const char*, sim::Fault> cases[] = {{"truncated", fault(sim::Fault::Kind::Truncated)},
                                                        {"refused", fault(sim::Fault::Kind::Envelope)},
                                                        {"dropped", fault(sim::Fault::Kind::Drop)},
                                                        {"not an object", fault(sim::Fault::Kind::DataAsText)}};
    for (const auto& [name, broken] : cases) {
        SCOPED_TRACE(name);
        simulator.setFault("getVyxCarRecords", broken);
        auto records = openRecords();
        ASSERT_TRUE(records);
        // Each broken answer shows the load-failure text with no reserve button, and never the
        // no-trips invitation.
        expectNoRows(*records, "用车记录加载失败，请稍后再试", false);
        EXPECT_EQ(driver->screenText().find("您还没有用车记录"), std::string::npos);
        back(*records);
        driver->wait(1);
        // Faults are cleared between cases so that the next visit sees only its own.
        simulator.clearFaults();
    }

    // While the answer is out, the page claims nothing either way.
    sim::Fault hold = fault(sim::Fault::Kind::Hold);
    // The hold is not sticky, so only the next records request is held.
    hold.sticky = false;
    simulator.setFault("getVyxCarRecords", hold);
    home_->goUser();
    driver->wait(1);
    auto records = carTop<VyxRecordViewController>();
    ASSERT_TRUE(records);
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !carCalls("getVyxCarRecords").empty(); }));
    // While the answer is pending, neither the empty label nor the reserve button shows.
    EXPECT_TRUE(records->emptyLabel()->isHidden());
    EXPECT_TRUE(records->reserveButton()->isHidden());
    simulator.releaseHeld();
    settle();
    // Once released, the one seeded trip fills a single section.
    EXPECT_EQ(records->numberOfSections(*records->tableView()), 1);
    EXPECT_TRUE(records->emptyLabel()->isHidden());
}

TEST_F(CarMemberPages, TheSettingsNameEachLicenceStateAndOpenThePreviewWithItsTip) {
    struct Case {
        int status;
        const char* label;
        const char* tip;
    };
    for (const Case& c : {Case{0, "通过", "您的驾照审核通过，赶快去预约车吧！"}, Case{1, "未上传", "您的未上传驾驶证"},
                          Case{2, "审核中", "您的驾驶证还在审核当中"}, Case{3, "审核中", "您的驾驶证还在审核当中"},
                          Case{4, "未通过", "您的驾驶证没有审核通过请重新上传"}, Case{5, "", ""}, Case{-1, "", ""}}) {
        // States 2 and 3 share 审核中, and 5 and -1 give empty texts for both the label and the tip.
        EXPECT_EQ(VyxSettingViewController::stateText(c.status), c.label) << c.status;
        EXPECT_EQ(VyxChangeDriveViewController::tipText(c.status), c.tip) << c.status;
    }

    // The member is seeded at state 4 with an old licence path. The settings show 未通过 from the
    // state the silent re-login brings back.
    openAsMember(4, {}, "upload/license/old.jpg");
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->title(), "设置");
    EXPECT_EQ(settings->phoneLabel()->text(), kPhone);
    EXPECT_EQ(settings->driveLabel()->text(), "未通过") << "after the silent re-login";
    settings->didSelectRowAtIndexPath(*settings->tableView(), kit::IndexPath::forRow(0, 0));
    driver->wait(1);
    auto preview = carTop<VyxChangeDriveViewController>();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->title(), "驾照预览");
    EXPECT_EQ(preview->tipLabel()->text(), "您的驾驶证没有审核通过请重新上传");
}

TEST_F(CarMemberPages, APreviewFitsTheImageToTheWidthAndOnlyAnImageWithAWidth) {
    openAsMember(0, {}, "upload/license/580.jpg");
    // A 580x400 picture is put in the cache under the member's licence URL, so the preview needs
    // no fetch.
    ImageCache::shared().storeImage(kit::Image::filled({580, 400}, kit::Color::white()),
                                    VyxCarApi::baseURL() + "upload/license/580.jpg");
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    settings->didSelectRowAtIndexPath(*settings->tableView(), kit::IndexPath::forRow(0, 0));
    driver->wait(1);
    auto preview = carTop<VyxChangeDriveViewController>();
    ASSERT_TRUE(preview);
    const kit::Rect frame = preview->driveImageView()->frame();
    // Fitted to 290 points wide, 400 × 290 / 580 = 200 points high, and the scroll content ends 15
    // points below the image.
    EXPECT_DOUBLE_EQ(frame.height(), 200);
    EXPECT_DOUBLE_EQ(preview->scrollView()->contentSize().height, frame.maxY() + 15);

    // No width: nothing to fit by, the view stays as it was.
    preview->fitImage(std::make_shared<kit::Image>(0, 0));
    // An image of zero width leaves the frame exactly as it was.
    EXPECT_EQ(preview->driveImageView()->frame(), frame);
}

TEST_F(CarMemberPages, LogoutReturnsToTheCarHomeWithTheMemberAndTheSecretGone) {
    openAsMember(0);
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(driver->tap("退出登录").ok);
    driver->wait(1);
    // 退出登录 pops back to the same home and clears the logged-in state, the kept record and the
    // secret.
    EXPECT_EQ(carTop<VyxHomeViewController>(), home_);
    EXPECT_FALSE(VyxUser::isLogin());
    EXPECT_FALSE(VyxUser::localUser());
    EXPECT_FALSE(car_testing::keptSecret());
    // The next way in asks for a login.
    home_->goUser();
    driver->wait(1);
    // With nobody logged in, the user button raises the login.
    EXPECT_TRUE(overCarStack());
}

// The settings' silent re-login is answered after 退出登录: the answer brings nobody back.
TEST_F(CarMemberPages, ASilentReloginAnsweredAfterALogoutWritesNothing) {
    auto held = [] {
        sim::Fault f;
        f.kind = sim::Fault::Kind::Hold;
        return f;
    };
    // Checks every place a member is kept: memory, the kept record, the settings file, the secret
    // store, and the secret file's contents.
    auto loggedOut = [&] {
        EXPECT_FALSE(VyxUser::isLogin());
        EXPECT_FALSE(VyxUser::localUser());
        EXPECT_EQ(car_testing::settingsFileText().find("kUserLocal"), std::string::npos);
        EXPECT_FALSE(car_testing::keptSecret());
        EXPECT_EQ(car_testing::secretFileText().find(sim::CarService::scramble(kPassword)), std::string::npos);
    };

    // The settings' silent re-login, answered after the tap.
    openAsMember(0, {}, "upload/license/old.jpg");
    auto records = openRecords();
    ASSERT_TRUE(records);
    // The settings' silent re-login is held, and the log is cleared so that carCalls sees only
    // that login.
    simulator.setFault("login", held());
    simulator.clearRequests();
    records->goSetting();
    driver->wait(1);
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !carCalls("login").empty(); }));
    // The logout happens while that login is still pending, and the answer is released only
    // afterwards.
    ASSERT_TRUE(driver->tap("退出登录").ok);
    driver->wait(1);
    simulator.releaseHeld();
    settle();
    driver->wait(1);
    loggedOut();
    home_->goUser();
    driver->wait(1);
    EXPECT_TRUE(overCarStack()) << "the user button asks for a login, not 我的Vyx车";
    EXPECT_FALSE(carTop<VyxRecordViewController>());
}

TEST_F(CarMemberPages, ALicenceUploadAnsweredAfterALogoutWritesNothing) {
    sim::Fault hold;
    hold.kind = sim::Fault::Kind::Hold;
    simulator.setFault("uploadDriverLicenseImg", hold);
    // The upload is held before the camera opens, so the photo's request stays pending through the
    // logout.
    auto settings = tapLicenceRow(1);
    ASSERT_TRUE(settings);
    ASSERT_TRUE(ImagePickerController::deliverPhoto(report_testing::noisyPhoto(640, 480)));
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !carCalls("uploadDriverLicenseImg").empty(); }));
    driver->wait(1);
    settings->onLogout();
    driver->wait(1);
    simulator.releaseHeld();
    settle();
    driver->wait(1);
    // The test waits for the cache to go idle, so the memory and disk checks see its final state.
    ASSERT_TRUE(kit::RunLoop::main().runUntil([] { return !ImageCache::anyBusy(); }));
    EXPECT_FALSE(VyxUser::isLogin());
    EXPECT_FALSE(VyxUser::localUser()) << "no record of member 0";
    EXPECT_EQ(car_testing::settingsFileText().find("kUserLocal"), std::string::npos);
    // Neither the cache's memory nor its disk folder keeps the picture, and the success toast
    // never shows.
    EXPECT_EQ(ImageCache::shared().memoryCount(), 0u);
    EXPECT_EQ(kit::paths::contentsOfDirectory(ImageCache::shared().diskCache().folder()), std::vector<std::string>{});
    EXPECT_NE(toast(), "上传驾驶证成功");
}

// A licence is personal: its cached copies are the owner's alone and go with the member.
TEST_F(CarMemberPages, TheLicencePicturesCachedCopiesAreOwnerOnlyAndGoAtLogout) {
    ASSERT_TRUE(tapLicenceRow(1));
    takePhoto(report_testing::noisyPhoto(640, 480));
    const std::string url = VyxCarApi::baseURL() + VyxUser::sharedUser()->driveURL();
    // The URL is the base alone unless the upload saved a path.
    ASSERT_NE(url, VyxCarApi::baseURL());
    ASSERT_TRUE(kit::RunLoop::main().runUntil([] { return !ImageCache::anyBusy(); }));
    const std::string file = kit::paths::join(ImageCache::shared().diskCache().folder(), ImageCache::diskName(url));
    struct stat info{};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Only the permission bits are compared: read and write for the owner, nothing for anyone
    // else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_TRUE(driver->tap("退出登录").ok);
    driver->wait(1);
    settle();
    // Logout removes the disk file and the memory copy and leaves the cache folder empty.
    EXPECT_FALSE(kit::paths::fileExists(file));
    EXPECT_FALSE(ImageCache::shared().imageFromMemory(url));
    EXPECT_EQ(kit::paths::contentsOfDirectory(ImageCache::shared().diskCache().folder()), std::vector<std::string>{});
}

TEST_F(CarMemberPages, OfflineTheSettingsShowThePhoneButNoStateOrImage) {
    openAsMember(0, {}, "upload/license/old.jpg");
    auto records = openRecords();
    ASSERT_TRUE(records);
    // Offline as far as the car service goes: the silent re-login gets no answer.
    sim::Fault drop;
    drop.kind = sim::Fault::Kind::Drop;
    // Sticky, so every login of this visit is dropped.
    drop.sticky = true;
    simulator.setFault("login", drop);
    records->goSetting();
    driver->wait(1);
    settle();
    driver->wait(1);
    auto settings = carTop<VyxSettingViewController>();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->phoneLabel()->text(), kPhone);
    // The settings keep the phone from the kept member but show no state text and no image, and
    // the failed re-login shows no toast.
    EXPECT_EQ(settings->driveLabel()->text(), "") << "the layout's own, empty";
    EXPECT_FALSE(settings->driveImageView()->image());
    EXPECT_EQ(toast(), "") << "the silent re-login shows nothing";
}

TEST_F(CarMemberPages, TheDetailHasAPictureOfItsOwnAndTheLicenceKeepsClearOfTheChevron) {
    openAsMember(0, {}, "upload/license/old.jpg");
    auto detail = openCar(0);
    ASSERT_TRUE(detail);
    auto header = detail->tableView()->tableHeaderView();
    ASSERT_TRUE(header);
    ASSERT_FALSE(header->subviews().empty());
    auto picture = std::dynamic_pointer_cast<kit::ImageView>(header->subviews().front());
    ASSERT_TRUE(picture && picture->image());
    EXPECT_EQ(picture->image()->name(), "vyx_detail_header.png") << "not a slice of another screen's picture";
    // The header picture is its own image, exactly the size of the header's bounds.
    EXPECT_EQ(picture->image()->size(), header->bounds().size) << "drawn for the header, not cut to it";
    testing_support::keepShot(*driver, "car-detail");

    auto settings = openSettings();
    ASSERT_TRUE(settings);
    ASSERT_EQ(settings->driveLabel()->text(), "通过");
    auto cell = settings->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0));
    ASSERT_TRUE(cell);
    // The cell is laid out first, so the accessory rect and the licence view's frame are current.
    cell->layoutSubviews();
    const kit::Rect licence =
        settings->driveImageView()->convertRectTo(settings->driveImageView()->bounds(), cell.get());
    EXPECT_LE(licence.maxX(), cell->accessoryRect().minX()) << "the licence stays out of the chevron's place";
    EXPECT_DOUBLE_EQ(licence.midY(), 40) << "half way down the row";
    testing_support::keepShot(*driver, "car-settings");
}

TEST_F(CarMemberPages, TheAboutPagesFollowTheSwipeAndThePageControl) {
    // A height of 548 picks the _h image of each page, while 460 and 480 pick the plain one.
    EXPECT_EQ(VyxAboutViewController::pageImageName(0, 548), "vyx_gudie_2_h.png");
    EXPECT_EQ(VyxAboutViewController::pageImageName(1, 548), "vyx_gudie_3_h.png");
    EXPECT_EQ(VyxAboutViewController::pageImageName(0, 460), "vyx_gudie_2.png");
    EXPECT_EQ(VyxAboutViewController::pageImageName(1, 480), "vyx_gudie_3.png");

    openAsMember(0);
    ASSERT_TRUE(openCar(0));
    EXPECT_TRUE(driver->tap("关于Vyx车").ok);
    driver->wait(1);
    auto about = carTop<VyxAboutViewController>();
    ASSERT_TRUE(about);
    EXPECT_EQ(about->title(), "关于Vyx车");
    const double width = kit::Device::current().screenSize.width;
    // The two pages sit side by side, one screen width each.
    EXPECT_EQ(about->scrollView()->contentSize().width, 2 * width);
    about->scrollView()->setContentOffset({width, 0});
    // When the scrolling stops, the page control follows the offset, here page 1.
    about->scrollViewDidEndDecelerating(*about->scrollView());
    EXPECT_EQ(about->pageControl()->currentPage(), 1);
    about->pageControl()->setCurrentPage(0);
    // changePage scrolls to the control's page, back to offset 0.
    about->changePage();
    driver->wait(1);
    EXPECT_EQ(about->scrollView()->contentOffset().x, 0);

    // Swipes as a finger makes them: a whole page comes to rest where it was let go,
    // part of one settles on the nearer page; the dots follow either.
    struct Swipe {
        double by;  // points the pictures move left
        int page;
    };
    // Starting on page 0: a full width forward reaches 1 and a full width back returns to 0. Then
    // 0.7 forward settles on 1, 0.3 back stays on 1, and 0.8 back reaches 0.
    for (const Swipe swipe : {Swipe{width, 1}, Swipe{-width, 0}, Swipe{width * 0.7, 1}, Swipe{-width * 0.3, 1},
                              Swipe{-width * 0.8, 0}}) {
        SCOPED_TRACE(swipe.by);
        const auto moved = driver->runCommand(kit::text::format("scroll %g 0", swipe.by));
        // The command's reply must not start with error.
        ASSERT_TRUE(moved && moved->rfind("error", 0) != 0) << (moved ? *moved : "");
        EXPECT_EQ(about->scrollView()->contentOffset().x, swipe.page * width);
        EXPECT_EQ(about->pageControl()->currentPage(), swipe.page);
    }
}

}  // namespace

// A records reply of a hostile server: a reservation time no calendar reaches and a
// trip of 1e62 metres show as no time and a whole, valid text.
TEST_F(CarMemberPages, RecordsOfWildNumbersShowNoTimeAndWholeTexts) {
    // All three distance formatters turn 1e62 metres into valid UTF-8 ending in 公里.
    for (const std::string& text : {VyxRecordViewController::mileageText(1e62),
                                    VyxCarDetailViewController::distanceText(1e62),
                                    VyxHomeViewController::distanceText(1e62)}) {
        EXPECT_TRUE(kit::text::isValidUtf8(text)) << text;
        EXPECT_TRUE(text.ends_with("公里")) << text;
    }
    openAsMember(0);
    sim::Fault wild;
    wild.kind = sim::Fault::Kind::Body;
    // The reply has begin and end times of ±1e300, a mileage of 1e62, and a reservation time of
    // 1e300.
    wild.body = R"({"success":true,"data":{"hisrecords":[{"begin_time":1e300,"end_time":-1e300,"mileage":1e62}],)"
                R"("reserve":{"has_reserve":true,"plate_num":"粤B1","reserve_id":"R1","reserve_time":1e300}}})";
    simulator.setFault("getVyxCarRecords", wild);
    auto records = openRecords();
    ASSERT_TRUE(records);
    auto& table = *records->tableView();
    // Two sections: the reservation and the one trip.
    ASSERT_EQ(records->numberOfSections(table), 2);
    auto header = records->viewForHeaderInSection(table, 0);
    ASSERT_TRUE(header && !header->subviews().empty());
    auto label = std::dynamic_pointer_cast<kit::AttributedLabel>(header->subviews()[0]);
    ASSERT_TRUE(label);
    // The header holds the number and its space but no time.
    EXPECT_EQ(label->text(), "预约号R1 ");
    const std::string mileage = cellText(*records, table, 1, 0, true);
    EXPECT_TRUE(kit::text::isValidUtf8(mileage));
    EXPECT_TRUE(mileage.ends_with("公里")) << mileage;
}

// A licence picture of 6,900 x 6,900 pixels (within the decoder's limit) is decoded
// for the view that shows it, not whole: a few megabytes, kept in memory for the next
// visit, from a PNG as from a JPEG.
TEST_F(CarMemberPages, AHugeLicencePictureIsDecodedAtTheSizeItIsShown) {
    openAsMember(0, {}, "upload/license/huge");
    const std::string url = VyxCarApi::baseURL() + "upload/license/huge";
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {{"PNG", sim::hostile::greyPng(6900, 6900)}, {"JPEG", sim::hostile::greyJpeg(6900, 6900)}};
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        simulator.clearRequests();
        ImageCache::shared().clearMemory();
        // The bytes are written straight into the disk cache under the URL's name, with memory
        // cleared, so the view has to decode them from disk.
        ASSERT_TRUE(ImageCache::shared().diskCache().write(ImageCache::diskName(url), c.bytes));
        auto view = settings->driveImageView();
        // Emptying the view and reloading makes the settings load the picture again for this case.
        view->setImage(nullptr);
        settings->reloadData();
        ASSERT_TRUE(kit::RunLoop::main().runUntil([&] {
            auto kept = ImageCache::shared().imageFromMemory(url);
            // The test waits until the shown image is the one kept in memory.
            return kept && view->image() == kept;
        }));
        auto shown = view->image();
        // The view's width in pixels is points times the device scale, the least the decoded image
        // may have.
        const double pixels = view->bounds().width() * kit::Device::current().scale;
        EXPECT_GE(shown->pixelWidth(), pixels) << "no less than the view shows";
        // A JPEG is reduced by eight at most.
        EXPECT_LE(shown->pixelWidth(), 863);
        EXPECT_EQ(shown->pixelWidth(), shown->pixelHeight());
        // The decoded image stays under 8 MiB.
        EXPECT_LT(shown->byteCount(), size_t(8) << 20);
        EXPECT_TRUE(imageFetches().empty()) << "from the disk";
    }
}
