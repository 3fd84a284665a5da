#pragma once
// Opening one line direction, as the line search, the line list and the lines through a
// station all do it: the direction is fetched with its stations and buses through the
// line-data cache, then opens on the arrival board at the waiting station the server
// chose, or as its list of stations when the line has no real-time service.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/SubBus.h"
#include "kit/foundation/Value.h"
#include "kit/location/Location.h"

namespace kit {
class ViewController;
}

class LineOpener {
public:
    // The candidates of a name that matched several line directions.
    using Candidates = std::function<void(const std::vector<std::shared_ptr<SubBus>>& lines)>;

    // What the line-data cache is asked for one line: how ("type_id" or "type_name"),
    // the direction's id, the line's name as given and a position in the map service's
    // coordinates, by which the server chooses the waiting station.
    static kit::Value lineParam(const std::string& type, int64_t id, const std::string& name,
                                kit::Coordinate2D position);
    // The rider's last accepted fix in the map service's coordinates; before the first
    // fix, the zero coordinate converted.
    static kit::Coordinate2D lastPosition();

    // The screen a fetched line direction opens on, ready to push: the arrival board at
    // its waiting station, or its stations when it has no real-time service.
    static std::shared_ptr<kit::ViewController> lineScreen(const std::shared_ptr<SubBus>& sub);

    // Fetches the line param names and pushes its screen onto from's navigation stack.
    // Everything happens on the main queue, and only while from is still there:
    // answered runs first on every answer (failures included, whose toast the client
    // shows); candidates, when given, receives a non-empty list of directions, and
    // without it such a list, like an answer without any direction, tells the rider
    // "没有找到线路，请重新搜索".
    static void open(const std::weak_ptr<kit::ViewController>& from, const kit::Value& param,
                     std::function<void()> answered, Candidates candidates = {});
};
