// The plan detail: steps put in travel order from where the plan starts, their rows
// with the place names coloured, the summary above them and the summary row of a plan.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Text.h"
#include "kit/ui/ImageView.h"
#include "transfer/LineCell.h"
#include "transfer/PlanCell.h"
#include "transfer/PlanMapViewController.h"
#include "transfer/PlanViewController.h"
#include "PlanTesting.h"

using plan_testing::makePlan;

namespace {

// The colour given to the destination's name in step rows; other place names are red.
const kit::Color kGreen = kit::Color::rgb255(144, 176, 50);

// The plan's walks in another order, and its rides too when asked.
std::shared_ptr<kit::TransitPlan> shuffled(std::shared_ptr<kit::TransitPlan> plan, bool ridesToo = false) {
    // Changes the plan in place and returns the same pointer. Walks move one place left, so [w0,
    // w1, w2] becomes [w1, w2, w0], and rides reverse when asked. The stored order then no longer
    // matches travel order; the plan needs at least one walk.
    auto rides = plan->rides();
    auto walks = plan->walks();
    if (ridesToo) std::reverse(rides.begin(), rides.end());
    std::rotate(walks.begin(), walks.begin() + 1, walks.end());
    plan->setRides(rides);
    plan->setWalks(walks);
    return plan;
}

}  // namespace

TEST(PlanDetail, StepsFollowEachOtherFromTheStart) {
    auto plan = makePlan({{"A", "甲", "乙"}, {"B", "乙", "丙"}, {"C", "丙", "丁"}}, 100);
    // The chain is taken before shuffling, because shuffled rearranges this very plan.
    PlanSteps chain = PlanFolding::chainOf(*plan);
    PlanSteps sorted = PlanViewController::sortRoutes(*shuffled(plan, true));
    ASSERT_EQ(sorted.size(), chain.size());
    for (size_t i = 0; i < chain.size(); ++i) {
        // Steps are compared by the walk and ride objects they point to, so sorting must hand back
        // the plan's own objects in chain order.
        EXPECT_EQ(sorted[i].walk, chain[i].walk) << i;
        EXPECT_EQ(sorted[i].ride, chain[i].ride) << i;
    }

    // Where nothing goes on, the list ends.
    auto broken = makePlan({{"A", "甲", "乙"}, {"B", "丙", "丁"}}, 100);
    auto walks = broken->walks();
    walks.erase(walks.begin() + 1);  // nothing leads from 乙 to 丙
    broken->setWalks(walks);
    // Sorting stops at the gap: only the first two steps, which still connect, are listed.
    EXPECT_EQ(PlanViewController::sortRoutes(*broken).size(), 2u);
    // An empty plan sorts to no steps.
    EXPECT_TRUE(PlanViewController::sortRoutes(*makePlan({}, 0, 0)).empty());
}

namespace {

class PlanDetailScreen : public plan_testing::PlanScreenTest {
protected:
    std::shared_ptr<PlanViewController> showDetail(std::shared_ptr<kit::TransitPlan> plan, std::string destination) {
        // Launches once, opens the transfer tab and pushes the detail without animation; the wait
        // lets the push and layout settle before cells are read.
        if (!driver) launch();
        EXPECT_TRUE(driver->tap("换乘").ok);
        auto detail = kit::make<PlanViewController>();
        detail->setPlan(std::move(plan));
        detail->setDestination(std::move(destination));
        transferTab()->pushViewController(detail, false);
        driver->wait(1);
        return detail;
    }

    std::shared_ptr<LineCell> row(PlanViewController& detail, int i) {
        // A null result means the row is not a LineCell.
        return std::dynamic_pointer_cast<LineCell>(detail.tableView()->cellForRowAtIndexPath({0, i}));
    }

    std::vector<std::shared_ptr<kit::View>> header(PlanViewController& detail) {
        return detail.tableView()->tableHeaderView()->subviews();
    }
};

}  // namespace

TEST_F(PlanDetailScreen, RowsNameEachStepWithItsPlaceInColour) {
    // Rides of 3 and 6 stops with 150-metre walks, shuffled so the rows must come from sorting.
    auto plan = shuffled(makePlan({{"A1(甲-乙)", "甲", "乙", 3}, {"B2", "乙", "丙", 6}}, 150));
    auto detail = showDetail(plan, "丙");
    EXPECT_EQ(detail->title(), "换乘方案");
    // Walk rows are at even indexes and ride rows at odd ones; a ride's line shows as A1, without
    // the bracketed part of its name.
    const std::vector<std::string> texts{"步行150米,到甲", "乘A1至乙,共3站.", "步行150米,到乙", "乘B2至丙,共6站.",
                                         "步行150米,到丙"};
    ASSERT_EQ(detail->tableView()->numberOfRowsInSection(0), int(texts.size()));
    for (int i = 0; i < int(texts.size()); ++i) {
        SCOPED_TRACE(texts[size_t(i)]);
        auto cell = row(*detail, i);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->reuseIdentifier(), "LineCell");
        EXPECT_EQ(cell->frame().height(), 40);
        EXPECT_EQ(cell->contentLabel()->text(), texts[size_t(i)]);
        EXPECT_EQ(cell->typeImageView()->image()->name(), i % 2 ? "plan_line.png" : "plan_route.png");
        // The place name is the text's last characters but a ride's count.
        size_t place = i % 2 ? kit::text::utf16Length(texts[size_t(i)]) - 6 : kit::text::utf16Length(texts[size_t(i)]) - 1;
        // Rows 3 and 4 name 丙, the destination given to showDetail, and are green; earlier names
        // are red, and each row starts in black.
        bool atEnd = i >= 3;
        EXPECT_EQ(cell->contentLabel()->textColorAt(place), atEnd ? kGreen : kit::Color::red());
        EXPECT_EQ(cell->contentLabel()->textColorAt(0), kit::Color::black());
    }
}

TEST_F(PlanDetailScreen, TheSummaryNamesTheFirstLineAndTheWay) {
    struct Case {
        const char* name;
        std::vector<plan_testing::RideSpec> rides;
        const char* line;
        const char* way;
        const char* mark;
    };
    const Case cases[] = {
        {"direct", {{"K1(甲-乙)", "甲", "乙"}}, "K1", "甲->乙", "plan_direct.png"},
        {"with a change", {{"K1", "甲", "乙"}, {"K2(乙-丙)", "乙", "丙"}}, "K1", "甲->丙", "plan_change.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto detail = showDetail(makePlan(c.rides), "丙");
        auto views = header(*detail);
        // Five header views, of which indexes 0, 2, 3 and 4 are the line, the way, the mark and
        // the hours.
        ASSERT_EQ(views.size(), 5u);
        auto line = std::dynamic_pointer_cast<kit::Label>(views[0]);
        auto way = std::dynamic_pointer_cast<kit::Label>(views[2]);
        auto mark = std::dynamic_pointer_cast<kit::ImageView>(views[3]);
        auto hours = std::dynamic_pointer_cast<kit::Label>(views[4]);
        ASSERT_TRUE(line && way && mark && hours);
        // The line shows K1 whether or not the name carries brackets, and the way runs from the
        // first boarding to the last alighting.
        EXPECT_EQ(line->text(), c.line);
        EXPECT_EQ(way->text(), c.way);
        EXPECT_FALSE(mark->isHidden());
        EXPECT_EQ(mark->image()->name(), c.mark);
        EXPECT_EQ(mark->frame().x(), way->frame().maxX() + 5) << "the mark follows the way";
        EXPECT_EQ(hours->text(), "06:00--22:00");
        // Popped so that each case pushes a fresh detail.
        transferTab()->popViewController(false);
    }
    auto walked = showDetail(makePlan({}, 300), "丙");
    auto views = header(*walked);
    // Without rides the mark is hidden, and the only row is the walk to the destination.
    EXPECT_TRUE(views[3]->isHidden()) << "a plan without rides has no summary";
    EXPECT_EQ(walked->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(row(*walked, 0)->contentLabel()->text(), "步行300米,到丙");
}

TEST_F(PlanDetailScreen, TheMapButtonShowsThePlanInTravelOrder) {
    auto plan = shuffled(makePlan({{"A", "甲", "乙"}, {"B", "乙", "丙"}}));
    auto detail = showDetail(plan, "丙");
    ASSERT_TRUE(driver->tap("地图").ok);
    driver->wait(1);
    auto map = std::dynamic_pointer_cast<PlanMapViewController>(transferTab()->viewControllers().back());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->plan(), plan);
    // Two rides and their walks make five routes: walk, ride, walk, ride, walk.
    ASSERT_EQ(map->routes().size(), 5u);
    EXPECT_EQ(map->routes()[1].ride, detail->routes()[1].ride);
    // Despite the shuffle, the map's first ride boards at 甲.
    EXPECT_EQ(map->routes()[1].ride->boarding().name, "甲");
}

TEST_F(PlanDetailScreen, ASummaryRowOfAPlan) {
    launch();
    struct Case {
        const char* name;
        std::vector<plan_testing::RideSpec> rides;
        const char* mark;
    };
    const Case cases[] = {
        {"direct", {{"K1(甲-乙)", "甲", "乙"}}, "plan_direct.png"},
        {"with a change", {{"K1(甲-乙)", "甲", "乙"}, {"K2", "乙", "西丽湖度假村北门站"}}, "plan_change.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto plan = makePlan(c.rides);
        plan->setDistance(3400);
        auto cell = kit::make<PlanCell>(kit::TableViewCellStyle::Default, "PlanCell");
        cell->setCellData(*plan);
        // Unlike the detail header, the cell keeps the full line name, brackets included, and
        // shrinks the font to fit.
        EXPECT_EQ(cell->lineLabel()->text(), "K1(甲-乙)");
        EXPECT_TRUE(cell->lineLabel()->adjustsFontSizeToFitWidth());
        EXPECT_EQ(cell->contentLabel()->text(), plan->rides().front()->boarding().name + " -> " +
                                                    plan->rides().back()->alighting().name);
        // The long stop name in the change case must not widen the content past 170 points.
        EXPECT_LE(cell->contentLabel()->frame().width(), 170);
        EXPECT_EQ(cell->typeImageView()->frame().x(), cell->contentLabel()->frame().maxX() + 5);
        EXPECT_EQ(cell->typeImageView()->image()->name(), c.mark);
        EXPECT_FALSE(cell->typeImageView()->isHidden());
        EXPECT_EQ(cell->detailLabel()->text(), "离您约 3.4 公里");
        // A distance of 3400 metres reads "离您约 3.4 公里": characters 0 to 3 are 离, 您, 约 and a space,
        // so index 4 is the red 3, and index 8 is 公, black after the number and its space.
        EXPECT_EQ(cell->detailLabel()->textColorAt(4), kit::Color::red());
        EXPECT_EQ(cell->detailLabel()->textColorAt(0), kit::Color::black());
        EXPECT_EQ(cell->detailLabel()->textColorAt(8), kit::Color::black());
    }
}

TEST(PlanDetail, ALineCellTakesItsPicturesSize) {
    auto cell = kit::make<LineCell>(kit::TableViewCellStyle::Default, "LineCell");
    auto ride = plan_testing::makeRide({"A", "甲", "乙"});
    cell->setCellData(PlanStep::of(ride));
    auto picture = kit::Image::named("plan_line.png");
    ASSERT_TRUE(picture);
    // The picture sits at (10, 10) at its natural size; the label's width is 320 minus 10, the
    // picture's width and 15.
    EXPECT_EQ(cell->typeImageView()->frame(), (kit::Rect{10, 10, picture->size().width, picture->size().height}));
    EXPECT_EQ(cell->contentLabel()->frame(), (kit::Rect{26.5, 10, 320 - 10 - picture->size().width - 15, 19}));
}
