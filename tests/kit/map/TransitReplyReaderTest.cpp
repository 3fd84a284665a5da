// The route-search reply reader: the documented form into the records, and every
// departure from it into kBadReply with an empty result.

#include <gtest/gtest.h>

#include <string>

#include "kit/map/TransitReplyReader.h"
#include "kit/map/TransitSearchError.h"

using kit::TransitReplyReader;
using kit::TransitSearchError;

namespace {

// One plan whose first walk ends exactly where the ride is boarded, and whose second walk has zero
// length and an empty "paths". The edits made through replaced() act on the first match only. So
// "duration":1500, and "distance":3400 hit the plan's own fields, while "instruction":"" and
// "paths":[] hit the second walk. Reordering this text can move a case onto a different field.
const std::string kPlans = R"j({"status":0,"message":"ok","result":{"plans":[{
 "distance":3400,"duration":1500,"start":[22.54,114.05],"end":[22.559,114.069],
 "walks":[{"distance":230,"duration":190,"instruction":"步行230米到达华强北","start":[22.54,114.05],"end":[22.541,114.051],
           "paths":[[[22.54,114.05],[22.541,114.05]],[[22.541,114.05],[22.541,114.051]]]},
          {"distance":0,"duration":0,"instruction":"","start":[22.559,114.069],"end":[22.559,114.069],"paths":[]}],
 "rides":[{"title":"1路(科技园-华强北)","line":"1路","kind":0,"stops":5,"distance":3170,"duration":900,
           "instruction":"乘坐1路(科技园-华强北),经过5站,到达福田口岸",
           "on":{"name":"华强北","location":[22.541,114.051]},"off":{"name":"福田口岸","location":[22.559,114.069]},
           "path":[[22.541,114.051],[22.559,114.051],[22.559,114.069]]}]}],
 "origin":[],"destination":[]}})j";

// Status 4 with two start candidates and an empty end list. The reader maps this to
// kAmbiguousPlace and still fills startCandidates().
const std::string kCandidates = R"j({"status":4,"message":"ambiguous place","result":{"plans":[],
 "origin":[{"name":"华强北","city":"深圳","location":[22.54,114.05]},{"name":"华强南","city":"深圳","location":[22.53,114.05]}],
 "destination":[]}})j";

// Replaces only the first occurrence of from. If from is absent, the current test fails and the
// text comes back unchanged, so a case whose edit no longer matches kPlans shows up as a failure
// instead of quietly testing the untouched reply.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(TransitReplyReader, PlansWithTheirStepsAndGeometry) {
    auto reply = TransitReplyReader::read(kPlans);
    ASSERT_EQ(reply.code, TransitSearchError::kNone);
    ASSERT_EQ(reply.result->plans().size(), 1u);
    const auto& plan = *reply.result->plans()[0];
    EXPECT_EQ(plan.distance(), 3400);
    // The plan's 1500 seconds is 25 whole minutes, which the reader stores as {0, 0, 25}.
    EXPECT_EQ(plan.duration(), (kit::TransitDuration{0, 0, 25}));
    EXPECT_EQ(plan.startPoint(), (kit::Coordinate2D{22.54, 114.05}));
    EXPECT_EQ(plan.endPoint(), (kit::Coordinate2D{22.559, 114.069}));
    ASSERT_EQ(plan.walks().size(), 2u);
    ASSERT_EQ(plan.rides().size(), 1u);

    const auto& walk = *plan.walks()[0];
    EXPECT_EQ(walk.distance(), 230);
    EXPECT_EQ(walk.tip(), "步行230米到达华强北");
    // Each inner list of "paths" is kept as its own run, so two runs of two points each come back
    // as two runs.
    ASSERT_EQ(walk.pointRuns().size(), 2u);
    EXPECT_EQ(walk.pointRuns()[0].size(), 2u);
    // Runs hold map points rather than coordinates, so the check converts back and compares with a
    // tolerance instead of exact equality.
    kit::Coordinate2D corner = kit::coordinateForMapPoint(walk.pointRuns()[1][0]);
    EXPECT_NEAR(corner.latitude, 22.541, 1e-9);
    EXPECT_NEAR(corner.longitude, 114.05, 1e-9);
    // An empty "paths" list yields no runs rather than a bad reply.
    EXPECT_TRUE(plan.walks()[1]->pointRuns().empty());

    const auto& ride = *plan.rides()[0];
    EXPECT_EQ(ride.title(), "1路(科技园-华强北)");
    EXPECT_EQ(ride.lineName(), "1路");
    // Kind 0 is read as kBus.
    EXPECT_EQ(ride.kind(), kit::TransitRide::kBus);
    EXPECT_EQ(ride.stopCount(), 5);
    EXPECT_EQ(ride.distance(), 3170);
    // Unlike the plan's duration, a ride's duration stays as plain seconds.
    EXPECT_EQ(ride.duration(), 900);
    EXPECT_EQ(ride.tip(), "乘坐1路(科技园-华强北),经过5站,到达福田口岸");
    EXPECT_EQ(ride.boarding().name, "华强北");
    EXPECT_EQ(ride.alighting().position, (kit::Coordinate2D{22.559, 114.069}));
    ASSERT_EQ(ride.pointCount(), 3u);
    // Points are stored converted, so the expected value goes through the same
    // mapPointForCoordinate conversion.
    EXPECT_EQ(ride.points()[2], kit::mapPointForCoordinate({22.559, 114.069}));
    // The steps chain: a walk ends where the ride is boarded.
    EXPECT_EQ(walk.endPoint(), ride.boarding().position);
}

// A nonzero status still yields a result. Status 4 becomes kAmbiguousPlace and carries the start
// candidates read from "origin".
TEST(TransitReplyReader, CodesOtherThanPlans) {
    auto candidates = TransitReplyReader::read(kCandidates);
    EXPECT_EQ(candidates.code, TransitSearchError::kAmbiguousPlace);
    ASSERT_EQ(candidates.result->startCandidates().size(), 2u);
    EXPECT_EQ(candidates.result->startCandidates()[1]->name(), "华强南");
    EXPECT_EQ(candidates.result->startCandidates()[1]->city(), "深圳");
    EXPECT_EQ(candidates.result->startCandidates()[1]->position(), (kit::Coordinate2D{22.53, 114.05}));
    EXPECT_TRUE(candidates.result->endCandidates().empty());

    struct Case {
        const char* body;
        int code;
    };
    // Statuses with no named constant come through as their plain number. The reply is accepted
    // even when "result" or "message" is missing, and the result object is still present with
    // empty lists.
    const Case cases[] = {
        {R"j({"status":100,"message":"no result","result":{"plans":[],"origin":[],"destination":[]}})j", 100},
        {R"j({"status":100})j", 100},
        {R"j({"status":3,"message":"bad request"})j", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        auto reply = TransitReplyReader::read(c.body);
        EXPECT_EQ(reply.code, c.code);
        ASSERT_TRUE(reply.result);
        EXPECT_TRUE(reply.result->plans().empty());
        EXPECT_TRUE(reply.result->startCandidates().empty());
    }
}

// Leaving out optional fields, writing 3400 as 3400.0, or adding unknown fields still reads as a
// full plan with kNone.
TEST(TransitReplyReader, WhatMayBeLeftOutOrWrittenOtherwise) {
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"no duration", replaced(kPlans, R"j("duration":1500,)j", "")},
        {"no instruction", replaced(kPlans, R"j("instruction":"步行230米到达华强北",)j", "")},
        {"a whole number written with a fraction", replaced(kPlans, R"j("distance":3400)j", R"j("distance":3400.0)j")},
        {"fields the reader does not know", replaced(kPlans, R"j("status":0)j", R"j("status":0,"extra":[1,{}])j")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = TransitReplyReader::read(c.body);
        EXPECT_EQ(reply.code, TransitSearchError::kNone);
        EXPECT_EQ(reply.result->plans().size(), 1u);
    }
    auto noDuration = TransitReplyReader::read(cases[0].body);
    // With "duration" removed, the plan's duration tests false instead of making the reply bad.
    EXPECT_FALSE(noDuration.result->plans()[0]->duration());
    // 90061 seconds is 86400 + 3600 + 60 + 1, which gives one day, one hour and one minute; the
    // leftover second is dropped.
    auto long_ = TransitReplyReader::read(replaced(kPlans, R"j("duration":1500)j", R"j("duration":90061)j"));
    EXPECT_EQ(long_.result->plans()[0]->duration(), (kit::TransitDuration{1, 1, 1}));
}

// Every case here must give kBadReply with a present result and all three lists empty. That holds
// even when much of the reply could have been read, so a caller never sees a partial plan.
TEST(TransitReplyReader, AnythingElseIsABadReply) {
    struct Case {
        const char* name;
        std::string body;
    };
    // Status 0 without "result" is rejected, while status 100 without it is accepted above. Wrong
    // types are rejected even where leaving the field out is tolerated: a numeric instruction on
    // the second walk fails, yet a missing instruction on the first walk passes. Status
    // 99999999999 falls outside a 32-bit integer, and latitude 122.541 lies outside plus or minus
    // 90. The edit to "location":[22.53,114.05] removes the second origin candidate's position.
    const Case cases[] = {
        {"empty", ""},
        {"not JSON", "<html><body>502 Bad Gateway</body></html>"},
        {"cut in half", kPlans.substr(0, kPlans.size() / 2)},
        {"an array", "[]"},
        {"null", "null"},
        {"no status", R"j({"result":{}})j"},
        {"status as a text", replaced(kPlans, R"j("status":0)j", R"j("status":"0")j")},
        {"status with a fraction", replaced(kPlans, R"j("status":0)j", R"j("status":0.5)j")},
        {"status too large", replaced(kPlans, R"j("status":0)j", R"j("status":99999999999)j")},
        {"the bus API's envelope", R"j({"success":false,"data":null,"tm":0,"errcode":10001,"msg":""})j"},
        {"plans without a result", R"j({"status":0})j"},
        {"plans as a text", replaced(kPlans, R"j("plans":[{)j", R"j("plans":"[{")j")},
        {"a plan that is a number", R"j({"status":0,"result":{"plans":[7]}})j"},
        {"walks missing", replaced(kPlans, R"j("walks":)j", R"j("steps":)j")},
        {"a ride without a title", replaced(kPlans, R"j("title":"1路(科技园-华强北)",)j", "")},
        {"stops as a text", replaced(kPlans, R"j("stops":5)j", R"j("stops":"5")j")},
        {"a boolean for a number", replaced(kPlans, R"j("kind":0)j", R"j("kind":false)j")},
        {"a negative duration", replaced(kPlans, R"j("duration":1500)j", R"j("duration":-60)j")},
        {"a distance beyond an integer", replaced(kPlans, R"j("distance":3400)j", R"j("distance":1e300)j")},
        {"a point with one number", replaced(kPlans, R"j("start":[22.54,114.05])j", R"j("start":[22.54])j")},
        {"a point of texts", replaced(kPlans, R"j("end":[22.559,114.069])j", R"j("end":["22.559","114.069"])j")},
        {"a latitude beyond the pole", replaced(kPlans, R"j("path":[[22.541,114.051])j", R"j("path":[[122.541,114.051])j")},
        {"a path that is not a list", replaced(kPlans, R"j("paths":[])j", R"j("paths":{})j")},
        {"a run that is not a list", replaced(kPlans, R"j("paths":[])j", R"j("paths":[5])j")},
        {"a stop without a name", replaced(kPlans, R"j("on":{"name":"华强北",)j", R"j("on":{)j")},
        {"an instruction that is a number", replaced(kPlans, R"j("instruction":"")j", R"j("instruction":0)j")},
        {"candidates without the end's list", replaced(kCandidates, R"j("destination":[])j", R"j("other":[])j")},
        {"a candidate without a position", replaced(kCandidates, R"j(,"location":[22.53,114.05])j", "")},
        {"a candidate that is a text", replaced(kCandidates, R"j("destination":[])j", R"j("destination":["华强"])j")},
    };
    // The same three empty-list checks apply whichever stage of reading failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = TransitReplyReader::read(c.body);
        EXPECT_EQ(reply.code, TransitSearchError::kBadReply);
        ASSERT_TRUE(reply.result);
        EXPECT_TRUE(reply.result->plans().empty());
        EXPECT_TRUE(reply.result->startCandidates().empty());
        EXPECT_TRUE(reply.result->endCandidates().empty());
    }
}
