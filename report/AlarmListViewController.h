#pragma once
// The entry of the incident-report platform: call the police number, or start a report
// on the form. A photo-first path (take the photo, then open the form with it) is here
// too for a layout that wires a control to it.

#include <memory>
#include <string>

#include "kit/services/ImagePickerController.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ViewController.h"

class AlarmListViewController : public kit::ViewController,
                                public kit::AlertViewDelegate,
                                public kit::services::ImagePickerControllerDelegate {
    KIT_OBJECT;

public:
    static constexpr const char* kPoliceNumber = "0755-110";
    static constexpr const char* kPoliceURL = "tel://0755110";

protected:
    AlarmListViewController();

public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

    // Layout actions.
    void onTel();
    void onCamera();
    // Opens the report form without a photo.
    void sendImage();
    // The photo-first path.
    void takePhoto();
    bool isCameraAvailable() const;

    void clickedButtonAtIndex(kit::AlertView& alertView, int buttonIndex) override;
    void didFinishPickingMedia(kit::services::ImagePickerController& picker,
                               const kit::services::PickedMedia& media) override;
    void imagePickerControllerDidCancel(kit::services::ImagePickerController& picker) override;

private:
    std::weak_ptr<kit::AlertView> callAlert_;
};
