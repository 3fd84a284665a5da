// The route search over real loopback HTTP against the in-process simulator's
// journey planner, on a virtual clock: what the delegate hears, how often and when.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/map/TransitSearch.h"
#include "kit/map/TransitSearchError.h"
#include "kit/net/HttpEngine.h"
#include "kit/net/Reachability.h"
#include "sim/Simulator.h"
#include "support/NetState.h"
#include "support/NetworkTesting.h"
#include "support/TestWorld.h"
#include "support/TransitTesting.h"

namespace {

using kit::TransitEndpoint;
using kit::TransitResult;
using kit::TransitSearch;
using kit::TransitSearchError;
using sim::Fault;

// The record of one delegate call. A code of -1 marks a Heard that answer() returned because no
// call came. insideStart records whether the call arrived while search() was still running.
struct Heard {
    std::shared_ptr<TransitResult> result;
    int code = -1;
    bool insideStart = false;
};

// Keeps every call instead of only the last one, so tests can count duplicate answers. The fixture
// sets starting only around search().
class SearchRecorder : public kit::TransitSearchDelegate {
public:
    void didGetTransitResult(TransitSearch&, const std::shared_ptr<TransitResult>& result, int code) override {
        heard.push_back({result, code, starting});
    }
    std::vector<Heard> heard;
    bool starting = false;
};

// Without a position argument, the endpoint is a plain name with a default position.
std::shared_ptr<TransitEndpoint> endpoint(const std::string& name, kit::Coordinate2D position = {}) {
    auto e = kit::make<TransitEndpoint>();
    e->setName(name);
    e->setPosition(position);
    return e;
}

std::shared_ptr<TransitEndpoint> at(const sim::Station& station) {
    return endpoint(station.name, {station.position.lat, station.position.lng});
}

// Only the kind is set; every other fault field keeps its default.
Fault fault(Fault::Kind kind) {
    Fault f;
    f.kind = kind;
    return f;
}

// Any ride whose kind is not kBus counts as rail.
bool ridesRail(const kit::TransitPlan& plan) {
    for (const auto& ride : plan.rides())
        if (ride->kind() != kit::TransitRide::kBus) return true;
    return false;
}

class TransitSearchTest : public testing_support::WorldTest<testing_support::NetState> {
protected:
    // The simulator must be started before its host mappings are read; those mappings send the
    // HTTP engine's requests to the simulator over loopback. The delegate is set before any test
    // starts a search.
    void SetUp() override {
        ASSERT_TRUE(simulator.start());
        simulator.setNow(testing_support::kTransitMorning);
        for (const auto& [hostAndPort, address] : simulator.hostMappings())
            kit::net::HttpEngine::setHostMapping(hostAndPort, address);
        search = kit::make<TransitSearch>();
        recorder = std::make_shared<SearchRecorder>();
        search->setDelegate(recorder);
    }

    // Requests still under way end before the simulator does.
    void TearDown() override { search.reset(); }

    // Brackets search() with the starting flag, so a delegate call made synchronously inside it is
    // recorded with insideStart set. Returns whether the search began.
    bool start(const TransitEndpoint& from, const TransitEndpoint& to, const std::string& city = "深圳") {
        recorder->starting = true;
        bool started = search->search(city, from, to);
        recorder->starting = false;
        return started;
    }

    // Until every request was answered and the answers handled: a second answer would
    // have come by then.
    static void settle() { EXPECT_TRUE(testing_support::awaitNetworkQuiet()) << "requests still under way"; }

    // The one answer to a search that started.
    Heard answer() {
        // Runs the main loop until the first answer arrives. settle() then waits until no request
        // is under way, so any second answer would already be recorded and the count check catches
        // it.
        EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return !recorder->heard.empty(); })) << "no answer";
        settle();
        EXPECT_EQ(recorder->heard.size(), 1u);
        // An empty Heard, with a null result, makes the callers' ASSERT_TRUE(result) fail instead
        // of dereferencing nothing.
        return recorder->heard.empty() ? Heard{} : recorder->heard.front();
    }

    // Clears earlier answers, so answer() sees only this search's answer, and checks that nothing
    // came inside start().
    Heard searchFor(const TransitEndpoint& from, const TransitEndpoint& to) {
        recorder->heard.clear();
        EXPECT_TRUE(start(from, to));
        EXPECT_TRUE(recorder->heard.empty());
        return answer();
    }

    // True once the simulator has recorded a request, meaning the request reached the server.
    // Timing steps measured from the request depend on this.
    bool awaitRequest() {
        return kit::RunLoop::main().runUntil([&] { return !simulator.requests().empty(); });
    }

    sim::Simulator simulator;
    std::shared_ptr<TransitSearch> search;
    std::shared_ptr<SearchRecorder> recorder;
};

}  // namespace

TEST_F(TransitSearchTest, TwoPlacesOnOneLineByNameGetADirectPlan) {
    auto [from, to] = testing_support::oneLinePair(simulator.city());
    // kPolicyFewerTransfers goes out as policy "4", as checked below.
    search->setPolicy(TransitSearch::kPolicyFewerTransfers);
    Heard heard = searchFor(*endpoint(from->name), *endpoint(to->name));
    ASSERT_EQ(heard.code, TransitSearchError::kNone);
    ASSERT_TRUE(heard.result);
    ASSERT_FALSE(heard.result->plans().empty());
    const auto& plan = *heard.result->plans().front();
    ASSERT_EQ(plan.rides().size(), 1u);
    // A direct plan is one ride between two walks, one to the boarding stop and one from the
    // alighting stop.
    ASSERT_EQ(plan.walks().size(), 2u);
    const auto& ride = *plan.rides()[0];
    EXPECT_GT(ride.stopCount(), 0);
    EXPECT_GE(ride.pointCount(), 2u);
    EXPECT_FALSE(ride.tip().empty());
    // The geometry, converted back, runs from where the ride is boarded to where it is left.
    kit::Coordinate2D first = kit::coordinateForMapPoint(ride.points().front());
    kit::Coordinate2D last = kit::coordinateForMapPoint(ride.points().back());
    EXPECT_NEAR(first.latitude, ride.boarding().position.latitude, 1e-6);
    EXPECT_NEAR(last.longitude, ride.alighting().position.longitude, 1e-6);
    EXPECT_NEAR(plan.startPoint().latitude, from->position.lat, 1e-6);
    EXPECT_TRUE(plan.duration());

    const sim::Call call = simulator.requests().back();
    EXPECT_EQ(call.path, "/transit/search");
    EXPECT_EQ(call.param("city"), "深圳");
    EXPECT_EQ(call.param("policy"), "4");
    // An endpoint with only a name is sent as origin_name, with no coordinate parameter.
    EXPECT_EQ(call.param("origin_name"), from->name);
    EXPECT_FALSE(call.has("origin"));
}

// With positions instead of names, a trip needing a change gives two rides and three walks. Walk i
// ends where ride i is boarded, and walk i+1 starts where ride i is left.
TEST_F(TransitSearchTest, PlacesNoLineJoinsGiveTwoRidesAndAWalkChain) {
    auto ends = testing_support::changePair(simulator.city());
    ASSERT_TRUE(ends);
    search->setPolicy(TransitSearch::kPolicyFewerTransfers);
    Heard heard = searchFor(*at(*ends->first), *at(*ends->second));
    ASSERT_EQ(heard.code, TransitSearchError::kNone);
    ASSERT_TRUE(heard.result);
    ASSERT_FALSE(heard.result->plans().empty());
    const auto& plan = *heard.result->plans().front();
    ASSERT_EQ(plan.rides().size(), 2u);
    ASSERT_EQ(plan.walks().size(), 3u);
    for (size_t i = 0; i < plan.rides().size(); ++i) {
        EXPECT_EQ(plan.walks()[i]->endPoint(), plan.rides()[i]->boarding().position);
        EXPECT_EQ(plan.walks()[i + 1]->startPoint(), plan.rides()[i]->alighting().position);
    }
    // Six decimals, as "%f" writes them.
    EXPECT_EQ(simulator.requests().back().param("origin"),
              std::to_string(ends->first->position.lat) + "," + std::to_string(ends->first->position.lng));
}

// The default policy, sent as "3", picks rail between the metro ends. Under kPolicyNoSubway every
// plan must use buses only, not just the first plan.
TEST_F(TransitSearchTest, NoSubwayNeverRidesRail) {
    auto [from, to] = testing_support::metroEnds(simulator.city());
    Heard fastest = searchFor(*at(*from), *at(*to));
    ASSERT_EQ(fastest.code, TransitSearchError::kNone);
    ASSERT_TRUE(fastest.result);
    ASSERT_FALSE(fastest.result->plans().empty());
    EXPECT_TRUE(ridesRail(*fastest.result->plans().front())) << "the metro is the fastest way along its line";

    search->setPolicy(TransitSearch::kPolicyNoSubway);
    Heard buses = searchFor(*at(*from), *at(*to));
    ASSERT_EQ(buses.code, TransitSearchError::kNone);
    ASSERT_TRUE(buses.result);
    ASSERT_FALSE(buses.result->plans().empty());
    for (const auto& plan : buses.result->plans()) EXPECT_FALSE(ridesRail(*plan));
}

// Text matching several places yields kAmbiguousPlace with at least two start candidates and no
// plans. Each candidate contains the text and has a nonzero latitude.
TEST_F(TransitSearchTest, AnAmbiguousNameGivesCandidates) {
    const std::string part = testing_support::ambiguousText(simulator.city());
    auto [from, to] = testing_support::oneLinePair(simulator.city());
    Heard heard = searchFor(*endpoint(part), *endpoint(to->name));
    EXPECT_EQ(heard.code, TransitSearchError::kAmbiguousPlace);
    ASSERT_TRUE(heard.result);
    ASSERT_GE(heard.result->startCandidates().size(), 2u);
    EXPECT_TRUE(heard.result->endCandidates().empty());
    EXPECT_TRUE(heard.result->plans().empty());
    for (const auto& candidate : heard.result->startCandidates()) {
        EXPECT_NE(candidate->name().find(part), std::string::npos);
        EXPECT_NE(candidate->position().latitude, 0);
    }

    // Picking a candidate settles the start; an ambiguous end is offered next.
    auto picked = endpoint(heard.result->startCandidates()[0]->name(), heard.result->startCandidates()[0]->position());
    Heard next = searchFor(*picked, *endpoint(part));
    EXPECT_EQ(next.code, TransitSearchError::kAmbiguousPlace);
    ASSERT_TRUE(next.result);
    EXPECT_TRUE(next.result->startCandidates().empty());
    EXPECT_GE(next.result->endCandidates().size(), 2u);
}

TEST_F(TransitSearchTest, NothingFound) {
    auto [from, to] = testing_support::oneLinePair(simulator.city());
    // An unknown name gives kNotFound for either end, even when the start also carries a position.
    EXPECT_EQ(searchFor(*endpoint("海上某处", {22.2, 113.9}), *endpoint(to->name)).code, TransitSearchError::kNotFound);
    EXPECT_EQ(searchFor(*endpoint(from->name), *endpoint("不存在的地方")).code, TransitSearchError::kNotFound);
}

// Transport failures, namely HTTP errors, timeouts, drops, refusals and an offline device, give
// kNetwork. Bodies that arrive but do not read give kBadReply. Each case must produce exactly one
// answer, delivered after start() returns and carrying a present result with no plans.
TEST_F(TransitSearchTest, EveryFaultGivesOneAnswerWithAFailureCode) {
    enum class Setup { Fault, Refused, Offline };
    struct Case {
        const char* name;
        Setup setup;
        Fault fault;
        int code;
    };
    using K = Fault::Kind;
    Fault envelope = fault(K::Envelope);
    // An envelope of another API's shape, which the reader rejects as a bad reply.
    envelope.errcode = 10001;
    Fault body = fault(K::Body);
    body.body = "{}";
    Fault unavailable = fault(K::Status);
    unavailable.status = 503;
    const Case cases[] = {
        {"HTTP 500", Setup::Fault, fault(K::Status), TransitSearchError::kNetwork},
        {"HTTP 503", Setup::Fault, unavailable, TransitSearchError::kNetwork},
        {"no answer", Setup::Fault, fault(K::Timeout), TransitSearchError::kNetwork},
        {"dropped connection", Setup::Fault, fault(K::Drop), TransitSearchError::kNetwork},
        {"refused connection", Setup::Refused, {}, TransitSearchError::kNetwork},
        {"offline device", Setup::Offline, {}, TransitSearchError::kNetwork},
        {"empty", Setup::Fault, fault(K::Empty), TransitSearchError::kBadReply},
        {"truncated", Setup::Fault, fault(K::Truncated), TransitSearchError::kBadReply},
        {"not JSON", Setup::Fault, fault(K::NotJson), TransitSearchError::kBadReply},
        {"containers as texts", Setup::Fault, fault(K::DataAsText), TransitSearchError::kBadReply},
        {"numbers as texts", Setup::Fault, fault(K::NumbersAsText), TransitSearchError::kBadReply},
        {"an envelope failure", Setup::Fault, envelope, TransitSearchError::kBadReply},
        {"another body", Setup::Fault, body, TransitSearchError::kBadReply},
    };
    auto [from, to] = testing_support::oneLinePair(simulator.city());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Request and answer logs are cleared per case, so answer() counts only this case's calls.
        simulator.clearRequests();
        recorder->heard.clear();
        switch (c.setup) {
            case Setup::Fault: simulator.setFault("/transit/search", c.fault); break;
            case Setup::Refused: ASSERT_TRUE(simulator.setRefusing("mapService", true)); break;
            case Setup::Offline: kit::net::Reachability::setDeviceStatus(kit::net::NetworkStatus::NotReachable); break;
        }
        ASSERT_TRUE(start(*endpoint(from->name), *endpoint(to->name)));
        // For a timeout, virtual time runs 29.5 seconds from the moment the request reached the
        // server with no answer, then one more second. This pins the answer between those two
        // moments.
        if (c.fault.kind == K::Timeout && c.setup == Setup::Fault) {
            ASSERT_TRUE(awaitRequest());
            kit::RunLoop::main().runFor(29.5);
            EXPECT_TRUE(recorder->heard.empty()) << "gave up before the engine's timeout";
            kit::RunLoop::main().runFor(1);
        }
        Heard heard = answer();
        EXPECT_EQ(heard.code, c.code);
        EXPECT_FALSE(heard.insideStart);
        ASSERT_TRUE(heard.result);
        EXPECT_TRUE(heard.result->plans().empty());

        // Faults, refusal and reachability are all reset after every case, whichever one was set,
        // so the next case starts on a working network.
        simulator.clearFaults();
        simulator.setRefusing("mapService", false);
        kit::net::Reachability::setDeviceStatus(kit::net::NetworkStatus::ReachableViaWiFi);
    }
}

// The server holds the request while the virtual clock runs 25 seconds. The test's own 20-second
// timer fires during that time without cancelling the search, and once the server lets go, the
// single answer still carries plans.
TEST_F(TransitSearchTest, AnAnswerAfterTwentySecondsStillComesOnce) {
    // Held by the server while the virtual clock runs ahead, and let go after.
    simulator.setFault("/transit/search", fault(Fault::Kind::Hold));
    auto [from, to] = testing_support::oneLinePair(simulator.city());
    ASSERT_TRUE(start(*endpoint(from->name), *endpoint(to->name)));
    ASSERT_TRUE(awaitRequest());
    // A screen's own 20-second timeout fires first and the search goes on.
    bool timedOut = false;
    // The timer handle is kept in a variable for the whole test.
    auto timer = kit::Timer::scheduledTimer(20, [&](kit::Timer&) { timedOut = true; });
    kit::RunLoop::main().runFor(25);
    EXPECT_TRUE(timedOut);
    EXPECT_TRUE(recorder->heard.empty());
    simulator.releaseHeld();
    Heard heard = answer();
    EXPECT_EQ(heard.code, TransitSearchError::kNone);
    ASSERT_TRUE(heard.result);
    EXPECT_FALSE(heard.result->plans().empty());
}

// Start is refused, with no request and no answer even after settling, when the city is empty,
// when the start has neither a name nor a position, or when the end's only position is {0, 0}. A
// position alone, without a name, is enough to start.
TEST_F(TransitSearchTest, StartAnswersAtOnceAndOnlyStartedSearchesAnswer) {
    auto [from, to] = testing_support::oneLinePair(simulator.city());
    struct Case {
        const char* name;
        std::string city;
        std::shared_ptr<TransitEndpoint> from, to;
        bool starts;
    };
    const Case cases[] = {
        {"names", "深圳", endpoint(from->name), endpoint(to->name), true},
        {"a position without a name", "深圳", endpoint("", {from->position.lat, from->position.lng}), endpoint(to->name), true},
        {"no city", "", endpoint(from->name), endpoint(to->name), false},
        {"an empty start", "深圳", endpoint(""), endpoint(to->name), false},
        {"an empty end", "深圳", endpoint(from->name), endpoint("", {0, 0}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->heard.clear();
        simulator.clearRequests();
        EXPECT_EQ(start(*c.from, *c.to, c.city), c.starts);
        EXPECT_TRUE(recorder->heard.empty()) << "answered inside the call";
        if (c.starts) {
            EXPECT_EQ(answer().code, TransitSearchError::kNone);
            // Each search that starts here follows no setPolicy call, so it must send the default
            // policy "3".
            EXPECT_EQ(simulator.requests().back().param("policy"), "3") << "a new search plans the fastest way";
        } else {
            settle();
            EXPECT_TRUE(recorder->heard.empty());
            EXPECT_TRUE(simulator.requests().empty());
        }
    }
}

TEST_F(TransitSearchTest, NoAnswerWithoutADelegateOrASearch) {
    auto [from, to] = testing_support::oneLinePair(simulator.city());
    // Each request is answered only after a 0.2-second delay, leaving time to clear the delegate
    // or destroy the search while the request is still under way.
    Fault late = fault(Fault::Kind::Delay);
    late.delay = 0.2;
    late.sticky = true;
    simulator.setFault("/transit/search", late);
    // Once the request is answered (or was dropped), whether anyone heard of it.
    auto quiet = [&] { return testing_support::awaitNetworkQuiet() && recorder->heard.empty(); };

    ASSERT_TRUE(start(*endpoint(from->name), *endpoint(to->name)));
    // The delegate is cleared after the search started, so the pending answer must reach no one.
    search->setDelegate({});
    ASSERT_TRUE(awaitRequest());
    EXPECT_TRUE(quiet()) << "cleared delegate";

    search->setDelegate(recorder);
    ASSERT_TRUE(start(*endpoint(from->name), *endpoint(to->name)));
    // Destroying the search while its request is out must also drop the answer.
    search.reset();
    EXPECT_TRUE(quiet()) << "destroyed search";

    // A second search replaces the first: one answer, the second's.
    simulator.clearRequests();
    search = kit::make<TransitSearch>();
    search->setDelegate(recorder);
    // The first search would give kNotFound. The second, started before the first is answered,
    // replaces it, so the single answer heard is kNone.
    ASSERT_TRUE(start(*endpoint("不存在的地方"), *endpoint(to->name)));
    ASSERT_TRUE(start(*endpoint(from->name), *endpoint(to->name)));
    EXPECT_EQ(answer().code, TransitSearchError::kNone);
}
