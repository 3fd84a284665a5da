// The riders' side of the bus API: the notices' count, ratings paged with their
// summary, ratings and corrections kept, and what is refused.

#include <gtest/gtest.h>

#include "SimFixture.h"
#include "sim/CommunityOperations.h"

using namespace simtest;
using kit::Value;

// Helpers over the fixture's simulator: directionWith picks a direction by how many ratings were
// seeded on it, and page asks get_score for one ten-record page of it.
class Community : public SimFixture {
protected:
    // The outbound direction of a first-city line seeded with that many ratings.
    int directionWith(size_t count) {
        // Only the first city's lines are scanned, and only each line's first direction; the first
        // match in linesOf order wins when several directions share a count.
        for (const sim::Line* line : sim.city().linesOf(sim.city().cities().front().code))
            if (sim::Community::seededRatings(sim.city(), line->directions[0].id) == count)
                return line->directions[0].id;
        // ADD_FAILURE is non-fatal, so the test carries on with the id 0, which no seeded
        // direction was found for.
        ADD_FAILURE() << "no direction with " << count << " ratings";
        return 0;
    }
    Value page(int direction, int pageno) {
        // Page numbers start at 1, the page size is fixed at 10, and every parameter goes as text.
        return data("get_score", {{"sublineid", text(direction)}, {"pageno", text(pageno)}, {"pagesize", "10"}});
    }
};

TEST_F(Community, RatingsComePagedNewestFirstWithTheirSummary) {
    // With 23 ratings and pages of 10, the pages hold 10, 10 and 3 records, then 0, as the checks
    // for pages 2 to 4 trace.
    const int id = directionWith(23);
    Value first = page(id, 1);
    ASSERT_EQ(first["records"].size(), 10u);
    for (const Value& r : first["records"].asArray())
        expectShape(r, {{"cust_name", JsonKind::Text}, {"comment", JsonKind::Text},
                        {"modifytime", JsonKind::Integer}, {"score", JsonKind::Integer}});
    const Value& summary = first["summary"];
    // starcount counts every rating of the direction, not just the ten on this page.
    EXPECT_EQ(summary["starcount"].asInt64(), 23);
    int64_t counted = 0;
    // The per-star counts star1 to star5 must add up to starcount, so no seeded score lies outside
    // 1 to 5.
    for (int k = 1; k <= 5; ++k) counted += summary["star" + text(k)].asInt64();
    EXPECT_EQ(counted, 23);
    EXPECT_EQ(page(id, 2)["records"].size(), 10u);
    EXPECT_EQ(page(id, 3)["records"].size(), 3u);
    EXPECT_EQ(page(id, 4)["records"].size(), 0u);
    // One page of 50 holds all 23 ratings, so the order is checked across what would otherwise be
    // page boundaries.
    Value all = data("get_score", {{"sublineid", text(id)}, {"pageno", "1"}, {"pagesize", "50"}})["records"];
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_GE(all[i - 1]["modifytime"].asInt64(), all[i]["modifytime"].asInt64());

    // Some lines have none.
    Value none = page(directionWith(0), 1);
    EXPECT_EQ(none["records"].size(), 0u);
    // The summary is still present, with a zero count, when there are no records.
    EXPECT_EQ(none["summary"]["starcount"].asInt64(), 0);
}

TEST_F(Community, ARatingIsKeptFirstAndAScoreOutsideOneToFiveIsRefused) {
    // Four seeded ratings; the two accepted cases below bring the count to 6.
    const int id = directionWith(4);
    struct Case {
        const char* score;
        const char* comment;
        bool accepted;
    };
    // Out-of-range, fractional, empty and non-numeric scores are refused, and so is a
    // whitespace-only comment; "5" comes last, so it is the newest rating.
    for (const Case& c : {Case{"0", "好", false}, Case{"6", "好", false}, Case{"-1", "好", false},
                          Case{"2.5", "好", false}, Case{"", "好", false}, Case{"x", "好", false},
                          Case{"3", " \t ", false}, Case{"1", "一般", true}, Case{"5", "很好", true}}) {
        SCOPED_TRACE(std::string(c.score) + " " + c.comment);
        Value reply = call("commit_score", {{"sublineid", text(id)}, {"custname", "老王"}, {"score", c.score},
                                            {"comment", c.comment}});
        EXPECT_EQ(reply["success"].asBool(), c.accepted);
        if (!c.accepted) {
            // Every refusal carries the same bad-parameters code.
            EXPECT_EQ(reply["errcode"].asInt64(), sim::kBadParameters);
        }
    }
    Value first = page(id, 1);
    // 4 seeded plus 2 accepted makes 6, so no refused case added anything.
    EXPECT_EQ(first["summary"]["starcount"].asInt64(), 6);
    EXPECT_EQ(first["records"][0]["comment"].asString(), "很好");
    EXPECT_EQ(first["records"][0]["score"].asInt64(), 5);
    // A new rating is stamped with the simulator's current time, which is the test's clock
    // kMorning.
    EXPECT_EQ(first["records"][0]["modifytime"].asInt64(), int64_t(kMorning));
    // The earlier accepted rating comes second, so both new ratings sort ahead of every seeded
    // one.
    EXPECT_EQ(first["records"][1]["comment"].asString(), "一般");
    // A rating without a name is anonymous.
    call("commit_score", {{"sublineid", text(id)}, {"custname", ""}, {"score", "4"}, {"comment", "还行"}});
    EXPECT_EQ(page(id, 1)["records"][0]["cust_name"].asString(), "匿名");
    // Unknown directions are refused by every operation.
    for (const char* op : {"get_score", "commit_score", "commit_feedback"}) {
        // Every operation's parameters are sent together, so the unknown sublineid is the only
        // reason left for a refusal.
        Value reply = call(op, {{"sublineid", "999999999"}, {"pageno", "1"}, {"pagesize", "10"}, {"score", "3"},
                                {"comment", "x"}, {"custname", "x"}});
        EXPECT_EQ(reply["errcode"].asInt64(), sim::kNoSuchLine) << op;
    }
    sim.reset();
    // reset drops the added ratings, leaving the four seeded ones.
    EXPECT_EQ(page(id, 1)["summary"]["starcount"].asInt64(), 4);
}

TEST_F(Community, CorrectionsAreKeptAndTheNoticesCountIsSteered) {
    const int id = directionWith(0);
    // A 32-character name and an empty contact are still accepted.
    Value reply = call("commit_feedback", {{"sublineid", text(id)}, {"custname", "0123456789abcdef0123456789abcdef"},
                                           {"contact", ""}, {"comment", "线路1路(A--B)有错,应该是"}});
    EXPECT_TRUE(reply["success"].asBool());
    EXPECT_FALSE(call("commit_feedback", {{"sublineid", text(id)}, {"custname", "x"}, {"comment", " "}})["success"].asBool());
    // Leaving custname out altogether is refused.
    EXPECT_FALSE(call("commit_feedback", {{"sublineid", text(id)}, {"comment", "x"}})["success"].asBool());
    // Only the accepted correction is kept, with its comment unchanged.
    auto kept = sim.community().corrections();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]["comment"].asString(), "线路1路(A--B)有错,应该是");

    // The counts 9, 10 and 11 straddle the cap: getnotices returns at most 10, so 11 notices still
    // yield 10.
    for (size_t count : {0u, 9u, 10u, 11u}) {
        ASSERT_EQ(control("/_sim/notices", "{\"count\": " + text(int64_t(count)) + "}")->status, 200);
        EXPECT_EQ(data("getnotices", {{"type", "1"}}).size(), std::min<size_t>(count, 10)) << count;
    }
    // A negative count and a body that is not an object are both refused with 400.
    EXPECT_EQ(control("/_sim/notices", "{\"count\": -1}")->status, 400);
    EXPECT_EQ(control("/_sim/notices", "[]")->status, 400);
    // The direction seeded with 4 ratings is untouched by this test, so /_sim/ratings lists
    // exactly those four.
    auto ratings = clientFor(sim.addressFor("busApi")).Get("/_sim/ratings?sublineid=" + text(directionWith(4)));
    ASSERT_TRUE(ratings);
    EXPECT_EQ(Value::parseJSON(ratings->body)->size(), 4u);
}
