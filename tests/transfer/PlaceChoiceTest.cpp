// Settling an endpoint of the transfer form by hand: the list of candidate places for an
// ambiguous name, and the point picker, whose map follows the first fix only when the
// endpoint had no position and whose confirmed centre becomes "地图上的点".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TransferFormTesting.h"
#include "kit/foundation/Text.h"
#include "kit/map/MapView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "transfer/PlanListViewController.h"
#include "transfer/PoiListViewController.h"
#include "transfer/SelectMapViewController.h"

namespace {

using kit::Coordinate2D;
using transfer_testing::TransferFormTest;

const Coordinate2D kHere{22.5405, 114.0553};    // WGS-84, in the city
const Coordinate2D kThere{22.5712, 113.9801};  // a few kilometres away

// A tolerance of 1e-9 degrees, about a tenth of a millimetre, so only the same stored coordinate
// passes.
void expectNear(Coordinate2D actual, Coordinate2D expected) {
    EXPECT_NEAR(actual.latitude, expected.latitude, 1e-9);
    EXPECT_NEAR(actual.longitude, expected.longitude, 1e-9);
}

class PlaceChoiceTest : public TransferFormTest {
protected:
    // Opens the picker with the field's map button and lets the push play out.
    std::shared_ptr<SelectMapViewController> openPicker(const std::string& button) {
        tapAndSettle(button);
        // A failed cast records a failure and returns null, so callers ASSERT on the result.
        auto picker = std::dynamic_pointer_cast<SelectMapViewController>(top());
        EXPECT_TRUE(picker);
        return picker;
    }
    Coordinate2D centre(const SelectMapViewController& picker) const {
        return picker.mapView()->centerCoordinate();
    }
    Coordinate2D user(const SelectMapViewController& picker) const {
        const auto& location = picker.mapView()->userLocation();
        EXPECT_TRUE(location);
        // Without a user location, it records a failure and returns a zero coordinate rather than
        // dereferencing null.
        return location ? location->coordinate() : Coordinate2D{};
    }
};

}  // namespace

TEST_F(PlaceChoiceTest, TheCandidatesAreNumberedAndAPickSettlesTheirEnd) {
    // At least two places contain this text, so the end needs a choice; the start is one station's
    // full name.
    const std::string part = testing_support::ambiguousText(simulator.city());
    auto [from, to] = testing_support::oneLinePair(simulator.city());
    auto form = openForm();
    fill("startTextField", from->name);
    fill("endTextField", part);
    tapAndSettle("查询");
    answer();

    auto list = std::dynamic_pointer_cast<PoiListViewController>(top());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "选择终点") << "the start was not ambiguous";
    EXPECT_EQ(list->type(), 1);
    EXPECT_EQ(list->tableView()->backgroundColor(), kit::Color::rgb255(234, 247, 252));
    // At least two candidates are needed so that row index 1 exists below.
    ASSERT_GE(list->datas().size(), 2u);
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), int(list->datas().size()));
    for (const auto& cell : list->tableView()->visibleCells()) {
        const int row = list->tableView()->indexPathForCell(cell.get())->row;
        const std::string& name = list->datas()[size_t(row)]->name();
        // Rows are numbered from 1: row 0 reads "1.name".
        EXPECT_EQ(cell->textLabel()->text(), kit::text::format("%d.%s", row + 1, name.c_str()));
        EXPECT_EQ(cell->accessoryType(), kit::TableViewCellAccessoryType::DisclosureIndicator);
    }

    // datas()[1] is the row labelled "2.", which the tap finds by its text.
    const auto picked = list->datas()[1];
    tapAndSettle("2." + picked->name());
    EXPECT_EQ(form->endNode()->name(), picked->name());
    expectNear(form->endNode()->position(), picked->position());
    EXPECT_EQ(form->endTextField()->text(), picked->name());
    EXPECT_EQ(form->startNode()->name(), from->name) << "the other end is untouched";

    // Back on screen, the form searched again with the place settled.
    answer();
    EXPECT_FALSE(form->isSearch());
    ASSERT_EQ(searches().size(), 2u);
    // The second search, made after the pick, sends the picked place's position as its
    // destination.
    EXPECT_EQ(searches()[1].param("destination"), sent(picked->position()));
    EXPECT_TRUE(std::dynamic_pointer_cast<PlanListViewController>(top()));
}

TEST_F(PlaceChoiceTest, WithoutAPositionThePickerFollowsTheFirstFixOnly) {
    auto form = openForm();
    auto picker = openPicker("终点地图选点");
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), "设置终点");
    EXPECT_EQ(picker->ind(), 1);
    EXPECT_FALSE(picker->mapView()->userLocation());
    EXPECT_EQ(picker->mapView()->zoomLevel(), 17);
    // No fix yet, so the map's starting centre stands, and the locate tap must leave it there.
    const Coordinate2D before = centre(*picker);

    // The locate button has nowhere to go yet.
    ASSERT_TRUE(driver->tap("selectmap_location.png").ok);
    driver->wait(1);
    expectNear(centre(*picker), before);

    deliverFix(kHere);
    driver->wait(1);
    // isFirst turns false with the first fix, which is why the second fix leaves the centre at
    // first.
    EXPECT_FALSE(picker->isFirst());
    expectNear(centre(*picker), user(*picker));
    const Coordinate2D first = centre(*picker);

    deliverFix(kThere);
    driver->wait(1);
    expectNear(centre(*picker), first);
    ASSERT_TRUE(driver->tap("selectmap_location.png").ok);
    driver->wait(1);
    expectNear(centre(*picker), user(*picker));
    // kHere and kThere differ in latitude (22.5405 against 22.5712), so a changed latitude shows
    // the button moved the map to the newer fix.
    EXPECT_NE(centre(*picker).latitude, first.latitude);
}

TEST_F(PlaceChoiceTest, WithAPositionThePickerStartsThereAndNeverJumps) {
    auto form = openForm();
    // The fix comes before the picker opens, so the start node already has a position for the
    // picker to begin at.
    deliverFix(kHere);
    const Coordinate2D start = form->startNode()->position();
    ASSERT_TRUE(form->startNode()->hasPosition());

    auto picker = openPicker("起点地图选点");
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), "设置起点");
    expectNear(picker->coordinate(), start);
    expectNear(centre(*picker), start);

    deliverFix(kThere);
    driver->wait(1);
    // A later fix does not move a picker that began at a known position.
    expectNear(centre(*picker), start);
    // The locate button still takes the rider to where they are.
    ASSERT_TRUE(driver->tap("selectmap_location.png").ok);
    driver->wait(1);
    expectNear(centre(*picker), user(*picker));

    // Confirming without dragging stores the centre the map shows.
    const Coordinate2D shown = centre(*picker);
    tapAndSettle("nav_enter.png");
    EXPECT_EQ(top(), form);
    EXPECT_EQ(form->startTextField()->text(), "地图上的点");
    EXPECT_EQ(form->startNode()->name(), "地图上的点");
    expectNear(form->startNode()->position(), shown);
}

TEST_F(PlaceChoiceTest, TheConfirmedCentreIsThePointOnTheMapAndSurvivesEditing) {
    auto form = openForm();
    deliverFix(kHere);
    auto picker = openPicker("终点地图选点");
    ASSERT_TRUE(picker);
    // The driver answers a drag with a line starting "region " (seven characters), taken here as
    // the map having moved.
    ASSERT_EQ(driver->runCommand("drag 80 -60")->substr(0, 7), "region ");
    const Coordinate2D chosen = centre(*picker);
    // The centre must leave the user's place, or a drag could not be told from no drag.
    EXPECT_NE(chosen.latitude, user(*picker).latitude);

    tapAndSettle("nav_enter.png");
    EXPECT_EQ(top(), form);
    EXPECT_EQ(form->endTextField()->text(), "地图上的点");
    EXPECT_EQ(form->endNode()->name(), "地图上的点");
    expectNear(form->endNode()->position(), chosen);
    EXPECT_EQ(form->startNode()->name(), "我的位置") << "the start is untouched";

    // Editing the field without changing it keeps the point.
    fill("endTextField", "");
    // An empty edit keeps the picked point's stored position.
    expectNear(form->endNode()->position(), chosen);
    settle();
    // settle lets pending work run before checking that nothing was searched.
    EXPECT_TRUE(searches().empty()) << "picking a point does not search";
}
