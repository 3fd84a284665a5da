/*
 * Builds the settings screen from its layout: a two-section table whose first row carries the
 * licence view and whose second opens the about page. On load it wires the outlets, listens for
 * the licence-reload notification and quietly logs in again. Both that answer and the notification
 * end in reloadData, which refreshes the licence label and picture from the shared member on the
 * main queue. Selecting the licence row starts an upload or pushes the change screen, depending on
 * the member's review state. Logout cancels outstanding requests, pops to the root and clears the
 * member.
 */
#include "carservice/VyxSettingViewController.h"

#include "carservice/VyxAboutViewController.h"
#include "carservice/VyxChangeDriveViewController.h"
#include "carservice/VyxDriveUpload.h"
#include "carservice/VyxNotifications.h"
#include "carservice/VyxCarApi.h"
#include "carservice/VyxUser.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/services/ImageDownloader.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"

namespace {

// Used both as the table's background and as the backing of the licence picture while it has no
// image.
const kit::Color kPale = kit::Color::rgb255(247, 247, 247);
// Room between the licence and the chevron of its row.
constexpr double kChevronGap = 8;
// The review state meaning no licence yet: it hides the state label, skips the picture download
// and makes the row start an upload.
constexpr int kSettingNotUploaded = 1;

}  // namespace

VyxSettingViewController::VyxSettingViewController() { setNibName("VyxSettingViewController"); }

// Detaches the table's data source and delegate and drops this screen's notification observers, so
// neither refers to the screen afterwards.
VyxSettingViewController::~VyxSettingViewController() {
    if (tableView_) {
        tableView_->setDataSource({});
        tableView_->setDelegate({});
    }
    kit::NotificationCenter::defaultCenter().removeObserver(this);
}

// Maps the member's drive_status to the row's label; 2 and 3 share one word, and any other number
// yields an empty label.
std::string VyxSettingViewController::stateText(int status) {
    switch (status) {
        case 0: return "通过";
        case 1: return "未上传";
        case 2:
        case 3: return "审核中";
        case 4: return "未通过";
        default: return "";
    }
}

void VyxSettingViewController::viewDidLoad() {
    PMViewController::viewDidLoad();
    setTitle("设置");
    auto self = this->self<VyxSettingViewController>();
    // The observer holds only a weak reference, so a notification arriving after the screen is
    // gone does nothing.
    std::weak_ptr<VyxSettingViewController> weak = self;
    kit::NotificationCenter::defaultCenter().addObserver(self, kReloadDriveNotification, [weak](const kit::Notification&) {
        if (auto screen = weak.lock()) screen->reloadData();
    });
    // Any outlet may be missing from the layout, which is why each use below checks for null
    // first.
    tableView_ = outlet<kit::TableView>("tableView");
    phoneLabel_ = outlet<kit::Label>("phoneLabel");
    headerView_ = outlet<kit::View>("headerView");
    footerView_ = outlet<kit::View>("footerView");
    driveView_ = outlet<kit::View>("driveView");
    driveImageView_ = outlet<kit::ImageView>("driveImageView");
    driveLabel_ = outlet<kit::Label>("driveLabel");
    if (phoneLabel_) phoneLabel_->setText(VyxUser::sharedUser()->phone());
    // The layout keeps these out of sight until the table takes them.
    for (const auto& part : {headerView_, footerView_, driveView_}) {
        if (!part) continue;
        // Detached first so the table, as header or footer, or the licence cell can adopt the view
        // without it staying in the screen's own hierarchy.
        part->removeFromSuperview();
        part->setHidden(false);
    }
    if (tableView_) {
        // The screen is its own data source and delegate; the casts give the table typed shared
        // pointers to the same object.
        tableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
        tableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
        tableView_->setTableHeaderView(headerView_);
        tableView_->setTableFooterView(footerView_);
        tableView_->setBackgroundView(nullptr);
        tableView_->setBackgroundColor(kPale);
    }
    if (driveView_) {
        // Half way down the 80-point row, its right edge clear of the row's chevron.
        const double rowWidth = tableView_ ? tableView_->bounds().width() : view()->bounds().width();
        // Example: a 320-point row gives right = 320 - accessoryMargin - accessoryWidth - 8, and
        // the view's centre sits half its width left of that, at y 40.
        const double right =
            rowWidth - kit::TableViewCell::accessoryMargin - kit::TableViewCell::accessoryWidth - kChevronGap;
        driveView_->setCenter({right - driveView_->frame().width() / 2, 40});
    }
    if (driveImageView_) driveImageView_->setBackgroundColor(kPale);
    // Runs on every load, so the licence state is fetched again each time the screen opens.
    reloginSilently();
}

void VyxSettingViewController::reloginSilently() {
    auto member = VyxUser::sharedUser();
    // The scrambled password is captured as sent, so the refreshed member keeps the same
    // credential whatever the answer carries.
    const std::string sent = member->password();
    RequestOptions quiet;
    // A failed quiet login shows no error and leaves the stored member as it was.
    quiet.showErrorDefaultMessage = false;
    std::weak_ptr<VyxSettingViewController> weak = weakSelf<VyxSettingViewController>();
    // The session number taken now lets the answer be dropped if the member logged out or changed
    // in between.
    VyxCarApi::login(member->name(), sent, this, [weak, sent, session = VyxUser::session()](const ApiResult& result) {
                // After a logout the answer brings nobody back.
                if (!result.ok() || !VyxUser::isSession(session)) return;
                auto fresh = VyxUser::initWithDict(result.data());
                fresh->setPassword(sent);
                // saveLocal stores the record and credential and copies them into the shared
                // member, which reloadData then reads.
                fresh->saveLocal();
                if (auto screen = weak.lock()) screen->reloadData();
            }, quiet);
}

std::function<void(kit::Control&)> VyxSettingViewController::actionNamed(const std::string& name) {
    // Only the logout button is wired here; any other action name gets an empty function. The weak
    // capture keeps the button from holding the screen.
    std::weak_ptr<VyxSettingViewController> weak = weakSelf<VyxSettingViewController>();
    if (name == "onLogout:") {
        return [weak](kit::Control&) {
            if (auto screen = weak.lock()) screen->onLogout();
        };
    }
    return nullptr;
}

void VyxSettingViewController::reloadData() {
    std::weak_ptr<VyxSettingViewController> weak = weakSelf<VyxSettingViewController>();
    // Deferred to the main queue, and the shared member is read when the block runs, not when it
    // is scheduled.
    kit::dispatch::main([weak] {
        auto screen = weak.lock();
        if (!screen || !screen->driveLabel_ || !screen->driveImageView_) return;
        auto member = VyxUser::sharedUser();
        const int status = member->drive_status();
        screen->driveLabel_->setHidden(status == kSettingNotUploaded);
        screen->driveLabel_->setText(stateText(status));
        // With no path, or nothing uploaded, the picture is not fetched and the image view keeps
        // whatever it shows.
        if (member->driveURL().empty() || status == kSettingNotUploaded) return;
        // The stored path is joined to the API base URL; the default licence picture stands in
        // until the download finishes.
        kit::services::ImageDownloader::shared().setImage(
            *screen->driveImageView_, VyxCarApi::baseURL() + member->driveURL(), kit::Image::named("vyx_drive_default.png"),
            kit::services::ImageOptionRetryFailed);
    });
}

double VyxSettingViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
    // Section 0, the licence row, is 80 points tall to hold the picture; the about row is 44.
    return indexPath.section == 0 ? 80 : 44;
}

std::shared_ptr<kit::TableViewCell> VyxSettingViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                                   const kit::IndexPath& indexPath) {
    // Both rows share one reuse identifier, so a dequeued cell may come from the other section;
    // its text is therefore set on every call.
    auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) {
        cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Value1, "Cell");
        cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
        cell->setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
        cell->textLabel()->setFont(kit::Font::systemFont(kit::Font::systemFontSize()));
        cell->detailTextLabel()->setFont(kit::Font::systemFont(kit::Font::smallSystemFontSize() + 2));
        cell->detailTextLabel()->setTextColor(kit::Color::gray());
    }
    if (indexPath.section == 0) {
        cell->textLabel()->setText("上传驾照");
        if (driveView_) {
            // The single licence view is moved into whichever cell shows section 0; removing it
            // first keeps it under one superview.
            driveView_->removeFromSuperview();
            cell->addSubview(driveView_);
        }
    } else {
        cell->textLabel()->setText("关于Vyx车");
    }
    return cell;
}

void VyxSettingViewController::didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto nav = navigationController();
    if (indexPath.section == 0) {
        // With nothing uploaded the row runs the shared upload flow from this screen and refreshes
        // on completion; any other state opens the change screen, which needs a navigation
        // controller.
        if (VyxUser::sharedUser()->drive_status() == kSettingNotUploaded) {
            std::weak_ptr<VyxSettingViewController> weak = weakSelf<VyxSettingViewController>();
            VyxDriveUpload::sharedUpload()->onUploadDrive(self<VyxSettingViewController>(), [weak](const kit::ImagePtr&) {
                if (auto screen = weak.lock()) screen->reloadData();
            });
        } else if (nav) {
            nav->pushViewController(kit::make<VyxChangeDriveViewController>(), true);
        }
        return;
    }
    if (nav) nav->pushViewController(kit::make<VyxAboutViewController>(), true);
}

void VyxSettingViewController::onLogout() {
    // The silent re-login still out is of no use any more.
    TarvexEngine::cancelOperationsWithClass(*this);
    // The stack is popped to its root before the member is cleared.
    if (auto nav = navigationController()) nav->popToRootViewController(true);
    // logout bumps the session number, so an answer already on its way fails the isSession check
    // and saves nothing.
    VyxUser::logout();
}
