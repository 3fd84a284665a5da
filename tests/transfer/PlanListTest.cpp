// The plan list: how plans fold into entries with alternative lines (over plans made
// by hand), and the screen against the in-process simulator's planner: sections,
// headers and rows, the four preferences, and searches that fail or come too late.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "kit/foundation/Text.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/TableViewCell.h"
#include "transfer/PlanFolding.h"
#include "transfer/PlanMapViewController.h"
#include "util/ASMaskdView.h"
#include "sim/Fault.h"
#include "PlanTesting.h"

using plan_testing::makePlan;
using plan_testing::RideSpec;

namespace {

std::vector<std::string> titles(const std::vector<PlanFolding::Entry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.title());
    return out;
}

}  // namespace

// m2 has the same boarding and alighting stops as m1, so it folds into m1 and adds no entry, while
// other has its own stops and is listed. Entries keep the order in which their plans first appear.
TEST(PlanFolding, PlansBetweenTheSameStopsFoldIntoTheFirstWithTheirLinesAsAlternatives) {
    auto m1 = makePlan({{"M1", "甲站", "乙站"}});
    auto m2 = makePlan({{"M2", "甲站", "乙站"}}, 300);
    auto other = makePlan({{"M3", "丙站", "丁站"}});
    auto entries = PlanFolding::fold({m1, m2, other});

    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].plan, m1);
    EXPECT_EQ(entries[1].plan, other);
    EXPECT_EQ(titles(entries), (std::vector<std::string>{"M1/M2 直达", "M3 直达"}));
    // Position 1 of the chain is the first ride, because a chain starts with a walk. The ride's
    // row joins the listed line and its alternatives with "/". The 4 stations are the stop count
    // that makePlan gives a ride when none is named.
    EXPECT_EQ(entries[0].stepText(1), "乘M1/M2,经过4站,到达乙站");
    ASSERT_EQ(entries[0].sublines[0].size(), 1u);
    // sublines is indexed by ride position; here it holds only m2's ride, the alternative offered
    // at the first ride.
    EXPECT_EQ(entries[0].sublines[0][0], m2->rides()[0]);
    // The row's text is what the plan map's boarding marker shows, once the plan is to
    // be shown there.
    EXPECT_EQ(m1->rides()[0]->tip(), "乘坐M1") << "folding writes no tip";
    // writeTips copies each row's text onto the rides of the entry's own plan only, which is why
    // m2's tip stays as makePlan built it.
    entries[0].writeTips();
    EXPECT_EQ(m1->rides()[0]->tip(), "乘M1/M2,经过4站,到达乙站");
    EXPECT_EQ(m2->rides()[0]->tip(), "乘坐M2") << "a folded plan keeps its own";
}

// third matches first ride by ride, so it folds into first even though second comes between them.
// It adds A2 at position 0, and adds nothing at position 1 because B1 is already the line there.
TEST(PlanFolding, APlanJoinsTheFirstMatchingListedPlanNotTheLatest) {
    auto first = makePlan({{"A1", "甲", "乙"}, {"B1", "乙", "丙"}});
    auto second = makePlan({{"C1", "丁", "戊"}});
    auto third = makePlan({{"A2", "甲", "乙"}, {"B1", "乙", "丙"}});
    auto entries = PlanFolding::fold({first, second, third});

    ASSERT_EQ(entries.size(), 2u);
    // names holds one text per ride position, and the title joins these texts with " 换乘 ".
    EXPECT_EQ(entries[0].names, (std::vector<std::string>{"A1/A2", "B1"}));
    EXPECT_EQ(entries[0].title(), "A1/A2 换乘 B1");
    EXPECT_EQ(entries[1].names, (std::vector<std::string>{"C1"}));
}

TEST(PlanFolding, ThePlacesOfEveryRideMustMatch) {
    struct Case {
        const char* name;
        std::vector<RideSpec> later;
        size_t listed;
    };
    const std::vector<RideSpec> first{{"A", "甲", "乙"}, {"B", "乙", "丙"}};
    // listed is the size of the fold result: 1 means the later plan folded into the first, and 2
    // means it was listed on its own. Changing one stop, or the number of rides, is enough to keep
    // it apart.
    const Case cases[] = {
        {"same stops", {{"X", "甲", "乙"}, {"Y", "乙", "丙"}}, 1},
        {"other boarding place", {{"X", "甲", "乙"}, {"Y", "丁", "丙"}}, 2},
        {"other alighting place", {{"X", "甲", "丁"}, {"Y", "乙", "丙"}}, 2},
        {"fewer rides", {{"X", "甲", "乙"}}, 2},
        {"more rides", {{"X", "甲", "乙"}, {"Y", "乙", "丙"}, {"Z", "丙", "丁"}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlanFolding::fold({makePlan(first), makePlan(c.later)}).size(), c.listed);
    }
}

// An alternative is added only when its line title differs from every line already offered at that
// ride position.
TEST(PlanFolding, AlternativesComeOnlyFromEqualChainsWithOtherTitles) {
    // The same line between the same stops: folded, nothing to add.
    auto a = makePlan({{"L1", "甲", "乙"}});
    auto entries = PlanFolding::fold({a, makePlan({{"L1", "甲", "乙"}}, 500)});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].title(), "L1 直达");

    // Same stops, but its walks do not chain with its rides: not listed, nothing added.
    auto b = makePlan({{"L1", "甲", "乙"}});
    // One walk for one ride is not the rides-plus-one walks a chain needs, so this plan gets no
    // chain. It is neither listed nor used for alternatives, and fold still returns one entry.
    auto unchained = makePlan({{"L2", "甲", "乙"}}, 100, 1);
    entries = PlanFolding::fold({b, unchained});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].title(), "L1 直达");
    EXPECT_TRUE(entries[0].sublines[0].empty());

    // A line already offered at that place is not offered twice.
    entries = PlanFolding::fold({makePlan({{"L1", "甲", "乙"}, {"L2", "乙", "丙"}}),
                                 makePlan({{"L1", "甲", "乙"}, {"L3", "乙", "丙"}}),
                                 makePlan({{"L4", "甲", "乙"}, {"L3", "乙", "丙"}})});
    // The second plan adds L3 at position 1. The third adds L4 at position 0 and brings L3 again,
    // which is not offered twice.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].names, (std::vector<std::string>{"L1/L4", "L2/L3"}));

    // Nor among many, those offered first or last.
    std::vector<std::shared_ptr<kit::TransitPlan>> many{makePlan({{"M0", "甲", "乙"}})};
    std::string name = "M0";
    for (int line = 1; line <= 12; ++line) {
        many.push_back(makePlan({{"M" + std::to_string(line), "甲", "乙"}}));
        name += "/M" + std::to_string(line);
    }
    // Repeats of the listed line M0 and of alternatives taken at different times add nothing. That
    // leaves exactly M1 to M12, 12 alternatives, in sublines[0].
    for (const char* again : {"M1", "M8", "M9", "M12", "M0"}) many.push_back(makePlan({{again, "甲", "乙"}}));
    entries = PlanFolding::fold(many);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].names, std::vector<std::string>{name});
    EXPECT_EQ(entries[0].sublines[0].size(), 12u);
}

TEST(PlanFolding, ARideWithoutPointsAddsItsLinesToThePlanListedLast) {
    auto first = makePlan({{"A", "甲", "乙"}});
    auto last = makePlan({{"B", "丙", "丁"}});
    // The fifth RideSpec field set to false gives the ride no points. Such a plan is never listed
    // beside others; its lines go to the most recently listed plan, here B, even though the stops
    // differ.
    auto pointless = makePlan({{"C", "戊", "己", 4, false}});
    auto entries = PlanFolding::fold({first, last, pointless});
    ASSERT_EQ(entries.size(), 2u) << "other stops, yet not listed";
    EXPECT_EQ(entries[0].names, std::vector<std::string>{"A"});
    EXPECT_EQ(entries[1].names, std::vector<std::string>{"B/C"});

    // Of another length than the last listed plan: nothing added.
    entries = PlanFolding::fold({first, makePlan({{"D", "甲", "乙"}, {"E", "乙", "丙", 4, false}})});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].names, std::vector<std::string>{"A"});

    // With nothing listed yet it is listed itself; and a plan without a chain never
    // looks at its points.
    EXPECT_EQ(PlanFolding::fold({makePlan({{"C", "戊", "己", 4, false}})}).size(), 1u);
    // Passing 3 walks for 1 ride leaves the pointless plan without a chain, so it is listed as its
    // own second entry.
    EXPECT_EQ(PlanFolding::fold({first, makePlan({{"C", "戊", "己", 4, false}}, 100, 3)}).size(), 2u);
}

// A chain exists only when walks number rides plus one. It interleaves walk, ride, walk, and so
// on, giving 2 × rides + 1 steps; any other count gives an empty chain.
TEST(PlanFolding, WalksAndRidesChainOnlyWhenThereIsOneWalkMore) {
    struct Case {
        size_t rides;
        int walks;
        size_t chain;
    };
    // Worked cases: 2 rides and 3 walks give 5 steps. 0 rides and 1 walk give a single walk. 2
    // rides with 2 or 4 walks, 0 walks with no rides, and 1 ride with no walks all give nothing.
    for (const Case c : {Case{2, 3, 5}, Case{2, 2, 0}, Case{2, 4, 0}, Case{0, 1, 1}, Case{0, 0, 0}, Case{1, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.rides) + " rides, " + std::to_string(c.walks) + " walks");
        std::vector<RideSpec> rides;
        for (size_t i = 0; i < c.rides; ++i) rides.push_back({"L" + std::to_string(i), "站" + std::to_string(i), "站" + std::to_string(i + 1)});
        auto plan = makePlan(rides, 100, c.walks);
        PlanSteps chain = PlanFolding::chainOf(*plan);
        ASSERT_EQ(chain.size(), c.chain);
        for (size_t j = 0; j < chain.size(); ++j) {
            EXPECT_EQ(chain[j].isRide(), j % 2 == 1);
            // Even positions are walks and odd positions are rides. j / 2 picks the step, so
            // position 3 is rides[1] and position 4 is walks[2].
            if (chain[j].isRide()) EXPECT_EQ(chain[j].ride, plan->rides()[j / 2]);
            else EXPECT_EQ(chain[j].walk, plan->walks()[j / 2]);
        }
    }
}

TEST(PlanFolding, AListedPlanMeasuresItsChain) {
    // The sixth RideSpec field is the ride's metres, and the second makePlan argument is each
    // walk's metres.
    auto plan = makePlan({{"A", "甲", "乙", 3, true, 2500}, {"B", "乙", "丙", 5, true, 1200}}, 150);
    auto unchained = makePlan({{"C", "丁", "戊"}}, 150, 0);
    auto entries = PlanFolding::fold({plan, unchained});
    ASSERT_EQ(entries.size(), 2u);
    // Folding stores the sum of the chain on the listed plan: 3 walks × 150 + 2500 + 1200 = 4150
    // m. A plan with no chain measures 0.
    EXPECT_EQ(plan->distance(), 3 * 150 + 2500 + 1200);
    EXPECT_EQ(unchained->distance(), 0);
    EXPECT_TRUE(entries[1].chain().empty());
    EXPECT_EQ(entries[1].title(), "C 直达") << "its names still come from its rides";
}

// Lengths come from the route service: a sum of steps as long as a reply may give
// still fits and reads as a length, and a length below zero counts as none.
TEST(PlanFolding, TheLengthOfAPlanCannotOverflowOrGoBelowZero) {
    constexpr int kMost = std::numeric_limits<int>::max();
    struct Case {
        const char* name;
        int walkMetres;
        std::vector<int> rideMetres;
        int64_t metres;
        const char* info;
    };
    const Case cases[] = {
        {"every step as long as can be", kMost, {kMost, kMost}, 5 * int64_t(kMost), "10737418.2公里"},
        {"a ride below zero", 300, {-2000, 1500}, 3 * 300 + 1500, "2.4公里"},
        {"the least a reply can give", std::numeric_limits<int>::min(), {std::numeric_limits<int>::min()}, 0,
         "0.0公里"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RideSpec> rides;
        for (size_t i = 0; i < c.rideMetres.size(); ++i)
            rides.push_back({"L" + std::to_string(i), "站" + std::to_string(i), "站" + std::to_string(i + 1), 4, true,
                             c.rideMetres[i]});
        auto plan = makePlan(rides, c.walkMetres);
        ASSERT_EQ(PlanFolding::fold({plan}).size(), 1u);
        EXPECT_EQ(plan->distance(), c.metres);
        EXPECT_EQ(PlanFolding::infoText(*plan), c.info);
    }
}

// A change at one stop, or a journey that starts or ends at the stop itself, walks
// 0 m: there is nothing to tell the rider.
TEST(PlanFolding, WalksOfNoLengthAreNotListed) {
    // Every walk is built at 0 m, and then only the middle walk is given 80 m.
    auto plan = makePlan({{"A", "甲", "乙"}, {"B", "乙", "丙"}}, 0);
    plan->walks()[1]->setDistance(80);
    auto entries = PlanFolding::fold({plan});
    ASSERT_EQ(entries.size(), 1u);
    const auto& e = entries[0];
    // rows lists the chain positions that get a row: 1, 2 and 3. The first and last walks, at
    // positions 0 and 4, are 0 m and are skipped.
    EXPECT_EQ(e.rows, (std::vector<size_t>{1, 2, 3}));
    std::vector<std::string> texts;
    for (size_t position : e.rows) texts.push_back(e.stepText(position));
    EXPECT_EQ(texts, (std::vector<std::string>{"乘A,经过4站,到达乙", "步行80米,到乙", "乘B,经过4站,到达丙"}));
    EXPECT_EQ(e.chain().size(), 5u) << "the chain keeps every step: folding compares chains";

    // Without rides either there is no row, and the header still says how.
    auto here = PlanFolding::fold({makePlan({}, 0)});
    ASSERT_EQ(here.size(), 1u);
    EXPECT_TRUE(here[0].rows.empty());
    EXPECT_EQ(here[0].title(), "步行直达");
}

TEST(PlanFolding, RowTexts) {
    auto entries = PlanFolding::fold({makePlan({{"A(甲-乙)", "甲", "乙", 3}, {"B", "乙", "丙", 7}}, 120)});
    ASSERT_EQ(entries.size(), 1u);
    const auto& e = entries[0];
    // A walk's row names the boarding stop of the ride after it. The last walk, with no ride after
    // it, goes to "终点站".
    EXPECT_EQ(e.stepText(0), "步行120米,到甲");
    EXPECT_EQ(e.stepText(1), "乘A(甲-乙),经过3站,到达乙");
    EXPECT_EQ(e.stepText(2), "步行120米,到乙");
    EXPECT_EQ(e.stepText(3), "乘B,经过7站,到达丙");
    EXPECT_EQ(e.stepText(4), "步行120米,到终点站");

    auto walkOnly = PlanFolding::fold({makePlan({}, 900)});
    ASSERT_EQ(walkOnly.size(), 1u);
    EXPECT_EQ(walkOnly[0].title(), "步行直达");
    ASSERT_EQ(walkOnly[0].chain().size(), 1u);
    EXPECT_EQ(walkOnly[0].stepText(0), "步行900米,到终点站");
}

TEST(PlanFolding, HeaderInfoGivesTheDurationWhenThereIsOneAndTheDistance) {
    // The duration fields read as days, hours and minutes, as the 1天2小时5分 case shows. Zero parts
    // are left out.
    struct Case {
        std::optional<kit::TransitDuration> duration;
        int metres;
        const char* text;
    };
    // A missing or all-zero duration leaves only the distance. Distance is metres / 1000 with one
    // decimal, so 12050 reads as 12.1 and 999 reads as 1.0.
    const Case cases[] = {
        {kit::TransitDuration{0, 0, 25}, 3400, "25分,3.4公里"},
        {std::nullopt, 3400, "3.4公里"},
        {kit::TransitDuration{0, 0, 0}, 3400, "3.4公里"},
        {kit::TransitDuration{0, 1, 0}, 12050, "1小时,12.1公里"},
        {kit::TransitDuration{1, 2, 5}, 999, "1天2小时5分,1.0公里"},
        {kit::TransitDuration{0, 0, 3}, 0, "3分,0.0公里"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto plan = makePlan({});
        plan->setDuration(c.duration);
        plan->setDistance(c.metres);
        EXPECT_EQ(PlanFolding::infoText(*plan), c.text);
    }
}

namespace {

using plan_testing::endpoint;
using plan_testing::PlanScreenTest;

// Each test starts with the list already showing the planner's plans between the two ends of a
// change pair in the simulator's city. SetUp fails if there is no such pair or the list comes back
// empty.
class PlanListScreen : public PlanScreenTest {
protected:
    void SetUp() override {
        PlanScreenTest::SetUp();
        auto ends = testing_support::changePair(simulator.city());
        ASSERT_TRUE(ends);
        list = showPlans(endpoint(*ends->first), endpoint(*ends->second));
        ASSERT_FALSE(list->datas().empty());
    }

    std::string screen() { return driver->screenText(); }
    bool shows(const std::string& text) { return screen().find(text) != std::string::npos; }

    // Number, title and information of a section's header, as shown.
    std::vector<std::string> header(int section) {
        std::vector<std::string> texts;
        auto view = list->tableView()->headerViewForSection(section);
        // A header that has not been built, for instance a section off screen, yields no texts.
        if (!view) return texts;
        for (const auto& sub : view->subviews().at(0)->subviews())
            if (auto label = std::dynamic_pointer_cast<kit::Label>(sub)) texts.push_back(label->text());
        return texts;
    }

    // The texts of a section's rows in view.
    std::vector<std::string> rows(int section) {
        std::vector<std::string> texts;
        // Only rows currently visible are read, so a closed section yields nothing.
        for (const auto& ip : list->tableView()->indexPathsForVisibleRows()) {
            if (ip.section != section) continue;
            auto cell = list->tableView()->cellForRowAtIndexPath(ip);
            // The map button's row is reported by name, because that cell holds the button rather
            // than a text label. A button elsewhere on screen is ignored by the descendant check.
            auto map = driver->find("查看地图");
            bool isMap = map && map->isDescendantOf(cell.get());
            texts.push_back(isMap ? "查看地图" : cell->textLabel()->text());
        }
        return texts;
    }

    kit::Button& preference(int tag) {
        // The tag is the button's index among the preference bar's subviews; the tests use 1 for
        // 少换乘 and 2 for 少步行.
        return static_cast<kit::Button&>(*list->typeView()->subviews().at(size_t(tag)));
    }
    kit::Button& preferenceTitled(const std::string& title) {
        for (const auto& view : list->typeView()->subviews())
            if (auto button = std::dynamic_pointer_cast<kit::Button>(view); button && button->currentTitle() == title)
                return *button;
        // A missing title is recorded as a failure, and button 0 is returned so that the test can
        // carry on.
        ADD_FAILURE() << "no preference " << title;
        return preference(0);
    }
    double arrow() { return list->typeView()->selectedMaskPosition(); }
    // The overlay over the navigation stack is up.
    bool searching() {
        // Only the first showing overlay decides, and it counts as a search only when its label is
        // the searching text.
        for (const auto& hud : kit::ProgressHUD::allHUDsForView(transferTab()->view().get()))
            if (hud->isShowing()) return hud->labelText() == "正在查询...";
        return false;
    }

    std::shared_ptr<PlanListViewController> list;
};

}  // namespace

TEST_F(PlanListScreen, EachPlanIsASectionWhoseHeaderNamesItsLinesAndHowLongAndFar) {
    const auto& datas = list->datas();
    for (size_t s = 0; s < datas.size(); ++s) {
        SCOPED_TRACE("section " + std::to_string(s));
        const auto& plan = *datas[s].plan;
        auto texts = header(int(s));
        ASSERT_EQ(texts.size(), 3u);
        // Section numbers are two digits counted from 1, so section 0 shows "01".
        EXPECT_EQ(texts[0], kit::text::format("%02zu", s + 1));
        // A change between two lines; each line's own title leads its part.
        ASSERT_EQ(plan.rides().size(), 2u);
        EXPECT_EQ(texts[1].rfind(plan.rides()[0]->title(), 0), 0u) << texts[1];
        EXPECT_NE(texts[1].find(" 换乘 " + plan.rides()[1]->title()), std::string::npos) << texts[1];
        int metres = 0;
        // The expected distance is summed from the chain's steps, the same sum that folding stores
        // on the plan.
        for (const auto& step : datas[s].chain()) metres += step.distance();
        EXPECT_TRUE(std::regex_match(texts[2], std::regex(R"((\d+小时)?\d+分,\d+\.\d公里)"))) << texts[2];
        EXPECT_NE(texts[2].find(kit::text::format(",%.1f公里", metres / 1000.0)), std::string::npos) << texts[2];
    }
}

TEST_F(PlanListScreen, AHeaderOpensItsStepsAndTheMapButtonAndClosesThemAgain) {
    EXPECT_TRUE(rows(0).empty());
    ASSERT_TRUE(driver->tap("01").ok);
    // A row a step, but for walks of no length (from a station, the journey starts and
    // ends at the stop itself).
    const PlanSteps chain = list->datas()[0].chain();
    auto texts = rows(0);
    size_t row = 0;
    for (size_t j = 0; j < chain.size(); ++j) {
        SCOPED_TRACE("step " + std::to_string(j));
        // A 0 m walk gets no row, so row runs behind j whenever a walk is skipped.
        if (!chain[j].isRide() && chain[j].walk->distance() == 0) continue;
        ASSERT_LT(row, texts.size());
        const std::string& text = texts[row++];
        if (chain[j].isRide()) {
            const auto& ride = *chain[j].ride;
            EXPECT_EQ(text.rfind("乘" + ride.title(), 0), 0u) << text;
            EXPECT_NE(text.find(kit::text::format(",经过%d站,到达%s", ride.stopCount(), ride.alighting().name.c_str())),
                      std::string::npos);
        } else {
            // A walk leads to the next ride's boarding stop. The final walk has no next ride and
            // goes to "终点站".
            const std::string to = j + 1 < chain.size() ? chain[j + 1].ride->boarding().name : "终点站";
            EXPECT_EQ(text, kit::text::format("步行%d米,到%s", chain[j].walk->distance(), to.c_str()));
        }
    }
    // After the step rows comes exactly one more row, the map button.
    ASSERT_EQ(texts.size(), row + 1);
    EXPECT_EQ(texts.back(), "查看地图");
    EXPECT_TRUE(list->isExpanded(0));
    // A long ride text gets the lines it needs.
    auto ride = list->tableView()->cellForRowAtIndexPath({0, chain[0].walk->distance() == 0 ? 0 : 1});
    EXPECT_GE(ride->frame().height(), ride->textLabel()->sizeThatFits({ride->textLabel()->frame().width(), 1e6}).height);

    ASSERT_TRUE(driver->tap(header(0)[1]).ok) << "the title opens and closes too";
    EXPECT_TRUE(rows(0).empty());
    EXPECT_FALSE(list->isExpanded(0));
}

// A header opens its own section alone: the headers of the others stay as they were
// built, and the sections below move down by the rows it shows.
TEST_F(PlanListScreen, OpeningASectionRebuildsOnlyItsOwnHeader) {
    ASSERT_GE(list->datas().size(), 2u);
    auto table = list->tableView();
    auto first = table->headerViewForSection(0);
    auto second = table->headerViewForSection(1);
    ASSERT_TRUE(first && second);
    // The top of section 1's header is taken before opening, to measure how far the section moves.
    const double secondTop = table->rectForHeaderInSection(1).y();
    ASSERT_TRUE(driver->tap("01").ok);
    // Section 0's header is a new view after the tap, while section 1 keeps the same object.
    EXPECT_NE(table->headerViewForSection(0), first) << "its arrow turns";
    EXPECT_EQ(table->headerViewForSection(1), second);
    // Section 1 moves down by exactly the height of section 0's rows, which is the section's
    // height less its header.
    EXPECT_EQ(table->rectForHeaderInSection(1).y(), secondTop + table->rectForSection(0).height() -
                                                        table->rectForHeaderInSection(0).height());
    EXPECT_EQ(second->frame().y(), table->rectForHeaderInSection(1).y());
}

TEST_F(PlanListScreen, TheFourPreferencesSearchWithPolicies3To6) {
    ASSERT_TRUE(driver->tap("01").ok);
    // The list was opened with 较快捷, so tapping it again sends nothing.
    ASSERT_TRUE(driver->tap("较快捷").ok);
    settle();
    EXPECT_TRUE(simulator.requests().empty()) << "the chosen preference searches no more";

    // Tapped by what the rider reads, so that a title on the wrong button shows.
    const std::pair<const char*, const char*> preferences[] = {
        {"少换乘", "4"}, {"少步行", "5"}, {"不坐地铁", "6"}, {"较快捷", "3"}};
    for (const auto& [title, policy] : preferences) {
        SCOPED_TRACE(title);
        simulator.clearRequests();
        auto tapped = driver->tap(title);
        ASSERT_TRUE(tapped.ok) << tapped.message;
        EXPECT_TRUE(searching());
        settle();
        // Each tap sends one request, carrying the preference's policy and the city of the plan.
        ASSERT_EQ(simulator.requests().size(), 1u);
        const sim::Call call = simulator.requests().back();
        EXPECT_EQ(call.path, "/transit/search");
        EXPECT_EQ(call.param("policy"), policy);
        EXPECT_EQ(call.param("city"), "深圳");
        EXPECT_FALSE(searching());
        // After an answer the arrow sits under the button just tapped, and the new list starts
        // with every section closed.
        EXPECT_EQ(arrow(), preferenceTitled(title).frame().center().x) << "the arrow under the plans shown";
        ASSERT_FALSE(list->datas().empty());
        EXPECT_FALSE(list->isExpanded(0)) << "a new list starts closed";
        driver->wait(1);  // the overlay fades
    }
}

TEST_F(PlanListScreen, ASearchThatCannotStartSaysLoadingFailed) {
    auto before = list->plans();
    auto end = list->endNode();
    // An empty end node makes the search fail before any request. The toast shows at once, and no
    // overlay appears.
    list->setEndNode(kit::make<kit::TransitEndpoint>());
    ASSERT_TRUE(driver->tap("少步行").ok);
    EXPECT_TRUE(shows("加载失败!"));
    EXPECT_FALSE(searching());
    EXPECT_EQ(arrow(), preference(0).frame().center().x) << "the arrow stays on the plans shown";
    settle();
    EXPECT_TRUE(simulator.requests().empty());
    EXPECT_EQ(list->plans(), before);

    // The same choice again, once it can start, searches.
    list->setEndNode(end);
    // The wait lets the first toast go before the same preference is tapped again.
    driver->wait(3);
    ASSERT_TRUE(driver->tap("少步行").ok);
    settle();
    ASSERT_EQ(simulator.requests().size(), 1u);
    EXPECT_EQ(simulator.requests().back().param("policy"), "5");
    // 少步行 is button 2, and the arrow moves there only once its plans have come.
    EXPECT_EQ(arrow(), preference(2).frame().center().x);
}

TEST_F(PlanListScreen, AFailedSearchKeepsTheListAndSaysWhy) {
    struct Case {
        const char* name;
        sim::Fault fault;
        const char* toast;
    };
    // Builds a fault whose reply is the given text in place of the planner's answer.
    auto body = [](const char* json) {
        sim::Fault f;
        f.kind = sim::Fault::Kind::Body;
        f.body = json;
        return f;
    };
    sim::Fault status;
    status.kind = sim::Fault::Kind::Status;
    const Case cases[] = {
        {"nothing found", body(R"({"status": 100, "result": {}})"), "搜索结果未找到"},
        {"candidates", body(R"({"status": 4, "result": {"origin": [], "destination": []}})"), "搜索失败!"},
        {"refused", body(R"({"status": 7, "result": {}})"), "搜索失败!"},
        {"server error", status, "搜索失败!"},
        {"not a reply", body("<html>"), "搜索失败!"},
    };
    auto before = list->plans();
    const double shown = preference(0).frame().center().x;
    int tag = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        simulator.clearRequests();
        simulator.setFault("/transit/search", c.fault);
        // The tags cycle 1, 2, 3, 1, 2 through tag % 3 + 1, so each failure tries a preference
        // other than the one shown.
        ASSERT_TRUE(driver->tap(preference(tag).currentTitle()).ok);
        settle();
        EXPECT_EQ(simulator.requests().size(), 1u);
        EXPECT_TRUE(shows(c.toast));
        EXPECT_FALSE(searching());
        // A failure keeps the old plans and headers and puts the arrow back on the preference
        // shown before the tap.
        EXPECT_EQ(list->plans(), before);
        EXPECT_EQ(header(0).size(), 3u);
        EXPECT_EQ(arrow(), shown) << "the arrow goes back to the plans shown";
        driver->wait(3);  // the toast goes
        tag = tag % 3 + 1;
    }

    // The preference that failed is tried again when tapped again, and its plans take
    // the arrow.
    simulator.clearFaults();
    simulator.clearRequests();
    // 少换乘, tag 1, failed in the first case, and tapping it again sends a fresh search.
    ASSERT_TRUE(driver->tap("少换乘").ok);
    settle();
    ASSERT_EQ(simulator.requests().size(), 1u);
    EXPECT_EQ(simulator.requests().back().param("policy"), "4");
    EXPECT_NE(list->plans(), before);
    EXPECT_EQ(arrow(), preference(1).frame().center().x);
}

TEST_F(PlanListScreen, AnAnswerAfterTheListLeftIsDropped) {
    auto before = list->plans();
    sim::Fault late;
    // The answer comes 0.3 s late, which leaves time to cover and uncover the list before it
    // arrives.
    late.kind = sim::Fault::Kind::Delay;
    late.delay = 0.3;
    simulator.setFault("/transit/search", late);
    ASSERT_TRUE(driver->tap("少换乘").ok);
    ASSERT_TRUE(searching());
    // Another screen over the list, and back, before the answer.
    auto other = kit::make<kit::ViewController>();
    transferTab()->pushViewController(other, false);
    EXPECT_FALSE(searching()) << "the overlay over the stack goes with the search";
    transferTab()->popViewController(false);
    settle();
    // The answer that arrives after the list came back is dropped. The plans stay, and the arrow
    // stays on the preference they belong to.
    EXPECT_EQ(list->plans(), before);
    EXPECT_FALSE(searching());
    EXPECT_EQ(arrow(), preference(0).frame().center().x) << "on the plans shown, not on the dropped search";
    driver->wait(1);

    // Leaving for good: the form is usable, and the answer changes nothing.
    simulator.setFault("/transit/search", late);
    ASSERT_TRUE(driver->tap("少步行").ok);
    ASSERT_TRUE(searching());
    // While searching, the overlay blocks the navigation bar, so the test leaves the list by
    // popping directly.
    EXPECT_FALSE(driver->tap("nav_back.png").ok) << "the overlay covers the bar too";
    transferTab()->popViewController(false);
    settle();
    EXPECT_EQ(list->plans(), before);
    EXPECT_FALSE(searching());
    // Once the list has left, the late answer pushes nothing and leaves only the tab's root
    // screen.
    EXPECT_EQ(transferTab()->viewControllers().size(), 1u);
}

TEST_F(PlanListScreen, OnlyTheNewestSearchIsAnswered) {
    // Both searches are held until both have reached the server, so the first one's
    // answer is still to come when the second is sent, whichever the server sees first.
    sim::Fault held;
    held.kind = sim::Fault::Kind::Hold;
    held.sticky = true;
    simulator.setFault("/transit/search", held);
    ASSERT_TRUE(driver->tap("不坐地铁").ok);
    // With the bar covered, a tap cannot start a second search, so the second search is started by
    // calling changeSortType directly.
    EXPECT_FALSE(driver->tap("少换乘").ok) << "the overlay covers the bar";
    list->changeSortType(preference(1));
    // Both requests must be held at the simulator before they are released.
    ASSERT_TRUE(awaitRequests(2));
    simulator.clearFaults();
    settle();
    size_t searches = 0;
    for (const auto& call : simulator.requests()) searches += call.path == "/transit/search";
    ASSERT_EQ(searches, 2u);
    auto lines = [](const std::vector<std::shared_ptr<kit::TransitPlan>>& plans) {
        std::vector<std::string> titles;
        for (const auto& plan : plans)
            for (const auto& ride : plan->rides()) titles.push_back(ride->title());
        return titles;
    };
    auto ends = testing_support::changePair(simulator.city());
    // The list must show the plans of the second search, 少换乘, whatever order the two answers
    // arrive in. It is compared by line titles with what the planner gives for that policy.
    EXPECT_EQ(lines(list->plans()),
              lines(planned(*endpoint(*ends->first), *endpoint(*ends->second), kit::TransitSearch::kPolicyFewerTransfers)));
    EXPECT_FALSE(searching());
}

TEST_F(PlanListScreen, AMapButtonOpensItsOwnSectionsPlan) {
    ASSERT_GE(list->datas().size(), 2u);
    // Opening 01 and 02 and then closing 01 leaves one map button on screen, the one for section
    // 02.
    ASSERT_TRUE(driver->tap("01").ok);
    ASSERT_TRUE(driver->tap("02").ok);
    ASSERT_TRUE(driver->tap("01").ok);
    ASSERT_TRUE(driver->tap("查看地图").ok);
    driver->wait(1);
    auto map = std::dynamic_pointer_cast<PlanMapViewController>(transferTab()->viewControllers().back());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->plan(), list->datas()[1].plan);
    const PlanSteps chain = list->datas()[1].chain();
    // The map gets section 02's plan and its chain, step for step.
    ASSERT_EQ(map->routes().size(), chain.size());
    for (size_t i = 0; i < map->routes().size(); ++i) {
        EXPECT_EQ(map->routes()[i].walk, chain[i].walk);
        EXPECT_EQ(map->routes()[i].ride, chain[i].ride);
    }
}
