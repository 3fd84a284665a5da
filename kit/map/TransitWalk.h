#pragma once
// A walking step of a route plan: its length, time and the service's own walking
// instruction (the tip), from its start to its end point (map service coordinates),
// with its geometry as runs of planar map points, one per street walked. A walk
// of 0 m (a change between stops at the same place) has no runs.

#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/Object.h"
#include "kit/location/Location.h"
#include "kit/map/MapPoint.h"

namespace kit {

class TransitWalk : public Object {
    KIT_OBJECT;

protected:
    TransitWalk() = default;

public:
    int distance() const { return distance_; }  // metres
    void setDistance(int metres) { distance_ = metres; }
    int duration() const { return duration_; }  // seconds
    void setDuration(int seconds) { duration_ = seconds; }
    const std::string& tip() const { return tip_; }
    void setTip(std::string tip) { tip_ = std::move(tip); }
    Coordinate2D startPoint() const { return startPoint_; }
    void setStartPoint(Coordinate2D point) { startPoint_ = point; }
    Coordinate2D endPoint() const { return endPoint_; }
    void setEndPoint(Coordinate2D point) { endPoint_ = point; }
    const std::vector<std::vector<MapPoint>>& pointRuns() const { return pointRuns_; }
    void setPointRuns(std::vector<std::vector<MapPoint>> runs) { pointRuns_ = std::move(runs); }

private:
    int distance_ = 0;
    int duration_ = 0;
    std::string tip_;
    Coordinate2D startPoint_, endPoint_;
    std::vector<std::vector<MapPoint>> pointRuns_;
};

}  // namespace kit
