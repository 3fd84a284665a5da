/*
 * Turns a chosen line direction into its screen: lineParam and lastPosition build the request,
 * open sends it through the line-data cache, moves the answer to the main queue and there chooses
 * between the candidates, an alert and a push of what lineScreen builds.
 */
#include "bus/LineOpener.h"

#include "bus/EleStationViewController.h"
#include "bus/StationListViewController.h"
#include "core/FileCache.h"
#include "core/LocationManager.h"
#include "core/PublicDevice.h"
#include "core/PublicMessages.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Text.h"
#include "kit/ui/NavigationController.h"

kit::Value LineOpener::lineParam(const std::string& type, int64_t id, const std::string& name,
                                 kit::Coordinate2D position) {
    // The id goes as decimal text and each coordinate as text with six decimals, so a latitude of
    // 39.9 is sent as "39.900000".
    return kit::Value::dictionary({
        {"type", type},
        {"id", std::to_string(id)},
        {"name", name},
        {"param", kit::Value::dictionary({{"lat", kit::text::format("%.6f", position.latitude)},
                                          {"lng", kit::text::format("%.6f", position.longitude)}})},
    });
}

kit::Coordinate2D LineOpener::lastPosition() {
    const auto& fix = LocationManager::sharedManager()->location();
    return Public::baiduCoorForWgs84(fix ? fix->coordinate() : kit::Coordinate2D());
}

std::shared_ptr<kit::ViewController> LineOpener::lineScreen(const std::shared_ptr<SubBus>& sub) {
    // The board is opened at the station the answer names as its reference.
    if (sub->isOpen()) {
        auto board = kit::make<EleStationViewController>();
        board->setChangeStation(sub->referStation());
        board->setSub(sub);
        return board;
    }
    auto stations = kit::make<StationListViewController>();
    stations->setSub(sub);
    return stations;
}

void LineOpener::open(const std::weak_ptr<kit::ViewController>& from, const kit::Value& param,
                      std::function<void()> answered, Candidates candidates) {
    FileCache::sharedCache()->onGetDataFromParam(
        param, [from, answered = std::move(answered), candidates = std::move(candidates)](
                   const std::shared_ptr<SubBus>& line, const std::vector<std::shared_ptr<SubBus>>& lines,
                   const ApiError* error) {
            // The error lives only for this call; whether there was one is all that is kept.
            const bool failed = error != nullptr;
            // The answer may arrive on another queue; everything that touches screens runs on the
            // main one.
            kit::dispatch::main([from, answered, candidates, line, lines, failed] {
                auto screen = from.lock();
                if (!screen) return;
                if (answered) answered();
                if (failed) return;  // the client has told the rider
                // The order decides the outcome: a failure ends it, a list goes to candidates when
                // given, a list without them or an unknown line gets the alert, and only a single
                // known line is pushed.
                if (!lines.empty() && candidates) {
                    candidates(lines);
                    return;
                }
                if (!lines.empty() || !isKnownLine(line)) {
                    Public::alertOK("", "没有找到线路，请重新搜索");
                    return;
                }
                auto next = lineScreen(line);
                next->setHidesBottomBarWhenPushed(true);
                // A screen without a navigation controller pushes nothing.
                if (auto navigation = screen->navigationController()) navigation->pushViewController(next, true);
            });
        });
}
