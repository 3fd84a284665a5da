/*
 * An incident report form: a description, phone, bus line and name, the time and place at opening,
 * and up to kMaxPhotos camera photos, all sent as one POST. viewDidLoad wires the outlets and
 * keyboard observers. makeViewAndInitData then adds the camera button, starts a location fix that
 * leads to a reverse geocode for the place label, and adds any photo passed in through setInfo.
 * Each photo is shown at once and saved as a JPEG on a background queue; photoFinished, on the
 * main thread, either keeps the file record or drops the photo. sendData2Server validates the
 * form, shows one overlay and waits for pending saves before postReport. A successful
 * reportAnswered locks the form, pops it after kPopDelay and hands the saved records to the upload
 * manager.
 */
#include "report/AlarmPlatformViewController.h"

#include <cerrno>

#include "core/LocationManager.h"
#include "core/PublicChecksums.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "report/ImageHTTPUploadManager.h"
#include "util/DateHelpers.h"
#include "util/DictionaryHelpers.h"
#include "util/ImageHelpers.h"
#include "util/ViewHelpers.h"

using kit::Value;

namespace {

constexpr const char* kTitle = "公交报警平台";
constexpr const char* kNoAddress = "获取地址失败";
// The margin around the photo strip and the gap left by each thumbnail.
constexpr double kStripMargin = 15;
constexpr double kPhotoWidth = 76;
// One thumbnail's stride: a 76-point width plus a 15-point gap.
constexpr double kPhotoStep = 91;
constexpr double kPhotoCorner = 5;

// A notice with a single OK button and no delegate.
void alert(const std::string& message) {
    kit::make<kit::AlertView>("提示", message, nullptr, "确定")->show();
}

// The folder inside documents where photoSave2Documents writes.
std::string photosFolder() { return kit::paths::join(kit::paths::documents(), "photos"); }

}  // namespace

AlarmPlatformViewController::AlarmPlatformViewController() {
    setNibName("AlarmPlatformViewController");
    // The form takes the tab bar's room whoever opens it: it hides the shell's bar.
    setHidesBottomBarWhenPushed(true);
}

// This removes the keyboard observers added in viewDidLoad, so no notification reaches a destroyed
// form.
AlarmPlatformViewController::~AlarmPlatformViewController() {
    kit::NotificationCenter::defaultCenter().removeObserver(this);
}

void AlarmPlatformViewController::viewDidLoad() {
    PMViewController::viewDidLoad();
    auto self = this->self<AlarmPlatformViewController>();
    std::weak_ptr<kit::Object> target = self;

    // A fixed 60×30 button becomes the right bar item. Its target is held weakly, so pressing it
    // after the screen has gone does nothing.
    auto send = kit::make<kit::Button>(kit::ButtonType::Custom, kit::Rect(264, 0, 60, 30));
    send->setBackgroundImage(kit::Image::named("rightSendbtn.png"));
    send->setTitle("发送");
    send->setTitleColor(kit::Color::white());
    send->setTitleColor(kit::Color::gray(), kit::ControlStateHighlighted);
    std::weak_ptr<AlarmPlatformViewController> weak = self;
    send->addTarget(target, [weak](kit::Control&) {
        if (auto screen = weak.lock()) screen->sendData2Server();
    }, kit::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(kit::make<kit::BarButtonItem>(send));
    setTitle(kTitle);

    descriptionInput_ = outlet<ASPlaceholderTextView>("descriptionInput");
    mobileInput_ = outlet<kit::TextField>("mobileInput");
    busLineInput_ = outlet<kit::TextField>("busLineInput");
    nameInput_ = outlet<kit::TextField>("nameInput");
    timeTv_ = outlet<kit::Label>("timeTv");
    locationTv_ = outlet<kit::Label>("locationTv");
    bgScrollView_ = outlet<kit::ScrollView>("bgScrollView");
    scrollView_ = outlet<kit::ScrollView>("scrollView");
    bgBtn_ = outlet<kit::Button>("bgBtn");

    auto fieldDelegate = std::static_pointer_cast<kit::TextFieldDelegate>(self);
    // This screen delegates each field: that delegation gives the return-key chain and the scroll
    // on editing.
    for (const auto& field : {mobileInput_, busLineInput_, nameInput_}) {
        if (!field) continue;
        field->setDelegate(fieldDelegate);
        field->setText("");
    }
    if (descriptionInput_) {
        descriptionInput_->setDelegate(std::static_pointer_cast<kit::TextViewDelegate>(self));
        descriptionInput_->setText("");
        descriptionInput_->setTextColor(kit::Color::black());
    }
    // The form's lists start empty on every load.
    photos_.clear();
    records_.clear();
    address_.clear();

    auto& center = kit::NotificationCenter::defaultCenter();
    // Keyboard notifications adjust bgScrollView_'s content size; the observers are removed in the
    // destructor.
    center.addObserver(self, kit::Keyboard::didShowNotification, &AlarmPlatformViewController::keyboardWasShown);
    center.addObserver(self, kit::Keyboard::didHideNotification, &AlarmPlatformViewController::keyboardWasHidden);
    // This needs scrollView_ and descriptionInput_ from the outlets above.
    makeViewAndInitData();
}

std::function<void(kit::Control&)> AlarmPlatformViewController::actionNamed(const std::string& name) {
    std::weak_ptr<AlarmPlatformViewController> weak = weakSelf<AlarmPlatformViewController>();
    auto run = [weak](void (AlarmPlatformViewController::*action)()) {
        return [weak, action](kit::Control&) {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    // These are the names the layout file uses; any other name gets an empty function.
    if (name == "onViewKeyboardHidden") return run(&AlarmPlatformViewController::onViewKeyboardHidden);
    if (name == "sendData2Server") return run(&AlarmPlatformViewController::sendData2Server);
    return nullptr;
}

void AlarmPlatformViewController::makeViewAndInitData() {
    // The camera button fills the strip's height minus the margins: a 110-point strip, the
    // fallback, gives 80.
    const double stripHeight = scrollView_ ? scrollView_->bounds().size.height : 110;
    std::weak_ptr<AlarmPlatformViewController> weak = weakSelf<AlarmPlatformViewController>();
    cameraBtn_ = buttonWithFrame(kit::Rect(kStripMargin, kStripMargin, kPhotoWidth, stripHeight - 2 * kStripMargin),
                                 weakSelf<kit::Object>(), [weak](kit::Control&) {
                                     if (auto screen = weak.lock()) screen->takePhoto();
                                 },
                                 kit::Image::named("cameraBtn.png"));
    cameraBtn_->setAccessibilityLabel("拍照");
    if (scrollView_) scrollView_->addSubview(cameraBtn_);
    if (descriptionInput_) descriptionInput_->setPlaceholder("线索描述(必填)");

    auto locator = LocationManager::sharedManager();
    // The corrective mode is on only for this fix: either handler switches it off again.
    locator->setCorrective(true);
    locator->startUpdatingLocationWithSuccessHandler(
        [weak](const kit::Location& location) {
            LocationManager::sharedManager()->setCorrective(false);
            auto screen = weak.lock();
            if (!screen) return;
            // The coordinate is kept even if geocoding fails, so the report still carries lat and
            // lng.
            screen->coordinate_ = location.coordinate();
            screen->getDetailAddressFromGoogle(location.coordinate(), "zh-CN");
        },
        [weak](const std::optional<kit::LocationError>&) {
            LocationManager::sharedManager()->setCorrective(false);
            // On failure the label shows kNoAddress and address_ stays empty.
            if (auto screen = weak.lock(); screen && screen->locationTv_) screen->locationTv_->setText(kNoAddress);
        });

    // The label shows the time the form opened; the report itself uses sendTime_, taken when
    // sending.
    if (timeTv_) timeTv_->setText(stringFromDate(kit::Clock::currentTime()));
    // info_ comes from setInfo before loading. A form opened without media gets nullopt, and
    // nothing is added.
    makePhotofromCamera(info_);
}

std::string AlarmPlatformViewController::stringFromDate(double date) {
    return ::stringFromDate(date, "yyyy-MM-dd HH:mm:ss");
}

// --- The place ---

std::optional<std::string> AlarmPlatformViewController::placeFromGeocode(const Value& reply,
                                                                         std::string* formattedAddress) {
    // The result is nullopt unless status is OK and the first result is a dictionary.
    // formattedAddress is filled from that first result, even when it has no address components.
    if (!reply.isDictionary() || textValueForKey(reply, "status", "") != "OK") return std::nullopt;
    const Value* results = reply.find("results");
    if (!results || !results->isArray() || results->size() == 0) return std::nullopt;
    const Value& first = results->asArray().front();
    if (!first.isDictionary()) return std::nullopt;
    if (formattedAddress) *formattedAddress = textValueForKey(first, "formatted_address", "");
    std::string city, district;
    if (const Value* components = first.find("address_components"); components && components->isArray()) {
        for (const Value& component : components->asArray()) {
            if (!component.isDictionary()) continue;
            const Value* types = component.find("types");
            // Only the first entry of each component's types list is read, and a later component
            // of the same type overwrites an earlier one.
            if (!types || !types->isArray() || types->size() == 0 || !types->asArray().front().isString()) continue;
            const std::string& type = types->asArray().front().asString();
            if (type == "locality") city = textValueForKey(component, "long_name", "");
            else if (type == "sublocality") district = textValueForKey(component, "long_name", "");
        }
    }
    // Example: a locality component named A and a sublocality named B give "AB". With neither, the
    // result is an empty string rather than nullopt, so the label is left blank instead of showing
    // kNoAddress.
    return city + district;
}

void AlarmPlatformViewController::getDetailAddressFromGoogle(kit::Coordinate2D coordinate,
                                                             const std::string& language) {
    // The host is read from settings on each request.
    const std::string url = "http://" + kit::Settings::shared().string("hosts.geocoder") + "/maps/api/geocode/json";
    // The %f format gives six decimals, with latitude first.
    const Value parameters = Value::dictionary({
        {"latlng", Value(kit::text::format("%f,%f", coordinate.latitude, coordinate.longitude))},
        {"sensor", Value("true")},
        {"language", Value(language)},
    });
    RequestOptions options;
    // placeFromGeocode reads status and results from the top level of result.data().
    options.returnDataFromKey = false;
    std::weak_ptr<AlarmPlatformViewController> weak = weakSelf<AlarmPlatformViewController>();
    TarvexEngine::shareEngine()->pathURL(url, parameters, "GET", options, this, [weak](const ApiResult& result) {
        auto screen = weak.lock();
        if (!screen) return;
        std::string formatted;
        std::optional<std::string> place = result.ok() ? placeFromGeocode(result.data(), &formatted) : std::nullopt;
        // address_ holds the full formatted address for the report, while the label shows only
        // city and district. A failed lookup leaves address_ unchanged.
        if (place) screen->address_ = formatted;
        if (screen->locationTv_) screen->locationTv_->setText(place ? *place : kNoAddress);
    });
}

// --- Photos ---

bool AlarmPlatformViewController::isCameraAvailable() const {
    return kit::services::ImagePickerController::isSourceTypeAvailable(
        kit::services::ImagePickerController::SourceType::Camera);
}

void AlarmPlatformViewController::takePhoto() {
    if (!isCameraAvailable()) {
        alert("您的设备不支持拍照");
        return;
    }
    auto picker = kit::make<kit::services::ImagePickerController>();
    picker->setSourceType(kit::services::ImagePickerController::SourceType::Camera);
    picker->setDelegate(std::static_pointer_cast<kit::services::ImagePickerControllerDelegate>(
        self<AlarmPlatformViewController>()));
    presentViewController(picker, true);
}

void AlarmPlatformViewController::didFinishPickingMedia(kit::services::ImagePickerController& picker,
                                                        const kit::services::PickedMedia& media) {
    // The photo joins the strip first, then the picker is closed.
    makePhotofromCamera(media);
    picker.dismissViewController(true);
}

void AlarmPlatformViewController::imagePickerControllerDidCancel(kit::services::ImagePickerController& picker) {
    picker.dismissViewController(true);
}

std::shared_ptr<PMImage> AlarmPlatformViewController::photoSave2Documents(const std::string& jpeg,
                                                                          const std::string& folder, double when) {
    // The stem comes from the save time to the second. A second photo in the same second gets
    // IMG-<time>-2.jpg, then -3, and so on.
    const std::string stem = kit::paths::join(folder, "IMG-" + ::stringFromDate(when, "yyyyMMddHHmmss"));
    // Two photos saved within one second must not share a file: a record already
    // points at the first.
    for (int copy = 1;; ++copy) {
        const std::string path = copy == 1 ? stem + ".jpg" : stem + "-" + std::to_string(copy) + ".jpg";
        // The loop ends only when a write succeeds or fails with an errno other than EEXIST; on
        // such a failure the result is null.
        if (kit::paths::writeNewFileAtomically(path, jpeg)) {
            auto record = std::make_shared<PMImage>();
            record->setPath(path);
            // The record keeps the size and MD5 of exactly the bytes written.
            record->setSize(int64_t(jpeg.size()));
            record->setMd5(Public::md5FromData(jpeg));
            return record;
        }
        if (errno != EEXIST) return nullptr;
    }
}

void AlarmPlatformViewController::makePhotofromCamera(const std::optional<kit::services::PickedMedia>& info) {
    // No media, or media without an original image, adds nothing.
    if (!info || !info->originalImage) return;
    const kit::ImagePtr photo = info->originalImage;
    // Shown at once; the file follows from the background.
    photos_.push_back(photo);
    // The count of saves not yet reported back; sendData2Server waits while it is above zero.
    ++photosInProgress_;
    makePhotoOnShow();

    std::weak_ptr<AlarmPlatformViewController> weak = weakSelf<AlarmPlatformViewController>();
    // The folder is worked out here on the main thread and passed into the background block.
    const std::string folder = photosFolder();
    kit::dispatch::async(kit::dispatch::Priority::Default, [weak, photo, folder] {
        // Turned upright and fitted in one drawing: no upright copy of the whole photo.
        kit::ImagePtr fitted = image(*photo, {kPhotoBox, kPhotoBox});
        std::shared_ptr<PMImage> record;
        if (fitted) {
            const std::string jpeg = fitted->toJPEG(kPhotoQuality);
            // A failed resize or an empty JPEG leaves the record null, and photoFinished then
            // takes the photo back out.
            if (!jpeg.empty()) record = photoSave2Documents(jpeg, folder, kit::Clock::currentTime());
        }
        // The record list belongs to the main thread, where sending reads it.
        kit::dispatch::main([weak, photo, record] {
            if (auto screen = weak.lock()) screen->photoFinished(photo, record);
        });
    });
}

// Runs on the main thread. records_ fills in the order the saves finish.
void AlarmPlatformViewController::photoFinished(const kit::ImagePtr& photo, std::shared_ptr<PMImage> record) {
    --photosInProgress_;
    if (record) {
        records_.push_back(std::move(record));
    } else {
        // A photo without a file would look attached but never reach the platform.
        std::erase(photos_, photo);
        makePhotoOnShow();
        showTip("照片保存失败，请重新拍照");
    }
    // The last pending save sends a report that is waiting, with or without a photo that failed.
    if (sendWaiting_ && photosInProgress_ == 0) {
        sendWaiting_ = false;
        postReport();
    }
}

// Rebuilds every thumbnail on each call. Photo i sits at x = 91·i − 81 (10, 101, 192…). With n
// photos below the limit the camera button sits at 15 when n is 0, else at 91·n + 10; n = 2 puts
// it at 192, where the third photo will go. The content width is 91·n + 91, so 273 for two photos.
void AlarmPlatformViewController::makePhotoOnShow() {
    if (!scrollView_ || !cameraBtn_) return;
    const double stripHeight = scrollView_->bounds().size.height;
    const double photoHeight = stripHeight - 2 * kStripMargin;
    for (const auto& view : photoViews_) view->removeFromSuperview();
    photoViews_.clear();
    const int n = int(photos_.size());
    for (int i = 1; i <= n; ++i) {
        auto view = kit::make<kit::ImageView>(kit::Rect(kPhotoStep * i - 81, kStripMargin, kPhotoWidth, photoHeight));
        view->setImage(photos_[size_t(i - 1)]);
        // A photo of any shape fills its thumbnail without being squeezed.
        view->setContentMode(kit::ContentMode::ScaleAspectFill);
        view->layer().cornerRadius = kPhotoCorner;
        view->layer().masksToBounds = true;
        view->setClipsToBounds(true);
        view->setAccessibilityLabel("照片" + std::to_string(i));
        scrollView_->addSubview(view);
        photoViews_.push_back(view);
    }
    if (n < kMaxPhotos) {
        const double x = n == 0 ? kStripMargin : kPhotoStep * n + 10;
        cameraBtn_->setFrame({x, kStripMargin, kPhotoWidth, photoHeight});
    } else {
        // At the limit the button shrinks to zero size in place, so it cannot be pressed.
        cameraBtn_->setFrame({cameraBtn_->frame().origin.x, kStripMargin, 0, 0});
    }
    const double contentWidth = n < kMaxPhotos ? kPhotoStep * n + kPhotoStep : kPhotoStep * n;
    scrollView_->setContentSize({contentWidth, photoHeight});
    const double stripWidth = scrollView_->bounds().size.width;
    // Example: with a 320-point strip and 364 points of content, the strip scrolls to 44 so the
    // newest item is visible.
    if (contentWidth > stripWidth) scrollView_->setContentOffset({contentWidth - stripWidth, 0}, true);
}

// --- Keyboard and inputs ---

void AlarmPlatformViewController::keyboardWasShown(const kit::Notification& notification) {
    if (!bgScrollView_) return;
    const kit::Rect frame = bgScrollView_->frame();
    // The content becomes the frame plus the keyboard's height, so the form can scroll above the
    // keyboard.
    bgScrollView_->setContentSize(
        {frame.size.width, frame.size.height + kit::Keyboard::frameBegin(notification).size.height});
}

void AlarmPlatformViewController::keyboardWasHidden(const kit::Notification& notification) {
    if (!bgScrollView_) return;
    kit::Size size = bgScrollView_->contentSize();
    // The hide subtracts the keyboard height reported by its own notification.
    size.height -= kit::Keyboard::frameBegin(notification).size.height;
    bgScrollView_->setContentSize(size);
}

void AlarmPlatformViewController::textViewDidBeginEditing(kit::TextView&) {
    if (!bgScrollView_) return;
    // Screens at least 568 points tall scroll by 100, shorter ones by 170, to keep the description
    // visible.
    const bool tallPhone = kit::Device::current().screenBounds().size.height >= 568;
    bgScrollView_->setContentOffset({0, tallPhone ? 100.0 : 170.0}, true);
}

void AlarmPlatformViewController::textFieldDidBeginEditing(kit::TextField&) {
    // The form only scrolls down to 120 and never back up.
    if (bgScrollView_ && bgScrollView_->contentOffset().y < 120) bgScrollView_->setContentOffset({0, 120}, true);
}

// The return key moves from phone to bus line, then to name, then to the description.
bool AlarmPlatformViewController::textFieldShouldReturn(kit::TextField& textField) {
    if (&textField == mobileInput_.get() && busLineInput_) busLineInput_->becomeFirstResponder();
    else if (&textField == busLineInput_.get() && nameInput_) nameInput_->becomeFirstResponder();
    else if (&textField == nameInput_.get() && descriptionInput_) descriptionInput_->becomeFirstResponder();
    return true;
}

bool AlarmPlatformViewController::shouldChangeTextInRange(kit::TextView&, kit::TextRange range, const std::string&) {
    // Only the start of an edit is checked. With a limit L, typing at position L is refused, while
    // deleting the last character (location L − 1) is allowed.
    return range.location < kDescriptionLimit;
}

void AlarmPlatformViewController::onViewKeyboardHidden() {
    // Every input gives up the keyboard; this also runs as the background button's layout action.
    if (descriptionInput_) descriptionInput_->resignFirstResponder();
    for (const auto& field : {mobileInput_, busLineInput_, nameInput_})
        if (field) field->resignFirstResponder();
}

// --- Sending ---

bool AlarmPlatformViewController::checkInputValid() const {
    // More than 10 UTF-16 units are needed, so 11 digits pass and 10 fail. The characters
    // themselves are not checked.
    return mobileInput_ && kit::text::utf16Length(mobileInput_->text()) > 10;
}

void AlarmPlatformViewController::sendData2Server() {
    // One form is one report: a press between the acceptance and the closing would send
    // it, and hand its photos over, a second time.
    if (accepted_) return;
    // The description only needs to be non-empty.
    if (!descriptionInput_ || descriptionInput_->text().empty()) {
        alert("请填写线索描述");
        return;
    }
    if (!checkInputValid()) {
        alert("请确认手机号码是否输入正确");
        return;
    }
    // The report's time is in whole seconds, taken at the press.
    sendTime_ = int64_t(kit::Clock::currentTime());
    onViewKeyboardHidden();
    // A report sent again replaces the one still out: its answer is never handled.
    if (request_) request_->cancel();
    request_.reset();
    // Bumping the generation makes any answer to an earlier send be ignored, even one already on
    // its way.
    ++reportGeneration_;
    // One overlay however often the rider presses: one answer hides it.
    if (!hudShown_) showHUDFromTitle("发送中...");
    hudShown_ = true;
    // The report waits for pending photo saves, and photoFinished calls postReport once they are
    // done.
    if (photosInProgress_ > 0) {
        sendWaiting_ = true;
        return;
    }
    postReport();
}

void AlarmPlatformViewController::postReport() {
    // The inputs are read now rather than at the press, so edits made while saves were pending are
    // included.
    PMAlarm alarm;
    alarm.name = nameInput_ ? nameInput_->text() : "";
    alarm.phone = mobileInput_ ? mobileInput_->text() : "";
    alarm.content = descriptionInput_ ? descriptionInput_->text() : "";
    alarm.line_name = busLineInput_ ? busLineInput_->text() : "";
    alarm.address = address_;
    alarm.date = sendTime_;
    alarm.coordinate = coordinate_;
    alarm.images = records_;

    // The time is sent as decimal seconds; lat and lng are sent with six decimals.
    const Value fields = Value::dictionary({
        {"description", Value(alarm.content)},
        {"time", Value(std::to_string(alarm.date))},
        {"line", Value(alarm.line_name)},
        {"location", Value(alarm.address)},
        {"name", Value(alarm.name)},
        {"phone", Value(alarm.phone)},
        {"pic", Value(alarm.picField())},
        {"posmaptype", Value("G_NORMAL_MAP")},
        {"lat", Value(kit::text::format("%.6f", alarm.coordinate.latitude))},
        {"lng", Value(kit::text::format("%.6f", alarm.coordinate.longitude))},
    });
    const std::string url = "http://" + kit::Settings::shared().string("hosts.report") + "/postAlarmContent";
    std::weak_ptr<AlarmPlatformViewController> weak = weakSelf<AlarmPlatformViewController>();
    // The generation is captured so the callback can tell this send from a later one.
    const uint64_t generation = reportGeneration_;
    request_ = TarvexEngine::shareEngine()->pathURL(url, fields, "POST", RequestOptions{}, this,
                                                    [weak, generation](const ApiResult& result) {
                                                        auto screen = weak.lock();
                                                        if (!screen || generation != screen->reportGeneration_)
                                                            return;
                                                        screen->reportAnswered(result);
                                                    });
}

// A failure clears the overlay and leaves the form open for another try. A success sets accepted_,
// so sendData2Server refuses any further press.
void AlarmPlatformViewController::reportAnswered(const ApiResult& result) {
    request_.reset();
    hideHUD();
    hudShown_ = false;
    if (!result.ok()) return;
    accepted_ = true;
    showTipWaitHUD("发送成功");
    std::weak_ptr<AlarmPlatformViewController> weak = weakSelf<AlarmPlatformViewController>();
    kit::RunLoop::main().postAfter(kPopDelay, [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        // The form pops only while it is on top, so a screen pushed over it meanwhile is not the
        // one removed.
        if (auto nav = screen->navigationController(); nav && nav->topViewController() == screen)
            nav->popViewController(true);
    });
    // The saved photo records go to the upload manager only after the report is accepted; they
    // travel apart from the report's fields.
    if (!records_.empty()) ImageHTTPUploadManager::sharedManager()->sendImages(records_);
}
