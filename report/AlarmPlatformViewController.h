#pragma once
// The report form: a rider describes an incident on a bus (description and mobile
// number required; name, bus line, the time the form opened, the place found from the
// device's position) with up to six photos, and sends it to the police platform. Once
// the platform accepts the report the form closes and hands the photo records to the
// uploader, which sends the files afterwards.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/PMViewController.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/location/Location.h"
#include "kit/services/ImagePickerController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "report/PMAlarm.h"
#include "report/PMImage.h"
#include "util/ASPlaceholderTextView.h"



class AlarmPlatformViewController : public PMViewController,
                                    public kit::TextFieldDelegate,
                                    public kit::TextViewDelegate,
                                    public kit::services::ImagePickerControllerDelegate {
    KIT_OBJECT;

public:
    static constexpr int kMaxPhotos = 6;
    static constexpr size_t kDescriptionLimit = 256;
    // Photos are stored fitted into this many points on their longer side.
    static constexpr double kPhotoBox = 1024;
    static constexpr double kPhotoQuality = 0.6;
    static constexpr double kPopDelay = 0.5;

protected:
    AlarmPlatformViewController();

public:
    ~AlarmPlatformViewController() override;

    // A photo the opener already took: it becomes the first photo when the form loads.
    void setInfo(std::optional<kit::services::PickedMedia> info) { info_ = std::move(info); }

    void viewDidLoad() override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

    // Actions.
    void sendData2Server();
    void takePhoto();
    void onViewKeyboardHidden();
    void keyboardWasShown(const kit::Notification& notification);
    void keyboardWasHidden(const kit::Notification& notification);

    // Delegates.
    bool textFieldShouldReturn(kit::TextField& textField) override;
    void textFieldDidBeginEditing(kit::TextField& textField) override;
    void textViewDidBeginEditing(kit::TextView& textView) override;
    bool shouldChangeTextInRange(kit::TextView& textView, kit::TextRange range, const std::string& replacement) override;
    void didFinishPickingMedia(kit::services::ImagePickerController& picker,
                               const kit::services::PickedMedia& media) override;
    void imagePickerControllerDidCancel(kit::services::ImagePickerController& picker) override;

    bool isCameraAvailable() const;
    bool checkInputValid() const;
    // "yyyy-MM-dd HH:mm:ss" in the device's time zone.
    static std::string stringFromDate(double date);
    // The place label's text from a geocoding reply: the last "locality" and the last
    // "sublocality" joined, or nothing when the reply has no usable result.
    static std::optional<std::string> placeFromGeocode(const kit::Value& reply, std::string* formattedAddress);
    // A photo's file: the JPEG bytes written under a name of its own in the folder
    // ("IMG-<yyyyMMddHHmmss>.jpg", "-2", "-3"... when that second's name is taken),
    // atomically; the record, or nothing when the file could not be written.
    static std::shared_ptr<PMImage> photoSave2Documents(const std::string& jpeg, const std::string& folder,
                                                        double when);

    const std::string& address() const { return address_; }
    kit::Coordinate2D coordinate() const { return coordinate_; }
    const std::vector<kit::ImagePtr>& photos() const { return photos_; }
    const std::vector<std::shared_ptr<PMImage>>& records() const { return records_; }
    // Photos taken whose files are not written yet.
    int photosInProgress() const { return photosInProgress_; }
    const std::shared_ptr<kit::Button>& cameraBtn() const { return cameraBtn_; }
    const std::shared_ptr<kit::ScrollView>& photoStrip() const { return scrollView_; }

private:
    void makeViewAndInitData();
    void getDetailAddressFromGoogle(kit::Coordinate2D coordinate, const std::string& language);
    void makePhotofromCamera(const std::optional<kit::services::PickedMedia>& info);
    void makePhotoOnShow();
    void photoFinished(const kit::ImagePtr& photo, std::shared_ptr<PMImage> record);
    void postReport();
    void reportAnswered(const ApiResult& result);

    std::shared_ptr<ASPlaceholderTextView> descriptionInput_;
    std::shared_ptr<kit::TextField> mobileInput_, busLineInput_, nameInput_;
    std::shared_ptr<kit::Label> timeTv_, locationTv_;
    std::shared_ptr<kit::ScrollView> bgScrollView_, scrollView_;
    std::shared_ptr<kit::Button> bgBtn_, cameraBtn_;
    std::vector<std::shared_ptr<kit::View>> photoViews_;

    std::optional<kit::services::PickedMedia> info_;
    std::string address_;
    kit::Coordinate2D coordinate_;
    std::vector<kit::ImagePtr> photos_;
    std::vector<std::shared_ptr<PMImage>> records_;
    int photosInProgress_ = 0;
    // "发送" was pressed while photos were still being written: the report goes once
    // they are, so that every photo taken is in it.
    bool sendWaiting_ = false;
    bool hudShown_ = false;
    int64_t sendTime_ = 0;
    TarvexEngine::Request request_;
    // Only the answer to the latest report is handled.
    uint64_t reportGeneration_ = 0;
    // The platform took the report: the form only waits to close, and sends nothing more.
    bool accepted_ = false;
};
