#pragma once
// The map service's route-search reply, which is not the bus API's envelope:
//   {"status": 0, "message": "ok", "result": {"plans": [...], "origin": [...],
//    "destination": [...]}}
// status 0: plans found; 4: a place name is ambiguous, "origin" and "destination"
// hold the candidates (empty for an endpoint that is not); 100: nothing connects the
// places or a place is unknown; 3: the request is wrong (unknown city).
// Positions are [lat, lng] in the map's coordinate system; distances in metres and
// durations in seconds are integers. A plan:
//   {"distance", "duration", "start", "end",
//    "walks": [{"distance", "duration", "instruction", "start", "end",
//               "paths": [[point, ...], ...]}],       one run per street walked
//    "rides": [{"title", "line", "kind" (0 bus, 1 metro), "stops", "distance",
//               "duration", "instruction", "on": {"name", "location"},
//               "off": {"name", "location"}, "path": [point, ...]}]}
// with one walk more than rides: walk, ride, walk, ..., ride, walk.

#include <string>
#include <vector>

#include "kit/foundation/Value.h"
#include "sim/JourneyPlanner.h"
#include "sim/PlaceIndex.h"
#include "sim/Reply.h"

namespace sim {

namespace transit {
constexpr int kPlans = 0;
constexpr int kBadRequest = 3;
constexpr int kAmbiguous = 4;
constexpr int kNotFound = 100;
}  // namespace transit

kit::Value transitPlanValue(const Plan& plan);
kit::Value transitCandidatesValue(const std::vector<const Place*>& places, const std::string& cityName);
Reply transitReply(int status, kit::Value plans = kit::Value::array(), kit::Value origin = kit::Value::array(),
                   kit::Value destination = kit::Value::array());

}  // namespace sim
