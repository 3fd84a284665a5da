#pragma once
// One journey the route search found: its walking steps and its ride steps, each in
// travel order (the service sends one walk more than rides: walk, ride, ..., ride,
// walk), its length (which a screen may overwrite), how long it takes, and where it
// starts and ends (map service coordinates).

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "kit/foundation/Object.h"
#include "kit/location/Location.h"
#include "kit/map/TransitRide.h"
#include "kit/map/TransitWalk.h"

namespace kit {

struct TransitDuration {
    int days = 0;
    int hours = 0;
    int minutes = 0;
    bool operator==(const TransitDuration&) const = default;
};

class TransitPlan : public Object {
    KIT_OBJECT;

protected:
    TransitPlan() = default;

public:
    const std::vector<std::shared_ptr<TransitWalk>>& walks() const { return walks_; }
    void setWalks(std::vector<std::shared_ptr<TransitWalk>> walks) { walks_ = std::move(walks); }
    const std::vector<std::shared_ptr<TransitRide>>& rides() const { return rides_; }
    void setRides(std::vector<std::shared_ptr<TransitRide>> rides) { rides_ = std::move(rides); }
    // Metres; 64 bits, so that a sum of its steps' lengths, each as large as a reply
    // may give, still fits.
    int64_t distance() const { return distance_; }
    void setDistance(int64_t metres) { distance_ = metres; }
    // None when the service did not say.
    const std::optional<TransitDuration>& duration() const { return duration_; }
    void setDuration(std::optional<TransitDuration> duration) { duration_ = duration; }
    Coordinate2D startPoint() const { return startPoint_; }
    void setStartPoint(Coordinate2D point) { startPoint_ = point; }
    Coordinate2D endPoint() const { return endPoint_; }
    void setEndPoint(Coordinate2D point) { endPoint_ = point; }

private:
    std::vector<std::shared_ptr<TransitWalk>> walks_;
    std::vector<std::shared_ptr<TransitRide>> rides_;
    int64_t distance_ = 0;
    std::optional<TransitDuration> duration_;
    Coordinate2D startPoint_, endPoint_;
};

}  // namespace kit
