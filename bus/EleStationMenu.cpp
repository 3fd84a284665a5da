/*
 * Builds the arrival board's popup menu and carries out its items. show lists four items, each of
 * which calls choose with its title. choose picks on the trimmed title: the map, a linked comments
 * or corrections screen, or sharing a text with a snapshot of the screen. waitText gives the wait
 * phrase for the shared text.
 */
#include "bus/EleStationMenu.h"

#include <utility>
#include <vector>

#include "app/ASApp.h"
#include "app/ScreenLinks.h"
#include "bus/BusViewController.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PopupMenu.h"
#include "kit/ui/Window.h"
#include "util/ImageHelpers.h"

namespace eleStationMenu {

void show(kit::ViewController& screen, const std::shared_ptr<LiveLine>& line) {
    auto window = kit::Application::shared().keyWindow();
    if (!window) return;
    // Held weakly, so the menu does not keep the screen alive; a tap after the screen is gone does
    // nothing.
    std::weak_ptr<kit::ViewController> weak = screen.weakSelf<kit::ViewController>();
    std::vector<kit::PopupMenuItem> items;
    for (const auto& [title, image] : {std::pair{"地图", "ele_icon_map.png"}, std::pair{"评价", "ele_icon_comment.png"},
                                       std::pair{"纠错", "ele_icon_correction.png"},
                                       std::pair{"分享", "ele_icon_share.png"}}) {
        items.push_back({title, kit::Image::named(image), weak, [weak, line](const kit::PopupMenuItem& item) {
                             if (auto target = weak.lock()) choose(*target, line, item.title);
                         }});
    }
    // The menu's x is 230 from system version 7.0 on and 240 before; it is 100 by 54 at y 5.
    const bool systemSeven = kit::Device::current().systemVersionNumber() >= 7.0;
    kit::PopupMenu::show(window, {systemSeven ? 230.0 : 240.0, 5, 100, 54}, std::move(items));
}

void choose(kit::ViewController& screen, const std::shared_ptr<LiveLine>& line, const std::string& item) {
    // Trimmed so that titles padded with whitespace still match.
    const std::string title = kit::text::trim(item, " \t\r\n");
    auto navigation = screen.navigationController();
    auto pushLinked = [&](const ScreenLinks::LineScreen& link) {
        // Nothing happens without a link or a navigation controller, or when the link makes no
        // screen.
        if (!link || !navigation) return;
        if (auto next = link(line->sub())) navigation->pushViewController(next, true);
    };
    if (title == "地图") {
        goMap(screen, line);
    } else if (title == "评价") {
        pushLinked(ScreenLinks::comments());
    } else if (title == "纠错") {
        pushLinked(ScreenLinks::corrections());
    } else if (title == "分享") {
        const auto& share = ScreenLinks::share();
        if (!share) return;
        auto app = ASApp::shareApp();
        // Fills in the line's name, the wait phrase and the two download links.
        std::string body = kit::text::format(
            "我在等%s路公交车,%s车就来啦! @朗途公交 查公交到站时间,上班准点不迟到,亲测很准!下载应用分享到微博送iPad. "
            "安卓 %s iPhone %s ",
            line->sub()->name().c_str(), waitText(*line->sub()).c_str(), app->androidDownloadURL().c_str(),
            app->downloadURL().c_str());
        // Nothing else holds the snapshot made here.
        share(body, std::const_pointer_cast<kit::Image>(imageFromView(*screen.view())), screen);
    }
}

void goMap(kit::ViewController& screen, const std::shared_ptr<LiveLine>& line) {
    auto navigation = screen.navigationController();
    // Without a navigation controller the map is not opened.
    if (!navigation) return;
    auto map = kit::make<BusViewController>();
    map->setLiveLine(line);
    navigation->pushViewController(map, true);
}

std::string waitText(const SubBus& sub) {
    const auto& cars = sub.cars();
    // No cars, or a first wait that is not positive, gives "", so the shared text has no wait
    // phrase; only the first car is read.
    if (cars.empty() || !(cars.front()->waittime() > 0)) return "";
    const double wait = cars.front()->waittime();
    // Under a second neither minutes nor seconds are told.
    return "还有" + (wait >= 1 ? SubBus::waitText(wait) : std::string());
}

}  // namespace eleStationMenu
