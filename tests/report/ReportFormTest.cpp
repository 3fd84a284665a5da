// The report form and its entry as a rider uses them, against the simulator: the
// entry's call and photo-first paths, the form's checks, the report's fields, the place,
// the photo strip, the stored photos and their hand-over to the uploader.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/ASTableViewController.h"
#include "app/ScreenLinks.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/Paths.h"
#include "kit/location/LocationSource.h"
#include "kit/services/ImagePickerController.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/StatusBarNotice.h"
#include "report/AlarmListViewController.h"
#include "report/AlarmPlatformViewController.h"
#include "sim/Fault.h"
#include "report/ReportTesting.h"
#include "support/Shots.h"
#include "util/DateHelpers.h"

namespace {

using kit::services::ImagePickerController;
using report_testing::noisyPhoto;
using Kind = sim::Fault::Kind;

// North-east of the centre: the simulator's geocoder puts it in 福田区.
constexpr kit::Coordinate2D kCityCentre{22.56, 114.08};

// Fixture for the form tests. Its SetUp runs ReportTest::SetUp first, which resets the uploader
// before the application starts. It then launches and settles, so each test begins with the first
// screen idle.
class ReportForm : public report_testing::ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        launch();
        settle();
    }

    // Returns the navigation controller of the selected tab. If that tab is not a navigation
    // controller, the test records a failure and the result is null.
    std::shared_ptr<kit::NavigationController> stack() {
        auto nav = std::dynamic_pointer_cast<kit::NavigationController>(
            delegate()->tabBarController()->selectedViewController());
        EXPECT_TRUE(nav);
        return nav;
    }
    // Null when the top controller is of another type. The tests use this to check that a screen
    // has closed, as in EXPECT_FALSE(top<AlarmPlatformViewController>()).
    template <class T>
    std::shared_ptr<T> top() {
        return std::dynamic_pointer_cast<T>(stack()->topViewController());
    }
    // Runs the console's "report" shortcut, then waits a second for the entry to be pushed. The
    // result is null if something else ends up on top.
    std::shared_ptr<AlarmListViewController> openEntry() {
        EXPECT_EQ(driver->runCommand("report"), "ok");
        driver->wait(1);
        return top<AlarmListViewController>();
    }
    // The form opened from the entry, located at the position given (nothing: no fix yet).
    std::shared_ptr<AlarmPlatformViewController> openForm(std::optional<kit::Coordinate2D> at = kCityCentre) {
        // The form is pushed from the entry screen, so the entry is always opened first, even if
        // it is already showing.
        openEntry();
        EXPECT_TRUE(driver->tap("我要举报").ok);
        driver->wait(1);
        auto form = top<AlarmPlatformViewController>();
        EXPECT_TRUE(form);
        // The fix is delivered only after the form is on top, so the form's location request gets
        // it. Passing nothing leaves the form without a position, so a test can deliver its own
        // fix or failure.
        if (at) {
            kit::LocationSource::deliverFix(kit::Location(at->latitude, at->longitude));
            settle();
        }
        return form;
    }
    // An empty argument skips that field entirely. The form then sees the field untouched, which
    // is how the checks for a missing description or mobile number are reached.
    void fill(const std::string& description, const std::string& mobile) {
        if (!description.empty()) {
            EXPECT_TRUE(driver->tap("@descriptionInput").ok);
            EXPECT_TRUE(driver->type(description));
        }
        if (!mobile.empty()) {
            EXPECT_TRUE(driver->tap("@mobileInput").ok);
            EXPECT_TRUE(driver->type(mobile));
        }
    }
    // Takes a photo with the form's camera button and waits until its file is written.
    void takePhoto(const std::shared_ptr<kit::Image>& photo) {
        // The tap opens the picker, and the first wait lets it appear. After the photo is
        // delivered, the background wait covers the file write. The zero-length run of the main
        // loop then handles what that work posted back.
        ASSERT_TRUE(driver->tap("拍照").ok);
        driver->wait(1);
        ASSERT_TRUE(ImagePickerController::deliverPhoto(photo));
        driver->wait(1);
        kit::dispatch::waitForBackgroundWork();
        kit::RunLoop::main().runFor(0);
    }
    // Only the reports the simulated platform accepted. postsOfReports also counts requests it
    // refused.
    std::vector<kit::Value> reports() { return simulator.reportPlatform().reports(); }
    // The photo of the form reached the platform whole, from one hand-over: each chunk once.
    void expectHandedOverOnce(const PMImage& record) {
        auto photo = platformPhoto(record.md5());
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->completions, 1);
        std::vector<int64_t> offsets = chunkOffsets();
        std::vector<int64_t> unique = offsets;
        unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
        EXPECT_EQ(offsets, unique);
    }
    // Counts every /postAlarmContent request the simulator logged, whether or not it was accepted.
    size_t postsOfReports() {
        size_t n = 0;
        for (const auto& call : simulator.requests()) n += call.path == "/postAlarmContent";
        return n;
    }
};

// Both choices show the same alert with the number as its message. Only 呼叫 opens a URL, so exactly
// one tel URL is expected. The dash in 0755-110 is not part of the dialled URL.
TEST_F(ReportForm, EntryCallsThePoliceOnlyWhenTheRiderChoosesTo) {
    auto entry = openEntry();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->title(), "公交报警平台");
    for (const char* choice : {"取消", "呼叫"}) {
        ASSERT_TRUE(driver->tap("拨打报警电话").ok);
        ASSERT_TRUE(topAlert());
        EXPECT_EQ(topAlert()->title(), "");
        EXPECT_EQ(topAlert()->message(), "0755-110");
        EXPECT_TRUE(driver->alert(choice));
    }
    // A list of exactly one URL shows that 取消 opened nothing.
    EXPECT_EQ(kit::Application::shared().openedURLs(), (std::vector<std::string>{"tel://0755110"}));
    EXPECT_EQ(driver->runCommand("urls"), "tel://0755110");
}

// Without a camera, the entry's photo-first path and the form's camera button both show the same
// alert and present no picker.
TEST_F(ReportForm, WithoutACameraNoPickerOpens) {
    ImagePickerController::setCameraAvailable(false);
    auto entry = openEntry();
    entry->takePhoto();
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->message(), "您的设备不支持拍照");
    EXPECT_FALSE(entry->presentedViewController());
    driver->alert("确定");

    auto form = openForm();
    ASSERT_TRUE(driver->tap("拍照").ok);
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->message(), "您的设备不支持拍照");
    EXPECT_FALSE(form->presentedViewController());
}

// This test covers the photo-first path. A cancelled picker leaves the entry on top. A delivered
// photo opens the form with that photo already in it.
TEST_F(ReportForm, PhotoFirstOpensTheFormWithThatPhoto) {
    auto entry = openEntry();
    entry->takePhoto();
    driver->wait(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<ImagePickerController>(entry->presentedViewController()));
    ASSERT_EQ(driver->runCommand("camera cancel"), "ok");
    driver->wait(1);
    EXPECT_FALSE(entry->presentedViewController());
    EXPECT_EQ(top<AlarmListViewController>(), entry) << "a cancelled picker opens nothing";

    entry->takePhoto();
    driver->wait(1);
    ASSERT_TRUE(ImagePickerController::deliverPhoto(noisyPhoto(300, 200)));
    driver->wait(1);
    // The same background wait and main-loop pass as takePhoto. It is spelled out here because the
    // photo comes from the entry, not from the form's button.
    kit::dispatch::waitForBackgroundWork();
    kit::RunLoop::main().runFor(0);
    auto form = top<AlarmPlatformViewController>();
    ASSERT_TRUE(form);
    // One thumbnail and one stored-file record come from the single delivered photo.
    EXPECT_EQ(form->photos().size(), 1u);
    EXPECT_EQ(form->records().size(), 1u);
}

TEST_F(ReportForm, ChecksTheDescriptionAndTheMobileNumberBeforeSending) {
    struct Case {
        const char* description;
        const char* mobile;
        const char* alert;  // nullptr: sent
    };
    // The mobile check counts characters, not digits. Eleven Chinese characters pass, and ten
    // digits are refused.
    const std::vector<Case> cases = {
        {"", "13800138000", "请填写线索描述"},
        {"有人打架", "", "请确认手机号码是否输入正确"},
        {"有人打架", "1380013800", "请确认手机号码是否输入正确"},  // 10 characters
        {"有人打架", "电话号码一二三四五六七", nullptr},            // 11 of any kind
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.description) + " / " + c.mobile);
        auto form = openForm();
        fill(c.description, c.mobile);
        // Read per case, so posts from earlier cases do not count against this one.
        const size_t before = postsOfReports();
        ASSERT_TRUE(driver->tap("发送").ok);
        settle();
        if (c.alert) {
            ASSERT_TRUE(topAlert());
            EXPECT_EQ(topAlert()->title(), "提示");
            EXPECT_EQ(topAlert()->message(), c.alert);
            EXPECT_TRUE(driver->alert("确定"));
            EXPECT_EQ(postsOfReports(), before);
        } else {
            EXPECT_EQ(postsOfReports(), before + 1);
        }
        // The wait lets an accepted case's form close before the stack goes back to the entry,
        // without animation, for the next case.
        driver->wait(2);
        stack()->popToRootViewController(false);
    }
}

// The console reaches each field by what the form shows: the description by its
// placeholder, the two optional fields, which show the same placeholder, by outlet.
TEST_F(ReportForm, TheConsoleFindsEachFieldByWhatTheFormShows) {
    openForm();
    const std::string screen = driver->screenText();
    // Each screen line shows the class, the frame, the shown text in brackets and the outlet. The
    // description input is found by both its placeholder and its outlet.
    EXPECT_NE(screen.find("ASPlaceholderTextView (15, 76, 290, 96) \"[线索描述(必填)]\" @descriptionInput"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("\"[选填]\" @busLineInput"), std::string::npos) << screen;

    // A text that two fields share matches both fields. The tap fails and names both outlets, and
    // focus does not move.
    const auto twice = driver->tap("[选填]");
    EXPECT_FALSE(twice.ok);
    EXPECT_NE(twice.message.find("@busLineInput"), std::string::npos) << twice.message;
    EXPECT_NE(twice.message.find("@nameInput"), std::string::npos) << twice.message;
    EXPECT_EQ(kit::Responder::currentFirstResponder(), nullptr) << "nothing was tapped";

    ASSERT_TRUE(driver->tap("[线索描述(必填)]").ok);
    EXPECT_EQ(kit::Responder::currentFirstResponder(), driver->find("@descriptionInput"));
    ASSERT_TRUE(driver->tap("@busLineInput").ok);
    driver->type("21路");
    EXPECT_NE(driver->screenText().find("\"21路\" @busLineInput"), std::string::npos);
}

TEST_F(ReportForm, DescriptionStopsAt256Characters) {
    auto form = openForm();
    ASSERT_TRUE(driver->tap("@descriptionInput").ok);
    // 256 characters fill the field exactly. Typing "b" afterwards is an insertion at position
    // 256.
    driver->type(std::string(256, 'a'));
    // Typing goes on at the end: refused there.
    driver->type("b");
    auto input = std::dynamic_pointer_cast<kit::TextView>(driver->find("@descriptionInput"));
    ASSERT_TRUE(input);
    // The limit is measured in UTF-16 units. Insertion at the end, range {256, 0}, is refused.
    // Deletions of one unit at 10 or at 255 are still allowed.
    EXPECT_EQ(kit::text::utf16Length(input->text()), 256u);
    EXPECT_FALSE(form->shouldChangeTextInRange(*input, {256, 0}, "c"));
    EXPECT_TRUE(form->shouldChangeTextInRange(*input, {10, 1}, "")) << "deleting inside still works";
    EXPECT_TRUE(form->shouldChangeTextInRange(*input, {255, 1}, ""));
}

TEST_F(ReportForm, SendsTheReportWithItsFieldsAndHandsThePhotosOverOnSuccess) {
    openEntry();
    // Read before 我要举报 is tapped: the time label must show the moment the form opened, in
    // yyyy-MM-dd HH:mm:ss.
    const double opened = kit::Clock::currentTime();
    ASSERT_TRUE(driver->tap("我要举报").ok);
    driver->wait(1);
    auto form = top<AlarmPlatformViewController>();
    ASSERT_TRUE(form);
    kit::LocationSource::deliverFix(kit::Location(kCityCentre.latitude, kCityCentre.longitude));
    settle();
    auto timeLabel = std::dynamic_pointer_cast<kit::Label>(driver->find("@timeTv"));
    ASSERT_TRUE(timeLabel);
    EXPECT_EQ(timeLabel->text(), stringFromDate(opened, "yyyy-MM-dd HH:mm:ss"));
    auto place = std::dynamic_pointer_cast<kit::Label>(driver->find("@locationTv"));
    ASSERT_TRUE(place);
    // City then district, as the geocoder reply for kCityCentre gives them. GeocodeReply below
    // shows how the last locality and sublocality are chosen.
    EXPECT_EQ(place->text(), "深圳市福田区");

    fill("车上有人偷东西", "13800138000");
    ASSERT_TRUE(driver->tap("@busLineInput").ok);
    driver->type("21路");
    ASSERT_TRUE(driver->tap("@nameInput").ok);
    driver->type("李先生");
    // A portrait photo held sideways, and a small one already inside the box.
    takePhoto(noisyPhoto(3000, 2000, 1));
    kit::ImagePtr sideways = noisyPhoto(3000, 2000, 2);
    std::const_pointer_cast<kit::Image>(sideways)->setOrientation(kit::ImageOrientation::Right);
    takePhoto(std::const_pointer_cast<kit::Image>(sideways));
    takePhoto(noisyPhoto(400, 300, 3));
    ASSERT_EQ(form->records().size(), 3u);

    // Waiting 100 seconds separates the press from the opening. This shows that the report's time
    // field is the press moment, in whole seconds, and not the time on the label.
    driver->wait(100);
    const int64_t pressed = int64_t(kit::Clock::currentTime());
    ASSERT_TRUE(driver->tap("发送").ok);
    settle();

    const auto received = reports();
    ASSERT_EQ(received.size(), 1u);
    const kit::Value& report = received[0];
    EXPECT_EQ(report["description"].asString(), "车上有人偷东西");
    EXPECT_EQ(report["phone"].asString(), "13800138000");
    EXPECT_EQ(report["line"].asString(), "21路");
    EXPECT_EQ(report["name"].asString(), "李先生");
    EXPECT_EQ(report["time"].asString(), std::to_string(pressed)) << "the moment 发送 was pressed";
    EXPECT_EQ(report["location"].asString(), form->address());
    EXPECT_NE(form->address(), "");
    EXPECT_EQ(report["posmaptype"].asString(), "G_NORMAL_MAP");
    // Latitude and longitude are sent as text with six decimals of the form's coordinate.
    EXPECT_EQ(report["lat"].asString(), kit::text::format("%.6f", form->coordinate().latitude));
    EXPECT_EQ(report["lng"].asString(), kit::text::format("%.6f", form->coordinate().longitude));

    std::string pic;
    // The longer side is fitted to 1024 and the other side is scaled with it. For example, 2000 ×
    // 1024 / 3000 = 682.67 rounds to 683. The Right-oriented photo is stored upright as 683×1024.
    // The 400×300 photo stays the same.
    const std::pair<int, int> fitted[] = {{1024, 683}, {683, 1024}, {400, 300}};
    for (size_t i = 0; i < form->records().size(); ++i) {
        const auto& record = form->records()[i];
        // The pic field is md5_size for each record in record order, joined by semicolons. For
        // example: "<md5a>_120345;<md5b>_98765;<md5c>_20111".
        pic += (i ? ";" : "") + record->md5() + "_" + std::to_string(record->size());
        // Each stored file must match its record's size and MD5, and must decode as a JPEG.
        auto bytes = kit::paths::readFile(record->path());
        ASSERT_TRUE(bytes);
        EXPECT_EQ(int64_t(bytes->size()), record->size());
        EXPECT_EQ(Public::md5FromData(*bytes), record->md5());
        auto stored = kit::Image::fromJPEG(*bytes);
        ASSERT_TRUE(stored) << "stored as JPEG";
        EXPECT_EQ(std::make_pair(stored->pixelWidth(), stored->pixelHeight()), fitted[i]) << i;
    }
    EXPECT_EQ(report["pic"].asString(), pic);

    // Accepted: the form closes half a second later and the photos upload.
    EXPECT_EQ(testing_support::toast(), "");
    driver->wait(1);
    EXPECT_EQ(testing_support::toast(), "发送成功");
    EXPECT_FALSE(top<AlarmPlatformViewController>());
    settle();
    for (const auto& record : form->records()) {
        auto photo = platformPhoto(record->md5());
        ASSERT_TRUE(photo);
        EXPECT_TRUE(photo->complete);
        EXPECT_EQ(photo->completions, 1);
    }
    EXPECT_EQ(kit::StatusBarNotice::shownTexts().back(), "图片发送成功");
}

// The refusal comes as an envelope error with errcode 10000. The form stays open, no chunk is
// sent, and the uploader's queue stays empty, because photos are handed over only after
// acceptance.
TEST_F(ReportForm, ARefusedReportKeepsTheFormAndHandsNoPhotoOver) {
    auto form = openForm();
    fill("车上有人偷东西", "13800138000");
    takePhoto(noisyPhoto(200, 200));
    sim::Fault refused;
    refused.kind = Kind::Envelope;
    refused.errcode = 10000;
    simulator.setFault("/postAlarmContent", refused);
    ASSERT_TRUE(driver->tap("发送").ok);
    settle();
    driver->wait(1);
    EXPECT_EQ(top<AlarmPlatformViewController>(), form);
    EXPECT_TRUE(chunkRequests().empty());
    EXPECT_TRUE(ImageHTTPUploadManager::sharedManager()->datas().empty());

    // Sent again, the same report goes through.
    ASSERT_TRUE(driver->tap("发送").ok);
    settle();
    driver->wait(1);
    settle();
    // Two posts: the refused request and the accepted one. The photo then reaches the platform.
    EXPECT_EQ(postsOfReports(), 2u);
    EXPECT_TRUE(platformPhoto(form->records()[0]->md5()));
}

// The answer to the first post is delayed 0.3 s. awaitRequests makes sure that post is in flight
// before 发送 is pressed a second time.
TEST_F(ReportForm, SendingAgainWhileTheFirstIsOutHandlesOneAnswer) {
    auto form = openForm();
    fill("车上有人偷东西", "13800138000");
    takePhoto(noisyPhoto(500, 400));
    sim::Fault late;
    late.kind = Kind::Delay;
    late.delay = 0.3;
    simulator.setFault("/postAlarmContent", late);
    const size_t before = simulator.requests().size();
    ASSERT_TRUE(driver->tap("发送").ok);
    ASSERT_TRUE(awaitRequests(before + 1));
    ASSERT_TRUE(driver->tap("发送").ok);
    settle();
    driver->wait(1);
    settle();
    // Both presses post. Still, the photo is handed over only once, and only one upload-success
    // notice is shown.
    EXPECT_EQ(postsOfReports(), 2u) << "sent once more";
    const auto& queueBefore = ImageHTTPUploadManager::sharedManager()->datas();
    EXPECT_TRUE(queueBefore.empty());
    expectHandedOverOnce(*form->records()[0]);
    EXPECT_EQ(std::count(kit::StatusBarNotice::shownTexts().begin(), kit::StatusBarNotice::shownTexts().end(),
                         "图片发送成功"),
              1);
}

// Between the acceptance and the closing half a second later the form is still on
// screen: 发送 pressed then sends nothing, and the photos are handed over once.
TEST_F(ReportForm, AnAcceptedReportIsNotSentAgainBeforeTheFormCloses) {
    // This test covers the half-second window between acceptance and the form closing.
    auto form = openForm();
    fill("车上有人偷东西", "13800138000");
    takePhoto(noisyPhoto(300, 200));
    ASSERT_TRUE(driver->tap("发送").ok);
    settle();
    ASSERT_EQ(reports().size(), 1u);
    ASSERT_EQ(top<AlarmPlatformViewController>(), form) << "still open: it closes 0.5 s after the acceptance";
    EXPECT_TRUE(driver->tap("发送").ok);
    // Also called directly, so the send is blocked whether or not the tap reaches this method.
    form->sendData2Server();
    settle();
    driver->wait(1);
    settle();
    EXPECT_FALSE(top<AlarmPlatformViewController>());
    EXPECT_EQ(postsOfReports(), 1u);
    EXPECT_EQ(reports().size(), 1u);
    expectHandedOverOnce(*form->records()[0]);
}

// Send is pressed in the same turn the photo arrives.
TEST_F(ReportForm, SendWaitsForPhotosStillBeingWritten) {
    auto form = openForm();
    fill("车上有人偷东西", "13800138000");
    ASSERT_TRUE(driver->tap("拍照").ok);
    driver->wait(1);
    // Pressed in the same turn as the photo arrives: its file cannot be written yet.
    ASSERT_TRUE(ImagePickerController::deliverPhoto(noisyPhoto(800, 600)));
    form->sendData2Server();
    // The photo's file is still being written. The report must wait for it instead of leaving it
    // out of the pic field.
    EXPECT_EQ(form->photosInProgress(), 1);
    settle();
    kit::dispatch::waitForBackgroundWork();
    settle();
    ASSERT_EQ(reports().size(), 1u);
    ASSERT_EQ(form->records().size(), 1u);
    EXPECT_EQ(reports()[0]["pic"].asString(),
              form->records()[0]->md5() + "_" + std::to_string(form->records()[0]->size()));
}

// A plain file put where the photos folder should be makes the photo's file impossible to write.
TEST_F(ReportForm, APhotoWhoseFileCannotBeWrittenLeavesTheStrip) {
    auto form = openForm();
    const std::string photos = kit::paths::join(kit::paths::documents(), "photos");
    kit::paths::removeItem(photos);
    ASSERT_TRUE(kit::paths::writeFileAtomically(photos, "not a folder"));
    takePhoto(noisyPhoto(300, 300));
    EXPECT_TRUE(form->photos().empty());
    EXPECT_TRUE(form->records().empty());
    EXPECT_EQ(testing_support::toast(), "照片保存失败，请重新拍照");
    // With no photo left, the camera button goes back to the first slot at x = 15.
    EXPECT_EQ(form->cameraBtn()->frame().origin.x, 15);
}

TEST_F(ReportForm, SixPhotosHideTheCameraAndTheStripShowsTheLast) {
    auto form = openForm();
    // Each photo moves the camera button one 91-point slot to the right, by 91 × n + 10. After one
    // photo it sits at 101, after five at 465.
    for (int i = 0; i < AlarmPlatformViewController::kMaxPhotos; ++i) {
        takePhoto(noisyPhoto(120, 90, uint32_t(i + 1)));
        const double n = i + 1;
        if (n < 6) {
            EXPECT_EQ(form->cameraBtn()->frame().origin.x, 91 * n + 10);
        }
    }
    // At the sixth photo the button is given a zero size. A tap then opens no picker.
    EXPECT_EQ(form->cameraBtn()->frame().size, kit::Size(0, 0));
    driver->tap("拍照");
    driver->wait(1);
    EXPECT_FALSE(form->presentedViewController()) << "no seventh photo";
    auto strip = form->photoStrip();
    // Six slots make a content width of 546. The offset scrolls the strip so its last slot ends at
    // the right edge.
    EXPECT_EQ(strip->contentSize().width, 91 * 6);
    EXPECT_EQ(strip->contentOffset().x, 91 * 6 - strip->bounds().size.width);
    // Six files, none written over another within the same second.
    std::set<std::string> paths;
    for (const auto& record : form->records()) paths.insert(record->path());
    EXPECT_EQ(paths.size(), 6u);
}

TEST_F(ReportForm, TheEntryAndTheFormReachTheFootOfTheScreenAndPhotosKeepTheirShape) {
    // Opened by the console's shortcut from the lines tab, whose bar shows.
    auto entry = openEntry();
    ASSERT_TRUE(entry);
    const double screenHeight = kit::Device::current().screenSize.height;
    // The view's bounds are converted to window coordinates. The bottom edge must reach the screen
    // height, leaving no gap for a tab bar.
    auto foot = [](kit::ViewController& screen) {
        const auto& view = screen.view();
        return view->convertRectTo(view->bounds(), nullptr).maxY();
    };
    EXPECT_EQ(foot(*entry), screenHeight) << "no band where the tab bar was";
    // Keeps a screenshot under this name for inspection.
    testing_support::keepShot(*driver, "report-entry");

    ASSERT_TRUE(driver->tap("我要举报").ok);
    driver->wait(1);
    auto form = top<AlarmPlatformViewController>();
    ASSERT_TRUE(form);
    EXPECT_EQ(foot(*form), screenHeight) << "no band where the tab bar was";

    // A landscape photo and a portrait one: a ring in each shows whether a thumbnail
    // is squeezed.
    auto ring = [](double width, double height) {
        return kit::GraphicsContext::render({width, height}, 1, [&](kit::GraphicsContext& g) {
            g.setFillColor(kit::Color::rgb255(90, 160, 220));
            g.fillRect({0, 0, width, height});
            const double r = std::min(width, height) * 0.4;
            g.setFillColor(kit::Color::white());
            g.addPath(kit::Path::roundedRect({width / 2 - r, height / 2 - r, 2 * r, 2 * r}, r));
            g.fillPath();
        });
    };
    takePhoto(ring(400, 300));
    takePhoto(ring(300, 400));
    auto strip = form->photoStrip();
    // Thumbnails are found by their accessibility names, 照片1 and 照片2, in the order they were
    // taken.
    for (const char* name : {"照片1", "照片2"}) {
        SCOPED_TRACE(name);
        auto photo = std::dynamic_pointer_cast<kit::ImageView>(driver->find(name));
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->contentMode(), kit::ContentMode::ScaleAspectFill) << "filled, not stretched";
        EXPECT_TRUE(photo->clipsToBounds());
        // Whole within the strip as it shows now.
        const kit::Rect shown = photo->convertRectTo(photo->bounds(), strip.get());
        EXPECT_TRUE(strip->bounds().contains(shown)) << shown.toString() << " in " << strip->bounds().toString();
    }
    testing_support::keepShot(*driver, "report-form");
}

// This test covers three ways to end up without an address: a fix the geocoder cannot place, a
// location failure, and a geocoder error. Each one gives the same label and an empty address.
TEST_F(ReportForm, ThePlaceLabelSaysWhenNoAddressWasFound) {
    struct Case {
        const char* name;
        std::function<void(sim::Simulator&)> locate;
    };
    const std::vector<Case> cases = {
        {"outside every city", [](sim::Simulator&) { kit::LocationSource::deliverFix(kit::Location(30.0, 100.0)); }},
        {"no position", [](sim::Simulator&) { kit::LocationSource::deliverFailure({kit::LocationError::LocationUnknown, ""}); }},
        {"the geocoder failing",
         [](sim::Simulator& simulator) {
             sim::Fault f;
             f.kind = Kind::Status;
             simulator.setFault("/maps/api/geocode/json", f);
             kit::LocationSource::deliverFix(kit::Location(kCityCentre.latitude, kCityCentre.longitude));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened without a fix, so each case supplies its own location outcome.
        auto form = openForm(std::nullopt);
        c.locate(simulator);
        settle();
        auto place = std::dynamic_pointer_cast<kit::Label>(driver->find("@locationTv"));
        ASSERT_TRUE(place);
        EXPECT_EQ(place->text(), "获取地址失败");
        EXPECT_EQ(form->address(), "");
        // Faults are cleared and the stack is reset, so the next case starts with a working
        // geocoder on a fresh form.
        simulator.clearFaults();
        stack()->popToRootViewController(false);
        driver->wait(1);
    }
}

// Locality and sublocality each appear twice. The last of each is taken, locality first: 乙市 + 二区
// gives 乙市二区. formatted_address is passed back unchanged.
TEST(GeocodeReply, TakesTheLastLocalityAndSublocality) {
    auto component = [](const char* name, const char* type) {
        return kit::Value::dictionary({{"long_name", name}, {"types", kit::Value::array({type, "political"})}});
    };
    kit::Value reply = kit::Value::dictionary(
        {{"status", "OK"},
         {"results", kit::Value::array({kit::Value::dictionary(
                         {{"formatted_address", "中国广东省深圳市南山区"},
                          {"address_components",
                           kit::Value::array({component("一区", "sublocality"), component("甲市", "locality"),
                                              component("二区", "sublocality"), component("乙市", "locality"),
                                              component("路", "route")})}})})}});
    std::string formatted;
    EXPECT_EQ(AlarmPlatformViewController::placeFromGeocode(reply, &formatted), "乙市二区");
    EXPECT_EQ(formatted, "中国广东省深圳市南山区");

    // These replies give no place: a non-OK status, empty or missing results, a top level that is
    // not an object, and a result that is not an object.
    for (const char* bad : {R"({"status":"ZERO_RESULTS","results":[]})", R"({"status":"OK","results":[]})",
                            R"({"status":"OK"})", R"([1])", R"({"status":"OK","results":[7]})"}) {
        auto value = kit::Value::parseJSON(bad);
        ASSERT_TRUE(value);
        std::string f;
        EXPECT_FALSE(AlarmPlatformViewController::placeFromGeocode(*value, &f)) << bad;
    }
}

}  // namespace
