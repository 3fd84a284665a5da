// The map service's route search over HTTP: how endpoints are resolved, the codes
// and the reply's shape.

#include <algorithm>
#include <string>

#include "SimFixture.h"
#include "support/TransitTesting.h"

using namespace simtest;
using kit::Value;

namespace {

using testing_support::kShenzhen;

// std::to_string prints six decimals, so a station at 22.5, 114.05 is sent as
// "22.500000,114.050000".
std::string at(sim::GeoPoint p) { return std::to_string(p.lat) + "," + std::to_string(p.lng); }

// A point is a two-element array of numbers.
bool isPoint(const Value& v) { return v.isArray() && v.size() == 2 && v[0].isNumber() && v[1].isNumber(); }

}  // namespace

class TransitSearchOperation : public SimFixture {
protected:
    // When the connection yields nothing, the test is marked failed and an empty Value is
    // returned, so the test goes on with more failed expectations rather than stopping.
    Value search(Params params) {
        auto res = get("/transit/search", params, "mapService");
        if (!res) {
            ADD_FAILURE() << "no answer";
            return {};
        }
        EXPECT_EQ(res->status, 200);
        auto parsed = Value::parseJSON(res->body);
        EXPECT_TRUE(parsed) << res->body;
        return parsed.value_or(Value());
    }

    // Because more is taken by value, appending the city and both names leaves the caller's list
    // untouched.
    Value between(const std::string& from, const std::string& to, Params more = {}) {
        more.insert(more.end(), {{"city", "深圳"}, {"origin_name", from}, {"destination_name", to}});
        return search(more);
    }

    // line() is dereferenced without a check, so the named line must exist in Shenzhen.
    const sim::Station& station(const char* line, size_t index) {
        return sim.city().line(kShenzhen, line)->directions[0].stations[index];
    }
};

TEST_F(TransitSearchOperation, PlansBetweenTwoNamedPlacesHaveTheDocumentedShape) {
    Value reply = between(station("1", 2).name, station("1", 14).name);
    EXPECT_EQ(reply["status"], Value(0));
    const Value& plans = reply["result"]["plans"];
    ASSERT_GE(plans.size(), 1u);
    for (const Value& plan : plans.asArray()) {
        expectShape(plan, {{"distance", JsonKind::Integer},
                           {"duration", JsonKind::Integer},
                           {"walks", JsonKind::List},
                           {"rides", JsonKind::List}});
        EXPECT_TRUE(isPoint(plan["start"]) && isPoint(plan["end"]));
        // Walks and rides alternate, starting and ending with a walk, so a plan with 2 rides has 3
        // walks.
        ASSERT_EQ(plan["walks"].size(), plan["rides"].size() + 1);
        for (const Value& walk : plan["walks"].asArray()) {
            expectShape(walk, {{"distance", JsonKind::Integer}, {"instruction", JsonKind::Text}, {"paths", JsonKind::List}});
            for (const Value& run : walk["paths"].asArray())
                for (const Value& p : run.asArray()) EXPECT_TRUE(isPoint(p));
        }
        for (size_t i = 0; i < plan["rides"].size(); ++i) {
            const Value& ride = plan["rides"][i];
            expectShape(ride, {{"title", JsonKind::Text},
                               {"kind", JsonKind::Integer},
                               {"stops", JsonKind::Integer},
                               {"distance", JsonKind::Integer},
                               {"path", JsonKind::List}});
            EXPECT_GE(ride["path"].size(), 2u);
            // The walk before a ride ends where it is boarded, the walk after starts where it ends.
            EXPECT_EQ(plan["walks"][i]["end"], ride["on"]["location"]);
            EXPECT_EQ(plan["walks"][i + 1]["start"], ride["off"]["location"]);
        }
    }
    // With both endpoints resolved, the candidate lists are present but empty.
    EXPECT_EQ(reply["result"]["origin"], Value::array());
    EXPECT_EQ(reply["result"]["destination"], Value::array());
}

TEST_F(TransitSearchOperation, EndpointsByNameOrPosition) {
    const sim::Station& start = station("1", 2);
    const sim::Station& end = station("1", 14);
    const std::string part = testing_support::ambiguousText(sim.city());
    ASSERT_FALSE(part.empty());
    struct Case {
        const char* name;
        Params params;
        int status;
        size_t originCandidates;
        size_t destinationCandidates;
    };
    // Each case gives the expected status and the fewest candidates expected on each side. A count
    // of 0 also demands an empty list.
    const Case cases[] = {
        {"exact names", {{"origin_name", start.name}, {"destination_name", end.name}}, 0, 0, 0},
        {"a position wins over its name",
         {{"origin_name", "我的位置"}, {"origin", at(start.position)}, {"destination_name", end.name}}, 0, 0, 0},
        {"0,0 is no position", {{"origin_name", start.name}, {"origin", "0,0"}, {"destination_name", end.name}}, 0, 0, 0},
        {"an ambiguous start", {{"origin_name", part}, {"destination_name", end.name}}, 4, 2, 0},
        {"both ambiguous", {{"origin_name", part}, {"destination_name", part}}, 4, 2, 2},
        {"an unknown place", {{"origin_name", "不存在的地方"}, {"destination_name", end.name}}, 100, 0, 0},
        {"an unknown place beats an ambiguous one", {{"origin_name", part}, {"destination_name", "不存在的地方"}}, 100, 0, 0},
        {"no name at all", {{"destination_name", end.name}}, 100, 0, 0},
        {"a position far from every stop", {{"origin", "22.0,114.0"}, {"destination_name", end.name}}, 100, 0, 0},
        {"a position that is no position", {{"origin_name", start.name}, {"origin", "north"}, {"destination_name", end.name}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Params params = c.params;
        params.emplace_back("city", "深圳");
        Value reply = search(params);
        EXPECT_EQ(reply["status"].asInt64(), c.status);
        const Value& origin = reply["result"]["origin"];
        const Value& destination = reply["result"]["destination"];
        EXPECT_GE(origin.size(), c.originCandidates);
        EXPECT_EQ(origin.size() == 0, c.originCandidates == 0);
        EXPECT_GE(destination.size(), c.destinationCandidates);
        EXPECT_EQ(destination.size() == 0, c.destinationCandidates == 0);
        for (const Value& candidate : origin.asArray()) {
            // Only cases that use the ambiguous text produce candidates, so every candidate must
            // contain it.
            EXPECT_NE(candidate["name"].asString().find(part), std::string::npos);
            EXPECT_EQ(candidate["city"].asString(), "深圳");
            EXPECT_TRUE(isPoint(candidate["location"]));
        }
        // Plans come back exactly when the status is 0.
        EXPECT_EQ(reply["result"]["plans"].size() > 0, c.status == 0);
    }
}

TEST_F(TransitSearchOperation, AnUnknownCityIsABadRequest) {
    Value reply = search({{"city", "火星"}, {"origin_name", "华强北"}, {"destination_name", "科技园"}});
    EXPECT_EQ(reply["status"], Value(3));
}

TEST_F(TransitSearchOperation, PoliciesChangeThePlans) {
    // The route runs from the first to the last station of the first direction of the first rail
    // line.
    const sim::Direction& metro = sim.city().railLinesOf(kShenzhen)[0]->directions[0];
    auto kinds = [&](const char* policy) {
        Value reply = between(metro.stations.front().name, metro.stations.back().name, {{"policy", policy}});
        std::vector<int64_t> found;
        for (const Value& plan : reply["result"]["plans"].asArray())
            for (const Value& ride : plan["rides"].asArray()) found.push_back(ride["kind"].asInt64());
        return found;
    };
    // Policy "3" must yield at least one ride of kind 1. Policy "6" must yield rides, none of them
    // kind 1.
    auto fastest = kinds("3"), buses = kinds("6");
    EXPECT_NE(std::find(fastest.begin(), fastest.end(), 1), fastest.end());
    ASSERT_FALSE(buses.empty());
    EXPECT_EQ(std::count(buses.begin(), buses.end(), 1), 0);
    // A policy the service does not know plans as the fastest.
    EXPECT_EQ(kinds("99"), fastest);
}

TEST_F(TransitSearchOperation, FaultsApplyToThePath) {
    sim::Fault unavailable;
    unavailable.kind = sim::Fault::Kind::Status;
    unavailable.status = 503;
    // The fault is set on the exact path, and the request is still recorded with that path even
    // though the fault answers it with 503.
    sim.setFault("/transit/search", unavailable);
    auto res = get("/transit/search", {{"city", "深圳"}}, "mapService");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503);
    EXPECT_EQ(sim.requests().back().path, "/transit/search");
}
