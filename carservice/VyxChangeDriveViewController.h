#pragma once
// The licence as uploaded, fitted to the screen's width, with a tip by its review
// state and a way to upload it again.

#include <memory>
#include <string>

#include "app/PMViewController.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"

class VyxChangeDriveViewController : public PMViewController {
    KIT_OBJECT;

public:
    // The image's width on screen.
    static constexpr double kImageWidth = 290;

protected:
    VyxChangeDriveViewController();

public:
    void viewDidLoad() override;

    void setupTipLabel();
    void loadData();
    void onUpload();
    // Fits the image view to the image's proportions at its own width and shows it; an
    // image without width leaves the view as it is.
    void fitImage(const kit::ImagePtr& image);

    // The preview's tip for a review state.
    static std::string tipText(int status);

    const std::shared_ptr<kit::ImageView>& driveImageView() const { return driveImageView_; }
    const std::shared_ptr<kit::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<kit::Label>& tipLabel() const { return tipLabel_; }

private:
    std::shared_ptr<kit::ImageView> driveImageView_;
    std::shared_ptr<kit::ScrollView> scrollView_;
    std::shared_ptr<kit::Label> tipLabel_;
};
