/*
 * Builds the more tab's grouped table and maps each index path to an entry through a per-city
 * grid. A tap pushes a screen, presents a composer or opens an address. The notice and feedback
 * dots are two shared image views, moved into whichever cell shows their entry while that entry's
 * stored flag is set; opening the entry clears the flag and takes the dot off. Sharing runs from
 * the sheet, through a short delay, to showPicker, which presents the mail or SMS composer, and
 * the composer's delegate callbacks dismiss it. Both observed notifications reload the table, so
 * the dots follow the flags.
 */
#include "more/SettingViewController.h"

#include <algorithm>
#include <map>

#include "app/ASApp.h"
#include "app/ASTableViewController.h"
#include "app/ScreenLinks.h"
#include "core/PublicCity.h"
#include "core/PublicMessages.h"
#include "core/PublicStatistics.h"
#include "core/PublicVersion.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/Window.h"
#include "more/AboutViewController.h"
#include "more/FeedbackChatViewController.h"
#include "more/NoticeViewController.h"
#include "more/SubwayViewController.h"
#include "util/DictionaryHelpers.h"
#include "util/NavigationBarHelpers.h"
#include "util/StringHelpers.h"

using kit::services::MailComposeViewController;
using kit::services::MessageComposeViewController;

namespace {

// Subtracted together with the tab bar's height from the application frame to size the table, so a
// 460-point frame leaves 460 − 44 − 49 = 367.
constexpr double kSettingBarHeight = 44;
constexpr double kTabBarHeight = 49;
// The action sheet has gone before a composer comes up.
constexpr double kSettingPickerDelay = 0.1;
// The image of both row dots, and of the version row's accessory view when a newer version exists.
constexpr const char* kDotImage = "tab_badge.png";

kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }

// The dot takes the image's own size, or a zero size if the image is missing. Its y stays as
// given, while placeDot replaces its x in each cell.
std::shared_ptr<kit::ImageView> makeDot(kit::Point origin) {
    auto image = kit::Image::named(kDotImage);
    auto dot = kit::make<kit::ImageView>(image);
    const kit::Size size = image ? image->size() : kit::Size{};
    dot->setFrame({origin.x, origin.y, size.width, size.height});
    return dot;
}

// Room between an entry's text and its dot.
constexpr double kDotGap = 2;

// The dot keeps its height in the row and stands just after the entry's text, whatever
// the width of the text in the font the row shows it in.
void placeDot(kit::ImageView& dot, kit::TableViewCell& cell) {
    // Lays the cell out first so the label's frame is final before its x is read. For example, a
    // label at x 60 whose text measures 48 puts the dot at 60 + 48 + 2 = 110.
    cell.layoutIfNeeded();
    const auto& label = cell.textLabel();
    const double textEnd =
        label->frame().x() + widthWithFont(label->text(), label->font(), label->font().lineHeight());
    kit::Rect frame = dot.frame();
    frame.origin.x = textEnd + kDotGap;
    dot.setFrame(frame);
}

// The title and icon that a cell shows for one entry.
struct EntryLook {
    const char* text;
    const char* icon;
};

}  // namespace

// The same text becomes both the mail body and the SMS body, carrying both platforms' download
// addresses.
std::string SettingViewController::invitationText() {
    auto app = ASApp::shareApp();
    return std::string("【朗途公交】\n") + " 查公交车还有多远，还有几分钟到站！误差不超过1分钟，太碉堡了，你也试试吧！ \n" +
           " @深圳塔维科技 \n" + " iPhone " + app->downloadURL() + " \n" + " Android " + app->androidDownloadURL() +
           " ";
}

void SettingViewController::viewDidLoad() {
    PMViewController::viewDidLoad();
    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(self<SettingViewController>(), kReloadDataNotification, &SettingViewController::reloadData);
    // The tab's marker follows the flags the launch checks set, whenever they answer;
    // the dots of the rows follow the same flags, so they are laid out again with it.
    center.addObserver(self<SettingViewController>(), kSetMoreBadgeNotification, &SettingViewController::reloadData);
    // The tab's root shows no left bar button.
    navigationItem()->setLeftBarButtonItem(nullptr);

    const auto& device = kit::Device::current();
    // The table fills the screen's width and the height left between the top bar and the tab bar.
    tableView_ =
        kit::make<kit::TableView>(kit::Rect{0, 0, device.screenBounds().size.width,
                                            device.applicationFrame().size.height - kSettingBarHeight - kTabBarHeight},
                                  kit::TableViewStyle::Grouped);
    tableView_->setDelegate(weakSelf<SettingViewController>());
    tableView_->setDataSource(weakSelf<SettingViewController>());
    tableView_->setBounces(false);
    tableView_->setBackgroundColor(kit::Color::clear());
    // No separators below the last row.
    tableView_->setTableFooterView(kit::make<kit::View>());
    tableView_->setBackgroundView(kit::make<kit::ImageView>(kit::Image::named("home_bg.png")));
    // From system 7.0 on, the zero inset runs separators to the row's left edge.
    if (device.systemVersionNumber() >= 7.0) tableView_->setSeparatorInset({});
    view()->addSubview(tableView_);
    setTitle("更多");

    // Each dot is made once and kept for the controller's life; cellForRowAtIndexPath moves it
    // between cells. Only its y survives, since placeDot sets x.
    noticeView_ = makeDot({90, 8});
    feedbackView_ = makeDot({105, 16});
}

void SettingViewController::viewWillAppear(bool animated) {
    PMViewController::viewWillAppear(animated);
    // A tab root brings back the shell's bar that pushed screens slide away.
    kit::NotificationCenter::defaultCenter().post(kBringCustomTabBarToFrontNotification);
}

void SettingViewController::reloadData(const kit::Notification&) {
    if (tableView_) tableView_->reloadData();
}

// Section 2 always holds Comment, About and Version. Sections 0 and 1 lose their third entry
// outside the default city, matching entryAt's grids.
int SettingViewController::numberOfRowsInSection(kit::TableView&, int section) {
    if (section == 2) return 3;
    return Public::isDefaultCity() ? 3 : 2;
}

SettingViewController::Entry SettingViewController::entryAt(const kit::IndexPath& indexPath) {
    // Elsewhere than the default city the report platform and the subway map are left out.
    static constexpr Entry kDefaultCity[3][3] = {{Entry::Alarm, Entry::Notice, Entry::Feedback},
                                                 {Entry::Waiting, Entry::Share, Entry::Subway},
                                                 {Entry::Comment, Entry::About, Entry::Version}};
    static constexpr Entry kOtherCity[3][3] = {{Entry::Notice, Entry::Feedback, Entry::Feedback},
                                               {Entry::Waiting, Entry::Share, Entry::Share},
                                               {Entry::Comment, Entry::About, Entry::Version}};
    // Clamping keeps any path inside the 3×3 grids. Outside the default city, sections 0 and 1
    // show two rows, so their third column is never reached; for example, section 1 row 1 gives
    // Share in both cities.
    const int section = std::clamp(indexPath.section, 0, 2);
    const int row = std::clamp(indexPath.row, 0, 2);
    return Public::isDefaultCity() ? kDefaultCity[section][row] : kOtherCity[section][row];
}

std::shared_ptr<kit::TableViewCell> SettingViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                                 const kit::IndexPath& indexPath) {
    // Takes the cell the table holds at this path or makes a Subtitle cell. Every setting below is
    // reset because such a cell may have shown another entry.
    auto cell = tableView.cellForRowAtIndexPath(indexPath);
    if (!cell) cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Subtitle, "Cell");
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::Gray);
    cell->setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setAccessoryView(nullptr);
    const double small = kit::Font::smallSystemFontSize();
    cell->textLabel()->setFont(kit::Font::systemFont(small + 2));
    cell->detailTextLabel()->setFont(kit::Font::systemFont(small));
    cell->detailTextLabel()->setText("");

    // Built once on first use and shared by every later call.
    static const std::map<Entry, EntryLook> kLooks{
        {Entry::Alarm, {"公交报警平台", "more_icon_alarm.png"}},
        {Entry::Notice, {"公告牌", "more_icon_notice.png"}},
        {Entry::Feedback, {"建议反馈", "more_icon_feedback.png"}},
        {Entry::Waiting, {"候车提醒设置", "more_icon_wait.png"}},
        {Entry::Share, {"好友分享", "more_icon_share.png"}},
        {Entry::Subway, {"地铁线路图", "more_icon_subway.png"}},
        {Entry::Comment, {"给我们评个分吧", "more_icon_comment.png"}},
        {Entry::About, {"关于我们", "more_icon_about.png"}},
        {Entry::Version, {"", "more_icon_version.png"}},
    };
    const Entry entry = entryAt(indexPath);
    // at throws for an entry with no look, and each of the nine entries has one. Version's empty
    // text is replaced below.
    const EntryLook& look = kLooks.at(entry);
    cell->textLabel()->setText(look.text);
    cell->imageView()->setImage(kit::Image::named(look.icon));

    // Each dot lives in at most one cell: the one its entry is built in now.
    if (entry == Entry::Notice) {
        cell->detailTextLabel()->setText("包含有奖活动、失物招领、线路变更等");
        noticeView_->removeFromSuperview();
        // The dot is added to the cell itself and placed after the title, only while its flag is
        // still set.
        if (defaults().boolForKey(kMoreNoticeKey)) {
            cell->addSubview(noticeView_);
            placeDot(*noticeView_, *cell);
        }
    } else if (entry == Entry::Feedback) {
        feedbackView_->removeFromSuperview();
        if (defaults().boolForKey(kMoreFeedbackKey)) {
            cell->addSubview(feedbackView_);
            placeDot(*feedbackView_, *cell);
        }
    } else if (entry == Entry::Version) {
        cell->textLabel()->setText("软件版本:V" + Public::versionString());
        cell->setAccessoryType(kit::TableViewCellAccessoryType::None);
        // The version row has no disclosure arrow; a dot as its accessory view marks that a newer
        // version exists.
        if (!Public::isLatestVersion()) cell->setAccessoryView(kit::make<kit::ImageView>(kit::Image::named(kDotImage)));
    }
    // A reused cell may still hold a dot another entry put there.
    if (entry != Entry::Notice && noticeView_->superview() == cell) noticeView_->removeFromSuperview();
    if (entry != Entry::Feedback && feedbackView_->superview() == cell) feedbackView_->removeFromSuperview();
    return cell;
}

void SettingViewController::didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) {
    // The row is deselected, animated, before the entry's action runs.
    tableView.deselectRowAtIndexPath(indexPath, true);
    switch (entryAt(indexPath)) {
        case Entry::Alarm:
            // Empty while the application has no report platform.
            if (const auto& link = ScreenLinks::reportPlatform()) push(link(), true);
            break;
        case Entry::Notice:
            openNotices();
            break;
        case Entry::Feedback:
            openFeedback();
            break;
        case Entry::Waiting:
            // The reminders' settings keep the bottom bar, while the other pushed screens hide it.
            if (const auto& link = ScreenLinks::waitingSettings()) push(link(), false);
            break;
        case Entry::Share:
            showShareSheet();
            break;
        case Entry::Subway:
            push(kit::make<SubwayViewController>(), true);
            break;
        case Entry::Comment:
            // Opens the review page at the application's comment address.
            kit::Application::shared().openURL(ASApp::shareApp()->commentURL());
            break;
        case Entry::About:
            push(kit::make<AboutViewController>(kit::TableViewStyle::Grouped), true);
            break;
        case Entry::Version:
            openVersion();
            break;
    }
}

void SettingViewController::push(std::shared_ptr<kit::ViewController> screen, bool hidesBottomBar) {
    // A null screen, such as an empty screen link's result, or a missing navigation controller
    // leaves the tab as it is.
    if (!screen) return;
    if (hidesBottomBar) screen->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(std::move(screen), true);
}

void SettingViewController::clearFlag(const std::shared_ptr<kit::ImageView>& dot, const char* key) {
    dot->removeFromSuperview();
    // Written even when already NO: the marker is evaluated afresh either way.
    defaults().setBool(false, key);
    // The flag is synced to the store before the marker's status change is asked for.
    defaults().synchronize();
    Public::changeMoreStatus();
}

void SettingViewController::openNotices() {
    clearFlag(noticeView_, kMoreNoticeKey);
    // The notice board opens in a plain table, pushed with the bottom bar hidden.
    push(kit::make<NoticeViewController>(kit::TableViewStyle::Plain), true);
}

void SettingViewController::openFeedback() {
    clearFlag(feedbackView_, kMoreFeedbackKey);
    auto chat = kit::make<FeedbackChatViewController>();
    // The chat takes the statistics application key from the settings, empty when unset. It comes
    // up modally in its own navigation controller with a coloured bar.
    chat->setAppkey(kit::Settings::shared().string(kStatisticsAppKeySetting, ""));
    auto nav = kit::make<kit::NavigationController>(chat);
    setBackgroundImageWithColor(*nav->navigationBar(), kit::Color::rgb255(99, 189, 234));
    presentViewController(nav, true);
}

void SettingViewController::openVersion() {
    if (Public::isLatestVersion()) {
        kit::make<kit::AlertView>("", "当前版本已经是最新版本。", nullptr, "确定")->show();
        return;
    }
    const kit::Value stored = defaults().valueForKey(kLastVersionKey);
    // Without a stored dictionary of the store's answer, nothing opens.
    if (!stored.isDictionary()) return;
    // The address comes from the store's answer kept in the settings: only a web page or
    // the store is opened, never another application's scheme.
    const std::string url = textValueForKey(stored, "url");
    if (ASApp::isWebOrStoreURL(url)) kit::Application::shared().openURL(url);
}

void SettingViewController::showShareSheet() {
    auto sheet = kit::make<kit::ActionSheet>("好友分享", self<SettingViewController>(), "取消", "",
                                             std::vector<std::string>{"邮件", "短信"});
    // Held weakly so that the callback can tell this sheet from any other without keeping the
    // sheet alive.
    shareSheet_ = sheet;
    auto window = kit::Application::shared().keyWindow();
    sheet->showInView(window.get());
}

void SettingViewController::clickedButtonAtIndex(kit::ActionSheet& actionSheet, int buttonIndex) {
    // Taps from other sheets and the cancel button are ignored.
    if (&actionSheet != shareSheet_.lock().get() || buttonIndex == actionSheet.cancelButtonIndex()) return;
    // The composer comes up after the delay through a weak reference, so a controller that is gone
    // by then is not called.
    kit::dispatch::after(kSettingPickerDelay, [weak = weakSelf<SettingViewController>(), buttonIndex] {
        if (auto self = weak.lock()) self->showPicker(buttonIndex);
    });
}

void SettingViewController::showPicker(int buttonIndex) {
    // The share is counted before the device's checks, so a tap that ends in an alert still
    // counts.
    Public::event("friendShare");
    const std::string invitation = invitationText();
    // Button 0 is mail and 1 is SMS; any other index does nothing.
    if (buttonIndex == 0) {
        if (!MailComposeViewController::canSendMail()) {
            Public::alertOK("", "请设置邮件帐户来发送电子邮件");
            return;
        }
        auto mail = kit::make<MailComposeViewController>();
        mail->setSubject(kMailSubject);
        // false: the invitation goes as plain text, not HTML.
        mail->setMessageBody(invitation, false);
        mail->setMailComposeDelegate(weakSelf<SettingViewController>());
        presentViewController(mail, true);
    } else if (buttonIndex == 1) {
        if (!MessageComposeViewController::canSendText()) {
            Public::alertOK("", "本设备没有短信功能");
            return;
        }
        auto message = kit::make<MessageComposeViewController>();
        message->setBody(invitation);
        message->setMessageComposeDelegate(weakSelf<SettingViewController>());
        presentViewController(message, true);
    }
}

void SettingViewController::mailComposeControllerDidFinish(MailComposeViewController& controller,
                                                           kit::services::MailComposeResult) {
    // Whatever the result, the composer is only dismissed; the same holds for the SMS composer
    // below.
    controller.dismissViewController(true);
}

void SettingViewController::messageComposeViewControllerDidFinish(MessageComposeViewController& controller,
                                                                  kit::services::MessageComposeResult) {
    controller.dismissViewController(true);
}
