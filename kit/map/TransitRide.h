#pragma once
// A ride step of a route plan: the line's display title, bus or rail, where it is
// boarded and left (name and position in map service coordinates), the stops passed,
// length and time, its geometry as one run of planar map points, and a tip text
// that starts as the service's instruction and that a screen may replace.

#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/Object.h"
#include "kit/location/Location.h"
#include "kit/map/MapPoint.h"

namespace kit {

struct TransitStop {
    std::string name;
    Coordinate2D position;
};

class TransitRide : public Object {
    KIT_OBJECT;

protected:
    TransitRide() = default;

public:
    static constexpr int kBus = 0;   // any other kind is rail
    static constexpr int kRail = 1;

    const std::string& title() const { return title_; }  // "1路(起点-终点)"
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& lineName() const { return lineName_; }  // "1路"
    void setLineName(std::string name) { lineName_ = std::move(name); }
    int kind() const { return kind_; }
    void setKind(int kind) { kind_ = kind; }
    const TransitStop& boarding() const { return boarding_; }
    void setBoarding(TransitStop stop) { boarding_ = std::move(stop); }
    const TransitStop& alighting() const { return alighting_; }
    void setAlighting(TransitStop stop) { alighting_ = std::move(stop); }
    int stopCount() const { return stopCount_; }  // stops passed, the alighting one included
    void setStopCount(int count) { stopCount_ = count; }
    int distance() const { return distance_; }  // metres
    void setDistance(int metres) { distance_ = metres; }
    int duration() const { return duration_; }  // seconds
    void setDuration(int seconds) { duration_ = seconds; }
    const std::string& tip() const { return tip_; }
    void setTip(std::string tip) { tip_ = std::move(tip); }
    const std::vector<MapPoint>& points() const { return points_; }
    size_t pointCount() const { return points_.size(); }
    void setPoints(std::vector<MapPoint> points) { points_ = std::move(points); }

private:
    // What a list of many plans reads of each ride comes first, together, so that it
    // lies on as few cache lines as it can.
    std::string title_;
    TransitStop boarding_, alighting_;
    int stopCount_ = 0;
    int distance_ = 0;
    std::vector<MapPoint> points_;
    std::string tip_;
    std::string lineName_;
    int kind_ = kBus;
    int duration_ = 0;
};

}  // namespace kit
