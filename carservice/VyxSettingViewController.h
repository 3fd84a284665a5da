#pragma once
// The member's settings: the phone number, the licence with its review state and
// picture (upload it when there is none, else preview it), the about page, and logout.

#include <memory>
#include <string>

#include "app/PMViewController.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

class VyxSettingViewController : public PMViewController,
                                 public kit::TableViewDataSource,
                                 public kit::TableViewDelegate {
    KIT_OBJECT;

protected:
    VyxSettingViewController();

public:
    ~VyxSettingViewController() override;

    void viewDidLoad() override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

    // The licence row from the shared member, on the next turn of the main queue.
    void reloadData();
    void onLogout();

    // The settings' word for a review state: "通过", "未上传", "审核中", "未通过" or "".
    static std::string stateText(int status);

    int numberOfSections(kit::TableView& tableView) override { return 2; }
    int numberOfRowsInSection(kit::TableView& tableView, int section) override { return 1; }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<kit::Label>& phoneLabel() const { return phoneLabel_; }
    const std::shared_ptr<kit::Label>& driveLabel() const { return driveLabel_; }
    const std::shared_ptr<kit::ImageView>& driveImageView() const { return driveImageView_; }

private:
    void reloginSilently();

    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::Label> phoneLabel_;
    std::shared_ptr<kit::View> headerView_;
    std::shared_ptr<kit::View> footerView_;
    std::shared_ptr<kit::View> driveView_;
    std::shared_ptr<kit::ImageView> driveImageView_;
    std::shared_ptr<kit::Label> driveLabel_;
};
